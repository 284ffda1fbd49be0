// The sound tree, ratio in one run: 10,000 64-bit ids inserted, each found, then each erased one
// by one (every erase under the tree lock), against the same red-black algorithm on native-endian
// host nodes (with a host mutex around each unlink). Nodes come from a bump allocator on both
// sides so that only the tree is timed.
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/kernel/objects_critical_section.h>

#include "guest_pair_bench.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace {

namespace fw = tavo::sound::framework;

constexpr uint32_t kIds = 10000;
constexpr uint32_t kTree = 0x82500000;
// Holds the pair handed to the guest tree: the 8-byte key, then the value at +8.
constexpr uint32_t kKey = 0x82500010;
constexpr uint32_t kArena = 0x82600000;  // 32-byte nodes, bump-allocated
// The arena is 1 MB. One run's 10,000 nodes of 32 bytes take 320,000 bytes, so it does not wrap
// within a run.
constexpr uint32_t kArenaEnd = kArena + 0x100000;
constexpr uint32_t kNilColour = 0x8283757C + 12;

uint32_t g_next = kArena;

uint32_t BumpAlloc(uint32_t size) {
  const uint32_t block = g_next;
  // Rounds up to 16 bytes: 32 stays 32, 33 becomes 48.
  g_next += (size + 15) & ~15u;
  if (g_next > kArenaEnd) g_next = kArena;  // the arena is reused once every node is gone
  return block;
}
// Erased nodes are not given back; their space returns when g_next is reset at the start of the
// next guest run.
void NoFree(uint32_t) {}

// The sound lock as the game makes it: a console critical section in a block of its own.
constexpr uint32_t kLockBlock = 0x82580000;
// Hands out the same block on each call and initialises it again, so just one such lock can be in
// use at a time.
uint32_t StandInCreateLock() {
  vdk::kernel::InitializeCriticalSection(kLockBlock);
  return kLockBlock;
}
void StandInEnter(uint32_t lock) {
  vdk::kernel::EnterCriticalSection(lock);
}
void StandInLeave(uint32_t lock) {
  vdk::kernel::LeaveCriticalSection(lock);
}

// The same algorithm on host nodes.
struct HostNode {
  HostNode* left;
  HostNode* parent;
  HostNode* right;
  bool black;
  uint64_t key;
  uint32_t value;
};

// A red-black tree with two sentinels. nil_ stands for every missing child. head_ is the parent of
// the root and holds the root in parent, the lowest node in left and the highest in right; when
// the tree is empty, left and right point at head_ itself.
class HostTree {
 public:
  HostTree() {
    // Missing children must count as black, because the rebalancing loops read their colour
    // without testing for nil_.
    nil_.black = true;
    head_.black = false;
    head_.parent = &nil_;
    head_.left = head_.right = &head_;
    // Sized once and not grown later, so pointers between nodes stay valid. Erase does not return
    // slots, so kIds + 1 is the limit on inserts between resets.
    nodes_.resize(kIds + 1);
  }
  // Drops all nodes without visiting them; Link then fills the slots again from index 0.
  void Reset() {
    head_.parent = &nil_;
    head_.left = head_.right = &head_;
    count_ = 0;
    used_ = 0;
  }
  HostNode* End() { return &head_; }
  // Goes down to the lowest key that is not below the wanted one, then checks that it is equal.
  // With keys 10, 20 and 30, looking for 25 stops at 30, and since 25 < 30 the result is End().
  HostNode* Find(uint64_t key) {
    HostNode* y = &head_;
    for (HostNode* x = head_.parent; x != &nil_;) {
      if (x->key < key) {
        x = x->right;
      } else {
        y = x;
        x = x->left;
      }
    }
    return y == &head_ || key < y->key ? &head_ : y;
  }
  void Insert(uint64_t key, uint32_t value) {
    HostNode* y = &head_;
    HostNode* x = head_.parent;
    bool left = true;
    while (x != &nil_) {
      y = x;
      left = key < x->key;
      x = left ? x->left : x->right;
    }
    // Equal keys go right on the way down, so a duplicate can only be the node just before the new
    // place. With 10 at the root and 20 to its right, inserting 10 again ends left of 20; the node
    // before is 10, 10 < 10 is false and nothing is added. At the leftmost place, or in an empty
    // tree, there is no such node and the key is linked at once.
    HostNode* p = y;
    if (left) {
      if (p != head_.left)
        p = Previous(p);
      else
        return Link(y, key, value);
    }
    if (p->key < key) Link(y, key, value);
  }
  // z must be a node of the tree, not End(). The lock covers just the unlinking.
  void Erase(HostNode* z) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      Splice(z);
    }
    --count_;
  }

 private:
  static HostNode* Min(HostNode* n, HostNode* nil) {
    while (n->left != nil)
      n = n->left;
    return n;
  }
  static HostNode* Max(HostNode* n, HostNode* nil) {
    while (n->right != nil)
      n = n->right;
    return n;
  }
  HostNode* Previous(HostNode* n) {
    if (n->left != &nil_) return Max(n->left, &nil_);
    HostNode* p = n->parent;
    while (n == p->left) {
      n = p;
      p = p->parent;
    }
    return p;
  }
  // Changes just the link that leads down to n; the callers set the parent of r. The root is
  // tested first because its parent is head_, whose left and right are the lowest and highest
  // nodes, not children.
  void Replace(HostNode* n, HostNode* r) {
    if (n == head_.parent)
      head_.parent = r;
    else if (n->parent->left == n)
      n->parent->left = r;
    else
      n->parent->right = r;
  }
  void RotateLeft(HostNode* x) {
    HostNode* y = x->right;
    x->right = y->left;
    // nil_ is shared, and Splice may have stored a parent in it that its loop still needs, so a
    // rotation must not overwrite that parent.
    if (y->left != &nil_) y->left->parent = x;
    Replace(x, y);
    y->parent = x->parent;
    y->left = x;
    x->parent = y;
  }
  void RotateRight(HostNode* x) {
    HostNode* y = x->left;
    x->left = y->right;
    if (y->right != &nil_) y->right->parent = x;
    Replace(x, y);
    y->parent = x->parent;
    y->right = x;
    x->parent = y;
  }
  void Link(HostNode* y, uint64_t key, uint32_t value) {
    HostNode* z = &nodes_[used_++];
    *z = {&nil_, y, &nil_, false, key, value};
    ++count_;
    if (y == &head_ || key < y->key) {
      y->left = z;
      // The first node is root, lowest and highest at once; its left link in head_ was set by the
      // line above.
      if (y == &head_)
        head_.parent = head_.right = z;
      else if (y == head_.left)
        head_.left = z;
    } else {
      y->right = z;
      if (y == head_.right) head_.right = z;
    }
    HostNode* x = z;
    while (x != head_.parent && !x->parent->black) {
      HostNode* p = x->parent;
      // The grandparent is a real node: p is red and the root is black on entry.
      HostNode* g = p->parent;
      if (p == g->left) {
        HostNode* u = g->right;
        // A red uncle needs no rotation: both reds turn black, the grandparent turns red and the
        // check goes on from there.
        if (!u->black) {
          p->black = u->black = true;
          g->black = false;
          x = g;
          continue;
        }
        // Turns an inner grandchild into an outer one, so that the single rotation below is
        // enough; x moves to the old parent, which is now the lower red node.
        if (x == p->right) RotateLeft(x = p);
        x->parent->black = true;
        x->parent->parent->black = false;
        RotateRight(x->parent->parent);
      } else {
        // Mirror case. Inserting 10, 20, 30 comes here with 30 under a red 20: 20 turns black, 10
        // turns red and rotating left at 10 makes 20 the root.
        HostNode* u = g->left;
        if (!u->black) {
          p->black = u->black = true;
          g->black = false;
          x = g;
          continue;
        }
        if (x == p->left) RotateRight(x = p);
        x->parent->black = true;
        x->parent->parent->black = false;
        RotateLeft(x->parent->parent);
      }
    }
    // Recolouring may have turned the root red; making it black adds one to every path alike.
    head_.parent->black = true;
  }
  // Unlinks z and restores the balance. With two children, z is replaced by its successor y
  // through links, not by copying the key, so pointers to other nodes stay valid. x is the child
  // that moves up into the gap.
  void Splice(HostNode* z) {
    HostNode* y = z;
    HostNode* x;
    if (z->left == &nil_)
      x = z->right;
    else if (z->right == &nil_)
      x = z->left;
    else {
      y = Min(z->right, &nil_);
      x = y->right;
    }
    bool gone_black;
    if (y != z) {
      z->left->parent = y;
      y->left = z->left;
      if (y == z->right) {
        // x may be nil_, yet its parent must be set, since the loop below climbs from it.
        x->parent = y;
      } else {
        x->parent = y->parent;
        y->parent->left = x;
        y->right = z->right;
        z->right->parent = y;
      }
      Replace(z, y);
      y->parent = z->parent;
      gone_black = y->black;
      // y takes over z's colour, so the colour lost is the one y had in its old place.
      y->black = z->black;
    } else {
      x->parent = z->parent;
      Replace(z, x);
      // A lowest node has no left child, so the next lowest is in its right subtree or is its
      // parent. For the last node that parent is head_, which restores the empty state. A node
      // with two children is neither end, so the other branch needs no such update.
      if (head_.left == z) head_.left = z->right == &nil_ ? z->parent : Min(x, &nil_);
      if (head_.right == z) head_.right = z->left == &nil_ ? z->parent : Max(x, &nil_);
      gone_black = z->black;
    }
    if (!gone_black) return;
    // Paths through x are one black node short. A red x, or reaching the root, ends the loop, and
    // the last line colours x black.
    while (x != head_.parent && x->black) {
      if (x == x->parent->left) {
        HostNode* w = x->parent->right;
        // A red sibling is rotated up first, so that the cases below work with a black one.
        if (!w->black) {
          w->black = true;
          x->parent->black = false;
          RotateLeft(x->parent);
          w = x->parent->right;
        }
        // With two black nephews the sibling turns red, which evens out both sides and moves the
        // shortage up to the parent.
        if (w->left->black && w->right->black) {
          w->black = false;
          x = x->parent;
          continue;
        }
        // Just the near nephew is red; rotating at the sibling makes the far one red, as the final
        // step needs.
        if (w->right->black) {
          w->left->black = true;
          w->black = false;
          RotateRight(w);
          w = x->parent->right;
        }
        // The final rotation adds the missing black on x's side and keeps the colour at the top of
        // the subtree, so nothing above changes.
        w->black = x->parent->black;
        x->parent->black = true;
        w->right->black = true;
        RotateLeft(x->parent);
        break;
      }
      HostNode* w = x->parent->left;
      if (!w->black) {
        w->black = true;
        x->parent->black = false;
        RotateRight(x->parent);
        w = x->parent->left;
      }
      if (w->right->black && w->left->black) {
        w->black = false;
        x = x->parent;
        continue;
      }
      if (w->left->black) {
        w->right->black = true;
        w->black = false;
        RotateLeft(w);
        w = x->parent->left;
      }
      w->black = x->parent->black;
      x->parent->black = true;
      w->left->black = true;
      RotateRight(x->parent);
      break;
    }
    x->black = true;
  }

  // Nodes point at these two members, so the tree must stay at one address.
  HostNode nil_{};
  HostNode head_{};
  std::vector<HostNode> nodes_;
  uint32_t used_ = 0;
  uint32_t count_ = 0;
  std::mutex lock_;
};

void SoundTreeIdsVsHostTree(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  vdk::guest::At<vdk::be_u32>(kNilColour) = 1;
  overrides.Install(fw::kCreateSoundLock.kAddress, vdk::guest::HostFunction<&StandInCreateLock>(),
                    vdk::guest::TypedHostFunction<&StandInCreateLock>());
  overrides.Install(fw::kSoundLockEnter.kAddress, vdk::guest::HostFunction<&StandInEnter>(),
                    vdk::guest::TypedHostFunction<&StandInEnter>());
  overrides.Install(fw::kSoundLockLeave.kAddress, vdk::guest::HostFunction<&StandInLeave>(),
                    vdk::guest::TypedHostFunction<&StandInLeave>());
  // Node storage from the bump arena on both sides.
  const fw::SoundTreeDescriptor descriptor{fw::SoundTreeKeyKind::kId64,
                                           32,
                                           nullptr,
                                           nullptr,
                                           [](uint32_t, uint32_t size) { return BumpAlloc(size); },
                                           [](uint32_t, uint32_t node) { NoFree(node); }};
  // A fixed seed gives the same ids, and so the same tree shapes, on each start.
  std::mt19937_64 random(59);
  std::vector<uint64_t> ids(kIds);
  for (uint64_t& id : ids)
    id = random();
  auto tree = vdk::GuestPtr<fw::SoundTree>(kTree);
  HostTree host;
  uint64_t checksum = 0;
  tavo::bench::TimePair(
      state, 3.0 * kIds,
      [&] {
        host.Reset();
        for (uint32_t i = 0; i < kIds; ++i)
          host.Insert(ids[i], i);
        for (uint32_t i = 0; i < kIds; ++i)
          checksum += host.Find(ids[i])->value;
        for (uint32_t i = 0; i < kIds; ++i)
          host.Erase(host.Find(ids[i]));
      },
      [&] {
        // The earlier run destroyed its tree, so its nodes can be overwritten.
        g_next = kArena;
        fw::SoundTreeConstruct(tree, descriptor, false);
        for (uint32_t i = 0; i < kIds; ++i) {
          vdk::guest::At<vdk::be_u64>(kKey) = ids[i];
          vdk::guest::At<vdk::be_u32>(kKey + 8) = i;
          fw::SoundTreeInsert(tree, descriptor, kKey);
        }
        for (uint32_t i = 0; i < kIds; ++i) {
          vdk::guest::At<vdk::be_u64>(kKey) = ids[i];
          // The value is 24 bytes into the node: the colour word is at 12, the key at 16 and the
          // value 8 bytes after the key.
          checksum += vdk::guest::At<vdk::be_u32>(fw::SoundTreeFind(tree, descriptor, kKey) + 24);
        }
        for (uint32_t i = 0; i < kIds; ++i) {
          vdk::guest::At<vdk::be_u64>(kKey) = ids[i];
          fw::SoundTreeErase(tree, descriptor, fw::SoundTreeFind(tree, descriptor, kKey));
        }
        fw::SoundTreeDestroy(tree, descriptor);
      },
      "host_ns", "guest_ns");
  benchmark::DoNotOptimize(checksum);
  // The nil node is shared, so a tree operation that left it red would upset later rebalancing.
  if (vdk::guest::At<vdk::be_u32>(kNilColour) != 1) state.SkipWithError("nil node not black");
}
BENCHMARK(SoundTreeIdsVsHostTree)->Iterations(20);

}  // namespace
