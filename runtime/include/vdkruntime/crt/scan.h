// The sscanf family of the console C runtime: reading fields from text into the guest locations
// that guest varargs (varargs.h) point to.
//
// Directives: white space (skips any white space), literal characters (must match) and
// %[*][width][size]conversion with sizes h, hh, l, ll, L, I64, I32, w and conversions d i u o x X
// p (32-bit hex) e E f g G (float, or double with l or L) c (width characters, no terminator)
// s (up to white space) [set] ([^set], ranges a-z) n (characters read so far) %. Integer fields
// wrap to their size rather than saturate, as the console's scanner does. The result is the
// number of fields stored, or -1 when the input ends before the first conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include <vdk/ppc/context.h>
#include <vdkruntime/crt/varargs.h>

namespace vdk::crt {

// sscanf on a guest string.
int32_t ScanString(uint32_t input, uint32_t format, GuestVarArgs& args);
// The same on host text (for fscanf on a stream's buffered text); *consumed (when given)
// receives the number of characters the scan used.
int32_t ScanText(std::string_view input, uint32_t format, GuestVarArgs& args,
                 size_t* consumed = nullptr);

// For typed host code: Sscanf(input, format, {&value_address, ...}).
int32_t Sscanf(uint32_t input, uint32_t format, std::initializer_list<VarArg> args);

// Guest-facing sscanf: r3 input, r4 format, destinations from slot 3; result in r3.
void GuestSscanf(PPCContext& ctx, uint8_t* base);

}  // namespace vdk::crt
