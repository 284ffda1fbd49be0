// Linked list storage: head nodes, insertion, erasure and clearing over guest nodes.
#include "online/collections/container_lists.h"

#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::collections {
namespace {

using strings::LinkedList;
using strings::ListNode;
using vdk::guest::At;

ListNode& Node(uint32_t address) {
  return At<ListNode>(address);
}

}  // namespace

bool ContainerListInit(uint32_t list) {
  vdk::guest::Enter<"ContainerListInit">();
  auto& record = At<LinkedList>(list);
  const uint32_t head = containers::ContainerAllocate(0, 1, sizeof(ListNode));
  record.head = head;
  record.size = 0;
  if (head == 0) return false;
  Node(head).next = head;
  Node(head).prev = head;
  return true;
}

uint32_t ContainerListInsert(uint32_t list, uint32_t position, uint32_t element,
                             uint32_t element_size) {
  vdk::guest::Enter<"ContainerListInsert">();
  auto& record = At<LinkedList>(list);
  const uint32_t node_size = strings::kListElement + element_size;
  if (record.head == 0 || position == 0 || record.size >= containers::ContainerMaxCount(node_size))
    return 0;
  // The new node goes between `position` and its predecessor only when they are linked to each
  // other (no write through a null or foreign link).
  if (!vdk::guest::Holds<ListNode>(position)) return 0;
  const uint32_t prev = Node(position).prev;
  if (!vdk::guest::Holds<ListNode>(prev) || Node(prev).next != position) return 0;
  const uint32_t node = containers::ContainerAllocate(0, 1, node_size);
  if (node == 0) return 0;
  Node(node).next = position;
  Node(node).prev = prev;
  vdk::crt::Memmove(node + strings::kListElement, element, element_size);
  Node(prev).next = node;
  Node(position).prev = node;
  record.size = record.size + 1;
  return node;
}

uint32_t ContainerListErase(uint32_t list, uint32_t node) {
  vdk::guest::Enter<"ContainerListErase">();
  auto& record = At<LinkedList>(list);
  const uint32_t head = record.head;
  if (head == 0 || node == 0 || node == head || record.size == 0) return head;
  // Only a node in guest memory, not linked to itself, whose neighbours lie in guest memory and
  // link back to it is taken out (no write through a null or foreign link, nor into a freed node).
  if (!vdk::guest::Holds<ListNode>(node)) {
    ReportContainerLinkRefused();
    return head;
  }
  const uint32_t next = Node(node).next;
  const uint32_t prev = Node(node).prev;
  if (next == node || prev == node || !vdk::guest::Holds<ListNode>(next) ||
      !vdk::guest::Holds<ListNode>(prev) || Node(prev).next != node || Node(next).prev != node) {
    ReportContainerLinkRefused();
    return head;
  }
  Node(prev).next = next;
  Node(next).prev = prev;
  record.size = record.size - 1;
  strings::ContainerDeallocate(0, node);
  return next;
}

void ContainerListClear(uint32_t list) {
  vdk::guest::Enter<"ContainerListClear">();
  auto& record = At<LinkedList>(list);
  const uint32_t head = record.head;
  if (!vdk::guest::Holds<ListNode>(head)) return;
  // The nodes from the head's next, at most as many as the list counts, while each node's prev
  // names the node before it: the walk stops at a link into another list or into memory of no
  // list. No node is met twice (the links do not change during the walk): the first node met
  // again would have the same prev both times, so the node before it would have been met again
  // earlier, or be the head, where the walk ends.
  const uint32_t count = record.size;
  std::vector<uint32_t> nodes;
  for (uint32_t node = Node(head).next, prev = head;
       node != head && nodes.size() < count && vdk::guest::Holds<ListNode>(node) &&
       Node(node).prev == prev;
       prev = node, node = Node(node).next)
    nodes.push_back(node);
  for (const uint32_t node : nodes)
    strings::ContainerDeallocate(0, node);
  Node(head).next = head;
  Node(head).prev = head;
  record.size = 0;
}

void ContainerListDestroy(uint32_t list) {
  vdk::guest::Enter<"ContainerListDestroy">();
  ContainerListClear(list);
  auto& record = At<LinkedList>(list);
  strings::ContainerDeallocate(0, record.head);
  record.head = 0;
}

}  // namespace tavo::online::collections
