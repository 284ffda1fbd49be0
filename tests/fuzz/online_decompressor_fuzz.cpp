// The compression codec's decoder over a framed payload a peer sends: the kind byte (0 stored,
// 1..255 a zlib stream with the size hint) and the bytes after it, in a source buffer whose data
// block is exactly the input's size in the checking heap. A decode either fails with the
// destination's size unchanged or gives exactly the bytes a reference inflate of the stream gives,
// never more than the largest message; the input's bytes, encoded and decoded again, come back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/serialisation/codecs/payload_codecs.h"
#include "online/shared_objects/compression/compressed_codec.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/compression/shared_objects_codec_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kLargestMessage = 256 * 1024;

// What a plain inflate of the whole stream gives, or nothing when it is not one complete stream
// of at most `limit` bytes.
bool ReferenceInflate(const uint8_t* stream, size_t size, size_t limit, std::vector<uint8_t>& out) {
  out.assign(limit + 1, 0);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_SYNC_FLUSH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return result == Z_STREAM_END && out.size() <= limit;
}

class OnlineDecompressorWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // One run first makes what the framework makes once (its allocator, the pools, the classes,
  // the codec and zlib's window).
  OnlineDecompressorWorld() {
    vdk::cvar::Library().net_max_message_size.Set(kLargestMessage);
    codec_ = core::FrameworkAllocate(sizeof(so::CompressionCodecRecord),
                                     core::AllocationCategory::kObject);
    FuzzCheck(codec_ != 0, "the codec");
    ser::CompressionCodecInit(codec_);
    static constexpr uint8_t kWarmUp[] = "a warm-up payload, a warm-up payload, a warm-up payload";
    WarmUp([&] {
      Run(kWarmUp, sizeof(kWarmUp));
      std::vector<uint8_t> framed(1, 0);
      Run(framed.data(), framed.size());
      // A stream whose first guess is too small (the decoder's retries) and one that fails.
      std::vector<uint8_t> zeros(4096, 0), stream(compressBound(4096));
      uLongf length = stream.size();
      compress(stream.data(), &length, zeros.data(), zeros.size());
      stream.resize(length);
      stream.insert(stream.begin(), 1);
      Run(stream.data(), stream.size());
      stream.pop_back();
      Run(stream.data(), stream.size());
    });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    const auto n = static_cast<uint32_t>(std::min<size_t>(size, 64 * 1024));
    const uint32_t source = Buffer(data, n);
    const uint32_t plain = Buffer(nullptr, 0);
    vdk::guest::At<vdk::be_u32>(plain + 12) = 0;
    const uint32_t result = so::DecompressBuffer(codec_, source, plain);
    const uint32_t out = fnd::PooledBufferSize(plain);
    if (result != 0) {
      FuzzCheck(result == 1, "a failure is 1");
      FuzzCheck(out == 0, "a failed decode leaves the size");
    } else {
      FuzzCheck(n != 0, "an empty payload is refused");
      FuzzCheck(out <= kLargestMessage, "no decode passes the largest message");
      const uint8_t* bytes = vdk::guest::HostOf(fnd::PooledBufferData(plain));
      if (data[0] == 0) {
        FuzzCheck(out == n - 1 && std::memcmp(bytes, data + 1, out) == 0, "stored bytes as sent");
      } else {
        std::vector<uint8_t> expected;
        FuzzCheck(ReferenceInflate(data + 1, n - 1, kLargestMessage, expected) &&
                      expected.size() == out && std::memcmp(bytes, expected.data(), out) == 0,
                  "the bytes of the stream");
      }
    }
    // The input itself as a payload: encoded, then decoded back to the same bytes.
    const uint32_t framed = Buffer(nullptr, 0);
    const uint32_t back = Buffer(nullptr, 0);
    FuzzCheck(so::CompressBuffer(codec_, source, framed) == 0, "encoding answers 0");
    FuzzCheck(fnd::PooledBufferSize(framed) <= n + 1, "never longer than stored");
    FuzzCheck(so::DecompressBuffer(codec_, framed, back) == 0, "an encoded payload decodes");
    FuzzCheck(
        fnd::PooledBufferSize(back) == n &&
            (n == 0 || std::memcmp(vdk::guest::HostOf(fnd::PooledBufferData(back)), data, n) == 0),
        "the payload comes back");
    for (const uint32_t buffer : {source, plain, framed, back})
      so::PooledBufferDestroy(buffer);
    EndRun();
  }

 private:
  // A pooled buffer object (a run block) with `n` bytes of its own storage holding `bytes`.
  uint32_t Buffer(const uint8_t* bytes, uint32_t n) {
    const uint32_t buffer = blocks_.Block(20);
    so::PooledBufferCreate(buffer, n);
    FuzzCheck(n == 0 || fnd::PooledBufferCapacity(buffer) == n, "storage for the bytes");
    if (n != 0) std::memcpy(vdk::guest::HostOf(fnd::PooledBufferData(buffer)), bytes, n);
    vdk::guest::At<vdk::be_u32>(buffer + 12) = n;
    return buffer;
  }

  uint32_t codec_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineDecompressorWorld>(data, size);
}
