// Payload codecs, the in-place decode and transformed texts.
#include "online/serialisation/codecs/payload_codecs.h"

#include <array>
#include <cstddef>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/collections/hex_text.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/codecs/serialisation_transform_records.h"
#include "online/shared_objects/compression/compressed_codec.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/compression/shared_objects_codec_records.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::serialisation {
namespace {

using shared_objects::CompressionCodecRecord;
using shared_objects::PayloadCodecRecord;
using vdk::guest::At;

constexpr uint32_t kPayloadCodecLockTag = 0x20000000;
// Capacity given to the temporary of the in-place decode and to both buffers of
// StoreTransformedText.
constexpr uint32_t kTemporaryCapacity = 1024;
// Texts longer than this are not passed through a transform whole.
constexpr uint32_t kLongestTransformedText = 0x10000;

// With slots 1 and 2 zero, a codec that still carries this table has no encode or decode to call,
// so PayloadCodecDecodeInPlace needs a codec whose derived constructor has installed its own
// table.
constexpr std::array<uint32_t, 3> kPayloadCodecSlots{kPayloadCodecDeletingDestroyEntry.kAddress, 0,
                                                     0};
constinit const foundation::FrameworkClass kPayloadCodecClass{"PayloadCodec", kPayloadCodecSlots};
// The order is the slot order: destroy, encode, decode. A call through kPayloadCodecDecodeSlot on
// a compression codec therefore lands on kDecompressBufferEntry, and swapping the last two would
// turn decodes into compressions.
constexpr std::array<uint32_t, 3> kCompressionCodecSlots{
    kCompressionCodecDeletingDestroyEntry.kAddress, shared_objects::kCompressBufferEntry.kAddress,
    shared_objects::kDecompressBufferEntry.kAddress};
constinit const foundation::FrameworkClass kCompressionCodecClass{"CompressionCodec",
                                                                  kCompressionCodecSlots};

// A statistic named by host text, staged on the guest stack (the statistic copies its name).
void InitStatistic(uint32_t statistic, std::string_view name) {
  // The extra byte holds the terminator: "PayloadCodecEncodedBytes" has 24 characters, so the
  // frame and the write limit are both 25. The frame is gone once this function returns, which is
  // why the statistic needs its own copy of the name.
  vdk::guest::StackFrame frame(static_cast<uint32_t>(name.size()) + 1);
  vdk::guest::WriteString(frame.locals(), name, name.size() + 1);
  core_runtime::NamedStatisticInit(statistic, frame.locals());
}

}  // namespace

// --- Codecs ---------------------------------------------------------------------------------

uint32_t PayloadCodecTable() {
  return kPayloadCodecClass.Table();
}

uint32_t CompressionCodecTable() {
  return kCompressionCodecClass.Table();
}

// Runs as the first step of a derived constructor, which then replaces the table written here. The
// lock and statistics are built inside the record at fixed offsets, so the codec's address must
// not change between this call and PayloadCodecDestroy.
uint32_t PayloadCodecBaseInit(uint32_t codec) {
  vdk::guest::Enter<"PayloadCodecBaseInit">();
  PayloadCodecRecord& record = At<PayloadCodecRecord>(codec);
  record.table = PayloadCodecTable();
  record.words[0] = 0;
  record.words[1] = 0;
  core_runtime::CriticalSectionObjectInit(codec + offsetof(PayloadCodecRecord, lock),
                                          kPayloadCodecLockTag);
  InitStatistic(codec + offsetof(PayloadCodecRecord, encoded), "PayloadCodecEncodedBytes");
  InitStatistic(codec + offsetof(PayloadCodecRecord, decoded), "PayloadCodecDecodedBytes");
  return codec;
}

void PayloadCodecDestroy(uint32_t codec) {
  vdk::guest::Enter<"PayloadCodecDestroy">();
  // A derived destructor arrives here with its own table still in place. Putting the base table
  // back first keeps the derived encode and decode from being reached through the table while the
  // base parts are taken down, when the state they use is already gone.
  At<PayloadCodecRecord>(codec).table = PayloadCodecTable();
  core_runtime::NamedStatisticDestroy(codec + offsetof(PayloadCodecRecord, decoded));
  core_runtime::NamedStatisticDestroy(codec + offsetof(PayloadCodecRecord, encoded));
  core_runtime::CriticalSectionRelease(codec + offsetof(PayloadCodecRecord, lock));
}

uint32_t PayloadCodecDeletingDestroy(uint32_t codec, uint32_t flags) {
  vdk::guest::Enter(kPayloadCodecDeletingDestroyEntry);
  // The teardown runs whatever the flags are; they matter only to DeletePlainObject, so a codec
  // embedded in another object can be destroyed without its storage being freed.
  PayloadCodecDestroy(codec);
  return strings::DeletePlainObject(codec, flags);
}
// Ties the host function to the entry whose address fills slot 0 of kPayloadCodecSlots, so that a
// destroy made through the table arrives here.
VDK_GUEST_FUNCTION(kPayloadCodecDeletingDestroyEntry, PayloadCodecDeletingDestroy);

uint32_t CompressionCodecInit(uint32_t codec) {
  vdk::guest::Enter<"CompressionCodecInit">();
  // The base has to come first because it writes the base table. Run after the assignment below,
  // it would leave the codec with empty encode and decode slots.
  PayloadCodecBaseInit(codec);
  CompressionCodecRecord& record = At<CompressionCodecRecord>(codec);
  record.base.table = CompressionCodecTable();
  record.streams = shared_objects::CompressionStreamsCreate();
  // A missing stream block does not stop construction: the caller gets the codec's address either
  // way, and only the log and a zero `streams` word tell the two cases apart.
  if (record.streams == 0)
    VDK_LOG_ERROR(foundation::OnlineLog(), "compression codec {:#010x}: no zlib state", codec);
  return codec;
}

void CompressionCodecDestroy(uint32_t codec) {
  vdk::guest::Enter<"CompressionCodecDestroy">();
  CompressionCodecRecord& record = At<CompressionCodecRecord>(codec);
  record.base.table = CompressionCodecTable();
  shared_objects::CompressionStreamsDestroy(record.streams);
  // Cleared before the base teardown so that the record does not keep the address of a block that
  // has been freed.
  record.streams = 0;
  PayloadCodecDestroy(codec);
}

uint32_t CompressionCodecDeletingDestroy(uint32_t codec, uint32_t flags) {
  vdk::guest::Enter(kCompressionCodecDeletingDestroyEntry);
  // CompressionCodecDestroy already ends with PayloadCodecDestroy, so the base destructor must not
  // be called here as well; the statistics and the lock would be destroyed twice.
  CompressionCodecDestroy(codec);
  return strings::DeletePlainObject(codec, flags);
}
VDK_GUEST_FUNCTION(kCompressionCodecDeletingDestroyEntry, CompressionCodecDeletingDestroy);

uint32_t PayloadCodecDecodeInPlace(uint32_t codec, uint32_t buffer) {
  vdk::guest::Enter<"PayloadCodecDecodeInPlace">();
  // Held until the function returns, so the decode, the statistic sample and the copy back form
  // one step for other threads that decode through the same codec.
  core_runtime::FrameworkScopedLock held(codec + offsetof(PayloadCodecRecord, lock));
  vdk::guest::StackLocal<foundation::PooledBufferView> temporary;
  shared_objects::PooledBufferCreate(temporary.address(), kTemporaryCapacity);
  // The decoder reads `buffer` while it writes, so the product needs a separate buffer. The call
  // goes through the codec's table and reaches the derived class's decode.
  const uint32_t result = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      shared_objects::kPayloadCodecDecodeSlot, codec, buffer, temporary.address());
  // Zero is the success result. The sample is the decoded size, not the encoded one: 100 bytes
  // that decode to 400 record 400.
  if (result == 0) {
    core_runtime::RecordStatisticSample(codec + offsetof(PayloadCodecRecord, decoded),
                                        foundation::PooledBufferSize(temporary.address()));
  }
  // This replaces the encoded bytes even after a failed decode, so a caller that wants to try
  // again must keep its own copy of the input.
  shared_objects::PooledBufferAssign(buffer, temporary.address());
  shared_objects::PooledBufferDestroy(temporary.address());
  return result;
}

// --- Transformed texts ----------------------------------------------------------------------

void StoreTransformedText(uint32_t owner, uint32_t text) {
  vdk::guest::Enter<"StoreTransformedText">();
  if (text == 0) return;
  // The limit bounds the scan as well as the length: a text of 70,000 bytes gives 65,536, and the
  // bytes after that are left out.
  const uint32_t length = vdk::crt::Strnlen(text, kLongestTransformedText);
  if (length == 0) return;
  const uint32_t transform = At<TransformUserRecord>(owner).transform;
  // Both views share one stack block, the output directly after the input, so the output's address
  // is the input's plus one view size.
  vdk::guest::StackLocal<std::array<foundation::PooledBufferView, 2>> buffers;
  const uint32_t input = buffers.address();
  const uint32_t output = input + sizeof(foundation::PooledBufferView);
  shared_objects::PooledBufferCreate(input, kTemporaryCapacity);
  shared_objects::PooledBufferCreate(output, kTemporaryCapacity);
  shared_objects::PooledBufferWrite(input, text, length, shared_objects::kPooledBufferAppend);
  // The check byte is computed before it is appended, so it covers the text alone. A two-byte text
  // makes a three-byte input, and whoever reverses the transform must split off the last byte
  // before comparing. It sits on the guest stack because the buffer write takes a guest address.
  vdk::guest::StackLocal<vdk::be_u8> check;
  *check = foundation::PooledBufferChecksum(input, foundation::PooledBufferSize(input), 0);
  shared_objects::PooledBufferWrite(input, check.address(), 1, shared_objects::kPooledBufferAppend);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kTransformIntoSlot, transform,
                                                                 input, output);
  vdk::guest::StackLocal<strings::FrameworkString> hex;
  collections::PooledBufferToHex(hex.address(), output);
  // The string is destroyed right after this call, so a setter must copy what it wants to keep and
  // not hold on to the address.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kTransformedTextSetterSlot, owner,
                                                   hex.address());
  strings::StringDestroy(hex.address());
  shared_objects::PooledBufferDestroy(output);
  shared_objects::PooledBufferDestroy(input);
}

}  // namespace tavo::online::serialisation
