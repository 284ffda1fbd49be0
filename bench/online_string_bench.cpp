// The framework string's assignment, ratios in one run: a ring of 64 target strings, each step
// assigning one of 64 source texts (0 to 189 characters, so short and long texts both occur) to
// the next target. The framework side copies into an exactly sized block of the framework
// allocator and releases the old one.
// - StringAssignVsStdString: against std::string's assignment (which reuses its buffer when it
//   is large enough, so it rarely allocates).
// - StringAssignVsHostBlocks: against the same algorithm on host memory: a malloc'd block of a
//   count word and length + 1 bytes per copy, the old block freed.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include <vdk/guest/strings.h>

#include "guest_pair_bench.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace str = tavo::online::strings;

constexpr uint32_t kCount = 64;
constexpr uint32_t kStepsPerPass = 1024;

std::string SourceText(uint32_t i) {
  return std::string((i * 37) % 190, static_cast<char>('a' + i % 26));
}

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

// A host string in the framework's shape: characters after a count word, in a block of its own.
struct HostString {
  char* chars = nullptr;
};

void HostAssign(HostString& target, const HostString& source) {
  if (target.chars == source.chars) return;
  char* copy = nullptr;
  if (source.chars != nullptr) {
    const size_t size = std::strlen(source.chars) + 1;
    auto* block = static_cast<uint32_t*>(std::malloc(size + 4));
    block[0] = static_cast<uint32_t>(size);
    copy = reinterpret_cast<char*>(block + 1);
    std::memcpy(copy, source.chars, size);
  }
  if (target.chars != nullptr) std::free(reinterpret_cast<uint32_t*>(target.chars) - 1);
  target.chars = copy;
}

// Times the framework's assignments against `host_pass` (steps assignments per call).
// host_text(i): the text of the host side's target i, compared with the framework's after timing.
template <typename HostPass, typename HostText>
void AssignAgainst(benchmark::State& state, HostPass host_pass, HostText host_text,
                   const char* host_name) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  // Guest side: the source and target string words in one framework block.
  const uint32_t words = tavo::online::core_runtime::FrameworkAllocate(
      8 * kCount, tavo::online::core_runtime::AllocationCategory::kObject);
  const uint32_t text = tavo::online::core_runtime::FrameworkAllocate(
      256, tavo::online::core_runtime::AllocationCategory::kSized);
  if (words == 0 || text == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  const uint32_t sources = words;
  const uint32_t targets = words + 4 * kCount;
  for (uint32_t i = 0; i < kCount; ++i) {
    vdk::guest::WriteString(text, SourceText(i), 256);
    str::DuplicateString(sources + 4 * i, text);
    str::StringInitEmpty(targets + 4 * i);
  }
  uint32_t guest_step = 0;
  tavo::bench::TimeComparedPair(
      state, kStepsPerPass, host_pass,
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n, ++guest_step) {
          str::StringAssign(targets + 4 * (guest_step % kCount),
                            sources + 4 * ((guest_step * 7) % kCount));
        }
      },
      [&] {
        for (uint32_t i = 0; i < kCount; ++i) {
          const uint32_t chars = vdk::guest::At<vdk::be_u32>(targets + 4 * i);
          const char* host = host_text(i);
          if ((chars == 0) != (host == nullptr)) return false;
          if (chars != 0 && vdk::guest::ReadString(chars, 256) != host) return false;
        }
        return true;
      },
      host_name, "framework_ns");
  for (uint32_t i = 0; i < 2 * kCount; ++i)
    str::StringDestroy(words + 4 * i);
  tavo::online::core_runtime::FrameworkRelease(
      words, tavo::online::core_runtime::AllocationCategory::kObject);
  tavo::online::core_runtime::FrameworkRelease(
      text, tavo::online::core_runtime::AllocationCategory::kSized);
}

void StringAssignVsStdString(benchmark::State& state) {
  std::array<std::string, kCount> sources;
  std::array<std::string, kCount> targets;
  for (uint32_t i = 0; i < kCount; ++i)
    sources[i] = SourceText(i);
  uint32_t step = 0;
  AssignAgainst(
      state,
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n, ++step) {
          targets[step % kCount] = sources[(step * 7) % kCount];
          benchmark::DoNotOptimize(targets[step % kCount].data());
        }
      },
      [&](uint32_t i) { return targets[i].c_str(); },
      "std_string_ns");
}
BENCHMARK(StringAssignVsStdString)->Iterations(200);

void StringAssignVsHostBlocks(benchmark::State& state) {
  std::array<HostString, kCount> sources;
  std::array<HostString, kCount> targets;
  std::array<std::string, kCount> texts;
  for (uint32_t i = 0; i < kCount; ++i) {
    texts[i] = SourceText(i);
    HostAssign(sources[i], HostString{texts[i].data()});
  }
  uint32_t step = 0;
  AssignAgainst(
      state,
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n, ++step) {
          HostAssign(targets[step % kCount], sources[(step * 7) % kCount]);
          benchmark::DoNotOptimize(targets[step % kCount].chars);
        }
      },
      [&](uint32_t i) { return static_cast<const char*>(targets[i].chars); },
      "host_blocks_ns");
  for (HostString& s : sources)
    HostAssign(s, HostString{});
  for (HostString& s : targets)
    HostAssign(s, HostString{});
}
BENCHMARK(StringAssignVsHostBlocks)->Iterations(200);

}  // namespace
