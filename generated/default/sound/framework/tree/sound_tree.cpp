// The tree's untyped steps, one copy for every tree: stepping, rotations, the fix-up after an
// insertion and the unlink after an erase.
#include <atomic>

#include <vdkruntime/logging.h>

#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/tree/sound_tree_internal.h"

namespace tavo::sound::framework {

using namespace tree_detail;

namespace tree_detail {

uint32_t AllocNode(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor) {
  if (descriptor.alloc_node) return descriptor.alloc_node(tree.address(), descriptor.node_size);
  return kSoundAlloc(descriptor.node_size);
}

void FreeNode(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor, uint32_t node) {
  if (descriptor.free_node)
    descriptor.free_node(tree.address(), node);
  else
    kSoundFree(node);
}

void WarnOnce(const char* what) {
  static std::atomic<bool> said_alloc{false};
  static std::atomic<bool> said_walk{false};
  static std::atomic<bool> said_other{false};
  const std::string_view text{what};
  std::atomic<bool>& said = text.starts_with("no memory") ? said_alloc
                            : text.starts_with("walk")    ? said_walk
                                                          : said_other;
  if (said.exchange(true)) return;
  static const vdk::LogCategoryId log = vdk::RegisterLogCategory("sound");
  VDK_LOG_WARN(log, "sound tree: {}", what);
}

}  // namespace tree_detail

namespace {

// A side of a node: its left or its right link. The fix-ups below handle one side and its
// mirror image with the same code.
enum class Side : bool { kLeft = false, kRight = true };

constexpr Side Opposite(Side side) {
  return side == Side::kLeft ? Side::kRight : Side::kLeft;
}

uint32_t Child(uint32_t node, Side side) {
  return side == Side::kLeft ? Left(node) : Right(node);
}

void SetChild(uint32_t node, Side side, uint32_t child) {
  if (side == Side::kLeft)
    Node(node).left = child;
  else
    Node(node).right = child;
}

// The last node reached by following the side's links down from the node.
uint32_t Farthest(uint32_t node, Side side) {
  for (uint32_t depth = 0; depth < kMaxWalkDepth; ++depth) {
    const uint32_t child = Child(node, side);
    if (child == kNil) return node;
    node = child;
  }
  WarnOnce("walk stopped: links loop");
  return node;
}

}  // namespace

uint32_t SoundTreeMin(uint32_t node) {
  return Farthest(node, Side::kLeft);
}

uint32_t SoundTreeMax(uint32_t node) {
  return Farthest(node, Side::kRight);
}

uint32_t SoundTreeNext(uint32_t node) {
  const uint32_t right = Right(node);
  if (right != kNil) return SoundTreeMin(right);
  uint32_t parent = Parent(node);
  for (uint32_t depth = 0; node == Right(parent); ++depth) {
    if (depth == kMaxWalkDepth) {
      WarnOnce("walk stopped: links loop");
      return parent;
    }
    node = parent;
    parent = Parent(parent);
  }
  // From the last element of a tree whose root has no right child the climb ends at the head
  // with the root as its parent: stay at the head (end).
  return Right(node) == parent ? node : parent;
}

uint32_t SoundTreePrevious(uint32_t node) {
  if (IsHead(node)) return Right(node);
  const uint32_t left = Left(node);
  if (left != kNil) return SoundTreeMax(left);
  uint32_t parent = Parent(node);
  for (uint32_t depth = 0; node == Left(parent); ++depth) {
    if (depth == kMaxWalkDepth) {
      WarnOnce("walk stopped: links loop");
      break;
    }
    node = parent;
    parent = Parent(parent);
  }
  return parent;
}

void SoundTreeIncrement(uint32_t iterator) {
  vdk::guest::Enter(kSoundTreeIncrement);
  vdk::be_u32& cell = vdk::guest::At<vdk::be_u32>(iterator);
  cell = SoundTreeNext(cell);
}
VDK_GUEST_FUNCTION(kSoundTreeIncrement, SoundTreeIncrement);

void SoundTreeDecrement(uint32_t iterator) {
  vdk::guest::Enter(kSoundTreeDecrement);
  vdk::be_u32& cell = vdk::guest::At<vdk::be_u32>(iterator);
  cell = SoundTreePrevious(cell);
}
VDK_GUEST_FUNCTION(kSoundTreeDecrement, SoundTreeDecrement);

namespace {

uint32_t Root(vdk::GuestPtr<SoundTree> tree) {
  return Parent(tree->head);
}

// Puts `replacement` where `node` hangs under its parent (the head's root link for the root).
void ReplaceChild(vdk::GuestPtr<SoundTree> tree, uint32_t node, uint32_t replacement) {
  const uint32_t head = tree->head;
  const uint32_t parent = Parent(node);
  if (node == Parent(head))
    Node(head).parent = replacement;
  else if (Left(parent) == node)
    Node(parent).left = replacement;
  else
    Node(parent).right = replacement;
}

}  // namespace

namespace {

Side SideOf(uint32_t node, uint32_t parent) {
  return node == Left(parent) ? Side::kLeft : Side::kRight;
}

// Rotates so that the node goes down on `down`: its child on the other side takes its place.
// Keeps the head's root link; never writes into the nil node.
void Rotate(vdk::GuestPtr<SoundTree> tree, uint32_t node, Side down) {
  const Side up = Opposite(down);
  const uint32_t pivot = Child(node, up);
  const uint32_t inner = Child(pivot, down);
  SetChild(node, up, inner);
  if (inner != kNil) Node(inner).parent = node;
  ReplaceChild(tree, node, pivot);
  Node(pivot).parent = Parent(node);
  SetChild(pivot, down, node);
  Node(node).parent = pivot;
}

}  // namespace

void SoundTreeRotateLeft(vdk::GuestPtr<SoundTree> tree, uint32_t node) {
  Rotate(tree, node, Side::kLeft);
}

void SoundTreeRotateRight(vdk::GuestPtr<SoundTree> tree, uint32_t node) {
  Rotate(tree, node, Side::kRight);
}

void SoundTreeInsertFixup(vdk::GuestPtr<SoundTree> tree, uint32_t node) {
  uint32_t x = node;
  while (x != Root(tree) && Colour(Parent(x)) == kRed) {
    const uint32_t parent = Parent(x);
    const uint32_t grandparent = Parent(parent);
    const Side side = SideOf(parent, grandparent);
    const uint32_t uncle = Child(grandparent, Opposite(side));
    if (Colour(uncle) == kRed) {
      Node(parent).colour = kBlack;
      Node(uncle).colour = kBlack;
      Node(grandparent).colour = kRed;
      x = grandparent;
      continue;
    }
    if (x == Child(parent, Opposite(side))) {
      x = parent;
      Rotate(tree, x, side);
    }
    Node(Parent(x)).colour = kBlack;
    Node(Parent(Parent(x))).colour = kRed;
    Rotate(tree, Parent(Parent(x)), Opposite(side));
  }
  Node(Root(tree)).colour = kBlack;
}

namespace {

void EraseFixup(vdk::GuestPtr<SoundTree> tree, uint32_t x) {
  while (x != Root(tree) && Colour(x) == kBlack) {
    const uint32_t parent = Parent(x);
    const Side side = SideOf(x, parent);
    const Side other = Opposite(side);
    uint32_t sibling = Child(parent, other);
    if (Colour(sibling) == kRed) {
      Node(sibling).colour = kBlack;
      Node(parent).colour = kRed;
      Rotate(tree, parent, side);
      sibling = Child(Parent(x), other);
    }
    if (Colour(Left(sibling)) == kBlack && Colour(Right(sibling)) == kBlack) {
      Node(sibling).colour = kRed;
      x = Parent(x);
      continue;
    }
    if (Colour(Child(sibling, other)) == kBlack) {
      Node(Child(sibling, side)).colour = kBlack;
      Node(sibling).colour = kRed;
      Rotate(tree, sibling, other);
      sibling = Child(Parent(x), other);
    }
    Node(sibling).colour = Colour(Parent(x));
    Node(Parent(x)).colour = kBlack;
    Node(Child(sibling, other)).colour = kBlack;
    Rotate(tree, Parent(x), side);
    break;
  }
  // x may be the nil node every tree shares, which is black already: it is not written, since
  // inserts into other trees read its colour without the tree lock.
  if (Colour(x) != kBlack) Node(x).colour = kBlack;
}

// The splice and the fix-up; runs under the tree lock (it writes the nil node's parent link).
void Splice(vdk::GuestPtr<SoundTree> tree, uint32_t z) {
  const uint32_t head = tree->head;
  uint32_t y = z;
  uint32_t x;
  if (Left(z) == kNil) {
    x = Right(z);
  } else if (Right(z) == kNil) {
    x = Left(z);
  } else {
    y = SoundTreeMin(Right(z));
    x = Right(y);
  }
  uint32_t left_colour;
  if (y != z) {
    // z has two children; its successor y takes its place.
    Node(Left(z)).parent = y;
    Node(y).left = Left(z);
    if (y == Right(z)) {
      Node(x).parent = y;
    } else {
      Node(x).parent = Parent(y);
      Node(Parent(y)).left = x;
      Node(y).right = Right(z);
      Node(Right(z)).parent = y;
    }
    ReplaceChild(tree, z, y);
    Node(y).parent = Parent(z);
    const uint32_t y_colour = Colour(y);
    Node(y).colour = Colour(z);
    Node(z).colour = y_colour;
    left_colour = y_colour;
  } else {
    Node(x).parent = Parent(z);
    ReplaceChild(tree, z, x);
    if (Left(head) == z) Node(head).left = Right(z) == kNil ? Parent(z) : SoundTreeMin(x);
    if (Right(head) == z) Node(head).right = Left(z) == kNil ? Parent(z) : SoundTreeMax(x);
    left_colour = Colour(z);
  }
  if (left_colour == kBlack) EraseFixup(tree, x);
}

}  // namespace

uint32_t SoundTreeUnlink(vdk::GuestPtr<SoundTree> tree, uint32_t node) {
  vdk::guest::Enter<"SoundTreeUnlink">();
  const uint32_t lock = SoundTreeLockEnter();
  Splice(tree, node);
  SoundTreeLockLeave(lock);
  tree->count -= 1;
  return node;
}

uint32_t SoundTreeDistance(vdk::GuestPtr<SoundTree> tree, uint32_t first, uint32_t last) {
  vdk::guest::Enter<"SoundTreeDistance">();
  const uint32_t limit = tree->count + 1;
  uint32_t steps = 0;
  while (first != last && steps < limit) {
    first = SoundTreeNext(first);
    ++steps;
  }
  if (first != last) WarnOnce("walk stopped: range does not end");
  return steps;
}

}  // namespace tavo::sound::framework
