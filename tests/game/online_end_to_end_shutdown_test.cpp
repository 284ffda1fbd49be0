// Both instances of the end-to-end run shut down for real, then the framework's exit steps: the
// run's objects, the per-instance variables made on first use, the class tables and constant
// texts all given back within the bound, the heap's checking mode finding no fault. What stays
// is the framework's process-wide locked records (its locks, registries and lists), made before
// the run's first object and kept for the process.
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_end_to_end_links.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/framework_lifetime.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/http/http_library_setup.h"
#include "online/strings/registries/registry_walks.h"

namespace end_to_end {
namespace {

namespace rc = tavo::online::remote_calls;

// The live blocks of the process heap, {address, requested size} in address order: the heap
// places blocks from its base up, so its committed bytes bound the walk.
std::vector<std::pair<uint32_t, uint32_t>> LiveBlocks() {
  const vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  const uint64_t end = heap->base() + heap->Stats().committed_bytes;
  for (uint64_t at = heap->base(); at < end; at += vdk::heap::kMinAlignment) {
    const uint32_t address = static_cast<uint32_t>(at);
    if (heap->IsLive(address)) blocks.emplace_back(address, heap->Size(address));
  }
  return blocks;
}

// The blocks of `blocks` not in `earlier`, listed one a line (address, size, first words).
std::string NotIn(const std::vector<std::pair<uint32_t, uint32_t>>& blocks,
                  const std::vector<std::pair<uint32_t, uint32_t>>& earlier) {
  const std::set<std::pair<uint32_t, uint32_t>> known(earlier.begin(), earlier.end());
  std::string text;
  for (const auto& [address, size] : blocks) {
    if (known.count({address, size}) != 0) continue;
    text += fmt::format("{:#010x} ({} bytes):", address, size);
    for (uint32_t offset = 0; offset < size && offset < 32; offset += 4)
      text += fmt::format(" {:08x}", vdk::mem::Load32(vdk::guest::Base(), address + offset));
    text += "\n";
  }
  return text;
}

class OnlineEndToEndShutdownTest : public OnlineEndToEndLinksTest {
 public:
  // A method-26 task served, a call back, then the links' open and release.
  void Sequence() {
    service_.SetOut(26, {s30::U32(0xCAFE0026)});
    const uint32_t caller = Caller();
    const uint32_t word = Place(0);
    ASSERT_TRUE(StartTask26(caller, word));
    const uint32_t back = CallClient(1, 7, Place(0));
    ASSERT_NE(back, 0u);
    ASSERT_TRUE(Run([&] { return Ended(caller) && Ended(back); }));
    EXPECT_EQ(State(caller), kSucceeded);
    EXPECT_EQ(ReadU32(word), 0xCAFE0026u);
    ASSERT_NO_FATAL_FAILURE(OpenAndReleaseTheLink());
  }
};

TEST_F(OnlineEndToEndShutdownTest, TheExitStepsGiveBackEverythingButTheProcessWideRecords) {
  // A first run makes the process-wide records the framework builds on first use (its locks,
  // meters and settings); both instances then start afresh: what lives now.
  ASSERT_NO_FATAL_FAILURE(Sequence());
  EndLinks();
  EndTheRun();
  OpenPair();
  ASSERT_NO_FATAL_FAILURE(StartTheRun());
  ASSERT_NO_FATAL_FAILURE(StartLinks());
  // The process-wide registries and the HTTP set-up lock, which the exit steps reach, made now
  // if no run made them yet.
  tavo::online::strings::GetNamedRegistry();
  tavo::online::strings::GetRecordRegistry();
  tavo::online::strings::GetStaticRegistry();
  tavo::online::strings::HttpSetupLock();
  const auto at_start = LiveBlocks();
  ASSERT_NO_FATAL_FAILURE(Sequence());
  // Made on first use in the generation, each freed by the exit steps: the endpoint's and the
  // service's class tables, the 16-bit setting variable.
  const uint32_t endpoint_table = ReadU32(endpoint_);
  const uint32_t service_table = ReadU32(service_.service());
  uint32_t setting = 0;
  In(kClient, [&] { setting = tavo::online::serialisation::InstanceShortSettingVariable(); });
  for (const uint32_t block : {endpoint_table, service_table, setting}) ASSERT_NE(block, 0u);
  EndLinks();
  EndTheRun();

  vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  tavo::online::RunFrameworkExitSteps();
  EXPECT_LT(std::chrono::steady_clock::now(), limit);
  EXPECT_EQ(tavo::online::core_runtime::FrameworkAllocatorInstance(), 0u);
  EXPECT_TRUE(heap->Check().empty());
  EXPECT_TRUE(heap->TakeReports().empty());
  for (const uint32_t block : {endpoint_table, service_table, setting})
    EXPECT_FALSE(heap->IsLive(block)) << std::hex << block;
  // Every block left was live before the run's first call: the run, its shut-down and the exit
  // steps leave nothing of their own, and fewer blocks than the run started with.
  const auto left = LiveBlocks();
  EXPECT_EQ(left.size(), heap->Stats().live_blocks);
  EXPECT_EQ(NotIn(left, at_start), "");
  EXPECT_LT(left.size(), at_start.size());
}

}  // namespace
}  // namespace end_to_end
