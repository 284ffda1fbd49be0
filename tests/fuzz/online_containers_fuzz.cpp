// The framework's container storage driven by operation sequences from the input: a multimap
// and a map (guest red-black trees), a linked list and a vector of 32-bit values, each checked
// after every run against the same operations on the standard containers, the trees also
// against the red-black rules. Every node is a category-7 framework block in the checking heap;
// a run ends with every node given back and no release refused for its category.
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/strings_container_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace coll = tavo::online::collections;
namespace cont = tavo::online::containers;
namespace str = tavo::online::strings;

// An operation takes two input bytes, so a run reads at most the first 4096 bytes, which bounds
// the linear walks and the final checks.
constexpr size_t kMaxOperations = 2048;

// Keeps only guest addresses between calls. The standard containers are locals of Run, which
// applies each operation to both sides and hands the expected contents to the Check methods.
class OnlineContainersWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // The allocator object is made once, before the first counted run.
  OnlineContainersWorld() {
    blocks_.Begin();
    tavo::online::core_runtime::CurrentFrameworkAllocator();
    blocks_.End(false);
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    // The trees and the list get 8-byte records, the vector 12. `element_` is one scratch block
    // with room for a 32-bit key and value.
    multimap_ = Block(8);
    map_ = Block(8);
    list_ = Block(8);
    vector_ = Block(12);
    element_ = Block(8);
    FuzzCheck(coll::ContainerTreeInit(multimap_) && coll::ContainerTreeInit(map_) &&
                  coll::ContainerListInit(list_),
              "heads made");
    At<str::Vector>(vector_) = str::Vector{};
    std::multimap<uint32_t, uint32_t> multimap;
    std::map<uint32_t, uint32_t> map;
    std::list<uint32_t> list;
    std::vector<uint32_t> vector;

    // An odd last byte is ignored. An input under two bytes runs no operation but still checks and
    // destroys the empty containers.
    for (size_t i = 0; i + 1 < size && i / 2 < kMaxOperations; i += 2) {
      const uint8_t op = data[i] % 8;
      // Only 32 keys, so that duplicates and hits on existing keys are frequent. The value is the
      // operation's offset, different for each one, which lets equal keys be told apart: bytes
      // 0x08 0x25 at offset 6 mean operation 0 with key 5 and value 6.
      const uint32_t key = data[i + 1] % 32;
      const uint32_t value = static_cast<uint32_t>(i);
      switch (op) {
        case 0:
          InsertEqual(key, value);
          // The standard multimap puts a new element behind those with an equal key, and CheckTree
          // holds the guest tree to that order.
          multimap.emplace(key, value);
          break;
        case 1: {
          // Erase the first element of the key, when there is one.
          const uint32_t node = FindFirst(multimap_, key);
          const auto found = multimap.find(key);
          FuzzCheck((node != Head(multimap_)) == (found != multimap.end()), "find agrees");
          if (found != multimap.end()) {
            coll::ContainerTreeErase(multimap_, node);
            multimap.erase(found);
          }
          break;
        }
        case 2: {
          const coll::TreeInsertResult result = InsertUnique(key, value);
          const bool inserted = map.emplace(key, value).second;
          // A duplicate key must still yield a node, with `inserted` false. The old value stays in
          // the standard map, so CheckTree would notice a guest tree that overwrote it.
          FuzzCheck(result.node != 0 && result.inserted == inserted, "unique insertion agrees");
          break;
        }
        case 3: {
          const uint32_t node = FindFirst(map_, key);
          if (node != Head(map_)) coll::ContainerTreeErase(map_, node);
          map.erase(key);
          break;
        }
        case 4: {
          At<vdk::be_u32>(element_) = value;
          // Insert before the key-th node (the end when the list is shorter).
          uint32_t position = At<str::ListNode>(ListHead()).next;
          auto it = list.begin();
          // Both sides step together, and the standard iterator ends the walk. With 2 nodes and
          // key 5 it stops after two steps, when `position` has come round to the head, so the
          // insertion goes to the end.
          for (uint32_t n = 0; n < key && it != list.end(); ++n, ++it)
            position = At<str::ListNode>(position).next;
          FuzzCheck(coll::ContainerListInsert(list_, position, element_, 4) != 0, "list insert");
          list.insert(it, value);
          break;
        }
        case 5:
          if (!list.empty()) {
            coll::ContainerListErase(list_, At<str::ListNode>(ListHead()).next);
            list.pop_front();
          }
          break;
        case 6:
          FuzzCheck(cont::ContainerVectorPushBack32(vector_, value), "vector push");
          vector.push_back(value);
          break;
        default:
          // Clearing takes one particular key out of 32, so the containers usually have time to
          // grow. Other keys do nothing here.
          if (key == 0) {
            coll::ContainerTreeClear(multimap_);
            multimap.clear();
          } else if (key == 1) {
            coll::ContainerListClear(list_);
            list.clear();
          }
          break;
      }
    }

    CheckTree(multimap_,
              std::vector<std::pair<uint32_t, uint32_t>>(multimap.begin(), multimap.end()));
    CheckTree(map_, std::vector<std::pair<uint32_t, uint32_t>>(map.begin(), map.end()));
    CheckList(list);
    CheckVector(vector);

    coll::ContainerTreeDestroy(multimap_);
    coll::ContainerTreeDestroy(map_);
    coll::ContainerListDestroy(list_);
    cont::ContainerVectorRelease(vector_);
    // Read after the destroys and the vector's release, so that their own releases are covered
    // too.
    FuzzCheck(tavo::online::core_runtime::TakeCategoryMismatches().empty(),
              "every release names its allocation's category");
    blocks_.End();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  uint32_t Head(uint32_t tree) { return At<str::OrderedTree>(tree).head; }
  uint32_t ListHead() { return At<str::LinkedList>(list_).head; }
  // A node's element starts at `kTreeElement`: the big-endian key, then the value 4 bytes on, the
  // layout PlantElement writes.
  static uint32_t Key(uint32_t node) { return At<vdk::be_u32>(node + str::kTreeElement); }
  static uint32_t Value(uint32_t node) { return At<vdk::be_u32>(node + str::kTreeElement + 4); }

  // Each call overwrites the same block, so the insertions have to copy the element into their
  // node.
  void PlantElement(uint32_t key, uint32_t value) {
    At<vdk::be_u32>(element_) = key;
    At<vdk::be_u32>(element_ + 4) = value;
  }
  // The predicate gets the address of an element already in the tree and tells whether the new key
  // goes before it. An equal key answers false, which places the new element after its equals.
  void InsertEqual(uint32_t key, uint32_t value) {
    PlantElement(key, value);
    FuzzCheck(
        coll::ContainerTreeInsertEqual(multimap_, element_, 8,
                                       [&](uint32_t e) { return key < At<vdk::be_u32>(e); }) != 0,
        "multimap insert");
  }
  // The second predicate asks the reverse order; when both answer false the keys are equal and
  // nothing is inserted.
  coll::TreeInsertResult InsertUnique(uint32_t key, uint32_t value) {
    PlantElement(key, value);
    return coll::ContainerTreeInsertUnique(
        map_, element_, 8, [&](uint32_t e) { return key < At<vdk::be_u32>(e); },
        [&](uint32_t e) { return At<vdk::be_u32>(e) < key; });
  }
  // The first node of the key in order, or the head.
  uint32_t FindFirst(uint32_t tree, uint32_t key) {
    const uint32_t head = Head(tree);
    // The head's `left` is the smallest node, or the head itself in an empty tree. Walking in
    // order from there, not descending from the root, finds the first of equal keys: among 2, 5,
    // 5, 9 a search for 5 gives the second node, and one for 4 stops at the first 5.
    for (uint32_t node = At<str::TreeNode>(head).left; node != head;
         node = coll::ContainerTreeNext(tree, node)) {
      if (Key(node) == key) return node;
      if (Key(node) > key) break;
    }
    return head;
  }
  // Red-black rules below `node`; the black height.
  int BlackHeight(uint32_t node, uint32_t parent) {
    const str::TreeNode& n = At<str::TreeNode>(node);
    // A nil node ends the descent and counts as one black node.
    if (n.is_nil) return 1;
    FuzzCheck(n.parent == parent, "parent links");
    // Colour 0 is red and 1 is black. Nil children have to carry colour 1 as well, or a red leaf
    // would fail here.
    if (n.colour == 0) {
      FuzzCheck(At<str::TreeNode>(n.left).colour == 1 && At<str::TreeNode>(n.right).colour == 1,
                "no red node under a red node");
    }
    const int left = BlackHeight(n.left, node);
    const int right = BlackHeight(n.right, node);
    FuzzCheck(left == right, "equal black heights");
    // Red nodes add nothing: under a black root with two red leaves each leaf returns 1 and the
    // root 2.
    return left + (n.colour == 1 ? 1 : 0);
  }
  void CheckTree(uint32_t tree, const std::vector<std::pair<uint32_t, uint32_t>>& expected) {
    const uint32_t head = Head(tree);
    FuzzCheck(At<str::OrderedTree>(tree).size == expected.size(), "tree count");
    size_t index = 0;
    // The bound on `index` ends the walk even if damaged links form a cycle, and the first surplus
    // node fails the check before `expected` is read past its end.
    for (uint32_t node = At<str::TreeNode>(head).left; node != head && index <= expected.size();
         node = coll::ContainerTreeNext(tree, node), ++index) {
      FuzzCheck(index < expected.size() && Key(node) == expected[index].first &&
                    Value(node) == expected[index].second,
                "tree order, equal keys in insertion order");
    }
    FuzzCheck(index == expected.size(), "tree length");
    const uint32_t root = At<str::TreeNode>(head).parent;
    // In an empty tree the head is its own parent. Skipping it also keeps `front` and `back` from
    // being called on an empty vector.
    if (root != head) {
      FuzzCheck(At<str::TreeNode>(root).colour == 1, "black root");
      BlackHeight(root, head);
      FuzzCheck(Key(At<str::TreeNode>(head).left) == expected.front().first &&
                    Key(At<str::TreeNode>(head).right) == expected.back().first,
                "the head's ends");
    }
  }
  void CheckList(const std::list<uint32_t>& expected) {
    FuzzCheck(At<str::LinkedList>(list_).size == expected.size(), "list count");
    uint32_t node = At<str::ListNode>(ListHead()).next;
    for (const uint32_t value : expected) {
      // Meeting the head here means the guest list is too short; the check after the loop catches
      // one that is too long.
      FuzzCheck(node != ListHead() && At<vdk::be_u32>(node + str::kListElement) == value,
                "list order");
      node = At<str::ListNode>(node).next;
    }
    FuzzCheck(node == ListHead(), "list length");
  }
  void CheckVector(const std::vector<uint32_t>& expected) {
    const str::Vector& v = At<str::Vector>(vector_);
    // The count comes from the distance between `first` and `last` in 4-byte elements. It is
    // checked first, so the loop reads only elements the vector holds.
    FuzzCheck(str::VectorElementCount(v.first, v.last, 4) == expected.size(), "vector size");
    for (size_t i = 0; i < expected.size(); ++i)
      FuzzCheck(At<vdk::be_u32>(v.first + 4 * static_cast<uint32_t>(i)) == expected[i],
                "vector values");
  }

  // Guest addresses, valid only within a run; each Run sets them anew.
  uint32_t multimap_ = 0;
  uint32_t map_ = 0;
  uint32_t list_ = 0;
  uint32_t vector_ = 0;
  uint32_t element_ = 0;
};

}  // namespace

// libFuzzer calls this many times in one process, so Run must leave no container behind for the
// next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineContainersWorld>(data, size);
}
