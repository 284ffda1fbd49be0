// Small pure routines of the foundation: character classes, hexadecimal digit values, an average
// over a (count, sum) pair, an unsigned comparison, the framework's version and identifying text,
// and the texts of a seven-value status code. (ASCII case mapping in place: c_string.h.)
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>

namespace tavo::online::foundation {

// True for a..z, A..Z and 0..9 (bytes from 0x80 up are false).
bool IsAsciiAlnum(uint8_t c);
// 0..9, a..f, A..F to 0 to 15; any other byte 0.
uint32_t HexDigitValueOrZero(uint8_t c);
// sum / count in single precision (the count converted from unsigned); 0 for a count of 0.
float AverageOfCountAndSum(uint32_t record);
bool UnsignedLess(uint32_t a, uint32_t b);

// The framework's version: 1.3.10.55159, packed as 0x00010003 and 0x000AD777.
uint16_t GetVersionMajor();
uint16_t GetVersionMinor();
uint16_t GetVersionBuild();
uint16_t GetVersionRevision();
uint32_t GetVersionHigh();
uint32_t GetVersionLow();
// The high / low 16 bits of the packed version word at `word`.
uint16_t VersionWordHigh16(uint32_t word);
uint16_t VersionWordLow16(uint32_t word);
// The framework's identifying text (a constant text in guest memory).
uint32_t GetFrameworkText();

// The status code an object answers in its slot 18, and the text StatusCodeText gives for it:
// one text per code 0 to 6, one for any other value.
inline constexpr vdk::guest::Method<18, uint32_t(uint32_t self)> kGetStatusCode;
uint32_t StatusCodeText(uint32_t object);

}  // namespace tavo::online::foundation
