// The tree's steps that touch keys and elements: construction, bounds, insertion, erasure and
// release, each run with the tree's descriptor.
#include <cstring>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/tree/sound_tree_internal.h"

namespace tavo::sound::framework {

using namespace tree_detail;

namespace {

// Texts longer than this compare as equal past it (names are short; a text from data that runs
// on must not make a comparison walk the address space).
constexpr uint32_t kNameCompareLimit = 0x10000;

// Orders two texts by their first differing byte. The end byte 0 is smaller than any other, so
// "ab" sorts before "abc": the loop reaches i = 2, reads 0 against 'c' and returns true. Bytes are
// unsigned, so 0xE9 sorts after 'z' (0x7A).
bool NameLess(uint32_t text_a, uint32_t text_b) {
  if (text_a == text_b) return false;
  for (uint32_t i = 0; i < kNameCompareLimit; ++i) {
    // An address of 0 supplies the end byte at i = 0, so the loop is decided on its first pass and
    // nothing is read near address 0.
    const uint8_t a = text_a == 0 ? 0 : vdk::guest::At<uint8_t>(text_a + i);
    const uint8_t b = text_b == 0 ? 0 : vdk::guest::At<uint8_t>(text_b + i);
    if (a != b) return a < b;
    // The bytes are equal here, so a zero means both texts end together and neither is less.
    if (a == 0) return false;
  }
  return false;
}

// The key kinds as host values: read once from a key's address, compared as the kind says.
struct Id64Key {
  using Value = uint64_t;
  // The big-endian read puts the first word in the high half, so one compare orders by the first
  // word, then the second.
  static Value Read(uint32_t key) { return vdk::guest::At<vdk::be_u64>(key); }
  static Value Read(const uint8_t* key) { return *reinterpret_cast<const vdk::be_u64*>(key); }
  static bool Less(Value a, Value b) { return a < b; }
};
// Ids (1,9) and (2,3), written as first and second word, swap to 0x0000000900000001 and
// 0x0000000300000002, so (2,3) sorts first although its first word is larger.
struct Id64SecondWordFirstKey {
  using Value = uint64_t;  // the two words swapped, so one unsigned compare orders them
  static Value Swap(uint64_t id) { return (id << 32) | (id >> 32); }
  static Value Read(uint32_t key) { return Swap(vdk::guest::At<vdk::be_u64>(key)); }
  static Value Read(const uint8_t* key) { return Swap(*reinterpret_cast<const vdk::be_u64*>(key)); }
  static bool Less(Value a, Value b) { return a < b; }
};
// The stored word 0xFFFFFFFF reads as -1 here and sorts before 0; under Unsigned32Key the same
// word sorts last.
struct Signed32Key {
  using Value = int32_t;
  static Value Read(uint32_t key) { return vdk::guest::At<vdk::be_s32>(key); }
  static Value Read(const uint8_t* key) { return *reinterpret_cast<const vdk::be_s32*>(key); }
  static bool Less(Value a, Value b) { return a < b; }
};
struct Unsigned32Key {
  using Value = uint32_t;
  static Value Read(uint32_t key) { return vdk::guest::At<vdk::be_u32>(key); }
  static Value Read(const uint8_t* key) { return *reinterpret_cast<const vdk::be_u32*>(key); }
  static bool Less(Value a, Value b) { return a < b; }
};
// Reading the key fetches just the address; each Less walks the texts again. A text must therefore
// stay unchanged while its element is in a tree, or the order breaks.
struct NameKey {
  using Value = uint32_t;  // the text's address
  static Value Read(uint32_t key) { return vdk::guest::At<vdk::be_u32>(key); }
  static Value Read(const uint8_t* key) { return *reinterpret_cast<const vdk::be_u32*>(key); }
  static bool Less(Value a, Value b) { return NameLess(a, b); }
};

// Runs body with the key kind's traits.
template <typename Body>
auto WithKeyKind(SoundTreeKeyKind kind, Body&& body) {
  // The kind is chosen once per operation, so a descent doesn't switch again at each node. The
  // body is compiled for all five traits and must return the same type for each.
  switch (kind) {
    case SoundTreeKeyKind::kId64:
      return body(Id64Key{});
    case SoundTreeKeyKind::kSigned32:
      return body(Signed32Key{});
    case SoundTreeKeyKind::kUnsigned32:
      return body(Unsigned32Key{});
    case SoundTreeKeyKind::kId64SecondWordFirst:
      return body(Id64SecondWordFirstKey{});
    case SoundTreeKeyKind::kName:
      break;
  }
  // kName leaves the switch and arrives here.
  return body(NameKey{});
}

template <typename Key>
typename Key::Value NodeKey(uint32_t node) {
  return Key::Read(SoundTreeElement(node));
}

// The key of a node already reached: it follows the node's 16 bytes in the same block.
template <typename Key>
typename Key::Value NodeKey(const SoundTreeNode& node) {
  return Key::Read(reinterpret_cast<const uint8_t*>(&node) + kSoundTreeKeyOffset);
}

// For single comparisons outside a descent; it reads both keys from guest memory and selects the
// kind on each call.
bool Less(const SoundTreeDescriptor& descriptor, uint32_t key_a, uint32_t key_b) {
  return SoundTreeKeyLess(descriptor.key_kind, key_a, key_b);
}

// The bounds' descents from the root: the first node whose key is not less than (lower) or is
// greater than (upper) the probe, or the head.
template <typename Key, bool kUpper>
uint32_t Bound(uint32_t head, typename Key::Value probe) {
  // The head is the answer when no key qualifies. With keys 10, 20 (root) and 30 and probe 20, the
  // lower bound records 20, goes left to 10, then right to nil: 20. The upper bound goes right at
  // 20, records 30, then meets nil: 30.
  uint32_t result = head;
  uint32_t x = Parent(head);
  // The depth limit ends a descent through looping links with the best node recorded so far.
  for (uint32_t depth = 0; x != kNil && depth < kMaxWalkDepth; ++depth) {
    const SoundTreeNode& node = Node(x);
    const bool go_left =
        kUpper ? Key::Less(probe, NodeKey<Key>(x)) : !Key::Less(NodeKey<Key>(x), probe);
    if (go_left) {
      // This node qualifies, but a smaller one may still sit in its left subtree, so it is kept as
      // a candidate and the descent goes on.
      result = x;
      x = node.left;
    } else {
      x = node.right;
    }
  }
  return result;
}

// True just for a tree without a head node. A constructed tree that holds no elements answers
// false and takes the normal path, where its first node is its end.
bool EmptyOrMissing(vdk::GuestPtr<SoundTree> tree) {
  return tree->head == 0;
}

void DestroyAndFree(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                    uint32_t node) {
  // The element lies inside the node's block, so it is released before the block is freed.
  if (descriptor.destroy_element) descriptor.destroy_element(SoundTreeElement(node));
  FreeNode(tree, descriptor, node);
}

// A child link the release may follow: the nil node, or a node other than the head whose parent
// link names the node it hangs under. Links that loop always break this somewhere (a node has one
// parent link), so every node is released at most once and the release ends.
bool Follows(uint32_t node, uint32_t child, uint32_t head) {
  // The nil node must be accepted before the parent test: all trees share it, and its parent link
  // need not name this node.
  return child == kNil || (child != 0 && child != head && Parent(child) == node);
}

// Recurses into the right subtree, frees the node, then loops on the left one, so elements are
// released from the highest key down. `depth` is passed by value and counts levels, not nodes.
void EraseSubtreeAt(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                    uint32_t node, uint32_t depth) {
  const uint32_t head = tree->head;
  while (node != kNil) {
    if (depth++ >= kMaxWalkDepth) {
      WarnOnce("walk stopped: links loop");
      return;
    }
    // Both links are copied out and checked before anything is freed, because the node's memory is
    // gone by the time the left child is visited.
    const uint32_t left = Left(node);
    const uint32_t right = Right(node);
    // One child linked on both sides passes Follows twice; without the last test it would be freed
    // through the right link and visited again through the left.
    if (!Follows(node, left, head) || !Follows(node, right, head) ||
        (left == right && left != kNil)) {
      WarnOnce("walk stopped: links loop; the rest of the subtree is kept");
      return;
    }
    // The recursion starts at the level below this node, because `depth` was already raised in the
    // test above.
    EraseSubtreeAt(tree, descriptor, right, depth);
    DestroyAndFree(tree, descriptor, node);
    node = left;
  }
}

}  // namespace

bool SoundTreeKeyLess(SoundTreeKeyKind kind, uint32_t key_a, uint32_t key_b) {
  return WithKeyKind(kind, [&](auto key) {
    using Key = decltype(key);
    return Key::Less(Key::Read(key_a), Key::Read(key_b));
  });
}

bool SoundTreeConstruct(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                        bool duplicates_allowed) {
  vdk::guest::Enter<"SoundTreeConstruct">();
  tree->flag = duplicates_allowed ? 1 : 0;
  // Count and head are cleared before the allocation, which is given the tree itself; on failure
  // the tree is already in its empty state.
  tree->count = 0;
  tree->head = 0;
  const uint32_t head = AllocNode(tree, descriptor);
  if (head == 0) {
    WarnOnce("no memory for a head node: the tree stays empty and takes no elements");
    return false;
  }
  tree->head = head;
  SoundTreeNode& node = Node(head);
  // The red colour tells the head from the root. Both are their parent's parent once an element
  // exists, but a settled root is black, and IsHead tests both conditions.
  node.colour = kRed;
  // A nil root ends a descent before its first step, and the self links below make the first node
  // equal to the end.
  node.parent = kNil;
  node.left = head;
  node.right = head;
  return true;
}

void SoundTreeDestroy(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor) {
  vdk::guest::Enter<"SoundTreeDestroy">();
  if (!EmptyOrMissing(tree)) {
    SoundTreeEraseRange(tree, descriptor, SoundTreeBegin(tree), SoundTreeEnd(tree));
    // The head is freed while tree->head still names it; clearing it afterwards turns a second
    // destroy into a no-op.
    FreeNode(tree, descriptor, tree->head);
  }
  tree->head = 0;
  tree->count = 0;
}

uint32_t SoundTreeBegin(vdk::GuestPtr<SoundTree> tree) {
  // Without a head node this gives 0, the same value SoundTreeEnd reads, so a walk from begin to
  // end takes no step.
  return EmptyOrMissing(tree) ? 0 : Left(tree->head);
}

uint32_t SoundTreeEnd(vdk::GuestPtr<SoundTree> tree) {
  return tree->head;
}

uint32_t SoundTreeLowerBound(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                             uint32_t key) {
  vdk::guest::Enter<"SoundTreeLowerBound">();
  const uint32_t head = tree->head;
  if (head == 0) return 0;
  return WithKeyKind(descriptor.key_kind, [&](auto kind) {
    using Key = decltype(kind);
    // The probe is read from guest memory once and then compared as a host value along the whole
    // descent.
    return Bound<Key, false>(head, Key::Read(key));
  });
}

uint32_t SoundTreeUpperBound(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                             uint32_t key) {
  vdk::guest::Enter<"SoundTreeUpperBound">();
  const uint32_t head = tree->head;
  if (head == 0) return 0;
  return WithKeyKind(descriptor.key_kind, [&](auto kind) {
    using Key = decltype(kind);
    return Bound<Key, true>(head, Key::Read(key));
  });
}

SoundTreeRange SoundTreeEqualRange(vdk::GuestPtr<SoundTree> tree,
                                   const SoundTreeDescriptor& descriptor, uint32_t key) {
  vdk::guest::Enter<"SoundTreeEqualRange">();
  // Two independent descents. With keys 10, 20, 20, 30, probe 20 gives the first 20 and 30, while
  // probe 15 gives the first 20 twice: an empty range placed where the key would go.
  return {SoundTreeLowerBound(tree, descriptor, key), SoundTreeUpperBound(tree, descriptor, key)};
}

uint32_t SoundTreeFind(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                       uint32_t key) {
  vdk::guest::Enter<"SoundTreeFind">();
  const uint32_t head = tree->head;
  if (head == 0) return 0;
  return WithKeyKind(descriptor.key_kind, [&](auto kind) {
    using Key = decltype(kind);
    const typename Key::Value probe = Key::Read(key);
    const uint32_t found = Bound<Key, false>(head, probe);
    // The lower bound is not less than the probe, so it is equal unless the probe is less than it:
    // with keys 10 and 20, probe 15 finds 20 and returns the head. The head is tested first
    // because construction stores no key in it.
    return found == head || Key::Less(probe, NodeKey<Key>(found)) ? head : found;
  });
}

uint32_t SoundTreeLink(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                       uint32_t child_hint, uint32_t parent, uint32_t element) {
  vdk::guest::Enter<"SoundTreeLink">();
  const uint32_t head = tree->head;
  if (head == 0) return 0;
  const uint32_t z = AllocNode(tree, descriptor);
  if (z == 0) {
    WarnOnce("no memory for a node: nothing inserted");
    return head;
  }
  const uint32_t value = SoundTreeElement(z);
  if (descriptor.copy_element) {
    // The copy is made before the node is linked or counted, so a failure needs just the node
    // freed. destroy_element is not run then, so a failing copy must leave nothing owned behind.
    if (!descriptor.copy_element(value, element)) {
      FreeNode(tree, descriptor, z);
      WarnOnce("element not copied: nothing inserted");
      return head;
    }
  } else if (descriptor.node_size > kSoundTreeKeyOffset) {
    // With the default node_size of 24 this copies 8 bytes. The test above keeps the unsigned
    // subtraction from wrapping when a node has no element bytes.
    const uint32_t bytes = descriptor.node_size - kSoundTreeKeyOffset;
    std::memmove(&vdk::guest::At<uint8_t>(value), &vdk::guest::At<uint8_t>(element), bytes);
  }
  SoundTreeNode& node = Node(z);
  node.parent = parent;
  // A red node leaves the number of black nodes on each path unchanged, so the fixup has just a
  // red parent to deal with.
  node.colour = kRed;
  node.left = kNil;
  node.right = kNil;
  tree->count += 1;
  // The head is tested first, as it has no key to compare. A non-nil hint forces the left side;
  // SoundTreeInsert passes nil, so there the keys decide, and an equal key goes right, matching
  // its descent.
  if (parent == head || child_hint != kNil || Less(descriptor, value, SoundTreeElement(parent))) {
    Node(parent).left = z;
    // In an empty tree the parent is the head, so the store above already set the first link; the
    // root and last links follow here.
    if (parent == head) {
      Node(head).parent = z;
      Node(head).right = z;
    } else if (parent == Left(head)) {
      // A left child of the former first node is the new smallest element, so the head's first
      // link moves to it; the right side does the same for the last link.
      Node(head).left = z;
    }
  } else {
    Node(parent).right = z;
    if (parent == Right(head)) Node(head).right = z;
  }
  SoundTreeInsertFixup(tree, z);
  return z;
}

SoundTreeInsertResult SoundTreeInsert(vdk::GuestPtr<SoundTree> tree,
                                      const SoundTreeDescriptor& descriptor, uint32_t element) {
  vdk::guest::Enter<"SoundTreeInsert">();
  const uint32_t head = tree->head;
  if (head == 0) {
    WarnOnce("insertion into a tree without a head node refused");
    return {0, false};
  }
  // The descent: Y ends as the parent of the nil position the element goes to, `left` tells
  // which side.
  uint32_t y = head;
  uint32_t x = Parent(head);
  // In an empty tree the descent takes no step, so y stays the head and this initial value sends a
  // unique tree to the p == Left(head) case, which links.
  bool left = true;
  const bool descended = WithKeyKind(descriptor.key_kind, [&](auto kind) {
    using Key = decltype(kind);
    const typename Key::Value probe = Key::Read(element);
    for (uint32_t depth = 0; x != kNil; ++depth) {
      if (depth == kMaxWalkDepth) return false;
      y = x;
      const SoundTreeNode& node = Node(x);
      // An equal key goes right, so a duplicate ends up behind the equal ones already present.
      left = Key::Less(probe, NodeKey<Key>(node));
      x = left ? node.left : node.right;
    }
    return true;
  });
  if (!descended) {
    WarnOnce("walk stopped: links loop; nothing inserted");
    return {head, false};
  }
  auto link = [&]() -> SoundTreeInsertResult {
    const uint32_t node = SoundTreeLink(tree, descriptor, x, y, element);
    // A link that fails returns the head, which makes `inserted` false.
    return {node, node != head};
  };
  if (tree->flag != 0) return link();
  uint32_t p = y;
  // An equal key can sit just before the new position. After a right turn that is y itself; after
  // a left turn it is y's predecessor. Keys 10, 20 (root), 30, inserting 20: right at 20, left at
  // 30, and the predecessor of 30 is 20, so the present node is returned. Inserting 25 finds 20 <
  // 25 and links.
  if (left) {
    // The position before the first element has no predecessor to compare; stepping back would
    // reach the head.
    if (p == Left(head)) return link();
    p = SoundTreePrevious(p);
  }
  if (Less(descriptor, SoundTreeElement(p), element)) return link();
  return {p, false};
}

uint32_t SoundTreeErase(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                        uint32_t node) {
  vdk::guest::Enter<"SoundTreeErase">();
  // End (the head node), the nil node and 0 are no elements: unlinking one would tear the tree.
  const uint32_t head = tree->head;
  if (head == 0 || node == head || node == kNil || node == 0) {
    WarnOnce("erase of a position that is no element refused");
    return head;
  }
  // The successor is taken first, since the node's links can't be followed once it is unlinked and
  // freed.
  const uint32_t next = SoundTreeNext(node);
  SoundTreeUnlink(tree, node);
  DestroyAndFree(tree, descriptor, node);
  return next;
}

uint32_t SoundTreeEraseKey(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                           uint32_t key) {
  vdk::guest::Enter<"SoundTreeEraseKey">();
  if (EmptyOrMissing(tree)) return 0;
  const SoundTreeRange range = SoundTreeEqualRange(tree, descriptor, key);
  // Counted before the erase, because `range.first` is freed by it.
  const uint32_t count = SoundTreeDistance(tree, range.first, range.last);
  SoundTreeEraseRange(tree, descriptor, range.first, range.last);
  return count;
}

// `last` must be reachable from `first`, and must not be erased itself. The return value lets a
// caller continue from the first node that was kept.
uint32_t SoundTreeEraseRange(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                             uint32_t first, uint32_t last) {
  vdk::guest::Enter<"SoundTreeEraseRange">();
  const uint32_t head = tree->head;
  if (head == 0) return last;
  if (tree->count != 0 && first == Left(head) && last == head) {
    // The subtree release leaves the head's links and the count alone, so the lines below restore
    // the state SoundTreeConstruct set up.
    SoundTreeEraseSubtree(tree, descriptor, Parent(head));
    Node(head).parent = kNil;
    tree->count = 0;
    Node(head).left = head;
    Node(head).right = head;
    return head;
  }
  // One at a time; never more steps than elements (a range that does not end stops).
  for (uint32_t budget = tree->count; first != last && budget != 0; --budget)
    first = SoundTreeErase(tree, descriptor, first);
  return last;
}

// Leaves the count, the head's links and the parent's link to this node as they were; a caller
// must reset them before the tree is used again, as SoundTreeEraseRange does.
void SoundTreeEraseSubtree(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                           uint32_t node) {
  vdk::guest::Enter<"SoundTreeEraseSubtree">();
  EraseSubtreeAt(tree, descriptor, node, 0);
}

void SoundTreeClear(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor) {
  if (EmptyOrMissing(tree)) return;
  // The head node stays, so the tree can be filled again, unlike after SoundTreeDestroy.
  SoundTreeEraseRange(tree, descriptor, SoundTreeBegin(tree), SoundTreeEnd(tree));
}

}  // namespace tavo::sound::framework
