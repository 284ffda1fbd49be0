// The one-shot callback: arming with a kept-alive object, firing once with a result, and the
// state change that fires it with success only for its three transitions.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/objects/one_shot_callback.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/online_methods.h"

namespace {

namespace fw = tavo::online::foundation;

constexpr uint32_t kRecord = 0x82600000;
constexpr uint32_t kOwner = 0x82600100;
constexpr uint32_t kState = 0x82600104;  // the owner's state word
constexpr uint32_t kKeepAlive = 0x82600200;
constexpr uint32_t kUserValue = 0x82600300;
// The callback's entry address, where SetUp registers the double that fills fired_.
constexpr uint32_t kFunction = tavo::online::MethodBlockOf(42).Address(760);

class OneShotCallbackTest : public OnlineTest {
 protected:
  struct Fired {
    uint32_t owner, code, line, user_data, user_value;
    // Whether the record still counted as armed while the callback ran; firing must have emptied
    // it by then.
    bool armed_during;
    bool operator==(const Fired&) const = default;
  };

  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kFunction, [this](uint32_t owner, uint32_t result, uint32_t user_data) {
          // The result and the user data arrive as addresses, so their words are read during the
          // call, before the test can change them.
          fired_.push_back({owner, ReadU32(result), ReadU32(result + 8), user_data,
                            ReadU32(user_data), fw::OneShotCallbackIsArmed(kRecord)});
        });
    // Starts the count at one, the test's own reference; an armed record brings it to two.
    fw::RefCountedInit(kKeepAlive);
    PlantU32(kUserValue, 0xC0FFEE);
    // Leaves the record unarmed, which the last test relies on because it does not arm it.
    fw::OneShotCallbackClear(kRecord);
  }

  void Arm(uint32_t keep_alive = kKeepAlive) {
    fw::OneShotCallbackInit(kRecord, keep_alive, 0x77, kFunction, kUserValue);
  }

  std::vector<Fired> fired_;
};

TEST_F(OneShotCallbackTest, ArmingReferencesTheKeepAliveAndStoresTheFields) {
  Arm();
  EXPECT_TRUE(fw::OneShotCallbackIsArmed(kRecord));
  EXPECT_EQ(fw::OneShotCallbackGetTag(kRecord), 0x77u);
  EXPECT_EQ(fw::OneShotCallbackGetKeepAlive(kRecord), kKeepAlive);
  EXPECT_EQ(ReadU32(kRecord + 12), 0xC0FFEEu);
  // One reference from SetUp and one taken by the arming; the reset below gives back the second.
  EXPECT_EQ(fw::GetSecondWord(kKeepAlive), 2u);
  fw::OneShotCallbackSetTag(kRecord, 5);
  EXPECT_EQ(fw::OneShotCallbackGetTag(kRecord), 5u);
  fw::OneShotCallbackReset(kRecord);
  EXPECT_FALSE(fw::OneShotCallbackIsArmed(kRecord));
  EXPECT_EQ(fw::GetSecondWord(kKeepAlive), 1u);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0u);
  EXPECT_EQ(ReadU32(kRecord + 12), 0xC0FFEEu);  // userData is kept
}

// With a keep-alive of zero there is no object to count, yet the record is still armed and can be
// reset like another.
TEST_F(OneShotCallbackTest, ANullKeepAliveIsNeitherReferencedNorReleased) {
  Arm(0);
  EXPECT_EQ(fw::OneShotCallbackGetKeepAlive(kRecord), 0u);
  fw::OneShotCallbackReset(kRecord);
  EXPECT_FALSE(fw::OneShotCallbackIsArmed(kRecord));
}

TEST_F(OneShotCallbackTest, FiringEmptiesTheRecordFirstAndDropsTheKeepAlive) {
  Arm();
  fw::StoreResult(0x82600400, 0x80010004);
  fw::OneShotCallbackFire(kRecord, kOwner, 0x82600400);
  ASSERT_EQ(fired_.size(), 1u);
  // The callback gets the address of the user-data word inside the record, not its value. That
  // word therefore has to outlive the emptying that comes before the call, and 0xC0FFEE is still
  // read there.
  EXPECT_EQ(fired_[0], (Fired{kOwner, 0x80010004, 27, kRecord + 12, 0xC0FFEE, false}));
  EXPECT_EQ(fw::GetSecondWord(kKeepAlive), 1u);
  EXPECT_EQ(fw::OneShotCallbackGetTag(kRecord), 0u);
}

TEST_F(OneShotCallbackTest, StateChangesSucceedOnlyForTheirThreeTransitions) {
  // Direction matters: 1 to 2 succeeds while 2 to 1 fails, and 6 to 4 succeeds while 4 to 6 fails.
  // Setting the state it already has, 2 to 2, fires with the failure code too.
  const struct {
    uint32_t from, to, code;
  } cases[] = {
      {1, 2, 0x00010001}, {3, 0, 0x00010001}, {6, 4, 0x00010001}, {1, 3, 0x80050007},
      {4, 6, 0x80050007}, {2, 2, 0x80050007}, {0, 1, 0x80050007}, {2, 1, 0x80050007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    fired_.clear();
    PlantU32(kState, c.from);
    // Armed anew for every case, since the firing of the case before left the record empty.
    Arm();
    EXPECT_TRUE(fw::SetStateAndNotify(kOwner, kState, kRecord, c.to));
    EXPECT_EQ(ReadU32(kState), c.to);
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0].owner, kOwner);
    EXPECT_EQ(fired_[0].code, c.code);
    EXPECT_EQ(fired_[0].user_value, 0xC0FFEEu);
    // Fired once: the next change calls nothing.
    EXPECT_TRUE(fw::SetStateAndNotify(kOwner, kState, kRecord, c.from));
    EXPECT_EQ(fired_.size(), 1u);
  }
  // Eight armings took eight references and eight firings returned them, leaving the one from
  // SetUp.
  EXPECT_EQ(fw::GetSecondWord(kKeepAlive), 1u);
}

TEST_F(OneShotCallbackTest, WithoutAnArmedCallbackTheStateStillChanges) {
  PlantU32(kState, 1);
  // 1 to 2 is a transition that would report success, but with nothing armed the state word is
  // written and no call is made.
  EXPECT_TRUE(fw::SetStateAndNotify(kOwner, kState, kRecord, 2));
  EXPECT_EQ(ReadU32(kState), 2u);
  EXPECT_TRUE(fired_.empty());
}

}  // namespace
