// The record base's string, address and variant fields, and the two text-encoding switches they
// follow.
//
// A string field is a 16-bit count of the bytes that follow, the terminating NUL included, then
// the bytes (abc: 04 00 61 62 63 00); the text ends at the first NUL among them. Which text goes on
// the wire follows the pair of switches: local 8-bit text with UTF-8 on the wire converts 8-bit to
// UTF-8 (the count is then the conversion buffer's 2n + 1 bytes, zeros after the text); local
// UTF-8 with 8-bit on the wire converts to 8-bit (count n + 1); any other pair sends the text
// unchanged. A text whose field would need more than 65,535 bytes is cut on a character boundary
// to 65,534 bytes and its NUL (logged with its length, never its text), so count and bytes always
// agree.
//
// The local switch is the framework's text-encoding switch (foundation/text/encoding.h: 1 in this
// program, so that wide-string conversions use code page 65001); the wire switch is the
// framework setting below. Addresses are guest addresses; `string` is a FrameworkString word.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// --- The wire text switch -------------------------------------------------------------------

// The setting's name: it is an entry of the framework's named-value registry
// (strings/registries/framework_registries.h), made on first use in a framework generation.
inline constexpr const char* kWireTextSettingName = "wire_text_is_utf8";
// 1 (string fields carry UTF-8) at start and after a framework reset, not locked.
uint32_t GetWireTextIsUtf8();
// Changes the value unless the setting is locked. True when changed.
bool SetWireTextIsUtf8(uint32_t value);
// Locks (1) or unlocks (0) the setting.
void LockWireTextIsUtf8(uint8_t locked);
// The local switch: the framework's text-encoding switch.
uint32_t GetLocalTextIsUtf8();
// Wire 1 with local 0 / wire 0 with local 1. Also IsFrameworkModeOnly / IsGameModeOnly, the two
// mode predicates over the wire setting and the local switch.
bool ConvertsEightBitToUtf8();
bool ConvertsUtf8ToEightBit();

// --- String fields --------------------------------------------------------------------------

// A null string writes the count 0 alone. True when written.
bool WriteStringField(uint32_t stream, uint32_t string);
// False, the string untouched, when the count or its bytes are not there (the error flag set).
// A count of 0 leaves the string as it was and answers true. Otherwise the string gets storage of
// count + 1 bytes holding the received text, always terminated; false (the bytes skipped) when
// that storage cannot be had.
bool ReadStringField(uint32_t stream, uint32_t string);

// --- Endpoint addresses ---------------------------------------------------------------------

// The endpoint address's text form (rebuilt first when stale) as a string field.
bool WriteAddressField(uint32_t stream, uint32_t address);
// A string field set as the address's text (parsed again on its next use) when it was read.
bool ReadAddressField(uint32_t stream, uint32_t address);

// --- Variants -------------------------------------------------------------------------------

// One type byte, then by type: 1 and 6 a u64, 2 the double's 8 bytes, 3 one byte 1 or 0, 4 a
// string field, 5 the packed date-time's u64; nothing more for 0 and types above 6.
bool WriteVariantField(uint32_t stream, uint32_t variant);
// The counterpart: type 0 makes the variant empty, types above 6 leave it unchanged; a value
// that is not there (or a string that cannot be read) answers false with the variant unchanged.
bool ReadVariantField(uint32_t stream, uint32_t variant);

}  // namespace tavo::online::protocol_types
