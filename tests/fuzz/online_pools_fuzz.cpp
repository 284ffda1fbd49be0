// The framework's fixed-block pools under a sequence of takes and give-backs the input chooses,
// among them the give-backs a faulty caller makes: a block given back twice, a place inside a
// block, another pool's block, an address no pool holds. Those are refused; every block handed
// out lies in the pool's chunks, is held by no one else (the mark written into it stays), and
// when every held block is back each pool has one chunk left, entirely free. The pools' chunks
// come from the checking heap (red zones around each).
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;

struct PoolKind {
  uint32_t (*take)(uint32_t);
  void (*give)(uint32_t, uint32_t);
  uint32_t block;
  uint32_t count;
};
constexpr PoolKind kKinds[2] = {{col::BlockPoolAlloc20, col::BlockPoolFree20, 20, 32},
                                {col::BlockPoolAlloc48, col::BlockPoolFree48, 48, 64}};
constexpr size_t kMostHeld = 400;

struct Held {
  uint32_t block;
  uint32_t mark;
};

class OnlinePoolsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // One run first makes what the framework makes once (its allocator).
  OnlinePoolsWorld() {
    static constexpr uint8_t kWarmUp[] = {0, 0, 2, 0};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    for (int k = 0; k < 2; ++k) {
      pools_[k] = core::FrameworkAllocate(24, core::AllocationCategory::kObject);
      FuzzCheck(pools_[k] != 0, "a pool record");
      col::FixedBlockPoolInit(pools_[k]);
      held_[k].clear();
      returned_[k].clear();
    }
    for (size_t i = 0; i + 1 < size; i += 2) Step(data[i], data[i + 1]);
    for (int k = 0; k < 2; ++k) {
      for (const Held& h : held_[k]) GiveBack(k, h);
      held_[k].clear();
      const uint32_t head = vdk::guest::At<vdk::be_u32>(pools_[k]);
      if (head != 0) {
        FuzzCheck(vdk::guest::At<vdk::be_u32>(head + 4) == 0, "one chunk left");
        FuzzCheck(vdk::guest::At<vdk::be_u32>(head) == kKinds[k].count, "the chunk entirely free");
      }
      col::FixedBlockPoolDestroy(pools_[k]);
      core::FrameworkRelease(pools_[k], core::AllocationCategory::kObject);
    }
    blocks_.End(counted);
  }

 private:
  void Step(uint8_t op, uint8_t argument) {
    const int k = op & 1;
    const PoolKind& kind = kKinds[k];
    std::vector<Held>& held = held_[k];
    switch ((op >> 1) & 3) {
      case 0: {  // take
        if (held.size() >= kMostHeld) return;
        const uint32_t block = kind.take(pools_[k]);
        FuzzCheck(block != 0, "a block");
        for (int other = 0; other < 2; ++other)
          for (const Held& h : held_[other])
            FuzzCheck(block + kind.block <= h.block || h.block + kKinds[other].block <= block,
                      "a block no one holds");
        const uint32_t mark = ++serial_;
        vdk::guest::At<vdk::be_u32>(block) = mark;
        vdk::guest::At<vdk::be_u32>(block + kind.block - 4) = mark;
        held.push_back({block, mark});
        std::erase(returned_[k], block);
        break;
      }
      case 1: {  // give back a held block
        if (held.empty()) return;
        const size_t at = argument % held.size();
        const Held h = held[at];
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        GiveBack(k, h);
        break;
      }
      case 2: {  // give back a block already back
        if (returned_[k].empty()) return;
        kind.give(pools_[k], returned_[k][argument % returned_[k].size()]);
        break;
      }
      default: {  // a place inside a held block, or a block of the other pool, or no block
        uint32_t address = 0x82FF0000u + argument;
        if (!held.empty() && (argument & 1) == 0) {
          address = held[argument % held.size()].block + 1 + argument % (kind.block - 1);
        } else if (!held_[1 - k].empty()) {
          address = held_[1 - k][argument % held_[1 - k].size()].block;
        }
        kind.give(pools_[k], address);
        break;
      }
    }
  }

  void GiveBack(int k, const Held& h) {
    const PoolKind& kind = kKinds[k];
    FuzzCheck(vdk::guest::At<vdk::be_u32>(h.block) == h.mark &&
                  vdk::guest::At<vdk::be_u32>(h.block + kind.block - 4) == h.mark,
              "a held block keeps its holder's mark");
    kind.give(pools_[k], h.block);
    returned_[k].push_back(h.block);
    if (returned_[k].size() > kMostHeld) returned_[k].erase(returned_[k].begin());
  }

  uint32_t pools_[2] = {};
  std::vector<Held> held_[2];
  std::vector<uint32_t> returned_[2];
  uint32_t serial_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlinePoolsWorld>(data, size);
}
