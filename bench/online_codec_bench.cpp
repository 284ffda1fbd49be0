// The online framework's compression codec against bare zlib on the same payloads, ratios in one
// run: CompressBuffer then DecompressBuffer of a game-message-like payload (pooled buffers in
// guest memory, zlib's memory from the framework allocator, streams reset per payload) against
// deflateReset / deflate and inflateReset / inflate of one reused host stream pair on host buffers
// with the same settings (default level, 32 KB window, memory level 8).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "guest_pair_bench.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/codecs/payload_codecs.h"
#include "online/shared_objects/compression/compressed_codec.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/compression/shared_objects_codec_records.h"

namespace {

namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// Resets the framework state on entry and again on scope exit, so a skipped run also leaves it
// reset. CodecVsZlib declares it after the environment, so its destructor runs before the
// environment's.
struct FreshFramework {
  FreshFramework() { fnd::ResetFrameworkState(); }
  ~FreshFramework() { fnd::ResetFrameworkState(); }
};

// Game-message-like bytes: repeated field names and small numbers with some noise.
std::vector<uint8_t> Payload(uint32_t size) {
  std::vector<uint8_t> bytes;
  uint32_t x = 0x2468ACE1;
  while (bytes.size() < size) {
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run. The top four
    // bits pick a player from 0 to 15, and ten bits from bit 16 up give a score from 0 to 1023.
    x = x * 1103515245 + 12345;
    const std::string field =
        "player" + std::to_string(x >> 28) + "=score:" + std::to_string((x >> 16) & 0x3FF) + ";";
    bytes.insert(bytes.end(), field.begin(), field.end());
  }
  // The loop stops at or past the requested size, so this cuts the last field short to give
  // exactly size bytes.
  bytes.resize(size);
  return bytes;
}

void CodecVsZlib(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(32);
  FreshFramework fresh;
  const auto size = static_cast<uint32_t>(state.range(0));
  const std::vector<uint8_t> plain = Payload(size);

  const uint32_t codec = vdk::crt::Malloc(sizeof(so::CompressionCodecRecord));
  // One block holds three 20-byte buffer records, at offsets 0, 20 and 40.
  const uint32_t buffers = vdk::crt::Malloc(3 * 20);
  if (codec == 0 || buffers == 0) {
    state.SkipWithError("no guest memory");
    return;
  }
  ser::CompressionCodecInit(codec);
  const uint32_t source = buffers, framed = buffers + 20, back = buffers + 40;
  // The source is created with room for the whole payload because the memcpy below writes straight
  // into its storage. That copy bypasses the record, so the size has to be set separately
  // afterwards.
  so::PooledBufferCreate(source, size);
  so::PooledBufferCreate(framed, 0);
  so::PooledBufferCreate(back, 0);
  std::memcpy(vdk::guest::HostOf(fnd::PooledBufferData(source)), plain.data(), size);
  fnd::PooledBufferSetSize(source, size);

  z_stream deflating{}, inflating{};
  deflateInit2(&deflating, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  inflateInit2(&inflating, 15);
  // The host output starts at index 1, so the extra byte keeps the full compressBound(size)
  // available behind it.
  std::vector<uint8_t> compressed(compressBound(size) + 1), restored(size + 64);

  tavo::bench::TimePair(
      state, size,
      [&] {
        // The reset keeps the memory the stream already holds and zeroes total_out, which is why
        // total_out can serve below as this payload's compressed length.
        deflateReset(&deflating);
        deflating.next_in = const_cast<Bytef*>(plain.data());
        deflating.avail_in = size;
        deflating.next_out = compressed.data() + 1;
        deflating.avail_out = static_cast<uInt>(compressed.size() - 1);
        // One call is enough to finish the stream, because the output space is at least
        // compressBound(size) for these settings.
        deflate(&deflating, Z_FINISH);
        inflateReset(&inflating);
        inflating.next_in = compressed.data() + 1;
        inflating.avail_in = static_cast<uInt>(deflating.total_out);
        inflating.next_out = restored.data();
        inflating.avail_out = static_cast<uInt>(restored.size());
        inflate(&inflating, Z_SYNC_FLUSH);
        benchmark::DoNotOptimize(restored.data());
      },
      [&] {
        so::CompressBuffer(codec, source, framed);
        so::DecompressBuffer(codec, framed, back);
        benchmark::ClobberMemory();
      },
      "zlib_ns_per_byte", "framework_ns_per_byte");
  state.counters["framed_bytes"] = fnd::PooledBufferSize(framed);
  // The size is compared first, so memcmp runs only when the lengths agree. The check sits outside
  // the timed pair and sees the result of the last framework pass.
  if (fnd::PooledBufferSize(back) != size ||
      std::memcmp(vdk::guest::HostOf(fnd::PooledBufferData(back)), plain.data(), size) != 0) {
    state.SkipWithError("the payload did not come back");
  }
  deflateEnd(&deflating);
  inflateEnd(&inflating);
  // The buffers are destroyed before the block that holds their records is freed, and the codec
  // likewise before its own record.
  for (const uint32_t buffer : {source, framed, back})
    so::PooledBufferDestroy(buffer);
  ser::CompressionCodecDestroy(codec);
  vdk::crt::Free(buffers);
  vdk::crt::Free(codec);
}
BENCHMARK(CodecVsZlib)->Arg(256)->Arg(1024)->Arg(16384)->Iterations(300);

}  // namespace
