// The keyed stream cipher's key schedule and keystream.
#include "online/core_runtime/keyed_transform.h"

#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "online/core_runtime/core_runtime_cipher_records.h"
#include "online/core_runtime/framework_lock.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

uint8_t* Bytes(vdk::be_u8* field) {
  return reinterpret_cast<uint8_t*>(field);
}

}  // namespace

void KeyedTransformKeySetup(uint32_t cipher) {
  vdk::guest::Enter<"KeyedTransformKeySetup">();
  KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  uint8_t* s = Bytes(record.saved_permutation);
  for (uint32_t k = 0; k < 256; ++k)
    s[k] = static_cast<uint8_t>(k);
  record.i = 0;
  record.j = 0;
  const uint32_t key = record.key.first;
  const uint32_t length = record.key.last - key;
  if (length == 0) return;
  uint8_t* base = vdk::guest::Base();
  uint8_t j = 0;
  uint32_t position = 0;
  for (uint32_t k = 0; k < 256; ++k) {
    j = static_cast<uint8_t>(j + s[k] + vdk::mem::Load8(base, key + position));
    position = position + 1 == length ? 0 : position + 1;
    const uint8_t swap = s[k];
    s[k] = s[j];
    s[j] = swap;
  }
}

void KeyedTransformBytes(uint32_t cipher, uint32_t data, uint32_t count) {
  vdk::guest::Enter<"KeyedTransformBytes">();
  KeyedCipherRecord& record = At<KeyedCipherRecord>(cipher);
  const uint32_t lock = record.lock;
  FrameworkScopedLock held(lock);
  if (record.key.last == record.key.first) return;
  uint8_t* w = Bytes(record.working_permutation);
  std::memcpy(w, Bytes(record.saved_permutation), 256);
  uint8_t i = 0;
  uint8_t j = 0;
  uint8_t* base = vdk::guest::Base();
  const bool contiguous =
      count <= vdk::mem::kPhysicalViewStart && data <= vdk::mem::kPhysicalViewStart - count;
  uint8_t* host = contiguous ? base + data : nullptr;
  for (uint32_t k = 0; k < count; ++k) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + w[i]);
    const uint8_t swap = w[i];
    w[i] = w[j];
    w[j] = swap;
    const uint8_t stream = w[static_cast<uint8_t>(w[i] + w[j])];
    if (host != nullptr) {
      host[k] ^= stream;
    } else {
      const uint32_t at = data + k;
      vdk::mem::Store8(base, at, vdk::mem::Load8(base, at) ^ stream);
    }
  }
  record.i = i;
  record.j = j;
}

}  // namespace tavo::online::core_runtime
