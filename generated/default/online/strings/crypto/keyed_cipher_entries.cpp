// The keyed cipher's buffer transform and key set-up methods.
#include "online/strings/crypto/keyed_cipher_entries.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/cipher/keyed_transform.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_machine_methods.h"

namespace tavo::online::strings {

// Forwards in-place work on guest bytes to the core runtime's keyed transform; what is added here
// is the handling of the length, which the buffer form limits to the capacity and the raw form
// skips when zero.
uint32_t KeyedCipherTransformBuffer(uint32_t cipher, uint32_t buffer) {
  vdk::guest::Enter<"KeyedCipherTransformBuffer">();
  foundation::PooledBufferView& record = vdk::guest::At<foundation::PooledBufferView>(buffer);
  // The reference is to the guest record itself, so the caller sees the cut: size 40 with capacity
  // 32 becomes 32, and 32 bytes are transformed.
  if (record.size > record.capacity) record.size = record.capacity;
  core_runtime::KeyedTransformBytes(cipher, record.data, record.size);
  return 0;
}
VDK_GUEST_FUNCTION(kKeyedCipherTransformBufferEntry, KeyedCipherTransformBuffer);

void KeyedTransformApply(uint32_t transform, uint32_t data, uint32_t length) {
  vdk::guest::Enter<"KeyedTransformApply">();
  if (length == 0) return;
  // No capacity is known here, so the caller must own all `length` bytes.
  core_runtime::KeyedTransformBytes(transform, data, length);
}

void KeyedCipherKeySetup(uint32_t cipher) {
  vdk::guest::Enter<"KeyedCipherKeySetup">();
  core_runtime::KeyedTransformKeySetup(cipher);
}
VDK_GUEST_FUNCTION(kKeyedCipherKeySetupEntry, KeyedCipherKeySetup);

uint32_t KeyedCipherTransformBufferAddress() {
  return kKeyedCipherTransformBufferEntry.kAddress;
}
uint32_t KeyedCipherKeySetupAddress() {
  return kKeyedCipherKeySetupEntry.kAddress;
}

}  // namespace tavo::online::strings
