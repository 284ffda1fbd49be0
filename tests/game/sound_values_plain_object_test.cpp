// The plain sound object: its descriptor built once with one message and released at exit, its
// three words, its method table's deleting destructor, and the typed-value tag.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_delete_flag_cases.h"
#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/descriptors/message_tables_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/values/values_api.h"
#include "support/guest_test.h"

namespace {

namespace fw = tavo::sound::framework;
namespace values = tavo::sound::values;
using vdk::GuestPtr;

constexpr uint32_t kObject = 0x82C02000;
constexpr uint32_t kOwner = 0x82C02040;
constexpr uint32_t kRootTable = 0x8200BDB8;
constexpr uint32_t kRootMessageHandler = 0x82100200;

// Replaces the class-info, message-table and free functions with doubles that record their calls,
// so the tests can check which calls were made and with what arguments without real descriptors
// behind them.
class SoundValuesPlainObjectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The exit list may already hold routines from elsewhere, so the tests compare against this
    // number and don't expect an empty list.
    exit_routines_before_ = vdk::crt::ExitListSize();
    // Gives slot 1 of the root table a known address, which a test later expects to find in slot 1
    // of the plain object's table.
    PlantU32(kRootTable + 4, kRootMessageHandler);
    RegisterDouble(fw::kSoundFree, [this](uint32_t block) { freed_.push_back(block); });
    RegisterDouble(fw::kSoundClassInfoConstruct, [this](GuestPtr<fw::SoundClassInfo> info,
                                                        uint32_t class_name, uint32_t table_name) {
      constructed_.emplace_back(info.address(), ReadString(class_name, 64),
                                ReadString(table_name, 64));
      // Fills the three option bytes with 0xFF, so that finding 0 there later proves they were
      // cleared after the construction and weren't zero by chance.
      for (uint32_t i = 0; i < 3; ++i)
        PlantU8(info.address() + i, 0xFF);
      return info;
    });
    RegisterDouble(fw::kMessageTableAddMessage, [this](GuestPtr<fw::MessageTable> table,
                                                       uint32_t id, uint32_t name, uint8_t flag) {
      added_.emplace_back(table.address(), id, ReadString(name, 64).empty(), flag);
    });
    RegisterDouble(fw::kSoundClassInfoDestroy,
                   [this](uint32_t descriptor) { destroyed_.push_back(descriptor); });
  }
  void TearDown() override {
    // Runs the routines a test has left registered. This has to come before the base TearDown,
    // while the doubles they call are still in place.
    if (vdk::crt::ExitListSize() > exit_routines_before_) vdk::crt::RunExitList();
    GuestTest::TearDown();
  }

  uint32_t exit_routines_before_ = 0;
  std::vector<uint32_t> freed_;
  std::vector<std::tuple<uint32_t, std::string, std::string>> constructed_;
  // Holds the table's address, the message id, whether the name is empty, and the flag. The name's
  // text itself isn't kept.
  std::vector<std::tuple<uint32_t, uint32_t, bool, uint8_t>> added_;
  std::vector<uint32_t> destroyed_;
};

TEST_F(SoundValuesPlainObjectTest, DescriptorIsBuiltOnceWithOneMessageAndReleasedAtExit) {
  const uint32_t descriptor = values::PlainSoundObjectGetClassInfo();
  EXPECT_EQ(values::PlainSoundObjectGetClassInfo(), descriptor);
  ASSERT_EQ(constructed_.size(), 1u) << "built once";
  EXPECT_EQ(std::get<0>(constructed_[0]), descriptor);
  EXPECT_FALSE(std::get<1>(constructed_[0]).empty()) << "a class text";
  EXPECT_FALSE(std::get<2>(constructed_[0]).empty()) << "a message table text";
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU8(descriptor + i), 0u) << "option byte +" << i;
  ASSERT_EQ(added_.size(), 1u);
  // The message table lies inside the descriptor at +4. The one message has id 0, a name that
  // isn't empty, and flag 0.
  EXPECT_EQ(added_[0], std::make_tuple(descriptor + 4, 0u, false, uint8_t{0}));
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines_before_ + 1);
  EXPECT_TRUE(destroyed_.empty());
  // The release isn't called directly: it runs from the routine that the first build put on the
  // exit list, and it gets the descriptor's address.
  vdk::crt::RunExitList();
  EXPECT_EQ(destroyed_, std::vector<uint32_t>{descriptor});
}

// The three words are the method table, the descriptor and the owner. Destruction puts the root's
// table back, so a later call through slot 0 or 1 would no longer reach the plain object's own
// methods.
TEST_F(SoundValuesPlainObjectTest, NewObjectHoldsItsDescriptorAndOwnerUnderItsOwnTable) {
  EXPECT_EQ(values::PlainSoundObjectConstruct(kObject, kOwner), kObject);
  const uint32_t table = ReadU32(kObject);
  EXPECT_NE(table, kRootTable);
  EXPECT_EQ(ReadU32(kObject + 4), values::PlainSoundObjectGetClassInfo());
  EXPECT_EQ(ReadU32(kObject + 8), kOwner);
  EXPECT_EQ(ReadU32(table + 4), kRootMessageHandler) << "messages go to the root's handler";
  values::PlainSoundObjectDestruct(kObject);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
}

TEST_F(SoundValuesPlainObjectTest, OwnerDeletesThroughSlotZero) {
  for (const auto& c : tavo::test::kDeleteFlagCases) {
    SCOPED_TRACE(c.flags);
    freed_.clear();
    values::PlainSoundObjectConstruct(kObject, kOwner);
    // Goes through the object's method table, as an owner would that doesn't know the concrete
    // class. The address is returned in both cases, even when the flags asked for the block to be
    // freed.
    EXPECT_EQ(fw::kSoundObjectDeleteSlot(kObject, c.flags), kObject);
    // This can be read even after a freeing delete, because the double for the free function
    // merely notes the address.
    EXPECT_EQ(ReadU32(kObject), kRootTable);
    EXPECT_EQ(freed_, c.frees ? std::vector<uint32_t>{kObject} : std::vector<uint32_t>{});
  }
}

// The tag serves by its address: its word stays 0, and repeated calls return the same place.
// Having nothing to destroy, it sets its guard bit without registering an exit routine.
TEST_F(SoundValuesPlainObjectTest, TypedValueTagIsOneAddressAndBuildsNothing) {
  const uint32_t guard = values::kTypedValueTagGuard.address();
  ASSERT_EQ(ReadU32(guard), 0u);
  const uint32_t tag = values::GetTypedValueTag();
  EXPECT_NE(tag, 0u);
  EXPECT_EQ(ReadU32(guard), 1u) << "bit 0 marks the first use";
  EXPECT_EQ(values::GetTypedValueTag(), tag);
  EXPECT_EQ(ReadU32(guard), 1u) << "set once";
  EXPECT_EQ(ReadU32(tag), 0u);
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines_before_) << "nothing registered for exit";
  values::SoundEngineNoOpC();
  EXPECT_TRUE(constructed_.empty());
}

// If adding the message throws, the half-built descriptor must not count as built. The exit
// routine is registered only after a complete build, so a failed attempt leaves nothing to be
// released.
TEST_F(SoundValuesPlainObjectTest, BuildLeftByAnExceptionIsUndoneAndDoneAgainNextTime) {
  bool refuse = true;
  RegisterDouble(fw::kMessageTableAddMessage, [this, &refuse](GuestPtr<fw::MessageTable> table,
                                                              uint32_t id, uint32_t, uint8_t flag) {
    // The exchange returns the old flag and clears it, so the first call throws and the later ones
    // go through.
    if (std::exchange(refuse, false)) throw std::runtime_error("no room for the message");
    added_.emplace_back(table.address(), id, false, flag);
  });
  EXPECT_THROW(values::PlainSoundObjectGetClassInfo(), std::runtime_error);
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines_before_) << "nothing registered for exit";
  const uint32_t descriptor = values::PlainSoundObjectGetClassInfo();
  // Two constructions are recorded, the abandoned one and the complete one, but just one message,
  // because the double threw before recording the first.
  ASSERT_EQ(constructed_.size(), 2u) << "built anew";
  EXPECT_EQ(std::get<0>(constructed_[1]), descriptor);
  EXPECT_EQ(added_.size(), 1u);
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines_before_ + 1);
  // Once a build has succeeded the count stays at 2, so the failure doesn't make later calls build
  // again.
  EXPECT_EQ(values::PlainSoundObjectGetClassInfo(), descriptor);
  EXPECT_EQ(constructed_.size(), 2u);
}

}  // namespace
