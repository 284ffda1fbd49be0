// The session: construction and destruction (references on the framework root and the protocol
// registry taken and given back, the current session), the refresh start through slot 1 (a caller
// begun, the entry map emptied, a scripted task scheduled and held; a running refresh refusing the
// next; no task: the caller Failed 0x8001000D), the entry update, and callers or sessions that go
// away before the refresh ends; the map as the list answer fills it; the glue's own sequence.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_root_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/containers/container_allocator.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/text/framework_string.h"

namespace session_test {

namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;
namespace ct = tavo::online::containers;
namespace rc = tavo::online::remote_calls;
namespace str = tavo::online::strings;

// Literal offsets of the session: class +0, ready +4, modified +5, entry map {head, count} +8,
// operation +16, name +20, built-in name +24 (28 bytes).
constexpr uint32_t kReady = 4, kModified = 5, kMapCount = 12, kOperation = 16, kName = 20,
                   kBuiltInName = 24, kSessionSize = 28;
// Call context fields: state +12, result code +36, call id +48.
constexpr uint32_t kCallState = 12, kCallResult = 36, kCallId = 48;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3, kCancelled = 4;
// The core's ready list {head, ..., count at +12} at +80.
constexpr uint32_t kReadyList = 80;

constexpr uint32_t kSecondCall = 0x82720200;           // a second call context
constexpr uint32_t kStrings = 0x82730000;              // FrameworkString words, 4 apart
constexpr uint32_t kLists = 0x82731000;                // vectors of strings, 12 apart
constexpr uint32_t kRootCount = 4, kRootCore = 28;

struct MadeTask {
  uint32_t call_id, entries, name, built_in_name, ready;
};

class OnlineSessionTest : public OnlineRootTest {
 protected:
  void SetUp() override {
    OnlineRootTest::SetUp();
    Configure(false, true);
    current_ = this;
    conn::ConstructCallContext(kCall);
    conn::ConstructCallContext(kSecondCall);
  }
  void TearDown() override {
    rc::SetSessionRefreshTaskMaker(nullptr);
    if (session_ != 0) Delete();
    for (uint32_t i = 0; i < strings_; ++i) str::StringDestroy(kStrings + 4 * i);
    for (uint32_t i = 0; i < lists_; ++i) ct::ContainerVectorRelease(kLists + 12 * i);
    conn::DestroyCallContext(kCall);
    conn::DestroyCallContext(kSecondCall);
    current_ = nullptr;
    OnlineRootTest::TearDown();
  }

  // A FrameworkString word of the case holding `text`.
  uint32_t Text(const std::string& text) {
    const uint32_t word = kStrings + 4 * strings_++;
    PlantString(kStrings + 0x800, text);
    str::StringFromCString(word, kStrings + 0x800);
    return word;
  }
  std::string TextAt(uint32_t word) const { return ReadString(ReadU32(word)); }
  // A vector of the case's strings holding `texts` (the strings stay the case's).
  uint32_t List(const std::vector<std::string>& texts) {
    const uint32_t list = kLists + 12 * lists_++;
    for (uint32_t offset = 0; offset < 12; offset += 4)
      PlantU32(list + offset, 0);
    for (const std::string& text : texts)
      EXPECT_TRUE(ct::ContainerVectorPushBack32(list, ReadU32(Text(text))));
    return list;
  }
  std::vector<std::string> Texts(uint32_t vector) const {
    std::vector<std::string> out;
    for (uint32_t at = ReadU32(vector); at != 0 && at < ReadU32(vector + 4); at += 4)
      out.push_back(TextAt(at));
    return out;
  }

  // A session in a block of its own, built with the name "player".
  uint32_t Make() {
    session_ = core_rt::FrameworkNew(kSessionSize, core_rt::kNoSourceFile, 0);
    EXPECT_NE(session_, 0u);
    EXPECT_EQ(rc::ConstructSession(session_, Text("player")), session_);
    core_ = ReadU32(rc::GetFrameworkRoot() + kRootCore);
    return session_;
  }
  // Slot 0 with flags 1, as the glue's stop does.
  void Delete() {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionDeleteSlot, session_, 1);
    session_ = 0;
  }
  // Slot 1, as the glue's start does.
  bool Refresh(uint32_t caller) {
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionStartSlot, session_,
                                                                caller) != 0;
  }
  // Installs a maker that records its arguments and gives job `index` (0 when `give` is false).
  void InstallMaker() {
    rc::SetSessionRefreshTaskMaker([](uint32_t call_id, uint32_t entries, uint32_t name,
                                      uint32_t built_in_name, uint32_t ready) -> uint32_t {
      current_->made_.push_back({call_id, entries, name, built_in_name, ready});
      if (!current_->give_task_) return 0;
      return current_->MakeJob(static_cast<uint32_t>(current_->made_.size() - 1), "refresh", 0);
    });
  }
  // The refresh task ends the caller by its id, as a finished task does.
  void FinishTask(uint32_t job, uint32_t call_id) {
    PlantU32(job + 28, 5);
    if (const uint32_t caller = rc::FindPendingCallContext(call_id); caller != 0) {
      PlantU32(kResult, 0x00010001);
      PlantU32(kResult + 4, 0);
      PlantU32(kResult + 8, 0);
      conn::MarkCallSucceeded(caller, kResult);
    }
  }
  uint32_t ReadyCount() const { return ReadU32(core_ + kReadyList + 12); }

  static inline OnlineSessionTest* current_ = nullptr;
  uint32_t session_ = 0;
  uint32_t strings_ = 0, lists_ = 0;
  bool give_task_ = true;
  std::vector<MadeTask> made_;
};

TEST_F(OnlineSessionTest, ConstructionBringsTheFrameworkUpAndDestructionGivesItBack) {
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  const uint32_t session = Make();
  EXPECT_EQ(rc::GetCurrentSession(), session);
  EXPECT_EQ(ReadU32(session), rc::SessionTable());
  EXPECT_EQ(ReadU8(session + kReady), 1u);
  EXPECT_EQ(ReadU8(session + kModified), 0u);
  EXPECT_NE(ReadU32(session + 8), 0u);  // the map's head node
  EXPECT_EQ(ReadU32(session + kMapCount), 0u);
  EXPECT_EQ(ReadU32(session + kOperation), 0u);
  EXPECT_EQ(TextAt(session + kName), "player");
  EXPECT_EQ(TextAt(session + kBuiltInName), rc::kSessionBuiltInNameText);
  // The session's reference and the registry's own on the root.
  const uint32_t root = rc::GetFrameworkRoot();
  ASSERT_NE(root, 0u);
  EXPECT_EQ(ReadU32(root + kRootCount), 2u);
  EXPECT_NE(rc::GetProtocolRegistry(), 0u);
  Delete();
  EXPECT_EQ(rc::GetCurrentSession(), 0u);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
}

TEST_F(OnlineSessionTest, AnExistingRootAndRegistryAreCountedNotMadeAgain) {
  const uint32_t root = tavo::online::connection_manager::AcquireFrameworkRoot();
  const uint32_t registry = rc::AcquireProtocolRegistry();
  const uint32_t before = ReadU32(root + kRootCount);
  const uint32_t registry_before = ReadU32(registry + 4);
  Make();
  EXPECT_EQ(rc::GetFrameworkRoot(), root);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(root + kRootCount), before + 1);
  EXPECT_EQ(ReadU32(registry + 4), registry_before + 1);
  Delete();
  EXPECT_EQ(ReadU32(root + kRootCount), before);
  EXPECT_EQ(ReadU32(registry + 4), registry_before);
  rc::ReleaseProtocolRegistry();
  tavo::online::serialisation::ReleaseFrameworkRoot();
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
}

TEST_F(OnlineSessionTest, DeleteWithFlagsZeroLeavesTheBlockToTheCaller) {
  const uint32_t session = Make();
  EXPECT_EQ(rc::DeleteSession(session, 0), session);
  session_ = 0;
  EXPECT_EQ(rc::GetCurrentSession(), 0u);
  core_rt::FrameworkDelete(session);
}

TEST_F(OnlineSessionTest, ARefreshBeginsTheCallerEmptiesTheMapAndSchedulesItsTask) {
  const uint32_t session = Make();
  rc::SetSessionEntry(session, Text("k"), List({"v"}));
  ASSERT_EQ(ReadU32(session + kMapCount), 1u);
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  EXPECT_EQ(ReadU32(kCall + kCallState), kInProgress);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0].call_id, ReadU32(kCall + kCallId));
  EXPECT_NE(made_[0].call_id, 0u);
  EXPECT_EQ(made_[0].entries, session + 8);
  EXPECT_EQ(made_[0].name, session + kName);
  EXPECT_EQ(made_[0].built_in_name, session + kBuiltInName);
  EXPECT_EQ(made_[0].ready, 1u);
  EXPECT_EQ(ReadU32(session + kMapCount), 0u);
  const uint32_t job = kFirstJob;
  EXPECT_EQ(ReadU32(session + kOperation), job);
  EXPECT_EQ(Count(job), 2u);  // the scheduler's and the session's
  EXPECT_EQ(ReadyCount(), 1u);
  // While it runs the next refresh is refused and its caller left alone.
  EXPECT_FALSE(Refresh(kSecondCall));
  EXPECT_EQ(ReadU32(kSecondCall + kCallState), 0u);
  EXPECT_EQ(made_.size(), 1u);
  // The task ends the caller; the session, told, drops its finished task.
  FinishTask(job, made_[0].call_id);
  EXPECT_EQ(ReadU32(kCall + kCallState), kSucceeded);
  EXPECT_EQ(ReadU32(session + kOperation), 0u);
  EXPECT_EQ(Count(job), 1u);
  // Now a new refresh is taken.
  EXPECT_TRUE(Refresh(kSecondCall));
  EXPECT_EQ(ReadU32(session + kOperation), kFirstJob + kJobStride);
  FinishTask(kFirstJob + kJobStride, made_[1].call_id);
}

// The session's callback goes to the front of the caller's list: a callback the caller had
// already runs after it, and finds the finished task dropped.
TEST_F(OnlineSessionTest, TheSessionsCallbackRunsBeforeTheCallersEarlierOnes) {
  const uint32_t session = Make();
  InstallMaker();
  constexpr uint32_t kCallbackWord = 0x82732000;
  static uint32_t seen_operation = 0xFFFFFFFF;
  static uint32_t seen_session = 0;
  seen_operation = 0xFFFFFFFF;
  seen_session = session;
  RegisterDouble<void(uint32_t, uint32_t)>(kRun.Address(60), [](uint32_t, uint32_t) {
    seen_operation = vdk::guest::At<vdk::be_u32>(seen_session + 16);
  });
  PlantU32(kCallbackWord, 0);
  tavo::online::shared_objects::AddCompletionCallback(kCall, kRun.Address(60), kCallbackWord,
                                                      true);
  ASSERT_TRUE(Refresh(kCall));
  ASSERT_EQ(ReadU32(session + kOperation), kFirstJob);
  FinishTask(kFirstJob, made_[0].call_id);
  EXPECT_EQ(ReadU32(kCall + kCallState), kSucceeded);
  EXPECT_EQ(seen_operation, 0u);
}

// Every block the session made (its names, its map's head and entries) goes back with it.
TEST_F(OnlineSessionTest, DestructionGivesBackEveryBlockItMade) {
  const uint32_t root = tavo::online::connection_manager::AcquireFrameworkRoot();
  ASSERT_NE(root, 0u);
  ASSERT_NE(rc::AcquireProtocolRegistry(), 0u);
  const uint32_t name = Text("player");
  const uint32_t key = Text("k");
  const uint32_t values = List({"v1", "v2"});
  // A first session makes what lives on after it (kept by the framework for the next).
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const uint32_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
    session_ = core_rt::FrameworkNew(kSessionSize, core_rt::kNoSourceFile, 0);
    ASSERT_NE(session_, 0u);
    rc::ConstructSession(session_, name);
    rc::SetSessionEntry(session_, key, values);
    ASSERT_EQ(ReadU32(session_ + kMapCount), 1u);
    Delete();
    if (round == 1) { EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, before); }
  }
  rc::ReleaseProtocolRegistry();
  tavo::online::serialisation::ReleaseFrameworkRoot();
}

// Null objects are refused without a write (guest page 0 is not mapped): no session, no caller,
// no key or no values.
TEST_F(OnlineSessionTest, NullObjectsAreRefusedAndNothingIsWritten) {
  const uint32_t session = Make();
  InstallMaker();
  EXPECT_FALSE(rc::StartSessionRefresh(session, 0));
  EXPECT_FALSE(rc::StartSessionRefresh(0, kCall));
  EXPECT_TRUE(made_.empty());
  EXPECT_EQ(ReadU32(kCall + kCallState), 0u);
  EXPECT_EQ(ReadU32(session + kOperation), 0u);
  rc::SetSessionEntry(0, Text("k"), List({"v"}));
  rc::SetSessionEntry(session, 0, List({"v"}));
  rc::SetSessionEntry(session, Text("k"), 0);
  EXPECT_EQ(ReadU32(session + kMapCount), 0u);
  EXPECT_EQ(rc::FindSessionEntry(session, 0), 0u);
  EXPECT_EQ(rc::FindSessionEntry(0, Text("k")), 0u);
  EXPECT_EQ(rc::DeleteSession(0, 1), 0u);
  EXPECT_EQ(rc::GetCurrentSession(), session);
}

// A values vector whose range is reversed or runs past guest memory copies nothing.
TEST_F(OnlineSessionTest, AForgedValuesVectorGivesAnEmptyOrNoList) {
  const uint32_t session = Make();
  const uint32_t forged = kLists + 0x800;
  struct Case {
    const char* what;
    uint32_t first, last;
  };
  for (const Case c : {Case{"reversed", 0x82731100, 0x82731000},
                       Case{"past guest memory", 0xFFFFFF00, 0xFFFFFFFC}}) {
    SCOPED_TRACE(c.what);
    PlantU32(forged, c.first);
    PlantU32(forged + 4, c.last);
    PlantU32(forged + 8, c.last);
    rc::SetSessionEntry(session, Text("k"), forged);
    const uint32_t values = rc::FindSessionEntry(session, Text("k"));
    if (values != 0) { EXPECT_EQ(ReadU32(values + 4), ReadU32(values)); }
  }
}

TEST_F(OnlineSessionTest, AFinishedTaskStillHeldIsDroppedByTheNextRefresh) {
  const uint32_t session = Make();
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  // Finished while its caller has not ended yet: the session still holds it.
  PlantU32(kFirstJob + 28, 5);
  TakeLog();
  EXPECT_TRUE(Refresh(kSecondCall));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"release refresh"}));
  EXPECT_EQ(ReadU32(session + kOperation), kFirstJob + kJobStride);
  EndCall();
  FinishTask(kFirstJob + kJobStride, made_[1].call_id);
}

TEST_F(OnlineSessionTest, ACancelledCallerLetsTheSessionDropItsFinishedTask) {
  const uint32_t session = Make();
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  PlantU32(kFirstJob + 28, 5);
  ASSERT_TRUE(conn::RequestCallState(kCall, kCancelled));
  EXPECT_EQ(ReadU32(kCall + kCallState), kCancelled);
  EXPECT_EQ(ReadU32(session + kOperation), 0u);
  EXPECT_EQ(Count(kFirstJob), 1u);  // the scheduler's alone
}

TEST_F(OnlineSessionTest, WithoutATaskTheCallerEndsFailedAndTheAnswerIsFalse) {
  const uint32_t session = Make();
  struct Case {
    bool maker;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.maker);
    made_.clear();
    give_task_ = false;
    // The session installed the request layer's maker: none at all only when taken away.
    rc::SetSessionRefreshTaskMaker(nullptr);
    if (c.maker) InstallMaker();
    conn::DestroyCallContext(kCall);
    conn::ConstructCallContext(kCall);
    EXPECT_FALSE(Refresh(kCall));
    EXPECT_EQ(ReadU32(kCall + kCallState), kFailed);
    EXPECT_EQ(ReadU32(kCall + kCallResult), rc::kSessionRefreshRefusedCode);
    EXPECT_EQ(ReadU32(session + kOperation), 0u);
    EXPECT_EQ(ReadyCount(), 0u);
    EXPECT_EQ(made_.size(), c.maker ? 1u : 0u);
  }
}

TEST_F(OnlineSessionTest, ACallerAlreadyInProgressIsRefusedAndNothingIsMade) {
  const uint32_t session = Make();
  rc::SetSessionEntry(session, Text("k"), List({"v"}));
  InstallMaker();
  BeginCall();
  const uint32_t id = ReadU32(kCall + kCallId);
  EXPECT_FALSE(Refresh(kCall));
  EXPECT_TRUE(made_.empty());
  EXPECT_EQ(ReadU32(kCall + kCallState), kInProgress);
  EXPECT_EQ(ReadU32(kCall + kCallId), id);
  EXPECT_EQ(ReadU32(session + kMapCount), 1u);  // not emptied
  EndCall();
}

TEST_F(OnlineSessionTest, DestructionTakesAnUnfinishedTaskOutOfTheScheduler) {
  Make();
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  ASSERT_EQ(ReadyCount(), 1u);
  TakeLog();
  // The root stays up (the case's own reference) so the scheduler can be read afterwards.
  tavo::online::connection_manager::AcquireFrameworkRoot();
  Delete();
  EXPECT_EQ(ReadyCount(), 0u);
  EXPECT_EQ(Count(kFirstJob), 0u);
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"release refresh", "release refresh", "destroyed refresh"}));
  // The caller is left to its owner; once it ends nothing of the session is touched.
  conn::DestroyCallContext(kCall);
  conn::ConstructCallContext(kCall);
  tavo::online::serialisation::ReleaseFrameworkRoot();
}

TEST_F(OnlineSessionTest, DestructionOfAFinishedTaskLeavesTheSchedulerAlone) {
  Make();
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  PlantU32(kFirstJob + 28, 5);
  TakeLog();
  tavo::online::connection_manager::AcquireFrameworkRoot();
  Delete();
  EXPECT_EQ(ReadyCount(), 1u);  // the scheduler releases it when it meets it
  EXPECT_EQ(Count(kFirstJob), 1u);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"release refresh"}));
  conn::DestroyCallContext(kCall);
  conn::ConstructCallContext(kCall);
  tavo::online::serialisation::ReleaseFrameworkRoot();
}

TEST_F(OnlineSessionTest, ACallerDestroyedBeforeTheTaskEndsIsNotTouched) {
  const uint32_t session = Make();
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  const uint32_t id = made_[0].call_id;
  conn::DestroyCallContext(kCall);
  // Its memory now holds something else; the task's end by id finds nothing there.
  for (uint32_t offset = 0; offset < 72; offset += 4)
    PlantU32(kCall + offset, 0xA5A5A5A5);
  EXPECT_EQ(ReadU32(session + kOperation), kFirstJob);  // unfinished: still held
  FinishTask(kFirstJob, id);
  for (uint32_t offset = 0; offset < 72; offset += 4)
    EXPECT_EQ(ReadU32(kCall + offset), 0xA5A5A5A5u) << offset;
  conn::ConstructCallContext(kCall);
}

TEST_F(OnlineSessionTest, ACallerEndingAfterTheSessionHasGoneLeavesItsMemoryAlone) {
  Make();
  InstallMaker();
  ASSERT_TRUE(Refresh(kCall));
  tavo::online::connection_manager::AcquireFrameworkRoot();
  Delete();
  // The session's block is someone else's now; the caller's end must not write into it.
  const uint32_t reuse = core_rt::FrameworkNew(kSessionSize, core_rt::kNoSourceFile, 0);
  for (uint32_t offset = 0; offset < kSessionSize; offset += 4)
    PlantU32(reuse + offset, 0x5A5A5A5A);
  EndCall();
  for (uint32_t offset = 0; offset < kSessionSize; offset += 4)
    EXPECT_EQ(ReadU32(reuse + offset), 0x5A5A5A5Au) << offset;
  core_rt::FrameworkDelete(reuse);
  tavo::online::serialisation::ReleaseFrameworkRoot();
}

TEST_F(OnlineSessionTest, AnEntryUpdateAddsOrReplacesAListAndMarksTheSession) {
  const uint32_t session = Make();
  struct Step {
    std::string key;
    std::vector<std::string> values;
    uint32_t count_after;
  };
  const Step steps[] = {
      {"beta", {"1", "2"}, 1},
      {"alpha", {"x"}, 2},
      {"beta", {"3"}, 2},
      {"alpha", {}, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    rc::SetSessionEntry(session, Text(step.key), List(step.values));
    EXPECT_EQ(ReadU8(session + kModified), 1u);
    EXPECT_EQ(ReadU32(session + kMapCount), step.count_after);
    const uint32_t found = rc::FindSessionEntry(session, Text(step.key));
    ASSERT_NE(found, 0u);
    EXPECT_EQ(Texts(found), step.values);
  }
  EXPECT_EQ(Texts(rc::FindSessionEntry(session, Text("beta"))), (std::vector<std::string>{"3"}));
  EXPECT_EQ(rc::FindSessionEntry(session, Text("gamma")), 0u);
  // The copies are the session's own: the case's strings and lists go, the entries stay.
  EXPECT_EQ(ReadU32(session + kMapCount), 2u);
}

TEST_F(OnlineSessionTest, TheEntryMapIsAStringListMapTheListAnswerFills) {
  const uint32_t session = Make();
  rc::SetSessionEntry(session, Text("old"), List({"gone"}));
  // A refresh's task reads the list answer into the session's map.
  constexpr uint32_t kDocument = kStrings + 0xC00;
  PlantString(kDocument, R"([{"name":"maps","items":["a","b"]},{"name":"modes","items":[]}])");
  EXPECT_EQ(rc::ParseStringListMap(kDocument, session + 8), -1);  // "old" makes three
  EXPECT_EQ(ReadU32(session + kMapCount), 3u);
  EXPECT_EQ(Texts(rc::FindSessionEntry(session, Text("maps"))),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rc::StringListMapFind(session + 8, "old"), rc::FindSessionEntry(session, Text("old")));
  EXPECT_TRUE(Texts(rc::FindSessionEntry(session, Text("modes"))).empty());
}

// The glue's own sequence: a session in a block of its own, a context of its own that releases
// itself when it ends, slot 1, the task's end, then slot 0 with flags 1.
TEST_F(OnlineSessionTest, TheGluesSequenceLeavesNothingBehind) {
  struct Case {
    bool task;
    bool started;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.task);
    made_.clear();
    give_task_ = c.task;
    InstallMaker();
    Make();
    const uint32_t caller = core_rt::FrameworkNew(72, core_rt::kNoSourceFile, 0);
    ASSERT_NE(caller, 0u);
    conn::ConstructCallContext(caller);
    PlantU32(caller + 8, ReadU32(caller + 8) | 0x2);  // released when it ends
    EXPECT_EQ(Refresh(caller), c.started);
    if (c.task) {
      EXPECT_EQ(ReadU32(caller + kCallState), kInProgress);
      FinishTask(kFirstJob, made_[0].call_id);
    }
    // The context has released itself: its id is no longer pending.
    EXPECT_EQ(rc::FindPendingCallContext(made_.empty() ? 0 : made_[0].call_id), 0u);
    EXPECT_EQ(ReadU32(session_ + kOperation), 0u);
    Delete();
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  }
}

}  // namespace session_test
