// The ten overlapped console requests over a scripted console: the request each class makes and
// its block, pending until the console completes the block, the completion code in the result
// word, a request refused at once, cancelling.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend_services_tasks_console_fixture.h"

namespace {

namespace svc = tavo::frontend::services;
using Words = std::vector<uint32_t>;
using Strings = std::vector<std::string>;

// Checks the overlapped request tasks against a scripted console that records each request, handle
// reference and cancel. Building a task already sends its request, so the console's answer must be
// set before the task is made, and callbacks can only be attached afterwards. AddTask then makes
// an accepted task pending, and updates leave it so until Complete fills the overlapped block
// inside the task. The next update takes the completion code as the result, runs the callbacks and
// deletes the task.
constexpr uint32_t kPending = 1, kCompleted = 2, kCancelled = 3, kFinished = 4;
// Session tasks are given this handle, while their blocks carry the object it resolves to, kObj.
constexpr uint32_t kH = ConsoleTaskTest::kConsoleHandle;
constexpr uint32_t kObj = ConsoleTaskTest::kSessionObject;
// Guest address where the create request stores the new session's handle.
constexpr uint32_t kHandleOut = 0x82640800;

class OverlappedTaskTest : public ConsoleTaskTest {
 protected:
  // An overlapped task begins with the platform task record, so the same address serves for both.
  vdk::GuestPtr<svc::PlatformTask> Base(uint32_t task) const {
    return vdk::GuestPtr<svc::PlatformTask>{task};
  }
  // Runs after the request has gone out, so a refused task is already finished when its callback
  // arrives.
  void Attach(uint32_t task) {
    svc::AddTaskCallback(Base(task).Field(&svc::PlatformTask::callbacks), kOwner, kOwnerMethod);
  }
  // Calls the second entry of the task's virtual table, which returns the guest address of the
  // class's name.
  std::string Name(uint32_t task) const {
    const uint32_t text = vdk::guest::Call<uint32_t(uint32_t)>(Word(Word(task) + 4), task);
    return vdk::guest::ReadString(text, 64);
  }
};

// One request class with the request it must produce.
struct RequestCase {
  const char* label;
  // A function rather than a finished task, because making the task sends the request, and that
  // must happen after the loop clears the records.
  std::function<uint32_t()> make;
  uint32_t message;
  // In bytes, four for each expected word: the seven words of read stats give 28.
  uint32_t block_size;
  // A 64-bit argument takes two words, high half first, and starts on an 8-byte boundary. In write
  // stats, 0x0009000000000001 becomes 0x00090000 and 1 at offset 8, with a zero word filling
  // offset 4.
  Words words;
  // Whether the request works on a session object, and so must take a reference and give it back.
  bool session;
};

TEST_F(OverlappedTaskTest, EachClassSendsItsMessageWithItsBlock) {
  const RequestCase cases[] = {
      {"read stats",
       [] {
         return svc::NewReadStatsTask(0x4D5307D1, 1, 0x82640000, 2, 0x82640100, 0x82640200,
                                      0x82640300);
       },
       0x000B0021,
       28,
       {0x4D5307D1, 1, 0x82640000, 2, 0x82640100, 0x82640200, 0x82640300},
       false},
      {"write stats",
       [] { return svc::NewWriteSessionStatsTask(kH, 0x0009000000000001ull, 1, 0x82640400); },
       0x000B0025,
       24,
       {kObj, 0, 0x00090000, 1, 1, 0x82640400},
       true},
      {"flush stats",
       [] { return svc::NewFlushSessionStatsTask(kH); },
       0x000B0026,
       24,
       {kObj, 0, 0, 0, 0, 0},
       true},
      {"create",
       [] { return svc::NewCreateSessionTask(4, 0, 8, 8, 0x82640500, 0x82640600, kHandleOut); },
       0x000B0010,
       28,
       {kObj, 4, 0, 8, 8, 0x82640500, 0x82640600},
       true},
      {"join",
       [] { return svc::NewJoinSessionTask(kH, 1, 0x82640700, 0x82640710); },
       0x000B0012,
       20,
       {kObj, 1, 0x82640700, 0x82640710, 0},
       true},
      {"leave",
       [] { return svc::NewLeaveSessionTask(kH, 1, 0x82640700); },
       0x000B0013,
       20,
       {kObj, 1, 0x82640700, 0, 0},
       true},
      {"start",
       [] { return svc::NewStartSessionTask(kH, 0); },
       0x000B0014,
       16,
       {kObj, 0, 0, 0},
       true},
      {"end", [] { return svc::NewEndSessionTask(kH); }, 0x000B0015, 16, {kObj, 0, 0, 0}, true},
      {"delete",
       [] { return svc::NewDeleteSessionTask(kH); },
       0x000B0011,
       16,
       {kObj, 0, 0, 0},
       true},
  };
  std::set<std::string> names;
  for (const RequestCase& c : cases) {
    // Cleared for each case, so the checks below see one task's traffic only.
    requests_.clear();
    refs_.clear();
    derefs_.clear();
    const uint32_t task = c.make();
    ASSERT_NE(task, 0u) << c.label;
    ASSERT_EQ(requests_.size(), 1u) << c.label;
    EXPECT_EQ(requests_[0].message, c.message) << c.label;
    EXPECT_EQ(requests_[0].block_size, c.block_size) << c.label;
    EXPECT_EQ(requests_[0].words, c.words) << c.label;
    // The overlapped block sits inside the task at +32, just after the id, so the task must stay
    // alive while the request is outstanding.
    EXPECT_EQ(requests_[0].overlapped, task + 32) << c.label;
    // References are taken by handle but released by object, so the two lists hold different
    // values.
    EXPECT_EQ(refs_, c.session ? Words{kH} : Words{}) << c.label;
    EXPECT_EQ(derefs_, c.session ? Words{kObj} : Words{}) << c.label;
    // Sending the request does not change the state; the task is pending only once AddTask has
    // begun it.
    EXPECT_EQ(Word(task + 24), 0u) << c.label;
    names.insert(Name(task));
    svc::AddTask(Manager(), Base(task));
    EXPECT_EQ(Word(task + 24), kPending) << c.label;
  }
  // Nine cases and nine different names: no two classes share one.
  EXPECT_EQ(names.size(), 9u);
  // Left there by the create case, the only one given this address.
  EXPECT_EQ(Word(kHandleOut), kH);
}

TEST_F(OverlappedTaskTest, TheEnumerationIsPendingUntilTheConsoleCompletesIt) {
  const uint32_t task = svc::NewEnumerateTask(0x00E00001, 0x82640000, 0x200, 0x82640300);
  ASSERT_EQ(requests_.size(), 1u);
  // Four arguments become five words: the second word of the block is always sent as 0 here.
  EXPECT_EQ(requests_[0].words, (Words{0x00E00001, 0, 0x82640000, 0x200, 0x82640300}));
  Attach(task);
  const uint32_t id = Word(task + 28);
  svc::AddTask(Manager(), Base(task));
  svc::UpdateTasks(Manager());
  svc::UpdateTasks(Manager());
  EXPECT_EQ(Word(task + 24), kPending);
  EXPECT_TRUE(Ids("callback").empty());
  // Completing the block alone notifies nobody; the owner is called by the next update's poll.
  Complete(task + 32, 0, 3);
  svc::UpdateTasks(Manager());
  EXPECT_EQ(Ids("callback"), (Words{id}));
  EXPECT_EQ(log_.back().state, kCompleted);
  EXPECT_EQ(Word(kManager + 4), 0u);
}

TEST_F(OverlappedTaskTest, AFailureTheConsoleReportsLaterIsTheResultWord) {
  const uint32_t task = svc::NewStartSessionTask(kH, 0);
  // Starts at a value the console does not report, so a callback that never ran would show.
  uint32_t result = 0xFFFFFFFF;
  // The result is read inside the callback, because the same update deletes the task afterwards.
  on_callback_ = [&](uint32_t t) { result = Word(t + 20); };
  Attach(task);
  svc::AddTask(Manager(), Base(task));
  Complete(task + 32, 1245);
  svc::UpdateTasks(Manager());
  EXPECT_EQ(result, 1245u);
}

// A request the console refuses at once: the task keeps the console's code and the callbacks its
// owner attaches afterwards run once, inside AddTask.
TEST_F(OverlappedTaskTest, ARequestRefusedAtOnceKeepsItsCodeAndRunsTheCallbacksAttachedAfter) {
  // Set before the task is built, since the constructor function sends the request and gets the
  // refusal.
  answer_ = 87;
  const uint32_t task = svc::NewEnumerateTask(0x00E00001, 0x82640000, 0x200, 0);
  EXPECT_EQ(Word(task + 24), kFinished);
  EXPECT_EQ(Word(task + 20), 87u);
  uint32_t result = 0;
  on_callback_ = [&](uint32_t t) { result = Word(t + 20); };
  Attach(task);
  const uint32_t id = Word(task + 28);
  // The task is already finished, so AddTask runs the late callback and the code 87 is still in
  // the result word.
  svc::AddTask(Manager(), Base(task));
  EXPECT_EQ(Ids("callback"), (Words{id}));
  EXPECT_EQ(result, 87u);
  // Two more updates delete the task without calling back again.
  svc::UpdateTasks(Manager());
  svc::UpdateTasks(Manager());
  EXPECT_EQ(Ids("callback"), (Words{id}));
  EXPECT_EQ(Word(kManager + 4), 0u);
}

// A failed handle lookup ends the task while it is being built: no request is sent, and nothing is
// released because no reference was obtained. The result word holds 6.
TEST_F(OverlappedTaskTest, ASessionHandleThatDoesNotResolveSendsNothing) {
  const uint32_t task = svc::NewEndSessionTask(0x1234);
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(derefs_.empty());
  EXPECT_EQ(Word(task + 24), kFinished);
  EXPECT_EQ(Word(task + 20), 6u);
  // A finished task still goes through the manager, whose update deletes it.
  svc::AddTask(Manager(), Base(task));
  svc::UpdateTasks(Manager());
}

TEST_F(OverlappedTaskTest, CancellingAPendingRequestWaitsForTheConsoleAndRunsNoCallback) {
  const uint32_t task = svc::NewFlushSessionStatsTask(kH);
  Attach(task);
  const uint32_t id = Word(task + 28);
  svc::AddTask(Manager(), Base(task));
  EXPECT_TRUE(svc::CancelTaskById(Manager(), id));
  // The console is asked to cancel by the address of the overlapped block, not of the task.
  EXPECT_EQ(cancels_, (Words{task + 32}));
  EXPECT_EQ(Word(task + 24), kCancelled);
  svc::UpdateTasks(Manager());
  // The attached callback stays silent, although the task has now left the list.
  EXPECT_TRUE(Ids("callback").empty());
  EXPECT_EQ(Word(kManager + 4), 0u);
}

TEST_F(OverlappedTaskTest, CancellingARequestTheConsoleCompletedDoesNothingAndReportsTrue) {
  const uint32_t task = svc::NewFlushSessionStatsTask(kH);
  svc::AddTask(Manager(), Base(task));
  // The block completes before any update has polled it, so the task is still pending when the
  // cancel comes.
  Complete(task + 32, 0);
  // Calls the class's cancel step directly, not through the manager. True here means there is
  // nothing left to withdraw, and no cancel reaches the console.
  EXPECT_TRUE(svc::OverlappedTaskCancel(vdk::GuestPtr<svc::OverlappedTask>{task}));
  EXPECT_TRUE(cancels_.empty());
  svc::UpdateTasks(Manager());
}

}  // namespace
