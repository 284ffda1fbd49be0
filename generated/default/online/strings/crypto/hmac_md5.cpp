// The HMAC-MD5 hasher: life cycle, key set-up, compute, and the digest text.
#include "online/strings/crypto/hmac_md5.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/online_methods.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/crypto/strings_hmac_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

inline constexpr vdk::own::Block kMeterMethods = MethodRun(44, MethodGroup::kPacketsAndMeters);
inline constexpr vdk::guest::Entry<kMeterMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kHmacMd5HasherDeletingDestructorEntry;
// Calls through the table pick a method by its position, so the order here is part of the layout.
// The ready test and the digest size are shared serialisation methods; the other three belong to
// this hasher.
constexpr std::array<uint32_t, 5> kHmacSlots{
    kHmacMd5HasherDeletingDestructorEntry.kAddress, kHmacMd5HasherComputeEntry.kAddress,
    serialisation::kKeyedHasherIsReadyEntry.kAddress, serialisation::kMd5DigestSizeEntry.kAddress,
    kHmacMd5KeySetupEntry.kAddress};
constinit const foundation::FrameworkClass kHmacClass{"HmacMd5Hasher", kHmacSlots};

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint32_t kDigestSize = 16;
// Two digits for each of the 16 bytes and a terminator, 33 in all.
constexpr uint32_t kHexCapacity = 2 * kDigestSize + 1;

uint32_t HmacMd5HasherDeletingDestructor(uint32_t hasher, uint32_t flags) {
  vdk::guest::Enter(kHmacMd5HasherDeletingDestructorEntry);
  HmacMd5HasherDestroy(hasher);
  // Without the flag only the contents are torn down and the storage stays with the caller. With
  // it, the address returned no longer names a live object.
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(hasher, core_runtime::AllocationCategory::kObject);
  }
  return hasher;
}
VDK_GUEST_FUNCTION(kHmacMd5HasherDeletingDestructorEntry, HmacMd5HasherDeletingDestructor);

// Each pad is the key block XORed with a constant, so either one alone would give the key back.
void ClearPads(HmacMd5Hasher& record) {
  for (uint32_t i = 0; i < kHmacPadSize; ++i) {
    record.inner_pad[i] = 0;
    record.outer_pad[i] = 0;
  }
}

}  // namespace

uint32_t HmacMd5HasherTable() {
  return kHmacClass.Table();
}

// The table is written after the base set-up so that this class's table is the one that stays. The
// empty range then fills both pads as for a zero-length key, and nothing is read from address 0.
uint32_t HmacMd5HasherInit(uint32_t hasher) {
  vdk::guest::Enter<"HmacMd5HasherInit">();
  serialisation::KeyedHasherInit(hasher, kHmacMinimumKeyLength, kHmacMaximumKeyLength);
  At<HmacMd5Hasher>(hasher).keyed.base.table = HmacMd5HasherTable();
  HmacMd5SetKey(hasher, 0, 0);
  return hasher;
}

// The pads are wiped here, while the storage still belongs to the hasher; the deleting destructor
// releases it only afterwards.
void HmacMd5HasherDestroy(uint32_t hasher) {
  vdk::guest::Enter<"HmacMd5HasherDestroy">();
  ClearPads(At<HmacMd5Hasher>(hasher));
  serialisation::KeyedHasherDestroy(hasher);
}

// Computes MD5(outer pad, MD5(inner pad, input)) and appends the 16 raw bytes to `output`. The
// pads are only read, so one key set-up serves many computations.
uint32_t HmacMd5HasherCompute(uint32_t hasher, uint32_t input, uint32_t output) {
  vdk::guest::Enter(kHmacMd5HasherComputeEntry);
  const uint32_t size = serialisation::HasherInputSize(input);
  const uint32_t pads = hasher + static_cast<uint32_t>(offsetof(HmacMd5Hasher, inner_pad));
  const uint32_t outer = hasher + static_cast<uint32_t>(offsetof(HmacMd5Hasher, outer_pad));
  constexpr uint32_t kDigest = static_cast<uint32_t>(offsetof(core_runtime::Md5Context, digest));
  vdk::guest::StackLocal<core_runtime::Md5Context> inner_context;
  vdk::guest::StackLocal<core_runtime::Md5Context> outer_context;
  core_runtime::Md5Init(inner_context.address());
  // Just the block is hashed; the zero byte that follows it in the pad must stay out of the
  // digest.
  core_runtime::Md5Update(inner_context.address(), pads, kHmacBlockSize);
  // An empty input adds nothing, and the result is the HMAC of the empty message.
  if (size != 0) {
    core_runtime::Md5Update(inner_context.address(), foundation::PooledBufferData(input), size);
  }
  core_runtime::Md5Final(inner_context.address());
  core_runtime::Md5Init(outer_context.address());
  core_runtime::Md5Update(outer_context.address(), outer, kHmacBlockSize);
  // The inner digest is valid only once Md5Final has run on the inner context, so the two hashes
  // cannot be interleaved.
  core_runtime::Md5Update(outer_context.address(), inner_context.address() + kDigest, kDigestSize);
  core_runtime::Md5Final(outer_context.address());
  shared_objects::PooledBufferWrite(output, outer_context.address() + kDigest, kDigestSize,
                                    shared_objects::kPooledBufferAppend);
  // Both contexts held blocks of the pads, which are key material.
  vdk::crt::Memset(inner_context.address(), 0, sizeof(core_runtime::Md5Context));
  vdk::crt::Memset(outer_context.address(), 0, sizeof(core_runtime::Md5Context));
  return 1;
}
VDK_GUEST_FUNCTION(kHmacMd5HasherComputeEntry, HmacMd5HasherCompute);

// Rebuilds the pads from the key stored in the base. Compute reads only the pads, so a changed
// stored key has no effect until this has run.
void HmacMd5KeySetup(uint32_t hasher) {
  vdk::guest::Enter(kHmacMd5KeySetupEntry);
  const core_runtime::ByteArrayRecord& key = At<HmacMd5Hasher>(hasher).keyed.key;
  HmacMd5SetKey(hasher, key.first, key.first + core_runtime::ByteArrayLength(key));
}
VDK_GUEST_FUNCTION(kHmacMd5KeySetupEntry, HmacMd5KeySetup);

// Fits the key to one block, then derives both pads. With MD5's 64-byte block, a 64-byte key is
// used as it is, while a 65-byte key is replaced by its 16-byte digest and followed by 48 zeros.
void HmacMd5SetKey(uint32_t hasher, uint32_t first, uint32_t last) {
  vdk::guest::Enter<"HmacMd5SetKey">();
  uint32_t key = first;
  // A reversed or empty range counts as length 0 instead of wrapping to a huge unsigned number.
  uint32_t length = last > first ? last - first : 0;
  vdk::guest::StackLocal<core_runtime::Md5Context> context;
  // Kept in a flag because `length` is overwritten below, and the wipe at the end still has to
  // know whether the context was used.
  const bool hashed = length > kHmacBlockSize;
  if (hashed) {
    core_runtime::Md5Init(context.address());
    core_runtime::Md5Update(context.address(), key, length);
    core_runtime::Md5Final(context.address());
    // From here `key` points into the context, which must therefore stay intact until the copy
    // into `block` is done.
    key = context.address() + static_cast<uint32_t>(offsetof(core_runtime::Md5Context, digest));
    length = kDigestSize;
  }
  // The key padded with zeros to a block on the host, both pads made from it in one pass (their
  // last byte zero), the host block wiped after.
  uint8_t block[kHmacBlockSize] = {};
  // `length` is at most one block by now, so the copy cannot overrun `block`.
  for (uint32_t i = 0; i < length; ++i)
    block[i] = At<vdk::be_u8>(key + i);
  HmacMd5Hasher& record = At<HmacMd5Hasher>(hasher);
  uint8_t* inner = reinterpret_cast<uint8_t*>(record.inner_pad);
  uint8_t* outer = reinterpret_cast<uint8_t*>(record.outer_pad);
  for (uint32_t i = 0; i < kHmacBlockSize; ++i) {
    inner[i] = static_cast<uint8_t>(block[i] ^ kHmacInnerXor);
    outer[i] = static_cast<uint8_t>(block[i] ^ kHmacOuterXor);
  }
  inner[kHmacBlockSize] = 0;
  outer[kHmacBlockSize] = 0;
  // The writes go through a volatile pointer because the compiler could otherwise drop stores to
  // an array that is never read again.
  volatile uint8_t* wipe = block;
  for (uint32_t i = 0; i < kHmacBlockSize; ++i)
    wipe[i] = 0;
  // The working context held the key's digest and the key's last block: wiped before it goes.
  if (hashed) vdk::crt::Memset(context.address(), 0, sizeof(core_runtime::Md5Context));
}

// Gives the digest of a finalised context as 32 lowercase hex digits in a newly allocated text
// block. A context not yet finalised, or a failed allocation, gives the empty literal instead.
uint32_t Md5HexDigest(uint32_t context) {
  vdk::guest::Enter<"Md5HexDigest">();
  const core_runtime::Md5Context& record = At<core_runtime::Md5Context>(context);
  if (record.finalised == 0) return foundation::EmptyStringLiteral();
  const uint32_t block =
      core_runtime::FrameworkAllocate(4 + kHexCapacity, core_runtime::AllocationCategory::kText);
  if (block == 0) return foundation::EmptyStringLiteral();
  // The capacity word comes first and the characters start 4 bytes in, so the address returned is
  // not the start of the allocation.
  At<vdk::be_u32>(block) = kHexCapacity;
  const uint32_t chars = block + 4;
  for (uint32_t i = 0; i < kDigestSize; ++i) {
    const uint8_t byte = record.digest[i];
    // High half first: a byte 0xA7 at index 1 puts 'a' at position 2 and '7' at position 3.
    At<vdk::be_u8>(chars + 2 * i) = static_cast<uint8_t>(kHexDigits[byte >> 4]);
    At<vdk::be_u8>(chars + 2 * i + 1) = static_cast<uint8_t>(kHexDigits[byte & 0xF]);
  }
  At<vdk::be_u8>(chars + 2 * kDigestSize) = 0;
  return chars;
}

}  // namespace tavo::online::strings
