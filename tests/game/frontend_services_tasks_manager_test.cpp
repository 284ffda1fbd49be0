// The platform tasks and the task manager over scripted task kinds: the state order, callbacks
// run once, deletion at the update after a task settles, cancelling by id and at shutdown.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend_services_tasks_fixture.h"
#include "support/log_capture.h"

namespace {

namespace svc = tavo::frontend::services;
using Strings = std::vector<std::string>;
using IdList = std::vector<uint32_t>;

// Runs scripted platform tasks through the task manager and checks both the guest memory and the
// fixture's event log. A task is built by NewTask with its script, AddTask begins and lists it,
// and each UpdateTasks makes two passes over the list: one polls pending tasks and runs the
// callbacks of those that complete, the next deletes tasks that are done. Because deletion frees
// the record, a test reads a task's id before the update that removes it and afterwards relies on
// the log alone. Several tests plant state, counter or link words directly to reach cases the
// normal path would not give.
constexpr uint32_t kCreated = 0, kPending = 1, kCompleted = 2, kCancelled = 3, kFinished = 4;
// Guest address of the word holding the id the next task will take; the wrap test plants it.
constexpr uint32_t kNextTaskId = 0x82B60000;

// Reads task and manager fields as raw guest words, so the tests also pin the record layout:
// moving a field breaks them even if the behaviour stays the same.
class TaskManagerTest : public TaskTest {
 protected:
  vdk::GuestPtr<svc::PlatformTask> Task(uint32_t task) const {
    return vdk::GuestPtr<svc::PlatformTask>{task};
  }
  // The result word is at +20, the state at +24 and the id at +28. These reads need a live task.
  uint32_t State(uint32_t task) const { return Word(task + 24); }
  uint32_t Id(uint32_t task) const { return Word(task + 28); }
  // The manager's first word is the address of the list's sentinel node; the second is the number
  // of listed tasks.
  uint32_t Count() const { return Word(kManager + 4); }
};

TEST_F(TaskManagerTest, ATaskPendingForSomeFramesCompletesOnceAndGoesAtTheNextUpdate) {
  // Two polls answer pending, so the first two updates leave the task waiting and the third poll
  // completes it.
  const uint32_t task = NewTask({.pending_polls = 2});
  const uint32_t id = Id(task);
  EXPECT_EQ(svc::AddTask(Manager(), Task(task)), id);
  EXPECT_EQ(State(task), kPending);
  svc::UpdateTasks(Manager());
  svc::UpdateTasks(Manager());
  EXPECT_EQ(State(task), kPending);
  EXPECT_TRUE(Ids("callback").empty());
  svc::UpdateTasks(Manager());
  // Completed in this update's poll pass, then deleted by its delete pass.
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "poll", "poll", "poll", "callback", "destroyed"}));
  // Entry 4 is the callback, after begin and three polls: the state is already completed when the
  // owner is called.
  EXPECT_EQ(log_[4].state, kCompleted);
  EXPECT_EQ(log_[4].owner, kOwner);
  EXPECT_EQ(Count(), 0u);
  // An update over the emptied list must not run the callback a second time.
  svc::UpdateTasks(Manager());
  EXPECT_EQ(Ids("callback").size(), 1u);
}

// A failed begin goes straight to finished, so the owner hears of it before AddTask returns. The
// task stays listed until the next update deletes it, hence a count of 1 and then 0.
TEST_F(TaskManagerTest, ATaskWhoseBeginFailsRunsItsCallbacksInsideAddTask) {
  const uint32_t task = NewTask({.begin = false});
  const uint32_t id = Id(task);
  EXPECT_EQ(svc::AddTask(Manager(), Task(task)), id);
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "callback"}));
  EXPECT_EQ(log_[1].state, kFinished);
  EXPECT_EQ(Count(), 1u);
  svc::UpdateTasks(Manager());
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "callback", "destroyed"}));
  EXPECT_EQ(Count(), 0u);
}

TEST_F(TaskManagerTest, CancelByIdFindsOnlyLiveTasks) {
  const uint32_t task = NewTask({.pending_polls = 100});
  const uint32_t id = Id(task);
  svc::AddTask(Manager(), Task(task));
  // An unknown id answers false and must leave the listed task untouched.
  EXPECT_FALSE(svc::CancelTaskById(Manager(), id + 1));
  EXPECT_EQ(State(task), kPending);
  EXPECT_TRUE(svc::CancelTaskById(Manager(), id));
  EXPECT_EQ(State(task), kCancelled);
  svc::UpdateTasks(Manager());
  // No callback appears, because a withdrawn task is dropped silently, and no poll, because it was
  // no longer pending when the update came.
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "cancel", "destroyed"}));
  // Its id is gone with it.
  EXPECT_FALSE(svc::CancelTaskById(Manager(), id));
}

// When the task's own cancel step answers false, the task ends as finished instead of cancelled
// and its callbacks run. CancelTaskById still answers true, since that only says the id was found.
TEST_F(TaskManagerTest, ACancelThatCannotWithdrawFinishesWithCallbacks) {
  const uint32_t task = NewTask({.pending_polls = 100, .cancel = false});
  const uint32_t id = Id(task);
  svc::AddTask(Manager(), Task(task));
  EXPECT_TRUE(svc::CancelTaskById(Manager(), id));
  EXPECT_EQ(State(task), kFinished);
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "cancel", "callback"}));
  // A settled task is not polled again before it goes.
  svc::UpdateTasks(Manager());
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "cancel", "callback", "destroyed"}));
}

TEST_F(TaskManagerTest, TasksAddedInOneFrameArePolledAndCalledBackInThatOrder) {
  const uint32_t first = NewTask({});
  const uint32_t second = NewTask({});
  svc::AddTask(Manager(), Task(first));
  svc::AddTask(Manager(), Task(second));
  const uint32_t first_id = Id(first);
  // Drops the two begin events so that the log holds just what the update does.
  log_.clear();
  // With the default script the first poll completes a task. Each callback follows its own poll,
  // while both deletions wait until the whole poll pass is over.
  svc::UpdateTasks(Manager());
  Strings order;
  for (const Call& call : log_)
    order.push_back(call.event + std::to_string(call.id == first_id ? 1 : 2));
  EXPECT_EQ(order,
            (Strings{"poll1", "callback1", "poll2", "callback2", "destroyed1", "destroyed2"}));
}

// The new task is appended while the poll pass is walking the list, so the walk must read the next
// link after the callback has run, or it would miss the addition.
TEST_F(TaskManagerTest, ATaskACallbackAddsIsReachedBySamePollPass) {
  uint32_t added = 0;
  on_callback_ = [&](uint32_t) {
    if (added != 0) return;
    // Built without the fixture's callback, so completing it does not call back again.
    added = NewTask({}, false);
    svc::AddTask(Manager(), Task(added));
  };
  const uint32_t first = NewTask({});
  svc::AddTask(Manager(), Task(first));
  svc::UpdateTasks(Manager());
  ASSERT_NE(added, 0u);
  // Both tasks are polled, completed and deleted within the single update.
  EXPECT_EQ(Ids("poll").size(), 2u);
  EXPECT_EQ(Ids("destroyed").size(), 2u);
  EXPECT_EQ(Count(), 0u);
}

// Shutdown cancels in list order but does not free the tasks, so their state and id can still be
// read below.
TEST_F(TaskManagerTest, DestroyingTheManagerCancelsPendingTasksAndLeavesThemAlive) {
  const uint32_t first = NewTask({.pending_polls = 100});
  const uint32_t second = NewTask({.pending_polls = 100});
  svc::AddTask(Manager(), Task(first));
  svc::AddTask(Manager(), Task(second));
  svc::DestroyTaskManager(Manager());
  EXPECT_EQ(State(first), kCancelled);
  EXPECT_EQ(State(second), kCancelled);
  EXPECT_EQ(Ids("cancel"), (IdList{Id(first), Id(second)}));
  EXPECT_TRUE(Ids("destroyed").empty());
  EXPECT_TRUE(Ids("callback").empty());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(first));
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(second));
}

// A request refused while its task was built leaves the task finished before its owner attached
// the callbacks: AddTask does not begin it and runs the callbacks attached since, once.
TEST_F(TaskManagerTest, ATaskFinishedBeforeItIsAddedRunsTheCallbacksAttachedSince) {
  const uint32_t task = NewTask({}, false);
  // No callbacks are attached yet, so finishing here notifies nobody; AddTask has to do it later.
  svc::FinishTask(Task(task));
  Task(task)->result = 87;
  svc::AddTaskCallback(Task(task).Field(&svc::PlatformTask::callbacks), kOwner, kOwnerMethod);
  const uint32_t id = Id(task);
  EXPECT_EQ(svc::AddTask(Manager(), Task(task)), id);
  EXPECT_EQ(EventsOf(id), (Strings{"callback"}));
  EXPECT_EQ(log_[0].state, kFinished);
  // AddTask must keep the result stored before it was called.
  EXPECT_EQ(Word(task + 20), 87u);
  svc::UpdateTasks(Manager());
  svc::UpdateTasks(Manager());
  EXPECT_EQ(EventsOf(id), (Strings{"callback", "destroyed"}));
}

TEST_F(TaskManagerTest, TaskIdsTakeTheCounterAndWrap) {
  // The first task takes 0xFFFFFFFF and the counter wraps to 0; the second takes 0 and leaves the
  // counter at 1.
  PlantU32(kNextTaskId, 0xFFFFFFFF);
  const uint32_t first = NewTask({}, false);
  const uint32_t second = NewTask({}, false);
  EXPECT_EQ(Id(first), 0xFFFFFFFFu);
  EXPECT_EQ(Id(second), 0u);
  EXPECT_EQ(Word(kNextTaskId), 1u);
  EXPECT_EQ(State(first), kCreated);
  EXPECT_EQ(Word(first + 20), 0u);
  EXPECT_TRUE(svc::HasTaskId(0, Task(second)));
  // A null task has no id. Without that check, looking for id 0 could match a zero word read near
  // guest address 0.
  EXPECT_FALSE(svc::HasTaskId(0, Task(0)));
}

// One state value with the answers the three queries must give for it.
struct StateCase {
  uint32_t state;
  bool pending, settled, finished;
};

// Settled covers completed and cancelled but not finished, so code that wants every ended task
// must ask both IsTaskSettled and IsTaskFinished.
TEST_F(TaskManagerTest, QueriesReadTheState) {
  const StateCase cases[] = {{kCreated, false, false, false},
                             {kPending, true, false, false},
                             {kCompleted, false, true, false},
                             {kCancelled, false, true, false},
                             {kFinished, false, false, true}};
  const uint32_t task = NewTask({}, false);
  for (const StateCase& c : cases) {
    PlantU32(task + 24, c.state);
    EXPECT_EQ(svc::IsTaskPending(Task(task)), c.pending) << c.state;
    EXPECT_EQ(svc::IsTaskSettled(Task(task)), c.settled) << c.state;
    EXPECT_EQ(svc::IsTaskFinished(Task(task)), c.finished) << c.state;
  }
}

TEST_F(TaskManagerTest, BeginPollAndCancelActOnlyInTheirStates) {
  const uint32_t task = NewTask({});
  // A completed task ignores all three calls: nothing is logged and the state stays.
  PlantU32(task + 24, kCompleted);
  svc::BeginTask(Task(task));
  svc::PollTask(Task(task));
  svc::CancelTask(Task(task));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(State(task), kCompleted);
  PlantU32(task + 24, kCreated);
  svc::PollTask(Task(task));
  EXPECT_TRUE(log_.empty());
  // A task that was never begun can still be cancelled, and its callbacks stay silent.
  svc::CancelTask(Task(task));
  EXPECT_EQ(State(task), kCancelled);
  EXPECT_TRUE(Ids("callback").empty());
}

// With no room for the task's list node nobody could poll or delete the task: it finishes at
// once, its callbacks run once, it is deleted, and the list is unchanged (logged).
TEST_F(TaskManagerTest, ATaskTheListHasNoRoomForFinishesAtOnceAndGoes) {
  const uint32_t kept = NewTask({.pending_polls = 100});
  svc::AddTask(Manager(), Task(kept));
  const uint32_t task = NewTask({});
  const uint32_t id = Id(task);
  tavo::test::LogCapture capture;
  // Armed only after both tasks and the first list node exist, so the allocation that fails is the
  // node for the second task.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  // The id is still returned although the task has been freed by then.
  EXPECT_EQ(svc::AddTask(Manager(), Task(task)), id);
  EXPECT_EQ(EventsOf(id), (Strings{"callback", "destroyed"}));
  // The last entry is the deletion, so the one before it is the callback.
  EXPECT_EQ(log_[log_.size() - 2].state, kFinished);
  EXPECT_TRUE(capture.Contains("no memory to list task"));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(task));
  EXPECT_EQ(Count(), 1u);
  // The task listed earlier must still be reachable and polled as usual.
  svc::UpdateTasks(Manager());
  EXPECT_EQ(EventsOf(Id(kept)), (Strings{"begin", "poll"}));
  EXPECT_EQ(Ids("callback").size(), 1u);
}

// A node whose next link was overwritten with 0 ends the walk; unlinking it would write through
// guest address 0, so it is left in place (its settled task is still deleted once).
TEST_F(TaskManagerTest, ANodeWithANullLinkIsNotUnlinkedThroughAddressZero) {
  // A failed begin leaves the task finished and listed, ready for the delete pass of the next
  // update.
  const uint32_t task = NewTask({.begin = false});
  const uint32_t id = Id(task);
  svc::AddTask(Manager(), Task(task));
  const uint32_t sentinel = Word(kManager);
  const uint32_t node = Word(sentinel);
  PlantU32(node, 0);  // the node's next link
  // Makes the lowest guest page accessible, so a stray write there shows up as a changed word
  // instead of a fault.
  Commit(0, 0x1000);
  // Word 4 is where the back link of a node at address 0 would lie, the word an unlink through the
  // null link would overwrite.
  PlantU32(4, 0x5A5A5A5A);
  tavo::test::LogCapture capture;
  svc::UpdateTasks(Manager());
  EXPECT_EQ(Word(4), 0x5A5A5A5Au);
  // The sentinel still points at the node, which shows it was not taken out.
  EXPECT_EQ(Word(sentinel), node);
  EXPECT_EQ(EventsOf(id), (Strings{"begin", "callback", "destroyed"}));
  EXPECT_TRUE(capture.Contains("null link"));
}

}  // namespace
