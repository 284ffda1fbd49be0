// The handler of guest trap instructions (tw, twi, td, tdi) whose condition holds.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace vdk {

namespace trap {
// Trap types: the instruction's immediate, 0 for the register forms.
inline constexpr uint16_t kRegisterForm = 0;
inline constexpr uint16_t kDebugBreak = 22;
inline constexpr uint16_t kDebugPrint = 20;  // text at r3, length in the low 16 bits of r4
inline constexpr uint16_t kDebugPrintAlt = 26;
inline constexpr uint16_t kSilent = 25;
}  // namespace trap

// Logs the trap on "cpu" by its type and returns; guest code continues after the instruction.
// Found by argument-dependent lookup, so recompiled code calls it unqualified.
void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type);

}  // namespace vdk
