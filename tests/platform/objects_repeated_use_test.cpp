// Repeated use of one object: an event set again while signalled keeps one signal (its previous
// state reported), waits on several objects still see such an event as one signal, and repeated
// look-ups of one handle on one thread or across threads name nothing once it is closed.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>

namespace {

using vdk::kernel::Event;
using vdk::kernel::HandleTable;
using vdk::kernel::KernelObject;
using vdk::kernel::kStatusTimeout;
using vdk::kernel::kStatusWait0;
using vdk::kernel::Waitable;

// A wait of zero length only polls, so a time-out in these tests means that the objects were not
// signalled at that moment.
constexpr auto kNoWait = std::chrono::nanoseconds(0);

struct Plain final : KernelObject {
  std::string_view KindName() const override { return "plain"; }
};

// One row for each reset kind. The flag says whether the signal outlives a satisfied wait: false
// for auto reset, true for manual reset.
struct RepeatCase {
  const char* name;
  Event::Reset reset;
  bool signalled_after_wait;
};

class RepeatedSetTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedSetTest, ASecondSetReportsTheSignalAndAddsNone) {
  Event event(GetParam().reset, false);
  // Set returns the state from before the call, so the first answers false and the repeats answer
  // true.
  EXPECT_FALSE(event.Set());
  EXPECT_TRUE(event.Set());
  EXPECT_TRUE(event.Set());
  EXPECT_EQ(vdk::kernel::WaitForObject(event, kNoWait), kStatusWait0);
  // Three sets have been followed by one wait. An auto-reset event is now clear, where a counting
  // object would still have two signals left.
  EXPECT_EQ(event.is_signalled(), GetParam().signalled_after_wait);
  EXPECT_EQ(vdk::kernel::WaitForObject(event, kNoWait),
            GetParam().signalled_after_wait ? kStatusWait0 : kStatusTimeout);
  // Clear reports the earlier state too: false for the auto-reset event, whose signal the wait
  // took, and true for the manual one.
  EXPECT_EQ(event.Clear(), GetParam().signalled_after_wait);
  EXPECT_FALSE(event.Set()) << "a cleared event reports it was not signalled";
}

INSTANTIATE_TEST_SUITE_P(Resets, RepeatedSetTest,
                         ::testing::Values(RepeatCase{"Auto", Event::Reset::kAuto, false},
                                           RepeatCase{"Manual", Event::Reset::kManual, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RepeatedSetTest, AWaitForAllTakesARepeatedlySetEventOnce) {
  Event first(Event::Reset::kAuto, false);
  Event second(Event::Reset::kAuto, false);
  Waitable* const both[] = {&first, &second};
  first.Set();
  first.Set();
  // The first event is signalled and the second is not, so the wait fails and must leave the first
  // one's signal for the retry below.
  EXPECT_EQ(vdk::kernel::WaitForObjects(both, vdk::kernel::WaitType::kAll, kNoWait),
            kStatusTimeout);
  EXPECT_TRUE(first.is_signalled()) << "a wait for all that fails takes nothing";
  second.Set();
  EXPECT_EQ(vdk::kernel::WaitForObjects(both, vdk::kernel::WaitType::kAll, kNoWait),
            kStatusWait0);
  // This event was set twice, yet one successful wait clears it.
  EXPECT_FALSE(first.is_signalled());
  EXPECT_FALSE(second.is_signalled());
}

TEST(RepeatedLookupTest, AClosedHandleIsUnknownToTheThreadThatLookedItUp) {
  auto& table = HandleTable::Get();
  const uint32_t handle = table.Insert(std::make_shared<Event>(Event::Reset::kManual, false));
  ASSERT_NE(handle, 0u);
  // This reference keeps the event alive past the Close, so the null look-ups afterwards come from
  // the closed handle and not from a destroyed object.
  const std::shared_ptr<Event> first = table.Lookup<Event>(handle);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(table.Lookup<Event>(handle), first);
  EXPECT_EQ(table.Lookup<Plain>(handle), nullptr) << "a repeated look-up is still typed";
  EXPECT_TRUE(table.Close(handle));
  EXPECT_EQ(table.LookupObject(handle), nullptr);
  EXPECT_EQ(table.Lookup<Event>(handle), nullptr);
}

TEST(RepeatedLookupTest, AHandleClosedOnAnotherThreadIsUnknownAfterward) {
  auto& table = HandleTable::Get();
  auto object = std::make_shared<Plain>();
  std::weak_ptr<Plain> alive = object;
  const uint32_t handle = table.Insert(std::move(object));
  ASSERT_NE(handle, 0u);
  // This look-up gives the current thread something to remember before another thread closes the
  // handle. Its temporary pointer is dropped at the end of the line, so it adds no lasting
  // reference.
  ASSERT_NE(table.Lookup<Plain>(handle), nullptr);
  std::thread closer([&] { EXPECT_TRUE(table.Close(handle)); });
  closer.join();
  EXPECT_EQ(table.Lookup<Plain>(handle), nullptr);
  EXPECT_TRUE(alive.expired()) << "a remembered look-up keeps no reference";
}

TEST(RepeatedLookupTest, LookUpsOfSeveralHandlesInTurnEachFindTheirOwn) {
  auto& table = HandleTable::Get();
  auto a = std::make_shared<Plain>();
  auto b = std::make_shared<Event>(Event::Reset::kAuto, false);
  const uint32_t ha = table.Insert(a);
  const uint32_t hb = table.Insert(b);
  // Two handles alternate and each round ends with a look-up of the wrong type, so an answer
  // remembered from the previous look-up would be wrong for the next one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table.Lookup<Plain>(ha), a);
    EXPECT_EQ(table.Lookup<Event>(hb), b);
    EXPECT_EQ(table.Lookup<Event>(ha), nullptr);
  }
  EXPECT_TRUE(table.Close(ha));
  // The last look-up inside the loop was for the other handle, so this one must be found again
  // after that handle has been closed.
  EXPECT_EQ(table.Lookup<Event>(hb), b) << "closing another handle leaves this one";
  EXPECT_EQ(table.Lookup<Plain>(ha), nullptr);
  EXPECT_TRUE(table.Close(hb));
}

}  // namespace
