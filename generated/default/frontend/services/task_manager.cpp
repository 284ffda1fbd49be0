// The task manager: the running platform tasks in insertion order, polled once per frame and
// deleted once they settle.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/log_once.h>

#include "frontend/services/tasks_api.h"
#include "frontend/services/tasks_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using Manager = GuestPtr<TaskManager>;
using Node = GuestPtr<TaskListNode>;
using Task = GuestPtr<PlatformTask>;

namespace {

inline constexpr vdk::guest::Method<kTaskDestroySlot, void(uint32_t task, uint32_t flags)>
    kDestroyTask;

// A walk of the list ends after this many nodes (a ring whose links were overwritten, or
// callbacks that keep adding tasks, end there).
inline constexpr uint32_t kMostNodes = 1u << 20;

bool EnsureSentinel(Manager manager) {
  if (manager->sentinel != 0) return true;
  const Node sentinel{vdk::crt::OperatorNew(sizeof(TaskListNode))};
  if (sentinel.address() == 0) return false;
  sentinel->next = sentinel.address();
  sentinel->previous = sentinel.address();
  sentinel->task = 0;
  manager->sentinel = sentinel.address();
  manager->count = 0;
  return true;
}

// A node's next link (nodes are read through their addresses).
uint32_t NextOf(uint32_t node) {
  return Node(node)->next;
}

// Walks the nodes in list order: visit(node) answers whether to go on. With kNextFirst the next
// link is read before the visit (the visit may unlink the node); otherwise after it (nodes the
// visit appends are reached). Bounded by kMostNodes (logged once).
template <bool kNextFirst, typename Visit>
void WalkNodes(Manager manager, Visit visit) {
  const uint32_t sentinel = manager->sentinel;
  if (sentinel == 0) return;
  uint32_t node = NextOf(sentinel);
  for (uint32_t steps = 0; node != sentinel && node != 0; ++steps) {
    if (steps == kMostNodes) {
      VDK_LOG_WARN_ONCE(TaskLog(), "the task list ran past {} nodes; the walk stops there",
                        kMostNodes);
      return;
    }
    const uint32_t next = kNextFirst ? NextOf(node) : 0;
    if (!visit(Node(node))) return;
    node = kNextFirst ? next : NextOf(node);
  }
}

// Calls visit(node) on every node in list order, the ones appended meanwhile included.
template <typename Visit>
void ForEachNode(Manager manager, Visit visit) {
  WalkNodes<false>(manager, [&](Node node) {
    visit(node);
    return true;
  });
}

// Unlinks the node from the ring and frees it.
void UnlinkNode(Manager manager, Node node) {
  const uint32_t next = node->next;
  const uint32_t previous = node->previous;
  if (next == 0 || previous == 0) {
    // A link was overwritten: relinking would write through address 0. The node stays.
    VDK_LOG_WARN_ONCE(TaskLog(), "a task list node has a null link; it is left in place");
    return;
  }
  Node(previous)->next = next;
  Node(next)->previous = previous;
  vdk::crt::OperatorDelete(node.address());
  if (manager->count != 0) manager->count = manager->count - 1;
}

bool IsFinal(Task task) {
  const auto state = static_cast<TaskState>(uint32_t{task->state});
  return state == TaskState::kCompleted || state == TaskState::kCancelled ||
         state == TaskState::kFinished;
}

}  // namespace

void ConstructTaskManager(Manager manager) {
  vdk::guest::Enter<"ConstructTaskManager">();
  manager->sentinel = 0;
  manager->count = 0;
  if (!EnsureSentinel(manager)) {
    VDK_LOG_WARN(TaskLog(), "no memory for the task list; it is made on the first task");
  }
}

uint32_t AddTask(Manager manager, Task task) {
  vdk::guest::Enter<"AddTask">();
  const uint32_t id = task->id;
  const Node node{EnsureSentinel(manager) ? vdk::crt::OperatorNew(sizeof(TaskListNode)) : 0};
  if (node.address() == 0) {
    // Nobody could own the task: it ends now, its owners hear of it, and it goes.
    VDK_LOG_WARN(TaskLog(), "no memory to list task {}; it is finished at once", id);
    if (!IsFinal(task)) FinishTask(task);
    kDestroyTask(task.address(), 1);
    return id;
  }
  const Node sentinel{manager->sentinel};
  const uint32_t last = sentinel->previous;
  node->task = task.address();
  node->next = sentinel.address();
  node->previous = last;
  Node(last)->next = node.address();
  sentinel->previous = node.address();
  manager->count = manager->count + 1;
  if (static_cast<TaskState>(uint32_t{task->state}) == TaskState::kFinished) {
    // A request the console refused while the task was built finished it before its owner
    // attached the callbacks: they run now, once, with the stored code.
    NotifyTaskCallbacks(task);
  } else {
    BeginTask(task);
  }
  return id;
}

void UpdateTasks(Manager manager) {
  vdk::guest::Enter<"UpdateTasks">();
  ForEachNode(manager, [](Node node) {
    const uint32_t task = node->task;
    if (task != 0) PollTask(Task{task});
  });
  // The delete pass: a settled task is deleted and its node leaves the list in the same walk.
  WalkNodes<true>(manager, [&](Node node) {
    const uint32_t task = node->task;
    if (task != 0) {
      if (!IsFinal(Task{task})) return true;
      node->task = 0;
      kDestroyTask(task, 1);
    }
    UnlinkNode(manager, node);
    return true;
  });
}

bool CancelTaskById(Manager manager, uint32_t id) {
  vdk::guest::Enter<"CancelTaskById">();
  bool found = false;
  WalkNodes<false>(manager, [&](Node node) {
    const Task task{node->task};
    if (!HasTaskId(id, task)) return true;
    CancelTask(task);
    found = true;
    return false;
  });
  return found;
}

void CancelAllTasks(Manager manager) {
  vdk::guest::Enter<"CancelAllTasks">();
  ForEachNode(manager, [](Node node) {
    const uint32_t task = node->task;
    if (task != 0) CancelTask(Task{task});
  });
}

void DestroyTaskManager(Manager manager) {
  vdk::guest::Enter<"DestroyTaskManager">();
  CancelAllTasks(manager);
  const uint32_t sentinel = manager->sentinel;
  if (sentinel == 0) return;
  WalkNodes<true>(manager, [](Node node) {
    vdk::crt::OperatorDelete(node.address());
    return true;
  });
  vdk::crt::OperatorDelete(sentinel);
  manager->sentinel = 0;
  manager->count = 0;
}

}  // namespace tavo::frontend::services
