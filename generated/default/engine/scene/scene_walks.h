// The bounded walks of the scene tree. Links come from level data and scripts: a child or parent
// loop, a node that is its own sibling or a chain deeper than any real tree must end a walk, not
// the process. Every walk keeps its path in host memory (never the host stack) and stops at
// kMaxWalkDepth levels and kMaxWalkVisits nodes; a walk cut short logs one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

#include "engine/scene/scene_records.h"

namespace tavo::engine::scene {

// Levels of a walk, the start node included (real trees are a few dozen deep).
inline constexpr uint32_t kMaxWalkDepth = 4096;
// Frames a walk's path is first given, doubled as the walk goes deeper.
inline constexpr uint32_t kWalkPathChunk = 64;
// Nodes one walk enters (a level holds a few thousand).
inline constexpr uint32_t kMaxWalkVisits = 1u << 18;

enum class WalkCut { kNone, kDepth, kVisits };

// The one line of a walk cut short.
void LogWalkCut(const char* walk, NodePtr start, WalkCut cut);

// The line of a GetNthChild count its 16-bit counter never reaches.
void LogNthChildPastCount(NodePtr node, int32_t n);

// True, logged, when node may not be linked under parent: either is 0, parent is the node or lies
// in its subtree (the link would close a loop), or parent's chain of parents is too long to tell.
bool RefuseLinkUnderOwnSubtree(const char* operation, NodePtr parent, NodePtr node);

// The line of a sibling chain cut short (a loop, or more than kMaxWalkVisits nodes). A chain
// walked per vertex or per frame would log the same loop again and again: the lines are counted
// and only the 1st, 2nd, 4th, 8th ... is written, with the count.
void LogSiblingChainCut(const char* walk, NodePtr first, bool loop);

// Visits the chain of siblings from first along the next links, for a walk that does not descend
// (visit(node) returns false to stop). The chain ends at a 0 link, after kMaxWalkVisits nodes, or
// when it comes back to a node it passed: a sibling loop, found at the latest when the walk has
// gone round it twice after entering it (the node it compares with moves on at every power of
// two steps), so that a node of a loop may be visited up to three times. A cut chain is logged.
template <typename Visit>
void WalkSiblingChain(const char* walk, NodePtr first, Visit&& visit) {
  NodePtr mark = NodePtr();
  uint32_t span = 1;
  uint32_t since_mark = 0;
  uint32_t visits = 0;
  for (NodePtr node = first; node; node = node->next_sibling) {
    if (node == mark || visits == kMaxWalkVisits) {
      LogSiblingChainCut(walk, first, node == mark);
      return;
    }
    ++visits;
    if (!visit(node)) return;
    if (++since_mark == span) {
      mark = node;
      span *= 2;
      since_mark = 0;
    }
  }
}

// One node on the path of a walk; pushed: the walk pushed its transform. enter sets
// sibling_taken, with the node's next sibling, when the walk is to go on there instead of reading
// the link after leave (a leave that unlinks the node).
struct WalkFrame {
  NodePtr node;
  bool pushed = false;
  bool sibling_taken = false;
  NodePtr sibling = NodePtr();
};

// Levels of a walk that recurses on the host stack (the level entry records, the relighting).
inline constexpr uint32_t kMaxRecursiveWalkDepth = 256;
// Units of work (key compares, parts looked at) one such walk may spend besides its nodes: far
// more than a real level's entries times its nodes, so that only forged counts and links reach it
// and a walk over them ends in a fraction of a second.
inline constexpr uint64_t kMaxRecursiveWalkWork = uint64_t{1} << 26;

// The line of a recursive walk cut short.
void LogRecursiveWalkCut(const char* walk, uint32_t start);

// One level of a walk that recurses on the host stack: entered() is false once the walk is
// kMaxRecursiveWalkDepth levels deep, has entered kMaxWalkVisits nodes or has spent
// kMaxRecursiveWalkWork units of its other work. The outermost step starts the count for its
// thread (a walk begun inside another counts with it) and logs one line when the walk was cut
// short.
struct RecursiveWalkBudget {
  uint32_t depth = 0;
  uint32_t visits = 0;
  uint64_t work = 0;
  bool cut = false;
};
class RecursiveWalkStep {
 public:
  RecursiveWalkStep(const char* walk, uint32_t node) : walk_(walk), node_(node) {
    if (budget_.depth == 0) budget_ = RecursiveWalkBudget{};
    ++budget_.depth;
    entered_ = budget_.depth <= kMaxRecursiveWalkDepth && !Spent();
    if (entered_) {
      ++budget_.visits;
    } else {
      budget_.cut = true;
    }
  }
  ~RecursiveWalkStep() {
    if (--budget_.depth == 0 && budget_.cut) LogRecursiveWalkCut(walk_, node_);
  }
  RecursiveWalkStep(const RecursiveWalkStep&) = delete;
  RecursiveWalkStep& operator=(const RecursiveWalkStep&) = delete;
  bool entered() const { return entered_; }

  // True (and the walk marked cut) once the walk running on this thread has entered or spent all
  // it may; false outside a walk.
  static bool Spent() {
    if (budget_.depth == 0) return false;
    if (budget_.visits < kMaxWalkVisits && budget_.work < kMaxRecursiveWalkWork) return false;
    budget_.cut = true;
    return true;
  }
  static void Spend(uint64_t units) { budget_.work += units; }

  // node's children in sibling order while the walk has visits left (a sibling list may loop).
  template <typename Visit>
  static void ForEachChild(NodePtr node, Visit&& visit) {
    for (NodePtr child = node->first_child; child; child = child->next_sibling) {
      if (Spent()) return;
      visit(child.address());
    }
  }

 private:
  static inline thread_local RecursiveWalkBudget budget_;
  const char* walk_;
  uint32_t node_;
  bool entered_ = false;
};

// Pre-order walk of root's subtree in list order. enter(node, parent frame or null for the root,
// frame) returns false to leave the node out (no children, no leave); leave(frame) follows the
// node's children. A node's first child is read after it was entered and its next sibling after
// it was left (unless enter took it), so that enter may change the child list. A cut walk leaves
// the frames on its path innermost first and is logged.
// The path of one walk, taken from a per-thread pool of paths and given back when the walk ends:
// a walk entered inside another one takes a path of its own (the outer walk's frames stay where
// they are), and once the pool has grown no walk allocates.
class WalkPath {
 public:
  WalkPath() {
    std::vector<std::vector<WalkFrame>>& pool = Pool();
    if (!pool.empty()) {
      path_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~WalkPath() { Pool().push_back(std::move(path_)); }
  WalkPath(const WalkPath&) = delete;
  WalkPath& operator=(const WalkPath&) = delete;
  // The path as a list the walk pushes and pops, empty when first seen.
  std::vector<WalkFrame>& operator*() {
    if (!listed_) path_.clear();
    listed_ = true;
    return path_;
  }
  // The path as frames the walk writes in place: as many as an earlier walk left (their
  // contents stale), resized by the walk when it needs more.
  std::vector<WalkFrame>& Frames() { return path_; }

 private:
  static std::vector<std::vector<WalkFrame>>& Pool() {
    thread_local std::vector<std::vector<WalkFrame>> pool;
    return pool;
  }
  std::vector<WalkFrame> path_;
  bool listed_ = false;
};

template <typename Enter, typename Leave>
void WalkSubtree(const char* walk, NodePtr root, Enter&& enter, Leave&& leave) {
  // The frames are written and read in place (a frame built aside and copied in would be read
  // back before its stores retire), and the links are read through the walk's one memory base.
  WalkPath held;
  std::vector<WalkFrame>& path = held.Frames();
  if (path.size() < kWalkPathChunk) path.resize(kWalkPathChunk);
  WalkFrame* frames = path.data();
  size_t room = path.size();
  frames[0] = WalkFrame{root};
  if (!enter(root, static_cast<const WalkFrame*>(nullptr), frames[0])) return;
  uint8_t* const base = vdk::guest::Base();
  const auto links = [base](NodePtr node) -> const SceneNode& {
    return *reinterpret_cast<const SceneNode*>(vdk::mem::Host(base, node.address()));
  };
  uint32_t depth = 1;
  WalkCut cut = WalkCut::kNone;
  uint32_t visits = 1;
  NodePtr next = links(root).first_child;
  while (depth != 0) {
    if (next) {
      if (depth >= kMaxWalkDepth) {  // the children of the deepest level are not entered
        cut = WalkCut::kDepth;
        next = NodePtr();
        continue;
      }
      if (visits >= kMaxWalkVisits) {
        cut = WalkCut::kVisits;
        break;
      }
      ++visits;
      if (depth == room) {
        room *= 2;
        path.resize(room);
        frames = path.data();
      }
      WalkFrame& frame = frames[depth];
      frame = WalkFrame{next};
      if (enter(next, &frames[depth - 1], frame)) {
        ++depth;
        next = links(next).first_child;
      } else {
        next = links(next).next_sibling;
      }
      continue;
    }
    const WalkFrame& done = frames[--depth];
    leave(done);
    if (depth != 0) next = done.sibling_taken ? done.sibling : links(done.node).next_sibling;
  }
  while (depth != 0)
    leave(frames[--depth]);
  if (cut != WalkCut::kNone) LogWalkCut(walk, root, cut);
}

}  // namespace tavo::engine::scene
