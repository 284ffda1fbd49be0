// Tasks that own a worker: the start with a completion target (the worker told the completion
// routine and the task, the target told once when the worker ends later, not at all when it ended
// at once), the start without a target, and a task without a worker or with a worker whose class
// has no start. Literal offsets: a task {class +0, count +4, worker +8, target +12, stored word
// +16}; a worker's slots 2 (release) and 3 (start); a FrameworkResult {code, location, line}.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/remote_calls/client_tasks/worker_tasks.h"
#include "online/remote_calls/service_objects/service_object_methods.h"

namespace {

namespace rc = tavo::online::remote_calls;

// Free test entries of the service objects' run.
constexpr uint32_t Double(uint32_t n) {
  return rc::kServiceObjectMethods.Address(rc::kFirstServiceObjectTestEntry + 12 + n);
}
constexpr uint32_t kStartDouble = Double(0), kReleaseDouble = Double(1), kTargetDouble = Double(2);

constexpr uint32_t kTask = 0x82870000, kWorker = 0x82870100, kWorkerTable = 0x82870200,
                   kOut = 0x82870300, kWord = 0x82870400, kDone = 0x82870500,
                   kLaterResult = 0x82870600;
constexpr uint32_t kTaskWorker = 8, kTaskTarget = 12, kTaskWord = 16;

class OnlineWorkerTasksTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTask + kTaskWorker, kWorker);
    PlantU32(kTask + kTaskTarget, 0);
    PlantU32(kTask + kTaskWord, 0);
    PlantU32(kWorker, kWorkerTable);
    PlantU32(kWorkerTable + 8, kReleaseDouble);
    PlantU32(kWorkerTable + 12, kStartDouble);
    PlantU32(kWord, 0x0000BEEF);
    PlantU8(kDone, 0);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStartDouble, [this](uint32_t out, uint32_t worker, uint32_t callback, uint32_t context,
                             uint32_t a, uint32_t done, uint32_t b) {
          starts_.push_back({out, worker, callback, context, a, done, b});
          PlantU32(out, start_code_);
          if (done_at_once_) PlantU8(done, 1);
        });
    RegisterDouble<void(uint32_t)>(kReleaseDouble, [this](uint32_t w) { releases_.push_back(w); });
    RegisterDouble<void(uint32_t, uint32_t)>(kTargetDouble, [this](uint32_t word, uint32_t result) {
      told_.push_back({word, ReadU32(result)});
    });
  }
  struct Start {
    uint32_t out, worker, callback, context, a, done, b;
    bool operator==(const Start&) const = default;
  };
  struct Told {
    uint32_t word, code;
    bool operator==(const Told&) const = default;
  };
  std::vector<Start> starts_;
  std::vector<uint32_t> releases_;
  std::vector<Told> told_;
  uint32_t start_code_ = 0x00010001;
  bool done_at_once_ = false;
};

TEST_F(OnlineWorkerTasksTest, AStartWithATargetTellsItOnceWhenTheWorkerEndsLater) {
  EXPECT_EQ(rc::StartWithCompletion(kOut, kTask, kTargetDouble, kWord, 0xA, kDone, 0xB), kOut);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], (Start{kOut, kWorker, rc::kWorkerTaskCompletionEntry.kAddress, kTask, 0xA,
                               kDone, 0xB}));
  EXPECT_EQ(ReadU32(kOut), 0x00010001u);
  EXPECT_EQ(ReadU32(kTask + kTaskTarget), kTargetDouble);
  EXPECT_EQ(ReadU32(kTask + kTaskWord), 0xBEEFu);
  EXPECT_TRUE(releases_.empty());  // the worker still runs
  // The worker ends: the target hears the stored word and the result, the worker is given back.
  PlantU32(kLaterResult, 0x80050001);
  rc::WorkerTaskCompletion(kTask, kLaterResult);
  EXPECT_EQ(told_, (std::vector<Told>{{0xBEEF, 0x80050001}}));
  EXPECT_EQ(releases_, std::vector<uint32_t>{kWorker});
  EXPECT_EQ(ReadU32(kTask + kTaskWorker), 0u);
  EXPECT_EQ(ReadU32(kTask + kTaskTarget), 0u);
  // A second end (a worker that reports twice) tells nobody and releases nothing more.
  rc::WorkerTaskCompletion(kTask, kLaterResult);
  EXPECT_EQ(told_.size(), 1u);
  EXPECT_EQ(releases_.size(), 1u);
}

// The target may end the task's owner and with it the task: the worker is still given back once,
// and nothing of the task is read after the target has been told.
TEST_F(OnlineWorkerTasksTest, ATargetThatFreesTheTaskStillHasTheWorkerGivenBack) {
  const uint32_t task = tavo::online::core_runtime::FrameworkNew(20, 0, 0);
  ASSERT_NE(task, 0u);
  PlantU32(task, 0);
  PlantU32(task + 4, 1);
  PlantU32(task + kTaskWorker, kWorker);
  PlantU32(task + kTaskTarget, 0);
  PlantU32(task + kTaskWord, 0);
  constexpr uint32_t kFreeingTarget = Double(3);
  RegisterDouble<void(uint32_t, uint32_t)>(kFreeingTarget, [&](uint32_t word, uint32_t result) {
    told_.push_back({word, ReadU32(result)});
    for (uint32_t at = 0; at < 20; at += 4)
      PlantU32(task + at, 0xDEADDEAD);  // what a reuse of the block would leave there
    tavo::online::core_runtime::FrameworkDelete(task);
  });
  rc::StartWithCompletion(kOut, task, kFreeingTarget, kWord, 0, kDone, 0);
  PlantU32(kLaterResult, 0x00010001);
  rc::WorkerTaskCompletion(task, kLaterResult);
  EXPECT_EQ(told_, (std::vector<Told>{{0xBEEF, 0x00010001}}));
  EXPECT_EQ(releases_, std::vector<uint32_t>{kWorker});
}

TEST_F(OnlineWorkerTasksTest, AWorkerThatEndsAtOnceCleansUpWithoutTellingTheTarget) {
  done_at_once_ = true;
  start_code_ = 0x80010005;
  rc::StartWithCompletion(kOut, kTask, kTargetDouble, kWord, 0, kDone, 0);
  EXPECT_EQ(ReadU32(kOut), 0x80010005u);  // the start's result is the answer
  EXPECT_EQ(ReadU32(kTask + kTaskTarget), 0u);
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(releases_, std::vector<uint32_t>{kWorker});
  // A clean-up run again, or a late callback of the worker: nothing more is released or told.
  rc::FinishWorkerStep(kTask);
  PlantU32(kLaterResult, 0x00010001);
  rc::WorkerTaskCompletion(kTask, kLaterResult);
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(OnlineWorkerTasksTest, AStartWithoutATargetPassesTheWordAsContextAndCleansUp) {
  rc::StartWithCompletion(kOut, kTask, 0, kWord, 1, kDone, 2);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], (Start{kOut, kWorker, 0, kWord, 1, kDone, 2}));
  EXPECT_EQ(ReadU32(kOut), 0x00010001u);
  EXPECT_EQ(ReadU32(kTask + kTaskTarget), 0u);
  EXPECT_EQ(releases_, std::vector<uint32_t>{kWorker});
}

TEST_F(OnlineWorkerTasksTest, NoTaskOrWorkerOrStartAnswersNotStartedAndCallsNothing) {
  struct Case {
    const char* what;
    uint32_t task, worker, table;
  };
  for (const Case c :
       {Case{"no task", 0, kWorker, kWorkerTable}, Case{"no worker", kTask, 0, kWorkerTable},
        Case{"a worker without a class", kTask, kWorker, 0},
        Case{"a class past guest memory", kTask, kWorker, 0xFFFFFFF4}}) {
    PlantU32(kTask + kTaskWorker, c.worker);
    PlantU32(kWorker, c.table);
    PlantU32(kOut, 0);
    EXPECT_EQ(rc::StartWithCompletion(kOut, c.task, kTargetDouble, kWord, 0, kDone, 0), kOut)
        << c.what;
    EXPECT_EQ(ReadU32(kOut), 0x8001000Du) << c.what;
    EXPECT_EQ(ReadU32(kTask + kTaskTarget), 0u) << c.what;
  }
  EXPECT_TRUE(starts_.empty());
  EXPECT_TRUE(releases_.empty());
  // No place for the result: nothing at all.
  PlantU32(kTask + kTaskWorker, kWorker);
  PlantU32(kWorker, kWorkerTable);
  EXPECT_EQ(rc::StartWithCompletion(0, kTask, kTargetDouble, kWord, 0, kDone, 0), 0u);
  EXPECT_TRUE(starts_.empty());
  rc::FinishWorkerStep(0);
  rc::WorkerTaskCompletion(0, kLaterResult);
  EXPECT_TRUE(told_.empty());
}

}  // namespace
