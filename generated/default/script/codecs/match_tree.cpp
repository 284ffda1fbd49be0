// The LZ codec's search tree over the window's strings: one node per window position, ordered by
// the look-ahead bytes from that position, so one descent finds the longest match.
#include "script/codecs/codecs_internal.h"

namespace tavo::script::codecs {

namespace {

// Links hold positions 0 .. kTreeRoot; anything else (the tree's memory written by someone else)
// reads as node 0, so no access leaves the tree.
MatchNode& Node(uint32_t n) {
  return kMatchTree[static_cast<int32_t>(n <= kTreeRoot ? n : 0)];
}

// A descent of a sound tree meets each node at most once.
constexpr uint32_t kMaxDescent = kMatchNodeCount;

uint8_t WindowAt(uint32_t position) {
  return kLzWindow[static_cast<int32_t>(position & kWindowMask)];
}

}  // namespace

void MatchTreeReset(uint32_t r) {
  vdk::guest::Enter<"MatchTreeReset">();
  Node(kTreeRoot).larger = r;
  MatchNode& node = Node(r);
  node.parent = kTreeRoot;
  node.smaller = 0;
  node.larger = 0;
}

Match MatchTreeInsert(uint32_t p) {
  vdk::guest::Enter<"MatchTreeInsert">();
  Match match{0, 0};
  if (p == 0) return match;
  uint32_t test = Node(kTreeRoot).larger;
  for (uint32_t step = 0; step < kMaxDescent; ++step) {
    uint32_t i = 0;
    int32_t difference = 0;
    for (; i < kLookAhead; ++i) {
      difference = WindowAt(p + i) - WindowAt(test + i);
      if (difference != 0) break;
    }
    if (i >= match.length) {
      match = {i, test};
      if (i >= kLookAhead) {
        MatchTreeSubstitute(test, p);
        return match;
      }
    }
    MatchNode& node = Node(test);
    vdk::be_u32& child = difference >= 0 ? node.larger : node.smaller;
    if (child == 0) {
      child = p;
      MatchNode& entered = Node(p);
      entered.parent = test;
      entered.smaller = 0;
      entered.larger = 0;
      return match;
    }
    test = child;
  }
  return match;  // a cycle in a damaged tree: p is not entered
}

void MatchTreeRemove(uint32_t p) {
  vdk::guest::Enter<"MatchTreeRemove">();
  const MatchNode& node = Node(p);
  if (node.parent == 0) return;
  if (node.larger == 0) {
    MatchTreeUnlinkInto(p, node.smaller);
  } else if (node.smaller == 0) {
    MatchTreeUnlinkInto(p, node.larger);
  } else {
    const uint32_t replacement = MatchTreeSuccessor(p);
    MatchTreeRemove(replacement);
    MatchTreeSubstitute(p, replacement);
  }
}

void MatchTreeUnlinkInto(uint32_t old_node, uint32_t new_node) {
  vdk::guest::Enter<"MatchTreeUnlinkInto">();
  MatchNode& old = Node(old_node);
  const uint32_t parent_index = old.parent;
  Node(new_node).parent = parent_index;
  MatchNode& parent = Node(parent_index);
  if (parent.larger == old_node) {
    parent.larger = new_node;
  } else {
    parent.smaller = new_node;
  }
  old.parent = 0;
}

void MatchTreeSubstitute(uint32_t old_node, uint32_t new_node) {
  vdk::guest::Enter<"MatchTreeSubstitute">();
  MatchNode& old = Node(old_node);
  MatchNode& parent = Node(old.parent);
  if (parent.smaller == old_node) {
    parent.smaller = new_node;
  } else {
    parent.larger = new_node;
  }
  MatchNode& replacement = Node(new_node);
  replacement.parent = old.parent;
  replacement.smaller = old.smaller;
  replacement.larger = old.larger;
  Node(replacement.smaller).parent = new_node;  // node 0's parent when there is no child
  Node(replacement.larger).parent = new_node;
  old.parent = 0;
}

uint32_t MatchTreeSuccessor(uint32_t node) {
  vdk::guest::Enter<"MatchTreeSuccessor">();
  uint32_t n = Node(node).smaller;
  for (uint32_t step = 0; step < kMaxDescent && Node(n).larger != 0; ++step)
    n = Node(n).larger;
  return n;
}

}  // namespace tavo::script::codecs
