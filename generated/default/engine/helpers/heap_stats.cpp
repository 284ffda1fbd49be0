// Pool statistics of a heap, printed through the engine's debug output.
#include <string>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_records.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::helpers {

namespace {

// One printed line.
inline constexpr uint32_t kStatsLineSize = 128;

// Free bytes of a free-list pool: its chunks, followed within the pool and at most as many as
// the pool has room for (a broken list cannot loop).
uint32_t FreeBytes(const memory::PoolRecord& pool) {
  const uint32_t limit = (pool.last - pool.start + 1) / sizeof(memory::FreeChunk);
  uint64_t bytes = 0;
  uint32_t chunk = pool.first_free;
  for (uint32_t n = 0; n < limit && chunk >= pool.start && chunk <= pool.last; ++n) {
    const memory::FreeChunk& free_chunk = vdk::guest::At<memory::FreeChunk>(chunk);
    bytes += uint64_t{free_chunk.words} * 4;
    chunk = free_chunk.next;
  }
  return static_cast<uint32_t>(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : bytes);
}

}  // namespace

void DumpHeapStats(uint8_t heap, uint32_t pool_records, uint8_t pool_count) {
  vdk::guest::Enter<"DumpHeapStats">();
  if (pool_records == 0) return;
  vdk::guest::StackLocal<char[kStatsLineSize]> line;
  const vdk::GuestPtr<memory::PoolRecord> records(pool_records);
  for (int32_t i = 0; i < pool_count; ++i) {
    const memory::PoolRecord& pool = records[i];
    std::string text = fmt::format("heap {} pool {}: ", heap, i);
    if (pool.start == memory::kUnusedPool) {
      text += "unused";
    } else if (pool.first_free == memory::kLinearPool) {
      text += fmt::format("linear {:08X}-{:08X}, top {:08X}", static_cast<uint32_t>(pool.start),
                          static_cast<uint32_t>(pool.last), static_cast<uint32_t>(pool.top));
    } else {
      text += fmt::format("{:08X}-{:08X}, {} bytes free", static_cast<uint32_t>(pool.start),
                          static_cast<uint32_t>(pool.last), FreeBytes(pool));
    }
    vdk::guest::WriteString(line.address(), text, kStatsLineSize);
    script::errors::kDebugOutputString(line.address());
  }
}

}  // namespace tavo::engine::helpers
