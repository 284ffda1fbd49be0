// The compression codec's transforms and its zlib streams.
#include "online/shared_objects/compression/compressed_codec.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include <zlib.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/allocation/library_memory.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/compression/shared_objects_codec_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// The output estimate of a one-call deflate (size x factor + margin, single precision) stays above
// zlib's worst case (compressBound: size + size / 4096 + size / 16384 + size / 2^25 + 13).
constexpr float kEstimateFactor = 1.001f;
constexpr float kEstimateMargin = 64.0f;
// The size hint: plain length / stream length + addend, written as 255 above the ceiling. The
// addend 1 makes hint x framed length at least the plain length.
constexpr float kHintAddend = 1.0f;
constexpr float kHintCeiling = 255.0f;
// A decode repeats at most twice with a doubled output (four times the first guess).
constexpr uint32_t kDecodeRetries = 2;
// Buffers never grow past this (the pooled buffer's own limit).
constexpr uint64_t kLargestBuffer = 0x7FFFFFFF;

std::atomic<uint32_t> compression_off{0};

void ResetCompressionOff() {
  compression_off.store(0, std::memory_order_relaxed);
}
[[maybe_unused]] const bool compression_off_reset =
    foundation::OnFrameworkReset(&ResetCompressionOff);

// zlib's memory: zero-filled sized blocks of the framework allocator, seen by zlib through the
// host view of guest memory.
voidpf ZlibAlloc(voidpf, uInt items, uInt size) {
  const uint32_t block = core_runtime::ZlibAllocCallback(0, items, size);
  return block == 0 ? Z_NULL : vdk::guest::HostOf(block);
}
void ZlibFree(voidpf, voidpf address) {
  if (address == Z_NULL) return;
  const auto guest = static_cast<uint32_t>(static_cast<uint8_t*>(address) - vdk::guest::Base());
  core_runtime::ZlibReleaseCallback(0, guest);
}

// One zlib stream in the handle table. The stream record stays where make_shared put it (zlib
// keeps its address); everything zlib allocates is guest memory, which CompressionStreamsDestroy
// gives back through zlib's end call, so the object itself owns nothing to release.
class ZlibStreamObject final : public vdk::kernel::KernelObject {
 public:
  explicit ZlibStreamObject(bool deflating) : deflating_(deflating) {
    stream_.zalloc = &ZlibAlloc;
    stream_.zfree = &ZlibFree;
    stream_.opaque = Z_NULL;
  }
  std::string_view KindName() const override { return "zlib stream"; }

  bool Start() {
    const int result = deflating_ ? deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                                                 MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
                                  : inflateInit2(&stream_, MAX_WBITS);
    live_ = result == Z_OK;
    return live_;
  }
  void End() {
    if (!live_) return;
    if (deflating_) {
      deflateEnd(&stream_);
    } else {
      inflateEnd(&stream_);
    }
    live_ = false;
  }
  z_stream* stream() { return live_ ? &stream_ : nullptr; }

 private:
  z_stream stream_{};
  bool deflating_;
  bool live_ = false;
};

uint32_t NewStream(bool deflating) {
  auto object = std::make_shared<ZlibStreamObject>(deflating);
  if (!object->Start()) return 0;
  const uint32_t handle = vdk::kernel::HandleTable::Get().Insert(object);
  if (handle == 0) object->End();
  return handle;
}

std::shared_ptr<ZlibStreamObject> StreamOf(uint32_t handle) {
  if (handle == 0) return nullptr;
  return vdk::kernel::HandleTable::Get().Lookup<ZlibStreamObject>(handle);
}

// The codec's inflate or deflate stream, or null when the codec has none.
std::shared_ptr<ZlibStreamObject> CodecStream(uint32_t codec, bool deflating) {
  if (!vdk::guest::Holds<CompressionCodecRecord>(codec)) return nullptr;
  const uint32_t streams = At<CompressionCodecRecord>(codec).streams;
  if (!vdk::guest::Holds<CompressionStreamsRecord>(streams)) return nullptr;
  const CompressionStreamsRecord& record = At<CompressionStreamsRecord>(streams);
  return StreamOf(deflating ? record.deflate_stream : record.inflate_stream);
}

// The host view of `size` guest bytes at `address`, or null when they do not lie in guest memory
// as one host range (nothing straddles the physical view's edge).
uint8_t* HostRange(uint32_t address, uint32_t size) {
  if (size == 0) return vdk::guest::HostOf(address);
  if (!vdk::guest::HoldsBytes(address, size)) return nullptr;
  const uint64_t end = uint64_t{address} + size;
  if (address < vdk::mem::kPhysicalViewStart && end > vdk::mem::kPhysicalViewStart) return nullptr;
  return vdk::guest::HostOf(address);
}

// The destination's capacity made at least `needed`; false when the storage cannot be had.
bool EnsureCapacity(uint32_t buffer, uint64_t needed) {
  if (needed > kLargestBuffer) return false;
  if (foundation::PooledBufferCapacity(buffer) >= needed) return true;
  return PooledBufferSetCapacity(buffer, static_cast<uint32_t>(needed));
}

// The stored framing: kind 0 and the bytes as they are. A destination whose storage cannot be had
// is left empty (logged), which no decoder accepts.
void WriteStored(uint32_t destination, const uint8_t* bytes, uint32_t size) {
  foundation::PooledBufferSetSize(destination, 0);
  if (!EnsureCapacity(destination, uint64_t{size} + 1)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "compression codec: no room for {} stored bytes", size);
    return;
  }
  uint8_t* out = HostRange(foundation::PooledBufferData(destination), size + 1);
  if (out == nullptr) return;
  out[0] = kPayloadStored;
  if (size != 0) std::memmove(out + 1, bytes, size);
  foundation::PooledBufferSetSize(destination, size + 1);
}

// The compressed framing when it is shorter than the plain bytes; false (nothing promised about
// the destination's bytes) when it is not, or when the stream could not be completed in one call.
bool WriteCompressed(z_stream& stream, uint32_t destination, const uint8_t* bytes, uint32_t size) {
  if (deflateReset(&stream) != Z_OK) return false;
  const float estimate = static_cast<float>(size) * kEstimateFactor + kEstimateMargin;
  const auto wanted = std::max<uint64_t>(static_cast<uint64_t>(estimate), compressBound(size));
  if (static_cast<float>(foundation::PooledBufferCapacity(destination)) < estimate &&
      !EnsureCapacity(destination, wanted + 1)) {
    return false;
  }
  const uint32_t capacity = foundation::PooledBufferCapacity(destination);
  if (capacity < 2) return false;
  uint8_t* out = HostRange(foundation::PooledBufferData(destination), capacity);
  if (out == nullptr) return false;
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = size;
  stream.next_out = out + 1;
  stream.avail_out = capacity - 1;
  // A stream deflate could not finish would decode as corrupt: such a payload is stored.
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return false;
  const uLong length = stream.total_out;
  if (length >= size) return false;
  const float ratio = static_cast<float>(size) / static_cast<float>(length) + kHintAddend;
  out[0] = ratio > kHintCeiling ? 255 : static_cast<uint8_t>(ratio);
  foundation::PooledBufferSetSize(destination, static_cast<uint32_t>(length) + 1);
  return true;
}

}  // namespace

uint32_t CompressionOffSetting() {
  return compression_off.load(std::memory_order_relaxed);
}

void SetCompressionOffSetting(uint32_t value) {
  compression_off.store(value, std::memory_order_relaxed);
}

uint32_t CompressionStreamsCreate() {
  vdk::guest::Enter<"CompressionStreamsCreate">();
  const uint32_t block = core_runtime::FrameworkAllocate(sizeof(CompressionStreamsRecord),
                                                         core_runtime::AllocationCategory::kObject);
  if (block == 0) return 0;
  CompressionStreamsRecord& record = At<CompressionStreamsRecord>(block);
  record.inflate_stream = NewStream(false);
  record.deflate_stream = NewStream(true);
  if (record.inflate_stream == 0 || record.deflate_stream == 0)
    VDK_LOG_ERROR(foundation::OnlineLog(), "compression codec: zlib refused a stream");
  return block;
}

void CompressionStreamsDestroy(uint32_t streams) {
  vdk::guest::Enter<"CompressionStreamsDestroy">();
  if (streams == 0) return;
  CompressionStreamsRecord& record = At<CompressionStreamsRecord>(streams);
  for (const uint32_t handle : {uint32_t{record.inflate_stream}, uint32_t{record.deflate_stream}}) {
    if (auto object = StreamOf(handle)) {
      object->End();
      vdk::kernel::HandleTable::Get().Close(handle);
    }
  }
  record.inflate_stream = 0;
  record.deflate_stream = 0;
  core_runtime::FrameworkRelease(streams, core_runtime::AllocationCategory::kObject);
}

uint32_t CompressBuffer(uint32_t codec, uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCompressBufferEntry);
  if (source == destination) {
    // The framed form cannot be written over the bytes it is made from.
    VDK_LOG_ERROR(foundation::OnlineLog(), "compression codec: source and destination are one");
    return 0;
  }
  const uint32_t size = foundation::PooledBufferSize(source);
  const uint8_t* bytes = HostRange(foundation::PooledBufferData(source), size);
  if (bytes == nullptr) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "compression codec: source bytes outside guest memory");
    foundation::PooledBufferSetSize(destination, 0);
    return 0;
  }
  if (CompressionOffSetting() == 0) {
    const auto deflating = CodecStream(codec, true);
    z_stream* stream = deflating ? deflating->stream() : nullptr;
    if (stream != nullptr && WriteCompressed(*stream, destination, bytes, size)) return 0;
  }
  WriteStored(destination, bytes, size);
  return 0;
}
VDK_GUEST_FUNCTION(kCompressBufferEntry, CompressBuffer);

uint32_t DecompressBuffer(uint32_t codec, uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kDecompressBufferEntry);
  const uint32_t n = foundation::PooledBufferSize(source);
  if (n == 0 || source == destination) return 1;  // no kind byte to read
  const uint8_t* framed = HostRange(foundation::PooledBufferData(source), n);
  if (framed == nullptr) return 1;
  const uint64_t largest = vdk::cvar::Library().net_max_message_size.Get();
  const uint8_t kind = framed[0];
  if (kind == kPayloadStored) {
    const uint32_t size = n - 1;
    if (size > largest || !EnsureCapacity(destination, size)) return 1;
    uint8_t* out = HostRange(foundation::PooledBufferData(destination), size);
    if (out == nullptr) return 1;
    if (size != 0) std::memmove(out, framed + 1, size);
    foundation::PooledBufferSetSize(destination, size);
    return 0;
  }
  const auto inflating = CodecStream(codec, false);
  z_stream* stream = inflating ? inflating->stream() : nullptr;
  if (stream == nullptr) return 1;
  // The first guess, n x kind, in 64 bits and never above the largest message.
  const uint64_t limit = std::min(largest, kLargestBuffer);
  if (!EnsureCapacity(destination, std::min(uint64_t{n} * kind, limit))) return 1;
  int result = Z_OK;
  for (uint32_t retries = 0;; ++retries) {
    if (inflateReset(stream) != Z_OK) return 1;
    const uint32_t capacity = foundation::PooledBufferCapacity(destination);
    uint8_t* out = HostRange(foundation::PooledBufferData(destination), capacity);
    if (out == nullptr) return 1;
    stream->next_in = const_cast<Bytef*>(framed + 1);
    stream->avail_in = n - 1;
    stream->next_out = out;
    // A destination handed in with more room than the largest message still takes no more.
    stream->avail_out = static_cast<uInt>(std::min<uint64_t>(capacity, limit));
    result = inflate(stream, Z_SYNC_FLUSH);
    if (stream->avail_out != 0 || result != Z_OK) break;
    // The output filled up exactly: try again with twice the room, at most twice and never past
    // the largest message.
    if (retries == kDecodeRetries || capacity >= limit) break;
    const uint64_t doubled = std::min(std::max<uint64_t>(uint64_t{capacity} * 2, 1), limit);
    if (!EnsureCapacity(destination, doubled)) return 1;
  }
  if (result != Z_STREAM_END) return 1;
  foundation::PooledBufferSetSize(destination, static_cast<uint32_t>(stream->total_out));
  return 0;
}
VDK_GUEST_FUNCTION(kDecompressBufferEntry, DecompressBuffer);

}  // namespace tavo::online::shared_objects
