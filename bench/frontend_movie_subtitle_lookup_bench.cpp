// The subtitle lookup, ratio in one run: FindSubtitleText over 2,000 spans (50 movie keys of 40
// consecutive one-second spans on one track, each with its own text), 1,000 lookups a run at
// times spread over the spans and past them, against the same lookup on a host map of host
// spans and texts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "guest_pair_bench.h"

namespace {

namespace movie = tavo::frontend::movie;

// Fills the guest subtitle table and a host map with the same texts and spans, then sends one
// prepared list of key and time pairs through both. A span names its text by row number, so rows
// must be added in the order in which the spans count them. Each side adds up its hits over all
// runs, and the two totals must be equal and above zero.
constexpr uint32_t kKeys = 50;
constexpr uint32_t kSpansPerKey = 40;
constexpr uint32_t kLookups = 1000;
constexpr uint32_t kTrack = 1;
constexpr uint32_t kScratch = 0x82C9A000;

// Replaces the engine's allocator during the benchmark. It ignores the second argument and hands
// out zeroed memory from the process heap.
uint32_t BenchAlloc(uint32_t size, uint32_t) {
  return vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
}

struct HostSpan {
  uint32_t start, end, text;
};
struct HostTable {
  std::map<uint32_t, std::vector<HostSpan>> spans;
  std::vector<std::string> texts;

  // Returns the text of the first span, in insertion order, that holds the time, both ends
  // included: 5999 falls in 5000 to 5999, 6000 in the next. An unknown key or a time outside the
  // spans gives null. The pointer belongs to texts and holds until that vector changes.
  const char* Find(uint32_t key, uint32_t time) const {
    const auto it = spans.find(key);
    if (it == spans.end()) return nullptr;
    for (const HostSpan& s : it->second) {
      if (s.start <= time && time <= s.end && s.text < texts.size()) return texts[s.text].c_str();
    }
    return nullptr;
  }
};

void SubtitleLookupVsHostMap(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  tavo::bench::TableOverrides overrides;
  overrides.Install(tavo::engine::memory::kEngineAlloc.kAddress,
                    vdk::guest::HostFunction<&BenchAlloc>(),
                    vdk::guest::TypedHostFunction<&BenchAlloc>());
  movie::ForgetSubtitleTable();

  HostTable host;
  const uint32_t fields = kScratch;
  const uint32_t name = kScratch + 0x40;
  const uint32_t time = kScratch + 0x80;
  const uint32_t line = kScratch + 0xC0;
  const uint32_t record = kScratch + 0x200;
  for (uint32_t key = 0; key < kKeys; ++key) {
    for (uint32_t i = 0; i < kSpansPerKey; ++i) {
      const uint32_t text = key * kSpansPerKey + i;
      const std::string words = "line " + std::to_string(text);
      vdk::guest::WriteString(name, "m", 8);
      vdk::guest::WriteString(time, "0", 8);
      vdk::guest::WriteString(line, words, 64);
      for (uint32_t f = 0; f < 5; ++f)
        tavo::bench::Put(fields + 4 * f, f == 1 ? name : f == 4 ? line : time);
      movie::AddSubtitleRow(1, fields);
      host.texts.push_back(words);
      // The span in the file's byte order.
      vdk::guest::At<vdk::be_u8>(record) = kTrack;
      const uint32_t w[4] = {key, 1000 * i, 1000 * i + 999, text};
      // The swap turns round the order in which Put stores a word: 1000, or 0x000003E8, goes in as
      // 0xE8030000. The words start at offset 4, with the track in byte 0.
      for (uint32_t k = 0; k < 4; ++k)
        tavo::bench::Put(record + 4 + 4 * k, __builtin_bswap32(w[k]));
      movie::AddSubtitleRecord(vdk::GuestPtr<movie::SubtitleRecord>(record));
      host.spans[key].push_back({w[1], w[2], text});
    }
  }
  std::vector<std::pair<uint32_t, uint32_t>> lookups;
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < kLookups; ++i) {
    // Unsigned wrap-around is part of this generator, and the fixed seed repeats the same lookups.
    // The shifts drop the low bits, which vary least. The first step gives 87628868, so key 0 and
    // time 20804, inside span 20; times from 40000 to 43999 find nothing.
    seed = seed * 1664525 + 1013904223;
    lookups.emplace_back((seed >> 8) % kKeys, (seed >> 4) % (kSpansPerKey * 1000 + 4000));
  }

  uint64_t host_found = 0;
  uint64_t guest_found = 0;
  tavo::bench::TimePair(
      state, kLookups,
      [&] {
        for (const auto& [key, t] : lookups)
          host_found += host.Find(key, t) != nullptr;
        benchmark::ClobberMemory();
      },
      [&] {
        for (const auto& [key, t] : lookups)
          guest_found += movie::FindSubtitleText(key, t, kTrack) != 0;
        benchmark::ClobberMemory();
      },
      "host_ns", "guest_ns");
  if (host_found != guest_found || host_found == 0) state.SkipWithError("the lookups disagree");
  movie::ForgetSubtitleTable();
}
BENCHMARK(SubtitleLookupVsHostMap)->Iterations(2000);

}  // namespace
