// Text-to-number and number-to-text conversions of the console C runtime, on guest strings.
// Decimal syntax only, no locale (the console's C locale). An end cell is the guest address of a
// word that receives the address after the parsed text (the start of the string when nothing was
// parsed), or 0. errno is not kept.
#pragma once

#include <cstdint>

namespace vdk::crt {

// strtol: whitespace, sign, digits in the base (0: decimal, octal after 0, hex after 0x; 2..36;
// 16 accepts 0x). Out of range: 0x7FFFFFFF or 0x80000000 by the sign, as the console saturates.
// An invalid base parses nothing and returns 0.
int32_t Strtol(uint32_t text, uint32_t end_cell, int32_t base);
// strtoul: as strtol; out of range gives 0xFFFFFFFF; a minus sign negates the value.
uint32_t Strtoul(uint32_t text, uint32_t end_cell, int32_t base);
// _strtoi64, _strtoui64: the same in 64 bits.
int64_t Strtoi64(uint32_t text, uint32_t end_cell, int32_t base);
uint64_t Strtoui64(uint32_t text, uint32_t end_cell, int32_t base);
// atoi and atol (long is 32 bits on the console): strtol in base 10; junk gives 0.
int32_t Atoi(uint32_t text);
int32_t Atol(uint32_t text);
int64_t Atoi64(uint32_t text);

// strtod: whitespace, then [sign] digits [. digits] [e|E|d|D [sign] digits]. Out of range gives
// plus or minus infinity; no infinity or NaN texts, no hex forms.
double Strtod(uint32_t text, uint32_t end_cell);
double Atof(uint32_t text);

// _itoa, _ltoa: the value's digits in the radix (2..36, lower-case letters) into buffer; negative
// values get a minus sign in radix 10 and are taken as unsigned in every other radix. An invalid
// radix writes an empty string. Returns buffer.
uint32_t Itoa(int32_t value, uint32_t buffer, int32_t radix);
uint32_t Ltoa(int32_t value, uint32_t buffer, int32_t radix);
uint32_t Ultoa(uint32_t value, uint32_t buffer, int32_t radix);
uint32_t I64toa(int64_t value, uint32_t buffer, int32_t radix);
uint32_t Ui64toa(uint64_t value, uint32_t buffer, int32_t radix);

}  // namespace vdk::crt
