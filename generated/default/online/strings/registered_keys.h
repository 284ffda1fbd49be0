// The registered key pairs: the process-wide list of key pairs registered with the secure network
// layer (oldest first), its register and unregister steps, and the accessors of the first pair.
// Records are 24-byte foundation::XNetKeyPair blocks of framework memory (category 7), wiped when
// they leave the list.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Whether the pairs are registered with the platform (on by default) or only listed.
uint8_t GetKeyRegistrationSwitch();
void SetKeyRegistrationSwitch(uint8_t on);

// Registers the pair (8-byte id, 16-byte key) with the platform while the switch is on; a result
// other than 0 or "already registered" gives 0 and lists nothing. A pair just registered is
// listed; one registered before (or with the switch off) only when no listed pair has its id.
// 1 otherwise; 0 when the record cannot be allocated.
uint32_t RegisterKeyPair(uint32_t key_id, uint32_t key);
// Unregisters the first pair (while the switch is on) and takes it off the list: 1, or 0 when
// the list is empty.
uint32_t UnregisterFirstKeyPair();
uint32_t RegisteredKeyPairCount();

// The first pair's id / key, 0 when the list is empty.
uint32_t FirstRegisteredKeyId();
uint32_t FirstRegisteredKey();
// The first pair's key (32 digits) / id (16 digits) as upper-case hex and a NUL into `out`
// (at least 256 bytes): 1, or 0 with nothing written when the list is empty.
uint32_t FirstRegisteredKeyHex(uint32_t out);
uint32_t FirstRegisteredKeyIdHex(uint32_t out);

// The first pair's accessors under their other names: the id and key references, and the key and
// the id as hex text (true when the list had a pair).
inline uint32_t FirstKeyId() {
  return FirstRegisteredKeyId();
}
inline uint32_t FirstKey() {
  return FirstRegisteredKey();
}
inline bool FirstKeyText(uint32_t out) {
  return FirstRegisteredKeyHex(out) != 0;
}
inline bool FirstKeyIdText(uint32_t out) {
  return FirstRegisteredKeyIdHex(out) != 0;
}

}  // namespace tavo::online::strings
