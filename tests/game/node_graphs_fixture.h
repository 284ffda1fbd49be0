// Shared fixture of the node graph and keyed list tests: the engine allocator as a double on the
// process heap in checking mode (every block tracked; a countdown refuses the allocation it reaches), the memory
// phase pushes and pops counted, and readers of the graph and list records at their literal
// offsets.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/heap/process_heap.h>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

inline constexpr uint32_t kEngineAllocAddress = 0x82189610;
inline constexpr uint32_t kEngineFreeAddress = 0x82189958;
inline constexpr uint32_t kPushMemoryPhaseAddress = 0x82103410;
inline constexpr uint32_t kPopMemoryPhaseAddress = 0x82103440;

class NodeGraphsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    StartCheckingHeaps(64);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAllocAddress,
                                                 [this](uint32_t size, uint32_t use_second) {
                                                   sizes_.emplace_back(size, use_second);
                                                   if (phase_depth_ == 0 || phases_.empty() ||
                                                       phases_.back() != 2)
                                                     ++off_heap_allocations_;
                                                   if (refuse_after_ >= 0 && refuse_after_-- == 0)
                                                     return 0u;
                                                   auto& spare = recycled_[size];
                                                   if (!spare.empty()) {
                                                     const uint32_t again = spare.back();
                                                     spare.pop_back();
                                                     live_.insert(again);
                                                     return again;
                                                   }
                                                   const uint32_t block =
                                                       vdk::heap::ProcessHeap()->Allocate(size);
                                                   if (block != 0) live_.insert(block);
                                                   sizes_of_[block] = size;
                                                   return block;
                                                 });
    RegisterDouble<void(vdk::GuestPtr<vdk::be_u32>, uint32_t)>(
        kEngineFreeAddress, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t use_second) {
          const uint32_t block = *cell;
          if (use_second != 1) ++bad_frees_;
          if (block != 0) {
            if (live_.erase(block) != 1) ++bad_frees_;
            if (recycle_)
              recycled_[sizes_of_[block]].push_back(block);
            else
              vdk::heap::ProcessHeap()->Free(block);
          }
          *cell = 0;
        });
    RegisterDouble<void(uint32_t)>(kPushMemoryPhaseAddress, [this](uint32_t phase) {
      phases_.push_back(phase);
      ++phase_depth_;
    });
    RegisterDouble<void()>(kPopMemoryPhaseAddress, [this] {
      if (!phases_.empty()) phases_.pop_back();
      --phase_depth_;
    });
  }
  void TearDown() override {
    for (uint32_t block : live_) vdk::heap::ProcessHeap()->Free(block);
    for (const auto& [size, blocks] : recycled_)
      for (uint32_t block : blocks) vdk::heap::ProcessHeap()->Free(block);
    live_.clear();
    StopCheckingHeaps();
    BuiltinCallTest::TearDown();
  }

  // Freed blocks are handed out again (the last freed of a size first), as the game's channel
  // allocator does, so that a new record lands where a freed one was.
  void RecycleFreedBlocks() { recycle_ = true; }
  // The allocation after n more is refused (n = 0: the next one); -1 refuses none.
  void RefuseAfter(int n) { refuse_after_ = n; }
  size_t LiveBlocks() const { return live_.size(); }
  const std::set<uint32_t>& live_blocks() const { return live_; }

  // Records at their offsets: a graph or list header (+0 first, +4 last, +8 count) and a node
  // (+0 next, +4 previous, +8 owner, +12 key, +16, +20, +24, +28).
  uint32_t First(uint32_t header) const { return ReadU32(header); }
  uint32_t Last(uint32_t header) const { return ReadU32(header + 4); }
  uint32_t Count(uint32_t header) const { return ReadU32(header + 8); }
  uint32_t Next(uint32_t node) const { return ReadU32(node); }
  uint32_t Previous(uint32_t node) const { return ReadU32(node + 4); }
  uint32_t Owner(uint32_t node) const { return ReadU32(node + 8); }
  uint32_t Key(uint32_t node) const { return ReadU32(node + 12); }
  uint32_t Word(uint32_t node, uint32_t offset) const { return ReadU32(node + offset); }
  uint32_t EdgesOf(uint32_t graph_node) const { return ReadU32(graph_node + 24); }

  // The nodes of a header in list order, checking the links and owners as it walks.
  std::vector<uint32_t> Nodes(uint32_t header) const {
    std::vector<uint32_t> nodes;
    uint32_t previous = 0;
    for (uint32_t n = First(header); n != 0 && nodes.size() < 100000; n = Next(n)) {
      EXPECT_EQ(Previous(n), previous);
      EXPECT_EQ(Owner(n), header);
      nodes.push_back(n);
      previous = n;
    }
    EXPECT_EQ(Last(header), previous);
    EXPECT_EQ(Count(header), nodes.size());
    return nodes;
  }

  std::vector<std::pair<uint32_t, uint32_t>> sizes_;
  std::vector<uint32_t> phases_;
  int phase_depth_ = 0;
  int off_heap_allocations_ = 0;
  int bad_frees_ = 0;

 private:
  int refuse_after_ = -1;
  bool recycle_ = false;
  std::set<uint32_t> live_;
  std::map<uint32_t, uint32_t> sizes_of_;
  std::map<uint32_t, std::vector<uint32_t>> recycled_;
};

}  // namespace tavo::test::script
