// The hasher family's root, the unkeyed MD5 and checksum hashers, the keyed base and the digest
// fold.
#include "online/serialisation/crypto/hashers.h"

#include <algorithm>
#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/core_runtime/locks/locked_accessors.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/crypto/serialisation_hasher_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kRootSlots{kHasherDeletingDestructorEntry.kAddress};
constinit const foundation::FrameworkClass kRootClass{"Hasher", kRootSlots};

constexpr std::array<uint32_t, 4> kMd5Slots{
    kHasherDeletingDestructorEntry.kAddress, kMd5HasherComputeEntry.kAddress,
    kHasherAlwaysReadyEntry.kAddress, kMd5DigestSizeEntry.kAddress};
constinit const foundation::FrameworkClass kMd5Class{"Md5Hasher", kMd5Slots};

constexpr std::array<uint32_t, 4> kChecksumSlots{
    kHasherDeletingDestructorEntry.kAddress, kChecksumHasherComputeEntry.kAddress,
    kHasherAlwaysReadyEntry.kAddress, kChecksumDigestSizeEntry.kAddress};
constinit const foundation::FrameworkClass kChecksumClass{"ChecksumHasher", kChecksumSlots};

// The keyed base is abstract: compute, digest length and key set-up are its descendants'.
constexpr std::array<uint32_t, 5> kKeyedSlots{kKeyedHasherDeleteEntry.kAddress, 0,
                                              kKeyedHasherIsReadyEntry.kAddress, 0, 0};
constinit const foundation::FrameworkClass kKeyedClass{"KeyedHasher", kKeyedSlots};

uint32_t RootInit(uint32_t hasher, uint32_t table) {
  HasherRecord& record = At<HasherRecord>(hasher);
  record.table = table;
  record.signature_length = 0;
  return hasher;
}

uint32_t AlwaysReady(uint32_t) {
  vdk::guest::Enter(kHasherAlwaysReadyEntry);
  return 1;
}
VDK_GUEST_FUNCTION(kHasherAlwaysReadyEntry, AlwaysReady);

uint32_t Md5DigestSize(uint32_t) {
  vdk::guest::Enter(kMd5DigestSizeEntry);
  return kMd5HasherDigestSize;
}
VDK_GUEST_FUNCTION(kMd5DigestSizeEntry, Md5DigestSize);

uint32_t ChecksumDigestSize(uint32_t) {
  vdk::guest::Enter(kChecksumDigestSizeEntry);
  return kChecksumHasherDigestSize;
}
VDK_GUEST_FUNCTION(kChecksumDigestSizeEntry, ChecksumDigestSize);

}  // namespace

// --- Calls through the table ----------------------------------------------------------------

uint32_t HasherCompute(uint32_t hasher, uint32_t input, uint32_t output) {
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kHasherComputeSlot, hasher,
                                                                        input, output);
}

bool HasherIsReady(uint32_t hasher) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kHasherIsReadySlot, hasher) != 0;
}

uint32_t HasherDigestSize(uint32_t hasher) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kHasherDigestSizeSlot, hasher) & 0xFF;
}

uint32_t HasherInputSize(uint32_t input) {
  const uint32_t size = foundation::PooledBufferSize(input);
  if (size == 0 || !vdk::guest::HoldsBytes(foundation::PooledBufferData(input), size)) return 0;
  return size;
}

// --- Root -----------------------------------------------------------------------------------

uint32_t HasherTable() {
  return kRootClass.Table();
}

uint32_t HasherDeletingDestructor(uint32_t hasher, uint32_t flags) {
  vdk::guest::Enter(kHasherDeletingDestructorEntry);
  At<HasherRecord>(hasher).table = HasherTable();
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(hasher, core_runtime::AllocationCategory::kObject);
  }
  return hasher;
}
VDK_GUEST_FUNCTION(kHasherDeletingDestructorEntry, HasherDeletingDestructor);

void HasherFoldDigest(uint32_t hasher, uint32_t digest) {
  vdk::guest::Enter<"HasherFoldDigest">();
  const uint32_t length = At<HasherRecord>(hasher).signature_length;
  const uint32_t digest_size = HasherDigestSize(hasher);
  if (length == 0 || length >= digest_size) return;
  // Only the digest's own bytes take part: a shorter digest is folded as far as it goes.
  const uint32_t present = std::min(digest_size, foundation::PooledBufferSize(digest));
  if (present < length) return;
  const uint32_t data = foundation::PooledBufferData(digest);
  uint8_t folded = At<vdk::be_u8>(data + length - 1);
  for (uint32_t i = length; i < present; ++i)
    folded ^= At<vdk::be_u8>(data + i);
  At<vdk::be_u8>(data + length - 1) = folded;
  foundation::PooledBufferSetSize(digest, length);
}

// --- Unkeyed MD5 hasher ---------------------------------------------------------------------

uint32_t Md5HasherInit(uint32_t hasher) {
  vdk::guest::Enter<"Md5HasherInit">();
  return RootInit(hasher, Md5HasherTable());
}

uint32_t Md5HasherTable() {
  return kMd5Class.Table();
}

uint32_t Md5HasherCompute(uint32_t, uint32_t input, uint32_t output) {
  vdk::guest::Enter(kMd5HasherComputeEntry);
  const uint32_t size = HasherInputSize(input);
  vdk::guest::StackLocal<core_runtime::Md5Context> context;
  core_runtime::Md5Init(context.address());
  if (size != 0) {
    core_runtime::Md5Update(context.address(), foundation::PooledBufferData(input), size);
  }
  core_runtime::Md5Final(context.address());
  shared_objects::PooledBufferWrite(
      output, context.address() + static_cast<uint32_t>(offsetof(core_runtime::Md5Context, digest)),
      kMd5HasherDigestSize, shared_objects::kPooledBufferAppend);
  return 1;
}
VDK_GUEST_FUNCTION(kMd5HasherComputeEntry, Md5HasherCompute);

// --- Checksum hasher ------------------------------------------------------------------------

uint32_t ChecksumHasherInit(uint32_t hasher) {
  vdk::guest::Enter<"ChecksumHasherInit">();
  return RootInit(hasher, ChecksumHasherTable());
}

uint32_t ChecksumHasherTable() {
  return kChecksumClass.Table();
}

uint8_t ChecksumOfBytes(const uint8_t* bytes, uint32_t count) {
  uint32_t groups = 0;
  const uint32_t whole = count / 4 * 4;
  for (uint32_t i = 0; i < whole; i += 4) {
    groups += (uint32_t{bytes[i]} << 24) | (uint32_t{bytes[i + 1]} << 16) |
              (uint32_t{bytes[i + 2]} << 8) | uint32_t{bytes[i + 3]};
  }
  uint8_t trailing = 0;
  for (uint32_t i = whole; i < count; ++i)
    trailing = static_cast<uint8_t>(trailing + bytes[i]);
  return static_cast<uint8_t>((groups >> 24) + (groups >> 16) + (groups >> 8) + groups + trailing);
}

uint32_t ChecksumHasherCompute(uint32_t, uint32_t input, uint32_t output) {
  vdk::guest::Enter(kChecksumHasherComputeEntry);
  const uint32_t size = HasherInputSize(input);
  uint8_t sum = 0;
  if (size != 0)
    sum = ChecksumOfBytes(vdk::guest::HostOf(foundation::PooledBufferData(input)), size);
  vdk::guest::StackLocal<vdk::be_u8> byte;
  *byte = sum;
  shared_objects::PooledBufferWrite(output, byte.address(), 1, shared_objects::kPooledBufferAppend);
  return 1;
}
VDK_GUEST_FUNCTION(kChecksumHasherComputeEntry, ChecksumHasherCompute);

// --- Keyed base -----------------------------------------------------------------------------

uint32_t KeyedHasherInit(uint32_t hasher, uint32_t minimum_key_length,
                         uint32_t maximum_key_length) {
  vdk::guest::Enter<"KeyedHasherInit">();
  RootInit(hasher, KeyedHasherTable());
  KeyedHasherRecord& record = At<KeyedHasherRecord>(hasher);
  core_runtime::ByteArrayInit(hasher + static_cast<uint32_t>(offsetof(KeyedHasherRecord, key)));
  record.minimum_key_length = minimum_key_length;
  record.maximum_key_length = maximum_key_length;
  return hasher;
}

uint32_t KeyedHasherTable() {
  return kKeyedClass.Table();
}

bool KeyedHasherSetKey(uint32_t hasher, uint32_t key) {
  vdk::guest::Enter<"KeyedHasherSetKey">();
  const core_runtime::ByteArrayRecord& source = At<core_runtime::ByteArrayRecord>(key);
  const uint32_t length = core_runtime::ByteArrayLength(source);
  const KeyedHasherRecord& record = At<KeyedHasherRecord>(hasher);
  if (length < record.minimum_key_length || length > record.maximum_key_length) return false;
  const uint32_t stored = hasher + static_cast<uint32_t>(offsetof(KeyedHasherRecord, key));
  if (!core_runtime::ByteArrayAssign(stored, source.first, length)) return false;
  vdk::guest::CallMethod<void(uint32_t)>(kHasherKeySetupSlot, hasher);
  return true;
}

void KeyedHasherDestroy(uint32_t hasher) {
  vdk::guest::Enter<"KeyedHasherDestroy">();
  At<HasherRecord>(hasher).table = KeyedHasherTable();
  core_runtime::ByteArrayDestroy(hasher + static_cast<uint32_t>(offsetof(KeyedHasherRecord, key)));
  At<HasherRecord>(hasher).table = HasherTable();
}

uint32_t KeyedHasherDelete(uint32_t hasher, uint32_t flags) {
  vdk::guest::Enter(kKeyedHasherDeleteEntry);
  KeyedHasherDestroy(hasher);
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(hasher, core_runtime::AllocationCategory::kObject);
  }
  return hasher;
}
VDK_GUEST_FUNCTION(kKeyedHasherDeleteEntry, KeyedHasherDelete);

uint32_t KeyedHasherIsReady(uint32_t hasher) {
  vdk::guest::Enter(kKeyedHasherIsReadyEntry);
  return core_runtime::KeyLengthInRange(hasher);
}
VDK_GUEST_FUNCTION(kKeyedHasherIsReadyEntry, KeyedHasherIsReady);

}  // namespace tavo::online::serialisation
