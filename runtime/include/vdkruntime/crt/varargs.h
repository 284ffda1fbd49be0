// The variadic arguments of a guest call, as the console passes them.
//
// Every argument takes the next 8-byte slot whatever its type, the variadic ones included: slots
// 1 to 8 are r3 to r10, slot n from 9 on is the doubleword at r1 + 80 + 8 * (n - 9) at entry (a
// 32-bit value in its low word, + 84). A variadic double travels as its 64-bit pattern in its
// slot; a 64-bit integer fills one slot. A guest va_list is the guest address of the next 8-byte
// slot in memory (big-endian doublewords, a 32-bit value in the slot's second word), as a
// variadic guest function that stores r3 to r10 in its caller's argument slots sees its
// arguments; each argument read moves it on by 8.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include <vdk/ppc/context.h>

namespace vdk::crt {

// One variadic argument given by host code: its 64-bit slot. Integers are sign- or zero-extended
// as their type says, floats promote to double (as in a C variadic call), guest addresses are
// passed as uint32_t.
struct VarArg {
  template <typename T>
  requires std::is_integral_v<T> VarArg(T value)  // NOLINT: implicit by design
      : bits(std::is_signed_v<T> ? static_cast<uint64_t>(static_cast<int64_t>(value))
                                 : static_cast<uint64_t>(value)) {}
  VarArg(double value) : bits(std::bit_cast<uint64_t>(value)) {}  // NOLINT
  VarArg(float value) : VarArg(static_cast<double>(value)) {}     // NOLINT
  uint64_t bits;
};

class GuestVarArgs {
 public:
  // The arguments of a call entered with ctx, the first variadic one in slot first_slot (1-based:
  // 3 for sprintf(buffer, format, ...)). Reads the context's registers and the stack at its r1, so
  // the context must stay as it was at entry while the arguments are read.
  static GuestVarArgs FromContext(const PPCContext& ctx, uint8_t* base, uint32_t first_slot);
  // A guest va_list (the address of the next slot).
  static GuestVarArgs FromVaList(uint8_t* base, uint32_t va_list);
  // Slots given by host code; reads past the last one give 0.
  static GuestVarArgs FromSlots(std::vector<uint64_t> slots);
  static GuestVarArgs FromHost(std::initializer_list<VarArg> args);

  // The next slot's 64 bits, and its low 32 bits.
  uint64_t NextDoubleword();
  uint32_t NextWord() { return static_cast<uint32_t>(NextDoubleword()); }
  int32_t NextInt() { return static_cast<int32_t>(NextWord()); }
  double NextDouble() { return std::bit_cast<double>(NextDoubleword()); }

  // Slots read so far.
  uint32_t consumed() const { return consumed_; }

 private:
  enum class Source : uint8_t { kContext, kMemory, kHost };
  GuestVarArgs(Source source, const PPCContext* ctx, uint8_t* base, uint32_t next)
      : source_(source), ctx_(ctx), base_(base), next_(next) {}

  Source source_;
  const PPCContext* ctx_;
  uint8_t* base_;
  uint32_t next_;  // next slot number (context), guest address (memory) or index (host)
  uint32_t consumed_ = 0;
  std::vector<uint64_t> host_;
};

}  // namespace vdk::crt
