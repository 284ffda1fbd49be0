// The registered key pairs: the process-wide list of key pairs registered with the secure network
// layer (oldest first), its register and unregister steps, registration from hexadecimal texts,
// the creation of a new pair, and the accessors of the first pair. Records are 24-byte
// foundation::XNetKeyPair blocks of framework memory (category 7), wiped when they leave the list;
// keys are never logged, and the staging buffers of a registration are wiped after it.
//
// The list and the switch have no lock of their own for the pair of steps a registration makes:
// callers serialise registration and release.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Whether the pairs are registered with the platform or only listed. At start and after a
// framework reset the switch takes the setting `net_register_keys`; the setters change it until
// the next reset.
uint8_t GetKeyRegistrationSwitch();
void SetKeyRegistrationSwitch(uint8_t on);
inline void EnableKeyRegistration() {
  SetKeyRegistrationSwitch(1);
}
inline void DisableKeyRegistration() {
  SetKeyRegistrationSwitch(0);
}

// Registers the pair (8-byte id, 16-byte key) with the platform while the switch is on; a result
// other than 0 or "already registered" gives 0 and lists nothing. A pair just registered is
// listed; one registered before (or with the switch off) only when no listed pair has its id.
// 1 otherwise; 0 when the record cannot be allocated.
uint32_t RegisterKeyPair(uint32_t key_id, uint32_t key);
// Unregisters the first pair (while the switch is on) and takes it off the list: 1, or 0 when
// the list is empty.
uint32_t UnregisterFirstKeyPair();
// Unregisters (while the switch is on, tested for each pair) and takes off every listed pair,
// oldest first: 1 when at least one was taken off, 0 for an empty list.
uint32_t UnregisterAllKeyPairs();
uint32_t RegisteredKeyPairCount();

// The digits a key pair's texts must have: 16 for the id, 32 for the key.
inline constexpr uint32_t kKeyIdDigits = 16;
inline constexpr uint32_t kKeyDigits = 32;
// RegisterKeyPair of the pair given as two NUL-terminated hexadecimal texts (digits 0-9, A-F and
// a-f, first digit the high half of its byte). A text of any other length, or with any other
// character, is refused: 0 with nothing registered or listed (the texts are read no further than
// one character past their digits). Otherwise what RegisterKeyPair answers.
uint32_t RegisterKeyPairFromHex(uint32_t key_id_text, uint32_t key_text);
// A new pair from the platform (NetDll_XNetCreateKey), handed to RegisterKeyPair: 0 when the
// platform makes no pair; else 1 whatever the registration answers (a refused pair is dropped).
// The pair is staged on the guest stack and wiped there afterwards.
uint32_t CreateKeyPair();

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
