// The platform services object (its guard at 0x82B61000, instance at 0x82B61004), its start,
// refresh, tick and shutdown, the function callbacks and the start-up's session chain, the
// facade's notices and buffers.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_config.h>

#include "frontend/services/services_api.h"
#include "frontend_services_platform_fixture.h"

namespace {

namespace fs = tavo::frontend::services;
using vdk::GuestPtr;

// A guard of 1 beside an instance of 0 means a creation that was tried and refused. The guard, not
// the instance, decides whether GetPlatformServices makes an object, and the shutdown sets both
// back to 0.
constexpr uint32_t kGuard = 0x82B61000;
constexpr uint32_t kInstance = 0x82B61004;
// The holder lies in place at this address, so GetOnlineServices answers the address itself. Its
// words are the game session at +0, the statistics manager at +4 and the achievement list at +8,
// and the tests swap them for fakes one by one.
constexpr uint32_t kHolder = 0x82B61010;

// Fake objects and their method tables, with doubles at image addresses.
constexpr uint32_t kFakeTable = 0x82600000;
// Each table has 0x100 bytes before the object that follows it. The start-up tests clear this
// object up to +163, which ends at 0x826001A3, just short of the second table.
constexpr uint32_t kFakeObject = 0x82600100;
constexpr uint32_t kFakeSecondTable = 0x82600200;
constexpr uint32_t kFakeSecondObject = 0x82600300;
// Doubles sit four bytes apart from here. Two fakes in one test need separate ranges, or the later
// registration would take over addresses that the first table still points to.
constexpr uint32_t kDoubleBase = 0x82100800;

class PlatformServicesTest : public PlatformLayerTest {
 protected:
  // A fake object at `object` whose table at `table` has `slots` doubles that log "<name>:<slot>".
  void MakeFakeObject(uint32_t object, uint32_t table, uint32_t first_double, uint32_t slots,
                      const std::string& name) {
    // A method call reads the table address from the object's first word and then slot n at table
    // + 4n. With first_double 0x82100800, slot 2 holds 0x82100808, and the double there logs
    // "<name>:2".
    PlantU32(object, table);
    for (uint32_t slot = 0; slot < slots; ++slot) {
      const uint32_t address = first_double + 4 * slot;
      PlantU32(table + 4 * slot, address);
      // Name and slot are captured by value because the double runs long after this function has
      // returned. The answer 1 makes each faked method report the same result.
      RegisterDouble<uint32_t(uint32_t)>(address, [this, name, slot](uint32_t) {
        calls_.push_back(name + ":" + std::to_string(slot));
        return 1u;
      });
    }
  }

  // One log is shared by all the fakes of a test, so a comparison also checks the order of calls
  // between two objects. Tests clear it before a step to leave out what the set-up logged.
  std::vector<std::string> calls_;
};

TEST_F(PlatformServicesTest, TheObjectIsMadeOnceAndAfreshAfterShutdown) {
  const GuestPtr<fs::PlatformServices> first = fs::GetPlatformServices();
  ASSERT_NE(first.address(), 0u);
  EXPECT_EQ(fs::GetPlatformServices().address(), first.address());
  EXPECT_EQ(ReadU32(kGuard), 1u);
  EXPECT_EQ(ReadU32(kInstance), first.address());
  // The start fills the five words checked below, so finding them 0 in the second object shows
  // that nothing of the first one is carried over.
  fs::InitPlatformServices(first, 0, 1, 12);
  fs::ShutdownPlatformServices(first);
  EXPECT_EQ(ReadU32(kGuard), 0u);
  EXPECT_EQ(ReadU32(kInstance), 0u);
  const GuestPtr<fs::PlatformServices> second = fs::GetPlatformServices();
  ASSERT_NE(second.address(), 0u);
  for (uint32_t offset : {12u, 16u, 20u, 24u, 28u}) {
    EXPECT_EQ(ReadU32(second.address() + offset), 0u) << offset;
  }
  // A fresh, unstarted object still ticks: notifications polled, no task manager.
  fs::TickPlatformServices(second);
}

TEST_F(PlatformServicesTest, AFailedCreationStaysNullUntilShutdown) {
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(fs::GetPlatformServices().address(), 0u);
  // The injection refuses a single allocation, so a second attempt would succeed here. The answer
  // stays 0 because the guard is already 1.
  EXPECT_EQ(fs::GetPlatformServices().address(), 0u);  // no second attempt
  EXPECT_EQ(ReadU32(kGuard), 1u);
  // Every operation accepts the null object.
  fs::InitPlatformServices(GuestPtr<fs::PlatformServices>(0), 0, 1, 12);
  fs::TickPlatformServices(GuestPtr<fs::PlatformServices>(0));
  // A request on the null object answers 1, the same as one sent without glue, so the caller can't
  // tell from the result that nothing was sent.
  EXPECT_EQ(fs::SendPlatformRequest(GuestPtr<fs::PlatformServices>(0), 0, 0), 1u);
  fs::ShutdownPlatformServices(GuestPtr<fs::PlatformServices>(0));
}

TEST_F(PlatformServicesTest, TheStartValuesGiveCapacityTwelveAndTheOnlineFeaturesStarted) {
  const GuestPtr<fs::PlatformServices> services = fs::GetPlatformServices();
  fs::InitPlatformServices(services, 0, 1, 12);
  EXPECT_EQ(fs::GetAchievementCapacity(services), 12u);
  EXPECT_EQ(ReadU32(services.address() + 8), 1u);
  // Among these words are the task manager at +12, the friend list at +20, the glue at +24 and the
  // notice at +28. They are 0 in an unstarted object, and the start must fill each of them.
  for (uint32_t offset : {12u, 16u, 20u, 24u, 28u}) {
    EXPECT_NE(ReadU32(services.address() + offset), 0u) << offset;
  }
  // The holder's members exist; the achievement list was built with the capacity.
  EXPECT_NE(ReadU32(kHolder + 0), 0u);
  EXPECT_NE(ReadU32(kHolder + 4), 0u);
  EXPECT_NE(ReadU32(kHolder + 8), 0u);
  EXPECT_EQ(fs::GetGameSession(), ReadU32(kHolder + 0));
  EXPECT_EQ(fs::GetStatsManager(), ReadU32(kHolder + 4));
  EXPECT_EQ(fs::GetAchievementList(), ReadU32(kHolder + 8));
  EXPECT_EQ(fs::PlatformAlwaysOne(services), 1u);
  // The notice starts with kind -1.
  EXPECT_EQ(ReadU32(ReadU32(services.address() + 28) + 4), 0xFFFFFFFFu);
  fs::ShutdownPlatformServices(services);
}

TEST_F(PlatformServicesTest, ASecondRefreshUpdatesAndReloadsTheHolderBeforeTheFriendList) {
  const GuestPtr<fs::PlatformServices> services = fs::GetPlatformServices();
  fs::InitPlatformServices(services, 0, 1, 12);
  // Stand-ins for the holder's statistics manager and achievement list, and for the friend list.
  const uint32_t real_stats = ReadU32(kHolder + 4);
  const uint32_t real_list = ReadU32(kHolder + 8);
  const uint32_t real_friends = ReadU32(services.address() + 20);
  MakeFakeObject(kFakeObject, kFakeTable, kDoubleBase, 3, "stats");
  // The three statistics doubles take +0, +4 and +8, so starting this set at +0x20 keeps the two
  // apart.
  MakeFakeObject(kFakeSecondObject, kFakeSecondTable, kDoubleBase + 0x20, 3, "achievements");
  PlantU32(kHolder + 4, kFakeObject);
  PlantU32(kHolder + 8, kFakeSecondObject);
  // The start already set the word at +8 to 1, so this call takes the restart branch, which works
  // on the objects that exist instead of making new ones.
  fs::RefreshPlatformOnline(services);
  // The first pair is the update, slot 2 on each object. The other four calls are the reload: slot
  // 2 on both, then slot 1 on both. The direct reload further down shows the same shape with one
  // object left.
  EXPECT_EQ(calls_, (std::vector<std::string>{"stats:2", "achievements:2", "stats:2",
                                              "achievements:2", "stats:1", "achievements:1"}));
  EXPECT_EQ(ReadU32(services.address() + 8), 1u);
  // A holder without its statistics manager still reaches the achievement list.
  calls_.clear();
  // Each member is checked for null by itself, so a missing statistics manager removes its two
  // calls from the reload and leaves the achievement list's two.
  PlantU32(kHolder + 4, 0);
  fs::ReloadOnlineServices(fs::GetOnlineServices());
  EXPECT_EQ(calls_, (std::vector<std::string>{"achievements:2", "achievements:1"}));
  PlantU32(kHolder + 4, real_stats);
  PlantU32(kHolder + 8, real_list);
  EXPECT_EQ(ReadU32(services.address() + 20), real_friends);
  fs::ShutdownPlatformServices(services);
}

TEST_F(PlatformServicesTest, TheHolderIsBuiltOnceAndItsMarkResetsOnlyTheMark) {
  const GuestPtr<fs::OnlineServices> first = fs::GetOnlineServices();
  EXPECT_EQ(first.address(), kHolder);
  const uint32_t session = ReadU32(kHolder);
  EXPECT_EQ(fs::GetOnlineServices().address(), kHolder);
  // The holder's address is fixed and would match even after a rebuild. The unchanged session word
  // is what shows that the second call did not build the members again.
  EXPECT_EQ(ReadU32(kHolder), session);
  // Bit 0 of this word marks the holder as built. Only that bit is compared, so the test says
  // nothing about the others.
  EXPECT_EQ(ReadU32(0x82B61008) & 1u, 1u);
  fs::ResetOnlineServicesMark();
  EXPECT_EQ(ReadU32(0x82B61008) & 1u, 0u);
}

TEST_F(PlatformServicesTest, ARequestWithoutGlueSucceedsAndMakesNoStrings) {
  const GuestPtr<fs::PlatformServices> services = fs::GetPlatformServices();
  PlantString(0x82600000, "key");
  PlantString(0x82600010, "value");
  // The count is taken after the object exists, because making it allocates. The object is never
  // started, so its glue word at +24 is still 0 and the request returns before it builds any
  // string.
  const auto before = vdk::heap::ProcessHeap()->Stats().allocations;
  EXPECT_EQ(fs::SendPlatformRequest(services, 0x82600000, 0x82600010), 1u);
  EXPECT_TRUE(fs::SendOnlineRequest(0x82600000, 0x82600010));
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().allocations, before);
  fs::ShutdownPlatformServices(services);
}

TEST_F(PlatformServicesTest, AFunctionCallbackCallsItsFunctionAndItsCloneIsIndependent) {
  std::vector<uint32_t> seen;
  RegisterDouble<void(uint32_t)>(kDoubleBase, [&](uint32_t argument) { seen.push_back(argument); });
  const uint32_t callable = fs::NewFunctionCallback(kDoubleBase);
  ASSERT_NE(callable, 0u);
  const uint32_t copy = fs::kFunctionCallbackClone(callable);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, callable);
  // The original goes first, so a copy that still leaned on the original's memory would fail in
  // the call that follows.
  fs::kFunctionCallbackDelete(callable, 1);
  fs::kFunctionCallbackInvoke(copy, 7);
  EXPECT_EQ(seen, (std::vector<uint32_t>{7}));
  // A refused clone answers 0.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(fs::kFunctionCallbackClone(copy), 0u);
  // The refused clone leaves its source whole, and the source still has to be deleted by its
  // owner.
  fs::kFunctionCallbackDelete(copy, 1);
}

TEST_F(PlatformServicesTest, AListenerIsAppendedAndFiredAndARefusedOneIsLeftOut) {
  std::vector<uint32_t> seen;
  RegisterDouble<void(uint32_t)>(kDoubleBase, [&](uint32_t argument) { seen.push_back(argument); });
  const uint32_t list = 0x82600400;  // an empty CallbackList (three zero words)
  EXPECT_TRUE(fs::AddEventListener(list, kDoubleBase));
  // The list keeps its begin at +0 and its end at +4, and an entry is a four-byte pointer. A
  // distance of 4 is therefore one listener, here and in the start-up tests.
  EXPECT_EQ(ReadU32(list + 4) - ReadU32(list), 4u);
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(list), 5);
  EXPECT_EQ(seen, (std::vector<uint32_t>{5}));
  for (uint32_t nth : {1u, 2u}) {  // the holder, then the callable, refused
    // The injection is armed anew on each pass. Whichever of the two allocations fails, the list
    // must keep its one entry and never hold a half-made listener.
    vdk::heap::ProcessHeap()->FailNthAllocation(nth);
    EXPECT_FALSE(fs::AddEventListener(list, kDoubleBase)) << nth;
    EXPECT_EQ(ReadU32(list + 4) - ReadU32(list), 4u) << nth;
  }
  // The three words of the list are planted memory, but its entries come from the heap, so they
  // must be released by hand.
  fs::DestroyCallbackList(GuestPtr<fs::CallbackList>(list));
}

// The start-up on a stand-in game session whose slots 1 (create), 2 (join), 3 (start) and 10
// (the online service lost) are doubles.
class PlatformStartupTest : public PlatformServicesTest {
 protected:
  void SetUp() override {
    PlatformServicesTest::SetUp();
    // The holder has to be built before its session word is replaced. If the start-up built it
    // later, the real session would overwrite the fake.
    fs::GetOnlineServices();
    real_session_ = ReadU32(kHolder);
    MakeFakeObject(kFakeObject, kFakeTable, kDoubleBase, 11, "session");
    // The event lists at +4, +20 and +36 must begin as zero words, which is an empty list. The
    // loop starts at 4 to keep the table address in word 0.
    for (uint32_t offset = 4; offset < 164; offset += 4) PlantU32(kFakeObject + offset, 0);
    PlantU32(kHolder, kFakeObject);
  }
  void TearDown() override {
    // The listeners added to the fake's lists are heap blocks, so they are released while the heap
    // checks still run, before the base TearDown.
    for (uint32_t event : {4u, 20u, 36u}) {
      fs::DestroyCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + event));
    }
    PlantU32(kHolder, real_session_);
    PlatformServicesTest::TearDown();
  }
  uint32_t real_session_ = 0;
};

TEST_F(PlatformStartupTest, ASuccessfulCreationJoinsThenStartsThenRefreshesTheFriendList) {
  fs::StartPlatformLayer();
  const GuestPtr<fs::PlatformServices> services = fs::GetPlatformServices();
  ASSERT_NE(services.address(), 0u);
  EXPECT_EQ(fs::GetAchievementCapacity(services), 12u);
  // Each event list holds the one start-up listener.
  for (uint32_t event : {4u, 20u, 36u}) {
    EXPECT_EQ(ReadU32(kFakeObject + event + 4) - ReadU32(kFakeObject + event), 4u) << event;
  }
  calls_.clear();
  // The doubles only log and never fire the next event, so the test plays the session's part and
  // fires each one by hand. An argument of 1 means success: created leads to slot 2, the join, and
  // joined leads to slot 3, the start.
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + 4), 1);
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + 20), 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"session:2", "session:3"}));
  // The start refreshes the online side: the restart branch updates and reloads the holder.
  const uint32_t real_stats = ReadU32(kHolder + 4);
  const uint32_t real_list = ReadU32(kHolder + 8);
  // The session's eleven doubles reach +0x28, so +0x20 would land on its slot 8. Starting at +0x40
  // avoids that.
  MakeFakeObject(kFakeSecondObject, kFakeSecondTable, kDoubleBase + 0x40, 3, "stats");
  PlantU32(kHolder + 4, kFakeSecondObject);
  // Without the achievement list the six calls of a restart shrink to the statistics manager's
  // three: one for the update and two for the reload.
  PlantU32(kHolder + 8, 0);
  calls_.clear();
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + 36), 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"stats:2", "stats:2", "stats:1"}));
  PlantU32(kHolder + 4, real_stats);
  PlantU32(kHolder + 8, real_list);
  // Failed steps end the chain.
  calls_.clear();
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + 4), 0);
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + 20), 0);
  fs::FireCallbackList(GuestPtr<fs::CallbackList>(kFakeObject + 36), 0);
  EXPECT_TRUE(calls_.empty());
  fs::ShutdownPlatformLayer();
  EXPECT_EQ(ReadU32(kInstance), 0u);
}

TEST_F(PlatformStartupTest, TheOnlineStateCreatesASessionOnlyWhenSignedIn) {
  fs::StartPlatformLayer();
  calls_.clear();
  fs::FireCallbackList(fs::kLiveStateEvent, 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"session:10"}));
  calls_.clear();
  fs::FireCallbackList(fs::kLiveStateEvent, 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"session:1"}));
  fs::ShutdownPlatformLayer();
  // This event is a list outside the fake session, so the fixture's TearDown doesn't reach it and
  // the test empties it itself.
  fs::DestroyCallbackList(fs::kLiveStateEvent);
}

TEST_F(PlatformStartupTest, TheEntriesReachTheLayer) {
  EXPECT_EQ(fs::kStartPlatformLayer(), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kInstance) + 8), 1u);
  fs::kPumpPlatformNotifications();
  fs::kEmptyDestructor(0x82600000);
  fs::kShutdownPlatformLayer();
  EXPECT_EQ(ReadU32(kInstance), 0u);
  EXPECT_EQ(ReadU32(kGuard), 0u);
  fs::DestroyCallbackList(fs::kLiveStateEvent);
}

TEST_F(PlatformServicesTest, ARefusedPlatformObjectIsPassedOnThroughStartupAndShutdown) {
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  // Asking for the object before the start makes its creation the allocation that is refused. The
  // guard is then 1, so the start-up can't make the object after all.
  ASSERT_EQ(fs::GetPlatformServices().address(), 0u);  // the object's creation refused
  // The entry answers 0 here just as after a good start, so only the instance word tells the two
  // apart.
  EXPECT_EQ(fs::kStartPlatformLayer(), 0u);
  EXPECT_EQ(ReadU32(kInstance), 0u);
  EXPECT_EQ(ReadU32(kGuard), 1u);
  // The holder was still built (its achievement list with capacity 0) and the chain wired.
  const uint32_t session = fs::GetGameSession();
  ASSERT_NE(session, 0u);
  EXPECT_EQ(ReadU32(session + 8) - ReadU32(session + 4), 4u);  // the created event's listener
  fs::kPumpPlatformNotifications();
  fs::kShutdownPlatformLayer();
  EXPECT_EQ(ReadU32(kInstance), 0u);
  fs::DestroyCallbackList(fs::kLiveStateEvent);
}

// ---- notices and buffers ----

TEST_F(PlatformServicesTest, KindZeroOnlySetsTheKindAndKindsOneToFourFillTheirBuffer) {
  // The kind is at +4 and five buffers of 512 bytes follow from +8. Buffer k starts at 8 + 512k,
  // so kind 2 has its text at +1032, and the last buffer ends at +2568.
  const uint32_t notice = 0x82600800;
  fs::ConstructPlatformNotice(GuestPtr<fs::PlatformNotice>(notice));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(notice + 4)), -1);
  fs::SetPlatformNotice(GuestPtr<fs::PlatformNotice>(notice), 0, 0);
  EXPECT_EQ(ReadU32(notice + 4), 0u);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(ReadU8(notice + 8 + 512 * k), 0u) << k;
  for (int32_t kind = 1; kind <= 4; ++kind) {
    fs::SetPlatformNotice(GuestPtr<fs::PlatformNotice>(notice), kind, 0);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(notice + 4)), kind);
    const std::string text = ReadString(notice + 8 + 512 * static_cast<uint32_t>(kind), 512);
    EXPECT_FALSE(text.empty()) << kind;
    EXPECT_LT(text.size(), 512u);
  }
  EXPECT_EQ(ReadU8(notice + 8), 0u);  // buffer 0 is never written
}

TEST_F(PlatformServicesTest, ANoticeTextIsInTheGameLanguageOfTheConsole) {
  struct Case {
    uint32_t console_language;
    const char* text;  // kind 2, no profile signed in
  };
  const Case cases[] = {{1, "No profile is signed in."}, {3, "Kein Profil angemeldet."},
                        {4, "Aucun profil connecte."},   {5, "Ningun perfil conectado."},
                        {6, "Nessun profilo connesso."}, {2, "No profile is signed in."}};
  const uint32_t notice = 0x82600800;
  fs::ConstructPlatformNotice(GuestPtr<fs::PlatformNotice>(notice));
  // The region is fixed so that the console language is the only thing that changes between the
  // cases. Console language 2 has no text of its own here and gets the English one.
  vdk::kernel::SetGameRegion(0x02FF);
  for (const Case& c : cases) {
    vdk::kernel::SetUserLanguageSetting(c.console_language);
    fs::SetPlatformNotice(GuestPtr<fs::PlatformNotice>(notice), 2, 0);
    EXPECT_EQ(ReadString(notice + 8 + 512 * 2, 512), c.text) << c.console_language;
  }
  // The settings are process-wide and must not leak into later tests. The checks above are
  // EXPECTs, so this line runs even after a mismatch.
  vdk::kernel::UseConsoleSettings();
}

TEST_F(PlatformServicesTest, TheBufferRoutinesFollowTheRuntime) {
  const uint32_t block = fs::AllocPlatformBuffer(64);
  ASSERT_NE(block, 0u);
  fs::FreePlatformBuffer(0);  // nothing
  // The block may move when it grows, so the old address must not be used from here on.
  const uint32_t grown = fs::ReallocKeepOnFailure(block, 128);
  ASSERT_NE(grown, 0u);
  vdk::heap::ProcessHeap()->SetFailAll(true);
  // An answer equal to the old address doesn't prove that the block has the new size, so a caller
  // can't learn of the refusal from the pointer alone.
  EXPECT_EQ(fs::ReallocKeepOnFailure(grown, 1 << 20), grown);  // refused: the old block stays
  vdk::heap::ProcessHeap()->SetFailAll(false);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(grown));
  EXPECT_EQ(fs::ReallocKeepOnFailure(grown, 0), 0u);  // size 0: freed, the runtime's 0
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(grown));
  const uint32_t array = fs::AllocPlatformBuffer(16);
  fs::FreePlatformBuffer(array);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(array));
}

}  // namespace
