// The printf family of the console C runtime: formatting over guest varargs (varargs.h) into
// guest buffers, with the console's format syntax and results.
//
// Syntax: %[flags][width][.precision][size]conversion. Flags - + space # 0; width and precision
// as digits or * (taken from the arguments; a negative width means -, a negative precision none);
// sizes h, hh, l, ll, L, I, I32, I64, w (l and I are 32 bits); conversions d i u o x X c C s S p
// e E f g G %. As the console prints: %#x of 0 is 0x0, the 0 flag pads strings too, %p is eight
// upper-case hex digits, a null %s prints (null), precisions stop at 512, exponents have three
// digits, infinities and NaNs print as 1.#INF, 1.#QNAN, 1.#IND. Wide characters (%S, %ls, %C)
// are big-endian 16-bit units; those above 0xFF print as '?'.
//
// Safety change: %n is refused. Its argument is consumed and nothing is written through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <vdk/ppc/context.h>
#include <vdkruntime/crt/varargs.h>

namespace vdk::crt {

// Where formatted text goes.
class FormatSink {
 public:
  virtual ~FormatSink() = default;
  virtual void Put(const char* text, size_t length) = 0;
  virtual void PutRepeated(char c, size_t count);
};

// Formats the guest format string into the sink; returns the number of characters produced.
uint64_t FormatTo(FormatSink& sink, uint32_t format, GuestVarArgs& args);

// The formatted text as a host string (for fprintf and logging). At most kMaxHostText characters
// are kept; *produced (when given) receives the full count.
inline constexpr size_t kMaxHostText = size_t{1} << 24;
std::string FormatToString(uint32_t format, GuestVarArgs& args, uint64_t* produced = nullptr);

// printf: the text goes to the standard output, which the console's C runtime sends to the debug
// channel and this runtime to the log, as one info line of the "crt" category (its final line
// feeds dropped; nothing for an empty text). Returns the number of characters produced, -1 for
// no format.
int32_t FormatToOutput(uint32_t format, GuestVarArgs& args);

// sprintf into a guest buffer: the text and a terminator; returns the text's length.
int32_t FormatToBuffer(uint32_t buffer, uint32_t format, GuestVarArgs& args);
// _snprintf: at most count characters. Fits with room for the terminator: text and terminator,
// returns the length. Exactly count characters: the text without terminator, returns count.
// Longer: the first count characters without terminator, returns -1.
int32_t FormatToBufferN(uint32_t buffer, uint32_t count, uint32_t format, GuestVarArgs& args);

// vsprintf, _vsnprintf, _vscprintf on a guest va_list.
int32_t Vsprintf(uint32_t buffer, uint32_t format, uint32_t va_list);
int32_t Vsnprintf(uint32_t buffer, uint32_t count, uint32_t format, uint32_t va_list);
int32_t Vscprintf(uint32_t format, uint32_t va_list);

// For typed host code: Sprintf(buffer, format, {count, 2.5, name_address}).
int32_t Sprintf(uint32_t buffer, uint32_t format, std::initializer_list<VarArg> args);
int32_t Snprintf(uint32_t buffer, uint32_t count, uint32_t format,
                 std::initializer_list<VarArg> args);

// Guest-facing forms of the variadic routines (raw: they read the registers beyond their fixed
// arguments). sprintf: r3 buffer, r4 format, arguments from slot 3; _snprintf: r3 buffer, r4
// count, r5 format, arguments from slot 4. The result goes to r3.
void GuestSprintf(PPCContext& ctx, uint8_t* base);
void GuestSnprintf(PPCContext& ctx, uint8_t* base);

}  // namespace vdk::crt
