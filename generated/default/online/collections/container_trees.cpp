// Ordered tree storage: head nodes, red-black insertion and clearing over guest nodes.
#include "online/collections/container_trees.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <unordered_set>
#include <utility>
#include <vector>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/containers/container_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::collections {
namespace {

using strings::OrderedTree;
using strings::TreeNode;
using vdk::guest::At;

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

// The node at `address`. A null link (a damaged tree: missing children are the head) reads as a
// black nil node, and what is written through it goes to a scratch copy, never to address 0.
TreeNode& Node(uint32_t address) {
  if (address == 0) [[unlikely]] {
    thread_local TreeNode nil;
    nil.left = 0;
    nil.parent = 0;
    nil.right = 0;
    nil.colour = kBlack;
    nil.is_nil = 1;
    return nil;
  }
  return At<TreeNode>(address);
}

// A null link reads as a missing child (a nil) and as black: no walk or fix-up reads through it.
bool IsNil(uint32_t node) {
  return node == 0 || Node(node).is_nil != 0;
}
uint8_t Colour(uint32_t node) {
  return node == 0 ? kBlack : static_cast<uint8_t>(Node(node).colour);
}

// A side of a node; the red-black steps for one side mirror those for the other.
enum class Side { kLeft, kRight };
constexpr Side Other(Side side) {
  return side == Side::kLeft ? Side::kRight : Side::kLeft;
}
vdk::be_u32& Child(uint32_t node, Side side) {
  return side == Side::kLeft ? Node(node).left : Node(node).right;
}

// A rotation toward `side` keeps the order: the child on the other side takes `where`'s place.
// One around a missing pivot or without a parent (only possible in a damaged tree) is skipped.
void Rotate(uint32_t head, uint32_t where, Side side) {
  const uint32_t pivot = Child(where, Other(side));
  const uint32_t parent = Node(where).parent;
  if (IsNil(pivot) || parent == 0) return;
  const uint32_t inner = Child(pivot, side);
  Child(where, Other(side)) = inner;
  if (!IsNil(inner)) Node(inner).parent = where;
  Node(pivot).parent = parent;
  if (where == Node(head).parent) {
    Node(head).parent = pivot;
  } else if (where == Child(parent, side)) {
    Child(parent, side) = pivot;
  } else {
    Child(parent, Other(side)) = pivot;
  }
  Child(pivot, side) = where;
  Node(where).parent = pivot;
}

// The red-black fix-up after linking `node`; each round climbs two levels, so a sound tree
// ends within the path bound's rounds.
void Rebalance(uint32_t head, uint32_t node, uint32_t rounds) {
  for (uint32_t round = 0; round <= rounds && Colour(Node(node).parent) == kRed; ++round) {
    const uint32_t parent = Node(node).parent;
    const uint32_t grand = Node(parent).parent;
    if (grand == 0) break;
    const Side side = parent == Node(grand).left ? Side::kLeft : Side::kRight;
    const uint32_t uncle = Child(grand, Other(side));
    if (Colour(uncle) == kRed) {
      Node(parent).colour = kBlack;
      Node(uncle).colour = kBlack;
      Node(grand).colour = kRed;
      node = grand;
    } else {
      if (node == Child(parent, Other(side))) {
        node = parent;
        Rotate(head, node, side);
      }
      const uint32_t up = Node(node).parent;
      const uint32_t top = Node(up).parent;
      if (top == 0) break;
      Node(up).colour = kBlack;
      Node(top).colour = kRed;
      Rotate(head, top, Other(side));
    }
  }
  if (const uint32_t root = Node(head).parent; !IsNil(root)) Node(root).colour = kBlack;
}

// A link a step follows: 0 (read as a nil) or a node lying whole in guest memory.
bool LinkHeld(uint32_t node) {
  return node == 0 || vdk::guest::Holds<TreeNode>(node);
}

// The last node down `side` links from `node`; 0 when a link on the way leaves guest memory.
uint32_t Extreme(uint32_t node, Side side, uint32_t bound) {
  for (uint32_t steps = 0; steps <= bound; ++steps) {
    const uint32_t child = Child(node, side);
    if (!LinkHeld(child)) return 0;
    if (IsNil(child)) break;
    node = child;
  }
  return node;
}

// The in-order neighbour of `node` toward `side` (right: the successor); the head past the end, at
// a null link or past the path bound; 0 when a link the step must follow leaves guest memory.
// `node` itself lies in guest memory.
uint32_t Neighbour(uint32_t head, uint32_t node, Side side, uint32_t bound) {
  if (Node(node).is_nil) {  // from the head: the smallest (or largest) node
    const uint32_t end = Child(node, Other(side));
    if (end == 0) return head;
    return LinkHeld(end) ? end : 0;
  }
  const uint32_t below = Child(node, side);
  if (!LinkHeld(below)) return 0;
  if (!IsNil(below)) return Extreme(below, Other(side), bound);
  uint32_t parent = Node(node).parent;
  for (uint32_t steps = 0;; ++steps) {
    if (!LinkHeld(parent)) return 0;
    if (IsNil(parent) || node != Child(parent, side)) break;
    if (steps > bound) return head;
    node = parent;
    parent = Node(parent).parent;
  }
  return parent == 0 ? head : parent;
}

// The node is where its parent says: the root under the head, else its parent's left or right.
bool LinkedFromParent(uint32_t head, uint32_t node) {
  const uint32_t parent = Node(node).parent;
  if (parent == 0 || !LinkHeld(parent)) return false;
  if (parent == head) return Node(head).parent == node;
  return Node(parent).left == node || Node(parent).right == node;
}

// A child link of `node` that can be unlinked safely: a nil, or a node whose parent is `node`.
bool ChildLinksBack(uint32_t node, uint32_t child) {
  return child != 0 && LinkHeld(child) && (IsNil(child) || Node(child).parent == node);
}

// The red-black fix-up after taking out a black node: `fix` (possibly nil) took its place below
// `fix_parent`.
void RebalanceAfterErase(uint32_t head, uint32_t fix, uint32_t fix_parent, uint32_t rounds) {
  for (uint32_t round = 0; round <= rounds && fix_parent != 0 && fix != Node(head).parent &&
                           Colour(fix) == kBlack;
       ++round) {
    const Side side = fix == Node(fix_parent).left ? Side::kLeft : Side::kRight;
    uint32_t sibling = Child(fix_parent, Other(side));
    if (Colour(sibling) == kRed) {
      Node(sibling).colour = kBlack;
      Node(fix_parent).colour = kRed;
      Rotate(head, fix_parent, side);
      sibling = Child(fix_parent, Other(side));
    }
    if (IsNil(sibling)) {
      fix = fix_parent;
    } else if (Colour(Child(sibling, side)) == kBlack &&
               Colour(Child(sibling, Other(side))) == kBlack) {
      Node(sibling).colour = kRed;
      fix = fix_parent;
    } else {
      if (Colour(Child(sibling, Other(side))) == kBlack) {
        Node(Child(sibling, side)).colour = kBlack;
        Node(sibling).colour = kRed;
        Rotate(head, sibling, Other(side));
        sibling = Child(fix_parent, Other(side));
      }
      Node(sibling).colour = static_cast<uint8_t>(Node(fix_parent).colour);
      Node(fix_parent).colour = kBlack;
      if (const uint32_t outer = Child(sibling, Other(side)); !IsNil(outer))
        Node(outer).colour = kBlack;
      Rotate(head, fix_parent, side);
      break;
    }
    fix_parent = Node(fix).parent;
  }
  if (fix != 0) Node(fix).colour = kBlack;
  Node(head).colour = kBlack;
}

// Whether `node` and its descendants `depth` levels down lie in guest memory (a nil ends a
// branch).
bool SubtreeHeld(uint32_t node, uint32_t depth) {
  if (!LinkHeld(node)) return false;
  if (depth == 0 || IsNil(node)) return true;
  return SubtreeHeld(Node(node).left, depth - 1) && SubtreeHeld(Node(node).right, depth - 1);
}

// Whether every node RebalanceAfterErase reads lies in guest memory, judged on the links before
// the unlink, for a black node taken out and a black one (or none) in its place: the fix-up
// starts below `fix_parent` on `side` (the erased node's parent, or where the successor came
// from) and climbs while a sibling is nil or black with black children and the node it climbs
// to is black and not the root. It reads a black sibling's children, and where it rotates (a red
// child of the sibling: its last round) the children of the sibling's inner child too; a red
// sibling it rotates away, then reads that sibling's inner child two levels down; and the parent
// of every node it rotates. It may stop sooner than this check does, never later. (The colours
// and links read here are those of the same places after the unlink: the successor takes the
// erased node's colour and links.)
bool FixUpHeld(uint32_t head, uint32_t fix_parent, Side side, uint32_t rounds) {
  const uint32_t root = Node(head).parent;
  for (uint32_t round = 0; round <= rounds && fix_parent != head && !IsNil(fix_parent); ++round) {
    const uint32_t parent = Node(fix_parent).parent;
    const uint32_t sibling = Child(fix_parent, Other(side));
    if (!LinkHeld(parent) || !LinkHeld(sibling)) return false;
    if (!IsNil(sibling)) {
      // A red sibling is rotated away and its inner child read two levels down; without a
      // parent link the rotation is skipped and the fix-up reads the sibling's own children.
      if (Colour(sibling) == kRed)
        return parent == 0 ? SubtreeHeld(sibling, 2) : SubtreeHeld(Child(sibling, side), 2);
      if (!SubtreeHeld(sibling, 1)) return false;
      if (Colour(Node(sibling).left) == kRed || Colour(Node(sibling).right) == kRed)
        return SubtreeHeld(Child(sibling, side), 1);
    }
    // The fix-up climbs to `fix_parent` and stops there when it is red or the root.
    if (parent == 0 || fix_parent == root || Colour(fix_parent) == kRed) return true;
    side = fix_parent == Node(parent).left ? Side::kLeft : Side::kRight;
    fix_parent = parent;
  }
  return true;
}

}  // namespace

void ReportContainerLinkRefused() {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true, std::memory_order_relaxed))
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "a container links a node outside guest memory or out of place; step refused");
}

namespace {

// ContainerTreeNext and ContainerTreePrevious: a refused step (a foreign link) is logged and ends
// the walk at the head.
uint32_t Step(uint32_t tree, uint32_t node, Side side) {
  const auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  if (node == 0) return head;
  const uint32_t to = vdk::guest::Holds<TreeNode>(node)
                          ? Neighbour(head, node, side, strings::TreeWalkBound(record.size))
                          : 0;
  if (to != 0) return to;
  ReportContainerLinkRefused();
  return head;
}

}  // namespace

uint32_t ContainerTreeNext(uint32_t tree, uint32_t node) {
  return Step(tree, node, Side::kRight);
}

uint32_t ContainerTreePrevious(uint32_t tree, uint32_t node) {
  return Step(tree, node, Side::kLeft);
}

uint32_t ContainerTreeErase(uint32_t tree, uint32_t node) {
  vdk::guest::Enter<"ContainerTreeErase">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  const uint32_t size = record.size;
  const uint32_t bound = strings::TreeWalkBound(size);
  if (head == 0 || node == 0 || node == head || size == 0) return head;
  if (!vdk::guest::Holds<TreeNode>(head) || !vdk::guest::Holds<TreeNode>(node) ||
      Node(node).is_nil)
    return head;
  // Nothing is written unless the links about to change agree with each other and every node the
  // unlink and the fix-up read lies in guest memory.
  const auto refuse = [head] {
    ReportContainerLinkRefused();
    return head;
  };
  if (!LinkedFromParent(head, node) || !ChildLinksBack(node, Node(node).left) ||
      !ChildLinksBack(node, Node(node).right))
    return refuse();
  const uint32_t next = Neighbour(head, node, Side::kRight, bound);
  if (next == 0) return refuse();
  const uint32_t erased = node;
  uint32_t moved = erased;
  uint32_t fix = 0;
  uint32_t fix_parent = 0;
  if (IsNil(Node(erased).left)) {
    fix = Node(erased).right;
  } else if (IsNil(Node(erased).right)) {
    fix = Node(erased).left;
  } else {
    moved = next;  // two children: the successor takes the erased node's place
    if (IsNil(moved) || !IsNil(Node(moved).left) || !LinkedFromParent(head, moved) ||
        !ChildLinksBack(moved, Node(moved).right))
      return refuse();
    fix = Node(moved).right;
  }
  // The new smallest or largest node when the erased one was it (found before anything changes).
  uint32_t smallest = Node(head).left;
  uint32_t largest = Node(head).right;
  if (moved == erased && (smallest == erased || largest == erased)) {
    const uint32_t parent = Node(erased).parent;
    if (smallest == erased) smallest = IsNil(fix) ? parent : Extreme(fix, Side::kLeft, bound);
    if (largest == erased) largest = IsNil(fix) ? parent : Extreme(fix, Side::kRight, bound);
    if (smallest == 0 || largest == 0) return refuse();
  }
  const bool black_out = Node(moved).colour == kBlack;
  // A red node taking the erased one's place is only turned black: the fix-up reads nothing more.
  if (black_out && Colour(fix) == kBlack) {
    const uint32_t parent = Node(erased).parent;
    const bool held =
        moved == erased
            ? FixUpHeld(head, parent, erased == Node(parent).left ? Side::kLeft : Side::kRight,
                        bound)
        : moved == Node(erased).right
            ? FixUpHeld(head, erased, Side::kRight, bound)
            : FixUpHeld(head, Node(moved).parent, Side::kLeft, bound);
    if (!held) return refuse();
  }
  if (moved == erased) {
    fix_parent = Node(erased).parent;
    if (!IsNil(fix)) Node(fix).parent = fix_parent;
    if (Node(head).parent == erased) {
      Node(head).parent = fix;
    } else if (Node(fix_parent).left == erased) {
      Node(fix_parent).left = fix;
    } else {
      Node(fix_parent).right = fix;
    }
    Node(head).left = smallest;
    Node(head).right = largest;
  } else {
    Node(Node(erased).left).parent = moved;
    Node(moved).left = static_cast<uint32_t>(Node(erased).left);
    if (moved == Node(erased).right) {
      fix_parent = moved;
    } else {
      fix_parent = Node(moved).parent;
      if (!IsNil(fix)) Node(fix).parent = fix_parent;
      Node(fix_parent).left = fix;
      Node(moved).right = static_cast<uint32_t>(Node(erased).right);
      Node(Node(erased).right).parent = moved;
    }
    const uint32_t parent = Node(erased).parent;
    if (Node(head).parent == erased) {
      Node(head).parent = moved;
    } else if (Node(parent).left == erased) {
      Node(parent).left = moved;
    } else {
      Node(parent).right = moved;
    }
    Node(moved).parent = parent;
    const uint8_t colour = Node(moved).colour;
    Node(moved).colour = static_cast<uint8_t>(Node(erased).colour);
    Node(erased).colour = colour;
  }
  if (black_out) RebalanceAfterErase(head, fix, fix_parent, bound);
  record.size = size - 1;
  strings::ContainerDeallocate(0, erased);
  return next;
}

uint32_t ContainerTreeEraseRange(uint32_t tree, uint32_t first, uint32_t last) {
  vdk::guest::Enter<"ContainerTreeEraseRange">();
  const auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  if (!vdk::guest::Holds<TreeNode>(head)) return last;
  if (first == Node(head).left && last == head) {
    ContainerTreeClear(tree);
    return head;
  }
  for (uint32_t steps = 0, bound = record.size; first != last && steps < bound; ++steps) {
    if (first == head) break;
    first = ContainerTreeErase(tree, first);
  }
  return last;
}

bool ContainerTreeInit(uint32_t tree) {
  vdk::guest::Enter<"ContainerTreeInit">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = containers::ContainerAllocate(0, 1, sizeof(TreeNode));
  record.head = head;
  record.size = 0;
  if (head == 0) return false;
  TreeNode& node = Node(head);
  node.left = head;
  node.parent = head;
  node.right = head;
  node.colour = kBlack;
  node.is_nil = 1;
  return true;
}

namespace {

// ContainerTreeClear's walk: every node below the root once, at most as many as the tree counts,
// and only a readable node whose parent link names the node it was reached from (a link into
// another tree or into memory of no tree is not followed). Each accepted node is pushed once per
// distinct child, so in memory that does not change under the walk no node is reached twice (a
// node accepted twice was pushed twice by its one parent, which was then accepted twice before
// it); the seen set only guards against a tree rewritten meanwhile.
bool Accepts(uint32_t head, uint32_t node, uint32_t parent) {
  return vdk::guest::Holds<TreeNode>(node) && !IsNil(node) && node != head &&
         Node(node).parent == parent;
}

// The nodes hold no address twice: one bit per 4-byte place between the lowest and the highest
// address when they lie close (a tree's nodes are blocks of one storage; nodes that share a place
// count as a repeat, sending the clear to the walk with the seen set), else a sorted copy.
bool AllDistinct(const std::vector<uint32_t>& nodes) {
  if (nodes.empty()) return true;
  const auto [low, high] = std::minmax_element(nodes.begin(), nodes.end());
  const uint64_t places = ((uint64_t{*high} - *low) >> 2) + 1;
  if (places <= uint64_t{64} * nodes.size()) {
    std::vector<uint64_t> bits((places + 63) / 64);
    for (const uint32_t node : nodes) {
      const uint64_t place = (node - *low) >> 2;
      uint64_t& word = bits[place / 64];
      const uint64_t bit = uint64_t{1} << (place % 64);
      if ((word & bit) != 0 || (node & 3) != (*low & 3)) return false;
      word |= bit;
    }
    return true;
  }
  std::vector<uint32_t> sorted(nodes);
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// The walk; with `seen`, a node met again is skipped, else the nodes come as they are met.
std::vector<uint32_t> Walk(uint32_t head, uint32_t count, std::unordered_set<uint32_t>* seen) {
  std::vector<std::pair<uint32_t, uint32_t>> pending{{Node(head).parent, head}};  // node, parent
  std::vector<uint32_t> nodes;
  nodes.reserve(std::min<uint32_t>(count, 4096));
  while (!pending.empty() && nodes.size() < count) {
    const auto [node, parent] = pending.back();
    pending.pop_back();
    if (!Accepts(head, node, parent) || (seen != nullptr && !seen->insert(node).second)) continue;
    nodes.push_back(node);
    const uint32_t right = Node(node).right;
    const uint32_t left = Node(node).left;
    if (right != left) pending.emplace_back(right, node);
    pending.emplace_back(left, node);
  }
  return nodes;
}

// Without a host set entry per node first; the walk with the seen set only when a node came twice.
std::vector<uint32_t> WalkForClear(uint32_t head, uint32_t count) {
  if (std::vector<uint32_t> nodes = Walk(head, count, nullptr); AllDistinct(nodes)) return nodes;
  std::unordered_set<uint32_t> seen;
  return Walk(head, count, &seen);
}

// The same walk for a small tree without host allocation: the nodes in `nodes` in the walk's
// order; false (nothing to trust) when the tree counts more than fit or a node came twice.
constexpr uint32_t kSmallClear = 32;
bool WalkSmallForClear(uint32_t head, uint32_t count, std::array<uint32_t, kSmallClear>& nodes,
                       uint32_t& taken) {
  if (count > kSmallClear) return false;
  // Each acceptance pops one entry and pushes at most two: at most count + 1 wait.
  std::array<std::pair<uint32_t, uint32_t>, kSmallClear + 2> pending;
  uint32_t waiting = 0;
  pending[waiting++] = {Node(head).parent, head};
  taken = 0;
  while (waiting != 0 && taken < count) {
    const auto [node, parent] = pending[--waiting];
    if (!Accepts(head, node, parent)) continue;
    nodes[taken++] = node;
    const uint32_t right = Node(node).right;
    const uint32_t left = Node(node).left;
    if (right != left) pending[waiting++] = {right, node};
    pending[waiting++] = {left, node};
  }
  std::array<uint32_t, kSmallClear> sorted;
  std::copy_n(nodes.begin(), taken, sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + taken);
  return std::adjacent_find(sorted.begin(), sorted.begin() + taken) == sorted.begin() + taken;
}

}  // namespace

void ContainerTreeClear(uint32_t tree, const std::function<void(uint32_t)>& release_element) {
  vdk::guest::Enter<"ContainerTreeClear">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  if (!vdk::guest::Holds<TreeNode>(head)) return;
  const uint32_t count = record.size;
  const auto release = [&](uint32_t node) {
    if (release_element) release_element(node + strings::kTreeElement);
    strings::ContainerDeallocate(0, node);
  };
  std::array<uint32_t, kSmallClear> small;
  uint32_t taken = 0;
  if (WalkSmallForClear(head, count, small, taken)) {
    for (uint32_t i = 0; i < taken; ++i)
      release(small[i]);
  } else {
    for (const uint32_t node : WalkForClear(head, count))
      release(node);
  }
  TreeNode& h = Node(head);
  h.left = head;
  h.parent = head;
  h.right = head;
  record.size = 0;
}

void ContainerTreeDestroy(uint32_t tree, const std::function<void(uint32_t)>& release_element) {
  vdk::guest::Enter<"ContainerTreeDestroy">();
  ContainerTreeClear(tree, release_element);
  auto& record = At<OrderedTree>(tree);
  if (vdk::guest::Holds<TreeNode>(record.head)) strings::ContainerDeallocate(0, record.head);
  record.head = 0;
}

uint32_t ContainerTreeInsertAt(uint32_t tree, uint32_t parent, bool left, uint32_t element,
                               uint32_t element_size) {
  vdk::guest::Enter<"ContainerTreeInsertAt">();
  return ContainerTreeEmplaceAt(tree, parent, left, element_size, [=](uint32_t place) {
    if (element != 0) {
      vdk::crt::Memmove(place, element, element_size);
    } else {
      vdk::crt::Memset(place, 0, element_size);
    }
  });
}

uint32_t ContainerTreeEmplaceAt(uint32_t tree, uint32_t parent, bool left, uint32_t element_size,
                                const std::function<void(uint32_t)>& construct) {
  vdk::guest::Enter<"ContainerTreeEmplaceAt">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  const uint32_t node_size = strings::kTreeElement + element_size;
  if (head == 0 || parent == 0 || record.size >= containers::ContainerMaxCount(node_size)) return 0;
  if (parent == head && record.size != 0) return 0;  // only an empty tree grows at its head
  // Only a missing child is replaced: a node already there would be cut off.
  if (parent != head && !IsNil(left ? Node(parent).left : Node(parent).right)) return 0;
  const uint32_t node = containers::ContainerAllocate(0, 1, node_size);
  if (node == 0) return 0;
  TreeNode& n = Node(node);
  n.left = head;
  n.right = head;
  n.parent = parent;
  n.colour = kRed;
  n.is_nil = 0;
  construct(node + strings::kTreeElement);
  const uint32_t size = record.size;
  record.size = size + 1;
  if (parent == head) {
    Node(head).parent = node;
    Node(head).left = node;
    Node(head).right = node;
  } else if (left) {
    Node(parent).left = node;
    if (parent == Node(head).left) Node(head).left = node;
  } else {
    Node(parent).right = node;
    if (parent == Node(head).right) Node(head).right = node;
  }
  Rebalance(head, node, strings::TreeWalkBound(size + 1));
  return node;
}

}  // namespace tavo::online::collections
