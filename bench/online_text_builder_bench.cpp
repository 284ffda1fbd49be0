// The framework's text builder against the same algorithm on native-endian host memory, ratio in
// one run. One run builds a describing text of n records (label, decimal integer, separator,
// 64-bit unsigned integer, boolean word) and destroys the builder: with 40 records about 1,200
// characters, so the builder leaves its 256-byte inline buffer and grows by half of its capacity
// four times (the guest heap's allocations are timed with it); with 5 records about 150
// characters, all in the inline buffer (the builder's own work alone).
// - TextBuilderAppendsVsHost: TextBuilderInit / AppendString / AppendInteger / AppendFixedText /
//   AppendInteger64Alt / AppendBool / TextBuilderDestroy on a guest builder (blocks from the
//   framework allocator) against a host builder of the same layout and growth rule (blocks from
//   malloc, the same digit routines, texts through strlen and memcpy).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <benchmark/benchmark.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/allocation.h>

#include "guest_pair_bench.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/number_digits.h"

namespace {

namespace fnd = tavo::online::foundation;
namespace text = tavo::online::foundation::text;

const char* const kLabels[] = {"id=", "count=", "owner=", "state=", "bytes="};

struct FreshFramework {
  FreshFramework() { fnd::ResetFrameworkState(); }
  ~FreshFramework() { fnd::ResetFrameworkState(); }
};

// The host builder: the guest builder's fields and rules in host memory.
struct HostBuilder {
  char* begin;
  uint32_t capacity;
  char* cursor;
  char inline_buffer[256];
  uint8_t alternate_format;
  uint8_t prefix_on;
  uint8_t bool_words;

  void Init() {
    begin = cursor = inline_buffer;
    capacity = 256;
    inline_buffer[0] = 0;
    alternate_format = 0;
    prefix_on = 1;
    bool_words = 1;
  }
  void Release(char* block) {
    if (block != inline_buffer) std::free(block - 4);
  }
  void Destroy() { Release(begin); }
  bool Grow(uint32_t c) {
    const uint32_t length = static_cast<uint32_t>(cursor - begin);
    auto* block = static_cast<char*>(std::malloc(c + 4));
    if (block == nullptr) return false;
    std::memcpy(block, &c, 4);
    std::memcpy(block + 4, begin, length + 1);
    char* old = begin;
    begin = block + 4;
    capacity = c;
    cursor = begin + length;
    Release(old);
    return true;
  }
  bool MakeRoom(uint64_t n) {
    const uint64_t needed = static_cast<uint64_t>(cursor - begin) + n;
    uint64_t c = capacity;
    if (needed <= c) return true;
    while (c < needed)
      c += c / 2 + (c < 2 ? 1 : 0);
    return Grow(static_cast<uint32_t>(c));
  }
  HostBuilder& AppendString(const char* text) {
    if (text == nullptr) text = fnd::kTextBuilderNullText;
    const size_t length = std::strlen(text);
    if (!MakeRoom(length + 1)) return *this;
    std::memmove(cursor, text, length + 1);
    cursor += length;
    return *this;
  }
  template <typename T>
  HostBuilder& AppendDecimal(T value) {
    if (!MakeRoom(32)) return *this;
    const uint32_t n = std::is_signed_v<T>
                           ? text::SignedDecimal(static_cast<int64_t>(value), cursor)
                           : text::UnsignedDecimal(static_cast<uint64_t>(value), cursor);
    cursor[n] = 0;
    cursor += n;
    return *this;
  }
  HostBuilder& AppendBool(uint32_t value) {
    return bool_words != 0
               ? AppendString(static_cast<uint8_t>(value) != 0 ? fnd::kTextBuilderTrueText
                                                               : fnd::kTextBuilderFalseText)
               : AppendDecimal(static_cast<uint32_t>(static_cast<uint8_t>(value)));
  }
};

void TextBuilderAppendsVsHost(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  FreshFramework fresh;
  const uint32_t builder = vdk::crt::Malloc(272);
  uint32_t labels[5] = {};
  for (int i = 0; i < 5; ++i) {
    const auto size = static_cast<uint32_t>(std::strlen(kLabels[i]) + 1);
    labels[i] = vdk::crt::Malloc(size);
    if (labels[i] != 0)
      std::memcpy(vdk::mem::Host(vdk::guest::Base(), labels[i]), kLabels[i], size);
  }
  if (builder == 0 || labels[4] == 0) {
    state.SkipWithError("no guest memory");
    return;
  }
  HostBuilder host;
  const int records = static_cast<int>(state.range(0));
  const double appends_per_run = records * 5.0;
  uint64_t checksum = 0;
  tavo::bench::TimePair(
      state, appends_per_run,
      [&] {
        host.Init();
        for (int i = 0; i < records; ++i) {
          host.AppendString(kLabels[i % 5])
              .AppendDecimal(i * 7919 - 100000)
              .AppendString(fnd::kTextBuilderFixedText)
              .AppendDecimal(uint64_t{0x9E3779B97F4A7C15} * static_cast<uint64_t>(i))
              .AppendBool(static_cast<uint32_t>(i & 1));
        }
        checksum += static_cast<uint64_t>(host.cursor - host.begin);
        host.Destroy();
      },
      [&] {
        fnd::TextBuilderInit(builder);
        for (int i = 0; i < records; ++i) {
          fnd::TextBuilderAppendString(builder, labels[i % 5]);
          fnd::TextBuilderAppendInteger(builder, i * 7919 - 100000);
          fnd::TextBuilderAppendFixedText(builder);
          fnd::TextBuilderAppendInteger64Alt(
              builder, uint64_t{0x9E3779B97F4A7C15} * static_cast<uint64_t>(i));
          fnd::TextBuilderAppendBool(builder, static_cast<uint32_t>(i & 1));
        }
        checksum += fnd::TextBuilderLength(builder);
        fnd::TextBuilderDestroy(builder);
      },
      "host_ns", "framework_ns");
  benchmark::DoNotOptimize(checksum);
}
BENCHMARK(TextBuilderAppendsVsHost)->Iterations(20000)->Arg(40)->Arg(5);

}  // namespace
