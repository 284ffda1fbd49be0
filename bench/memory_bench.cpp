// Guest memory access against native access: the same 32-bit load-modify-store loop over the same
// committed guest buffer, once with native-endian host loads and stores and once through the
// big-endian guest accessors. Compare the two items-per-second figures.
#include <cstdint>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>

namespace {

constexpr uint32_t kBufferAddress = 0x40000000;
constexpr uint32_t kWords = 16 * 1024;  // 64 KB: the loop measures access, not the memory system

uint8_t* GuestBuffer() {
  static std::unique_ptr<vdk::memory::GuestMemory> memory = [] {
    auto created = vdk::memory::GuestMemory::Create();
    if (created && !created->Commit(kBufferAddress, kWords * 4)) created.reset();
    return created;
  }();
  return memory ? memory->base() : nullptr;
}

void BM_NativeLoadStore32(benchmark::State& state) {
  uint8_t* base = GuestBuffer();
  if (base == nullptr) return state.SkipWithError("no guest memory");
  uint8_t* words = vdk::mem::Host(base, kBufferAddress);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kWords; ++i) {
      uint32_t value;
      std::memcpy(&value, words + i * 4, sizeof value);
      value += i;
      std::memcpy(words + i * 4, &value, sizeof value);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWords);
}
BENCHMARK(BM_NativeLoadStore32);

void BM_GuestLoadStore32(benchmark::State& state) {
  uint8_t* base = GuestBuffer();
  if (base == nullptr) return state.SkipWithError("no guest memory");
  for (auto _ : state) {
    for (uint32_t i = 0; i < kWords; ++i) {
      const uint32_t address = kBufferAddress + i * 4;
      vdk::mem::Store32(base, address, vdk::mem::Load32(base, address) + i);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestLoadStore32);

}  // namespace
