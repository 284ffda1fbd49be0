// Per-thread call scopes: the registry's construction and teardown, the calling thread's list
// and the scope operations and getters.
#include "online/connection_manager/framework/thread_scopes.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/framework/connection_manager_root_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/text/c_string.h"
#include "online/serialisation/http/framework_access.h"
#include "online/shared_objects/collections/tracked_objects.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connection_manager {
namespace {

using strings::LinkedList;
using strings::ListNode;
using vdk::guest::At;

constexpr std::array<uint32_t, 3> kRegistrySlots{kDeleteThreadScopeRegistryEntry.kAddress,
                                                 kThreadScopeRegistryExitReportEntry.kAddress,
                                                 kThreadScopeRegistryThreadEndEntry.kAddress};
constinit const foundation::FrameworkClass kRegistryClass{"ThreadScopeRegistry", kRegistrySlots};

constexpr uint32_t kTemplate = offsetof(ThreadScopeRegistry, template_scopes);
constexpr uint32_t kLock = offsetof(ThreadScopeRegistry, lock);
constexpr uint32_t kMap = offsetof(ThreadScopeRegistry, scopes_by_thread);
constexpr uint32_t kElementScopes = offsetof(ThreadScopeMapElement, scopes);

// The lock's address, or 0 (taken as no lock) when its critical section could not be had.
uint32_t RegistryLock(uint32_t registry) {
  return At<vdk::be_u32>(registry + kLock) != 0 ? registry + kLock : 0;
}

// The scope a list node holds.
uint32_t ScopeOf(uint32_t node) {
  return node + strings::kListElement;
}

// The front node of a list, 0 when the list is empty or has no readable head.
uint32_t FrontNode(uint32_t list) {
  if (list == 0 || !vdk::guest::Holds<LinkedList>(list)) return 0;
  const uint32_t head = At<LinkedList>(list).head;
  if (!vdk::guest::Holds<ListNode>(head) || At<LinkedList>(list).size == 0) return 0;
  const uint32_t node = At<ListNode>(head).next;
  return node != head && vdk::guest::HoldsBytes(node, strings::kListElement + sizeof(ThreadScope))
             ? node
             : 0;
}

// Drops the front scope (its text, then its node); false when there is none or the list refuses
// the erase (a damaged list).
bool EraseFront(uint32_t list) {
  const uint32_t node = FrontNode(list);
  if (node == 0) return false;
  const uint32_t chars = At<ThreadScope>(ScopeOf(node)).text.chars;
  const uint32_t size = At<LinkedList>(list).size;
  collections::ContainerListErase(list, node);
  if (At<LinkedList>(list).size == size) return false;
  strings::FreeStringBuffer(chars);
  return true;
}

// Every scope of the list dropped, at most as many as it counts.
void ClearScopes(uint32_t list) {
  if (!vdk::guest::Holds<LinkedList>(list)) return;
  for (uint32_t left = At<LinkedList>(list).size; left > 0 && EraseFront(list); --left) {
  }
}

void DestroyScopeList(uint32_t list) {
  ClearScopes(list);
  collections::ContainerListDestroy(list);
}

// `chars` when its NUL lies in guest memory, else 0 (a null text): characters that run out of
// guest memory, or lie outside it, are not read past its end.
uint32_t HeldChars(uint32_t chars) {
  if (chars == 0) return 0;
  const uint32_t length = foundation::HeldTextLength(chars);
  return length < UINT32_MAX && vdk::guest::HoldsBytes(chars, length + 1) ? chars : 0;
}

// A scope at the end of `list`, its text a copy of the characters `chars` (0, or characters that
// do not end in guest memory: a null text).
void AppendScope(uint32_t list, uint32_t first, uint32_t second, uint32_t fourth, uint32_t chars,
                 bool at_front) {
  vdk::guest::StackLocal<ThreadScope> scope;
  scope->first = first;
  scope->second = second;
  scope->fourth = fourth;
  strings::DuplicateString(scope.address() + offsetof(ThreadScope, text), HeldChars(chars));
  const uint32_t head = At<LinkedList>(list).head;
  const uint32_t position = at_front && vdk::guest::Holds<ListNode>(head)
                                ? static_cast<uint32_t>(At<ListNode>(head).next)
                                : head;
  // The node takes the text over; a refused insertion gives it back.
  if (collections::ContainerListInsert(list, position, scope.address(), sizeof(ThreadScope)) == 0)
    strings::FreeStringBuffer(scope->text.chars);
}

// Copies of `source`'s scopes (texts duplicated) appended to `list`: the list walk, so no more
// than `source` counts, and none past a node met before or a node outside guest memory.
void CopyScopes(uint32_t list, uint32_t source) {
  if (source == 0 || !vdk::guest::Holds<LinkedList>(source)) return;
  strings::FindNodeInList(source, [list](uint32_t node) {
    if (!vdk::guest::HoldsBytes(node, strings::kListElement + sizeof(ThreadScope))) return true;
    const ThreadScope& scope = At<ThreadScope>(ScopeOf(node));
    AppendScope(list, scope.first, scope.second, scope.fourth, scope.text.chars, false);
    return false;
  });
}

// The map node of thread `id`, 0 when it has none.
uint32_t FindThread(uint32_t registry, uint32_t id) {
  const uint32_t map = registry + kMap;
  if (!vdk::guest::Holds<strings::TreeNode>(At<strings::OrderedTree>(map).head)) return 0;
  const uint32_t node = strings::TreeFind(
      map, [id](uint32_t element) { return At<vdk::be_u32>(element) < id; },
      [id](uint32_t element) { return id < At<vdk::be_u32>(element); });
  return node == strings::TreeEnd(map) ? 0 : node;
}

uint32_t ListOfNode(uint32_t node) {
  return strings::TreeElement(node) + kElementScopes;
}

// The innermost scope of the calling thread, 0 when it has none.
uint32_t FrontScope(uint32_t registry) {
  const uint32_t node = FrontNode(GetThreadScopeList(registry));
  return node == 0 ? 0 : ScopeOf(node);
}

void ExitReport(uint32_t) {
  vdk::guest::Enter(kThreadScopeRegistryExitReportEntry);
}
VDK_GUEST_FUNCTION(kThreadScopeRegistryExitReportEntry, ExitReport);

void ThreadEnd(uint32_t registry) {
  vdk::guest::Enter(kThreadScopeRegistryThreadEndEntry);
  ForgetCurrentThreadScope(registry);
}
VDK_GUEST_FUNCTION(kThreadScopeRegistryThreadEndEntry, ThreadEnd);

}  // namespace

uint32_t ThreadScopeRegistryTable() {
  return kRegistryClass.Table();
}

uint32_t ConstructThreadScopeRegistry(uint32_t registry, uint32_t template_list) {
  vdk::guest::Enter<"ConstructThreadScopeRegistry">();
  shared_objects::TrackedObjectInit(registry);
  At<ThreadScopeRegistry>(registry).base.table = ThreadScopeRegistryTable();
  collections::ContainerListInit(registry + kTemplate);
  CopyScopes(registry + kTemplate, template_list);
  core_runtime::CriticalSectionHolderInit(registry + kLock);
  collections::ContainerTreeInit(registry + kMap);
  GetThreadScopeList(registry);
  return registry;
}

uint32_t CreateDefaultThreadScopeRegistry(uint32_t registry) {
  vdk::guest::Enter<"CreateDefaultThreadScopeRegistry">();
  return ConstructThreadScopeRegistry(registry, 0);
}

void DestroyThreadScopeRegistry(uint32_t registry) {
  vdk::guest::Enter<"DestroyThreadScopeRegistry">();
  At<ThreadScopeRegistry>(registry).base.table = ThreadScopeRegistryTable();
  {
    const core_runtime::FrameworkScopedLock lock(RegistryLock(registry));
    collections::ContainerTreeDestroy(
        registry + kMap, [](uint32_t element) { DestroyScopeList(element + kElementScopes); });
  }
  core_runtime::CriticalSectionRelease(registry + kLock);
  DestroyScopeList(registry + kTemplate);
  shared_objects::TrackedObjectDestroy(registry);
}

uint32_t DeleteThreadScopeRegistry(uint32_t registry, uint32_t flags) {
  vdk::guest::Enter(kDeleteThreadScopeRegistryEntry);
  DestroyThreadScopeRegistry(registry);
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(registry, core_runtime::AllocationCategory::kObject);
  return registry;
}
VDK_GUEST_FUNCTION(kDeleteThreadScopeRegistryEntry, DeleteThreadScopeRegistry);

void ForgetCurrentThreadScope(uint32_t registry) {
  vdk::guest::Enter<"ForgetCurrentThreadScope">();
  const core_runtime::FrameworkScopedLock lock(RegistryLock(registry));
  const uint32_t node = FindThread(registry, foundation::FrameworkCurrentThreadId());
  if (node == 0) return;
  DestroyScopeList(ListOfNode(node));
  collections::ContainerTreeErase(registry + kMap, node);
}

uint32_t GetThreadScopeList(uint32_t registry) {
  vdk::guest::Enter<"GetThreadScopeList">();
  const core_runtime::FrameworkScopedLock lock(RegistryLock(registry));
  const uint32_t id = foundation::FrameworkCurrentThreadId();
  if (const uint32_t node = FindThread(registry, id); node != 0) return ListOfNode(node);
  const uint32_t map = registry + kMap;
  if (!vdk::guest::Holds<strings::TreeNode>(At<strings::OrderedTree>(map).head)) return 0;
  const collections::TreeInsertResult inserted = collections::ContainerTreeEmplaceUnique(
      map, sizeof(ThreadScopeMapElement),
      [id](uint32_t element) { return id < At<vdk::be_u32>(element); },
      [id](uint32_t element) { return At<vdk::be_u32>(element) < id; },
      [id](uint32_t element) {
        At<ThreadScopeMapElement>(element).thread_id = id;
        collections::ContainerListInit(element + kElementScopes);
      });
  if (inserted.node == 0) return 0;
  const uint32_t list = ListOfNode(inserted.node);
  if (inserted.inserted && list != registry + kTemplate) CopyScopes(list, registry + kTemplate);
  return list;
}

void PushThreadScope(uint32_t registry, uint32_t first, uint32_t second, uint32_t fourth,
                     uint32_t text) {
  vdk::guest::Enter<"PushThreadScope">();
  const uint32_t chars =
      text != 0 && vdk::guest::Holds<vdk::be_u32>(text) ? static_cast<uint32_t>(At<vdk::be_u32>(text))
                                                        : 0;
  const uint32_t list = GetThreadScopeList(registry);
  if (list == 0) return;
  AppendScope(list, first, second, fourth, chars, true);
}

void PopThreadScope(uint32_t registry) {
  vdk::guest::Enter<"PopThreadScope">();
  EraseFront(GetThreadScopeList(registry));
}

uint32_t CurrentScopeFirst(uint32_t registry) {
  vdk::guest::Enter<"CurrentScopeFirst">();
  const uint32_t scope = FrontScope(registry);
  return scope == 0 ? 0 : static_cast<uint32_t>(At<ThreadScope>(scope).first);
}

uint32_t CurrentScopeSecond(uint32_t registry) {
  vdk::guest::Enter<"CurrentScopeSecond">();
  const uint32_t scope = FrontScope(registry);
  return scope == 0 ? 0 : static_cast<uint32_t>(At<ThreadScope>(scope).second);
}

uint32_t CurrentScopeFourth(uint32_t registry) {
  vdk::guest::Enter<"CurrentScopeFourth">();
  const uint32_t scope = FrontScope(registry);
  return scope == 0 ? 0 : static_cast<uint32_t>(At<ThreadScope>(scope).fourth);
}

uint32_t CurrentScopeText(uint32_t out, uint32_t registry) {
  vdk::guest::Enter<"CurrentScopeText">();
  const uint32_t scope = FrontScope(registry);
  const uint32_t chars = scope == 0 ? 0 : static_cast<uint32_t>(At<ThreadScope>(scope).text.chars);
  if (chars == 0) return strings::StringInitEmpty(out);
  strings::DuplicateString(out, chars);
  return out;
}

uint32_t GetCallScopeFirst() {
  vdk::guest::Enter<"GetCallScopeFirst">();
  const uint32_t registry = serialisation::GetRootAuxObject();
  return registry == 0 ? 0 : CurrentScopeFirst(registry);
}

uint32_t GetCallScopeSecond() {
  vdk::guest::Enter<"GetCallScopeSecond">();
  const uint32_t registry = serialisation::GetRootAuxObject();
  return registry == 0 ? 0 : CurrentScopeSecond(registry);
}

uint32_t GetCallScopeText(uint32_t out) {
  vdk::guest::Enter<"GetCallScopeText">();
  const uint32_t registry = serialisation::GetRootAuxObject();
  if (registry == 0) return strings::StringInitEmpty(out);
  return CurrentScopeText(out, registry);
}

}  // namespace tavo::online::connection_manager
