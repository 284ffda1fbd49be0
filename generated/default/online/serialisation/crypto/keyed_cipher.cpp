// The keyed stream cipher object: construction, keys, the copying transforms, destruction.
#include "online/serialisation/crypto/keyed_cipher.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/strings_machine_methods.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::KeyedCipherRecord;
using vdk::guest::At;

constexpr std::array<uint8_t, kDefaultKeyLength> kDocumentedDefaultKey{0x5A, 0x3C, 0x96, 0xE1,
                                                                       0x0F};
constexpr uint32_t kTemporaryCapacity = 1024;

constexpr std::array<uint32_t, 7> kKeyedTransformSlots{kKeyedTransformDeleteEntry.kAddress,
                                                       0,
                                                       kKeyedCipherEncryptToEntry.kAddress,
                                                       0,
                                                       kKeyedCipherDecryptToEntry.kAddress,
                                                       0,
                                                       0};
constinit const foundation::FrameworkClass kKeyedTransformClass{"KeyedTransform",
                                                                kKeyedTransformSlots};
constexpr std::array<uint32_t, 7> kKeyedCipherSlots{
    kKeyedCipherDeleteEntry.kAddress,           strings::kKeyedCipherTransformBufferEntry.kAddress,
    kKeyedCipherEncryptToEntry.kAddress,        strings::kKeyedCipherTransformBufferEntry.kAddress,
    kKeyedCipherDecryptToEntry.kAddress,        0,
    strings::kKeyedCipherKeySetupEntry.kAddress};
constinit const foundation::FrameworkClass kKeyedCipherClass{"KeyedCipher", kKeyedCipherSlots};

std::atomic<bool> malformed_key_logged{false};
void ResetMalformedKeyLog() {
  malformed_key_logged.store(false, std::memory_order_relaxed);
}
[[maybe_unused]] const bool malformed_key_reset =
    foundation::OnFrameworkReset(&ResetMalformedKeyLog);

std::optional<uint8_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

void WipeText(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
}

// Copy of source into target (unless they are one buffer), then the in-place slot on target.
uint32_t TransformInto(uint32_t cipher, uint32_t source, uint32_t target, uint32_t slot) {
  if (target != source) shared_objects::PooledBufferAssign(target, source);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(slot, cipher, target);
  return 0;
}

// The copying slot into a temporary 1,024-byte buffer, copied back on 0.
uint32_t TransformBuffer(uint32_t transform, uint32_t buffer, uint32_t slot) {
  vdk::guest::StackLocal<foundation::PooledBufferView> temporary;
  shared_objects::PooledBufferCreate(temporary.address(), kTemporaryCapacity);
  const uint32_t result = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      slot, transform, buffer, temporary.address());
  if (result == 0) shared_objects::PooledBufferAssign(buffer, temporary.address());
  shared_objects::PooledBufferDestroy(temporary.address());
  return result;
}

}  // namespace

std::array<uint8_t, kDefaultKeyLength> DefaultKeyValue() {
  std::string text = vdk::cvar::Library().net_default_key.Get();
  std::array<uint8_t, kDefaultKeyLength> key{};
  bool sound = text.size() == 2 * kDefaultKeyLength;
  for (uint32_t i = 0; sound && i < kDefaultKeyLength; ++i) {
    const auto high = HexDigit(text[2 * i]);
    const auto low = HexDigit(text[2 * i + 1]);
    sound = high.has_value() && low.has_value();
    if (sound) key[i] = static_cast<uint8_t>(*high << 4 | *low);
  }
  WipeText(text);
  if (sound) return key;
  if (!malformed_key_logged.exchange(true, std::memory_order_relaxed)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "net_default_key is not 10 hexadecimal digits; the documented default is used");
  }
  return kDocumentedDefaultKey;
}

uint32_t KeyedTransformTable() {
  return kKeyedTransformClass.Table();
}

uint32_t KeyedCipherTable() {
  return kKeyedCipherClass.Table();
}

uint32_t KeyedCipherInit(uint32_t cipher, uint32_t minimum_key_length,
                         uint32_t maximum_key_length) {
  vdk::guest::Enter<"KeyedCipherInit">();
  KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  record.table = KeyedTransformTable();
  core_runtime::ByteArrayInit(cipher + offsetof(KeyedCipherRecord, key));
  record.minimum_key_length = minimum_key_length;
  record.maximum_key_length = maximum_key_length;
  return cipher;
}

uint32_t KeyedCipherCreateUnkeyed(uint32_t object) {
  vdk::guest::Enter<"KeyedCipherCreateUnkeyed">();
  KeyedCipherInit(object, core_runtime::kKeyedCipherMinimumKeyLength,
                  core_runtime::kKeyedCipherMaximumKeyLength);
  KeyedCipherRecord& record = At<KeyedCipherRecord>(object);
  record.table = KeyedCipherTable();
  for (uint32_t n = 0; n < 256; ++n) {
    record.saved_permutation[n] = static_cast<uint8_t>(n);
    record.working_permutation[n] = static_cast<uint8_t>(n);
  }
  record.i = 0;
  record.j = 0;
  const uint32_t lock = core_runtime::FrameworkNew(sizeof(core_runtime::CriticalSectionObject),
                                                   core_runtime::kNoSourceFile, 0);
  if (lock != 0) {
    core_runtime::CriticalSectionObjectInit(lock, kKeyedCipherLockTag);
  } else {
    VDK_LOG_ERROR(foundation::OnlineLog(), "keyed cipher {:#010x}: no lock object", object);
  }
  record.lock = lock;
  return object;
}

uint32_t KeyedCipherCreate(uint32_t object) {
  vdk::guest::Enter<"KeyedCipherCreate">();
  KeyedCipherCreateUnkeyed(object);
  // The default key is staged on the guest stack, wrapped in a temporary array and set.
  const std::array<uint8_t, kDefaultKeyLength> key = DefaultKeyValue();
  vdk::guest::StackLocal<std::array<vdk::be_u8, kDefaultKeyLength>> bytes;
  for (uint32_t i = 0; i < kDefaultKeyLength; ++i)
    (*bytes)[i] = key[i];
  vdk::guest::StackLocal<core_runtime::ByteArrayRecord> array;
  core_runtime::ByteArrayFromBytes(array.address(), bytes.address(), kDefaultKeyLength);
  KeyedCipherSetKey(object, array.address());
  core_runtime::ByteArrayDestroy(array.address());
  for (uint32_t i = 0; i < kDefaultKeyLength; ++i)
    (*bytes)[i] = 0;
  return object;
}

bool KeyedCipherSetKey(uint32_t cipher, uint32_t key) {
  vdk::guest::Enter<"KeyedCipherSetKey">();
  const auto& source = At<core_runtime::ByteArrayRecord>(key);
  const uint32_t length = core_runtime::ByteArrayLength(source);
  const KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  if (length < record.minimum_key_length || length > record.maximum_key_length) return false;
  const uint32_t stored = cipher + offsetof(KeyedCipherRecord, key);
  if (!core_runtime::ByteArrayAssign(stored, source.first, length)) return false;
  vdk::guest::CallMethod<void(uint32_t)>(core_runtime::kKeyedCipherKeySetupSlot, cipher);
  return true;
}

uint32_t KeyedCipherEncryptTo(uint32_t cipher, uint32_t source, uint32_t target) {
  vdk::guest::Enter(kKeyedCipherEncryptToEntry);
  return TransformInto(cipher, source, target, core_runtime::kKeyedCipherEncryptInPlaceSlot);
}
VDK_GUEST_FUNCTION(kKeyedCipherEncryptToEntry, KeyedCipherEncryptTo);

uint32_t KeyedCipherDecryptTo(uint32_t cipher, uint32_t source, uint32_t target) {
  vdk::guest::Enter(kKeyedCipherDecryptToEntry);
  return TransformInto(cipher, source, target, core_runtime::kKeyedCipherDecryptInPlaceSlot);
}
VDK_GUEST_FUNCTION(kKeyedCipherDecryptToEntry, KeyedCipherDecryptTo);

uint32_t KeyedTransformEncryptBuffer(uint32_t transform, uint32_t buffer) {
  vdk::guest::Enter<"KeyedTransformEncryptBuffer">();
  return TransformBuffer(transform, buffer, kKeyedTransformEncryptToSlot);
}

uint32_t KeyedTransformDecryptBuffer(uint32_t transform, uint32_t buffer) {
  vdk::guest::Enter<"KeyedTransformDecryptBuffer">();
  return TransformBuffer(transform, buffer, kKeyedTransformDecryptToSlot);
}

void KeyedTransformDestroy(uint32_t transform) {
  vdk::guest::Enter<"KeyedTransformDestroy">();
  At<KeyedCipherRecord>(transform).table = KeyedTransformTable();
  core_runtime::ByteArrayDestroy(transform + offsetof(KeyedCipherRecord, key));
}

void KeyedCipherDestroy(uint32_t cipher) {
  vdk::guest::Enter<"KeyedCipherDestroy">();
  KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  record.table = KeyedCipherTable();
  if (const uint32_t lock = record.lock; lock != 0) {
    record.lock = 0;
    core_runtime::DeleteCriticalSectionObject(lock, 1);
  }
  // The permutations are the key's image: wiped with it.
  for (uint32_t n = 0; n < 256; ++n) {
    record.saved_permutation[n] = 0;
    record.working_permutation[n] = 0;
  }
  KeyedTransformDestroy(cipher);
}

uint32_t KeyedCipherDelete(uint32_t cipher, uint32_t flags) {
  vdk::guest::Enter(kKeyedCipherDeleteEntry);
  KeyedCipherDestroy(cipher);
  return strings::DeletePlainObject(cipher, flags);
}
VDK_GUEST_FUNCTION(kKeyedCipherDeleteEntry, KeyedCipherDelete);

uint32_t KeyedTransformDelete(uint32_t transform, uint32_t flags) {
  vdk::guest::Enter(kKeyedTransformDeleteEntry);
  KeyedTransformDestroy(transform);
  return strings::DeletePlainObject(transform, flags);
}
VDK_GUEST_FUNCTION(kKeyedTransformDeleteEntry, KeyedTransformDelete);

}  // namespace tavo::online::serialisation
