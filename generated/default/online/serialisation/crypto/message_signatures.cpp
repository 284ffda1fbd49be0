// Signatures, repeated hashing, the default key and protected texts.
#include "online/serialisation/crypto/message_signatures.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/hex_base64.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/crypto/serialisation_hasher_records.h"
#include "online/serialisation/codecs/serialisation_transform_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::serialisation {
namespace {

using foundation::PooledBufferData;
using foundation::PooledBufferSize;
using vdk::guest::At;

using BufferRecord = foundation::PooledBufferView;

constexpr uint32_t kScratchCapacity = 1024;
constexpr uint32_t kProtectedTextGetSlot = 1;
constexpr uint32_t kProtectedTextSetSlot = 2;
constexpr uint32_t kTransformForwardSlot = 2;
constexpr uint32_t kTransformReverseSlot = 4;
constexpr uint8_t kProtectedTextSeed = 0;

// The signature length, fixed at the digest length when it is still 0.
uint32_t FixSignatureLength(uint32_t hasher, uint32_t digest_size) {
  HasherRecord& record = At<HasherRecord>(hasher);
  if (record.signature_length == 0) record.signature_length = static_cast<uint8_t>(digest_size);
  return record.signature_length;
}

void AppendBufferBytes(uint32_t target, uint32_t source) {
  const uint32_t size = PooledBufferSize(source);
  if (size != 0) {
    shared_objects::PooledBufferWrite(target, PooledBufferData(source), size,
                                      shared_objects::kPooledBufferAppend);
  }
}

// Refuses a round count above the bound: `out` is built empty, as for bytes that cannot be read.
bool RefuseHashRounds(uint32_t out, uint32_t iterations) {
  if (iterations <= kMaxHashRounds) return false;
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "repeated hash into {:#010x}: {} rounds exceed the {} allowed", out, iterations,
                kMaxHashRounds);
  core_runtime::ByteArrayInit(out);
  return true;
}

struct DefaultKeyRecord {
  vdk::be_u8 bytes[kDefaultKeyLength];
  vdk::Pad<3> pad;
};

}  // namespace

bool HasherSign(uint32_t hasher, uint32_t buffer) {
  vdk::guest::Enter<"HasherSign">();
  if (!HasherIsReady(hasher)) return false;
  const uint32_t digest_size = HasherDigestSize(hasher);
  const uint32_t length = FixSignatureLength(hasher, digest_size);
  vdk::guest::StackLocal<BufferRecord> digest;
  shared_objects::PooledBufferCreate(digest.address(), digest_size);
  HasherCompute(hasher, buffer, digest.address());
  if (digest_size > length) HasherFoldDigest(hasher, digest.address());
  AppendBufferBytes(buffer, digest.address());
  shared_objects::PooledBufferDestroy(digest.address());
  return true;
}

bool VerifyAndStripSignature(uint32_t hasher, uint32_t message) {
  vdk::guest::Enter<"VerifyAndStripSignature">();
  if (!HasherIsReady(hasher)) return false;
  const uint32_t digest_size = HasherDigestSize(hasher);
  const uint32_t length = FixSignatureLength(hasher, digest_size);
  const uint32_t size = PooledBufferSize(message);
  if (size < length) return false;
  // The received signature moves out of the message whether or not it matches.
  const uint32_t end = size - length;
  foundation::PooledBufferSetSize(message, end);
  vdk::guest::StackLocal<BufferRecord> expected;
  shared_objects::PooledBufferCreate(expected.address(), kScratchCapacity);
  if (length != 0) {
    shared_objects::PooledBufferWrite(expected.address(), PooledBufferData(message) + end, length,
                                      shared_objects::kPooledBufferAppend);
  }
  vdk::guest::StackLocal<BufferRecord> computed;
  shared_objects::PooledBufferCreate(computed.address(), digest_size);
  HasherCompute(hasher, message, computed.address());
  if (length < digest_size) HasherFoldDigest(hasher, computed.address());
  const bool match = BufferBytesMatch(expected.address(), computed.address());
  shared_objects::PooledBufferDestroy(expected.address());
  shared_objects::PooledBufferDestroy(computed.address());
  return match;
}

void WipeAndDestroyBuffer(uint32_t buffer) {
  vdk::guest::Enter<"WipeAndDestroyBuffer">();
  const foundation::PooledBufferView& record = vdk::guest::At<foundation::PooledBufferView>(buffer);
  const uint32_t data = record.data;
  const uint32_t capacity = record.capacity;
  if (data != 0 && capacity != 0 && vdk::guest::HoldsBytes(data, capacity)) {
    vdk::crt::Memset(data, 0, capacity);
  }
  shared_objects::PooledBufferDestroy(buffer);
}

bool BufferBytesMatch(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"BufferBytesMatch">();
  const uint32_t size = foundation::PooledBufferSize(a);
  if (size != foundation::PooledBufferSize(b)) return false;
  if (size == 0) return true;
  const uint32_t data_a = foundation::PooledBufferData(a);
  const uint32_t data_b = foundation::PooledBufferData(b);
  if (!vdk::guest::HoldsBytes(data_a, size) || !vdk::guest::HoldsBytes(data_b, size)) return false;
  const uint8_t* bytes_a = vdk::guest::HostOf(data_a);
  const uint8_t* bytes_b = vdk::guest::HostOf(data_b);
  uint8_t difference = 0;
  for (uint32_t i = 0; i < size; ++i)
    difference |= static_cast<uint8_t>(bytes_a[i] ^ bytes_b[i]);
  return difference == 0;
}

uint32_t HashRepeatedly(uint32_t out, uint32_t hasher, uint32_t input, uint32_t iterations) {
  vdk::guest::Enter<"HashRepeatedly">();
  if (RefuseHashRounds(out, iterations)) return out;
  vdk::guest::StackLocal<BufferRecord> work;
  shared_objects::PooledBufferCopy(work.address(), input);
  const uint32_t digest_size = HasherDigestSize(hasher);
  vdk::guest::StackLocal<BufferRecord> digest;
  shared_objects::PooledBufferCreate(digest.address(), digest_size);
  for (uint32_t round = 0; round < iterations; ++round) {
    foundation::PooledBufferSetSize(digest.address(), 0);
    HasherCompute(hasher, work.address(), digest.address());
    shared_objects::PooledBufferAssign(work.address(), digest.address());
  }
  core_runtime::ByteArrayFromBytes(out, PooledBufferData(work.address()),
                                   PooledBufferSize(work.address()));
  // What is hashed over and over is a secret (a password, a key).
  WipeAndDestroyBuffer(digest.address());
  WipeAndDestroyBuffer(work.address());
  return out;
}

uint32_t HashRepeatedlyCStr(uint32_t out, uint32_t hasher, uint32_t text, uint32_t iterations) {
  vdk::guest::Enter<"HashRepeatedlyCStr">();
  if (RefuseHashRounds(out, iterations)) return out;
  vdk::guest::StackLocal<BufferRecord> input;
  shared_objects::PooledBufferCreate(input.address(), kScratchCapacity);
  const uint32_t length = text == 0 ? 0 : vdk::crt::Strlen(text);
  if (length != 0) {
    shared_objects::PooledBufferWrite(input.address(), text, length,
                                      shared_objects::kPooledBufferAppend);
  }
  HashRepeatedly(out, hasher, input.address(), iterations);
  WipeAndDestroyBuffer(input.address());
  return out;
}

uint32_t DefaultKeyBytes(uint32_t out) {
  vdk::guest::Enter<"DefaultKeyBytes">();
  std::array<uint8_t, kDefaultKeyLength> key = DefaultKeyValue();
  vdk::guest::StackLocal<DefaultKeyRecord> bytes;
  for (uint32_t i = 0; i < key.size(); ++i)
    bytes->bytes[i] = key[i];
  core_runtime::ByteArrayFromBytes(out, bytes.address(), static_cast<uint32_t>(key.size()));
  vdk::crt::Memset(bytes.address(), 0, sizeof(DefaultKeyRecord));
  key.fill(0);
  return out;
}

uint32_t DecodeProtectedText(uint32_t out, uint32_t value) {
  vdk::guest::Enter<"DecodeProtectedText">();
  vdk::guest::StackLocal<vdk::be_u32> text;
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(value, kProtectedTextGetSlot), text.address(), value);
  const uint32_t chars = *text;
  if (chars == 0 || At<vdk::be_u8>(chars) == 0) {
    strings::StringInitEmpty(out);
    strings::StringDestroy(text.address());
    return out;
  }
  vdk::guest::StackLocal<BufferRecord> bytes;
  shared_objects::PooledBufferFromHexText(bytes.address(), text.address());
  vdk::guest::StackLocal<BufferRecord> plain;
  shared_objects::PooledBufferCreate(plain.address(), kScratchCapacity);
  const uint32_t transform = At<TransformUserRecord>(value).transform;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kTransformReverseSlot, transform,
                                                                 bytes.address(), plain.address());
  if (shared_objects::PooledBufferVerifyChecksum(plain.address(), kProtectedTextSeed)) {
    // The check byte's place takes the terminator, so the copy ends at the text's end or at an
    // earlier zero byte.
    const uint32_t size = PooledBufferSize(plain.address()) - 1;
    vdk::guest::StackLocal<vdk::be_u8> zero;
    shared_objects::PooledBufferWrite(plain.address(), zero.address(), 1, size);
    strings::DuplicateString(out, PooledBufferData(plain.address()));
  } else {
    strings::StringInitEmpty(out);
  }
  strings::StringDestroy(text.address());
  WipeAndDestroyBuffer(bytes.address());
  WipeAndDestroyBuffer(plain.address());
  return out;
}

void EncodeProtectedText(uint32_t value, uint32_t text) {
  vdk::guest::Enter<"EncodeProtectedText">();
  const uint32_t length = text == 0 ? 0 : vdk::crt::Strlen(text);
  if (length == 0) return;
  vdk::guest::StackLocal<BufferRecord> plain;
  shared_objects::PooledBufferCreate(plain.address(), kScratchCapacity);
  shared_objects::PooledBufferWrite(plain.address(), text, length,
                                    shared_objects::kPooledBufferAppend);
  shared_objects::PooledBufferAppendChecksum(plain.address(), kProtectedTextSeed);
  vdk::guest::StackLocal<BufferRecord> sealed;
  shared_objects::PooledBufferCreate(sealed.address(), kScratchCapacity);
  const uint32_t transform = At<TransformUserRecord>(value).transform;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kTransformForwardSlot, transform,
                                                                 plain.address(), sealed.address());
  const uint32_t count = PooledBufferSize(sealed.address());
  const uint32_t hex_size = 2 * count + 1;
  const uint32_t hex =
      core_runtime::FrameworkAllocate(hex_size, core_runtime::AllocationCategory::kText);
  if (hex != 0) {
    foundation::BytesToHex(PooledBufferData(sealed.address()), count, hex, hex_size);
    vdk::guest::StackLocal<vdk::be_u32> stored;
    strings::DuplicateString(stored.address(), hex);
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kProtectedTextSetSlot, value,
                                                     stored.address());
    strings::StringDestroy(stored.address());
    core_runtime::FrameworkRelease(hex, core_runtime::AllocationCategory::kText);
  } else {
    VDK_LOG_ERROR(foundation::OnlineLog(), "protected text {:#010x}: no block for {} digits", value,
                  hex_size);
  }
  WipeAndDestroyBuffer(plain.address());
  WipeAndDestroyBuffer(sealed.address());
}

}  // namespace tavo::online::serialisation
