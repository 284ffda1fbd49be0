// The endpoint address's parameters (endpoint_address.h): the value map (key -> unsigned 32-bit),
// the main part's text parameters and the extra part's. Keys order by StringLess; a key is at
// most once in a map, and one key may be in the value map and the main text map at once (a value
// read then answers the number, and the text renders both, text items first). `part` 0 selects
// the main part, any other value the extra part. Every operation parses the address first when it
// is unparsed. Key and value arguments are the addresses of FrameworkString words.
//
// The named parameters' keys and the three byte-block parameters (stored as upper-case
// hexadecimal text, two digits per byte) are texts of this system. The byte-block parameters are
// secrets: their strings are wiped when freed, like every parameter string.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::online::connection_manager {

// Named value parameters.
inline constexpr std::string_view kStreamTypeParameter = "streamtype";
inline constexpr std::string_view kStreamParameter = "stream";
inline constexpr std::string_view kAuxiliaryParameter = "auxiliary";
inline constexpr std::string_view kRegistrationParameter = "registration";
inline constexpr std::string_view kPeerIdParameter = "peerid";
inline constexpr std::string_view kAddressFlagsParameter = "flags";
inline constexpr std::string_view kPortParameter = "mappedport";
// Byte-block parameters and their sizes.
inline constexpr std::string_view kSecureAddressParameter = "secureaddress";
inline constexpr std::string_view kKeyIdParameter = "keyid";
inline constexpr std::string_view kKeyParameter = "key";
inline constexpr uint32_t kSecureAddressSize = 36;
inline constexpr uint32_t kKeyIdSize = 8;
inline constexpr uint32_t kKeySize = 16;
// The most bytes a byte-block parameter holds (its text and terminator fill 256 bytes).
inline constexpr uint32_t kLongestHexParameter = 127;
// Bit of the flags parameter: the address is tried after the others.
inline constexpr uint32_t kAddressFlagTryLast = 2;

// --- By key -------------------------------------------------------------------------------------

// Removes the key from the main text map, stores the value in the value map (insert or replace),
// clears text current; the FrameworkResult at `result` is success.
void SetAddressParameter(uint32_t result, uint32_t address, uint32_t key, uint32_t value);
// The value map's value; else a main text parameter of the key converted with the base-10
// string-to-long and moved into the value map (text current cleared); else `fallback`.
uint32_t GetAddressParameter(uint32_t address, uint32_t key, uint32_t fallback);
// Main part: the key's text parameter, or when there is none its value; extra part: its extra
// parameter. True (text current cleared) when an entry went.
bool RemoveAddressParameter(uint32_t address, uint32_t key, uint32_t part);
// 0 for an invalid address; main part: value map plus main text map entries; extra part: the
// extra map's entries.
uint32_t CountAddressParameters(uint32_t address, uint32_t part);
// Stores a copy of `value` under `key` in the part's text map (insert or replace; the very
// characters already stored are not copied again); clears text current; true. Aliases:
// StoreAddressParameter(address, key, value, extra).
bool SetAddressTextParameter(uint32_t address, uint32_t key, uint32_t value, uint32_t part);
// Assigns the part's text parameter to the FrameworkString at `out` and answers true; false, `out`
// unchanged, when there is none.
bool GetAddressTextParameter(uint32_t address, uint32_t key, uint32_t out, uint32_t part);
// The node of the key in the main text map (the map's end when absent), stored at `out`.
void FindAddressTextParameter(uint32_t address, uint32_t key, uint32_t out);
// The main text parameter's hexadecimal text decoded into `size` bytes at `bytes`: true when the
// text is there and fits (a text of more than `size` bytes' digits is false with the output
// untouched), false when there is none.
bool GetAddressHexParameter(uint32_t address, uint32_t key, uint32_t bytes, uint32_t size);
// Stores `count` bytes as hexadecimal text under `key` in the main part: result success; more
// than 127 bytes store nothing and fail with 0x8001000A. Alias: SetAddressParameterNumber.
void SetAddressHexParameter(uint32_t result, uint32_t address, uint32_t key, uint32_t bytes,
                            uint32_t count);

// --- Named parameters (setters discard the result) ------------------------------------------

// The value parameter of a named key: stored (a main text parameter of the key goes) / read
// (default 0; a text parameter moves to the value map on its first read).
void SetNamedAddressParameter(uint32_t address, std::string_view key, uint32_t value);
uint32_t GetNamedAddressParameter(uint32_t address, std::string_view key);

inline void SetAddressStreamType(uint32_t address, uint32_t value) {
  SetNamedAddressParameter(address, kStreamTypeParameter, value);
}
inline uint32_t GetAddressStreamType(uint32_t address) {
  return GetNamedAddressParameter(address, kStreamTypeParameter);
}
// The low 8 bits are stored and answered.
inline void SetAddressStream(uint32_t address, uint32_t value) {
  SetNamedAddressParameter(address, kStreamParameter, value & 0xFF);
}
inline uint32_t GetAddressStream(uint32_t address) {
  return GetNamedAddressParameter(address, kStreamParameter) & 0xFF;
}
inline void SetAddressAuxiliary(uint32_t address, uint32_t value) {
  SetNamedAddressParameter(address, kAuxiliaryParameter, value);
}
inline uint32_t GetAddressAuxiliary(uint32_t address) {
  return GetNamedAddressParameter(address, kAuxiliaryParameter);
}
inline void SetAddressRegistration(uint32_t address, uint32_t value) {
  SetNamedAddressParameter(address, kRegistrationParameter, value);
}
inline uint32_t GetAddressRegistration(uint32_t address) {
  return GetNamedAddressParameter(address, kRegistrationParameter);
}
// The peer id; 0 removes it (main part) instead of storing 0.
void SetOrRemoveAddressParameter(uint32_t address, uint32_t value);
inline uint32_t GetAddressPeerId(uint32_t address) {
  return GetNamedAddressParameter(address, kPeerIdParameter);
}
inline void SetAddressFlags(uint32_t address, uint32_t value) {
  SetNamedAddressParameter(address, kAddressFlagsParameter, value);
}
inline uint32_t GetAddressFlags(uint32_t address) {
  return GetNamedAddressParameter(address, kAddressFlagsParameter);
}
inline void SetAddressPortParameter(uint32_t address, uint32_t value) {
  SetNamedAddressParameter(address, kPortParameter, value);
}
inline uint32_t GetAddressPortParameter(uint32_t address) {
  return GetNamedAddressParameter(address, kPortParameter);
}

// The byte-block parameter of a named key: `count` bytes stored as hexadecimal text (false,
// nothing stored, past 127 bytes) / decoded into `size` bytes at `out`: true only when the text
// is exactly 2 x size upper-case hexadecimal digits (anything else leaves `out` as it was).
bool SetNamedAddressBlock(uint32_t address, std::string_view key, uint32_t bytes, uint32_t count);
bool DecodeNamedAddressBlock(uint32_t address, std::string_view key, uint32_t out, uint32_t size);

// The secure-network values: 36, 8 and 16 bytes as hexadecimal parameters. Aliases:
// SetAddressKeyIdHex (the key id alone) and SetAddressExchangeKeyHex (the key alone).
void SetAddressSecureKeys(uint32_t address, uint32_t secure_address, uint32_t key_id,
                          uint32_t key);
inline void SetAddressKeyIdHex(uint32_t address, uint32_t key_id) {
  SetNamedAddressBlock(address, kKeyIdParameter, key_id, kKeyIdSize);
}
inline void SetAddressExchangeKeyHex(uint32_t address, uint32_t key) {
  SetNamedAddressBlock(address, kKeyParameter, key, kKeySize);
}
// The console network library's 36-byte address record stored as the secure-address parameter
// (72 upper-case hexadecimal digits); the FrameworkResult at `result` is success.
void SetAddressNetworkRecord(uint32_t result, uint32_t address, uint32_t record);
inline bool DecodeSecureAddress(uint32_t address, uint32_t out) {
  return DecodeNamedAddressBlock(address, kSecureAddressParameter, out, kSecureAddressSize);
}
inline bool DecodeKeyId(uint32_t address, uint32_t out) {
  return DecodeNamedAddressBlock(address, kKeyIdParameter, out, kKeyIdSize);
}
inline bool DecodeKey(uint32_t address, uint32_t out) {
  return DecodeNamedAddressBlock(address, kKeyParameter, out, kKeySize);
}

}  // namespace tavo::online::connection_manager
