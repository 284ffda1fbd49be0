// The variadic arguments of a guest call, as the console passes them.
//
// Every argument takes the next 8-byte slot whatever its type, the variadic ones included: slots
// 1 to 8 are r3 to r10, slot n from 9 on is the doubleword at r1 + 80 + 8 * (n - 9) at entry (a
// 32-bit value in its low word, + 84). A variadic double travels as its 64-bit pattern in its
// slot, never in a floating-point register; a float is promoted to double first; a 64-bit integer
// fills one slot. A guest va_list is the guest address of the next 8-byte slot in memory
// (big-endian doublewords, a 32-bit value in the slot's second word), as a variadic guest function
// that stores r3 to r10 in its caller's argument slots sees its arguments; each argument read
// moves it on by 8.
//
// A signature whose last parameter is VarArgs is variadic. Calling one (through an Entry or Call)
// lays the arguments after the fixed ones out as above; a typed function registered with such a
// signature receives a cursor over them:
//
//   inline constexpr Entry<0x82400000, int32_t(uint32_t channel, uint32_t format, VarArgs)> kLog;
//   kLog(channel, format, 42, 2.5);      // 42 in r5, the bits of 2.5 in r6
//
//   int32_t Log(uint32_t channel, uint32_t format, VarArgs args) {
//     const int32_t first = args.Next<int32_t>();
//     const double second = args.Next<double>();
//     ...  or hand the rest on:
//     const GuestVaList list = args.VaList();
//     return kLogV(channel, format, list.address());
//   }
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <vdk/guest/convention.h>
#include <vdk/guest/frame.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/memory.h>

namespace vdk::guest {

// The 64-bit slot of one variadic argument: integers sign- or zero-extended as their type says,
// a float promoted to double and a double as its bit pattern, a GuestPtr as its address.
template <GuestValue T>
inline uint64_t VarArgBits(T value) {
  if constexpr (GuestFloat<T>) {
    return std::bit_cast<uint64_t>(static_cast<double>(value));
  } else {
    return ToRegisterBits(value);
  }
}

// One variadic argument given by host code (for the C runtime's host entry points).
struct VarArg {
  template <GuestValue T>
  VarArg(T value) : bits(VarArgBits(value)) {}  // NOLINT: implicit by design
  uint64_t bits;
};

// A guest va_list handed on by a typed variadic function. For the arguments of a call it is the
// caller's argument slots: the register slots from the next one are stored into their doublewords
// there (as the console's variadic functions do on entry), just below the stack slots. While it
// lives, a frame of its own on the current guest thread's stack gives the functions called
// meanwhile argument slots of their own, so that none of them writes over the list (on the
// console the variadic function's own frame does this).
class GuestVaList {
 public:
  explicit GuestVaList(uint32_t address) : frame_(0), address_(address) {}
  uint32_t address() const { return address_; }

 private:
  StackFrame frame_;
  uint32_t address_;
};

// A cursor over variadic arguments: read in order, each read takes the next slot.
class VarArgs {
 public:
  // The arguments of a call entered with ctx, the first variadic one in slot first_slot (1-based:
  // 3 for sprintf(buffer, format, ...)). Takes the register slots and r1 as they are now, so the
  // context may change afterwards (the stack slots are read from the caller's frame as needed).
  static VarArgs FromContext(const PPCContext& ctx, uint8_t* base, uint32_t first_slot) {
    VarArgs args(Source::kContext, base, first_slot);
    args.sp_ = ctx.r1.u32;
    for (uint32_t i = 0; i < kRegisterSlotCount; ++i)
      args.registers_[i] = ctx.Gpr(3 + i).u64;
    return args;
  }
  // A guest va_list (the address of the next slot).
  static VarArgs FromVaList(uint8_t* base, uint32_t va_list) {
    return VarArgs(Source::kMemory, base, va_list);
  }
  // Slots given by host code; reads past the last one give 0.
  static VarArgs FromSlots(std::vector<uint64_t> slots) {
    VarArgs args(Source::kHost, nullptr, 0);
    args.host_ = std::move(slots);
    return args;
  }
  static VarArgs FromHost(std::initializer_list<VarArg> args) {
    std::vector<uint64_t> slots;
    slots.reserve(args.size());
    for (const VarArg& arg : args)
      slots.push_back(arg.bits);
    return FromSlots(std::move(slots));
  }

  // The next slot's 64 bits, and its low 32 bits.
  uint64_t NextDoubleword() {
    ++consumed_;
    switch (source_) {
      case Source::kContext: {
        const uint32_t slot = next_++;
        if (slot - 1 < kRegisterSlotCount) return registers_[slot - 1];
        return mem::Load64(base_, sp_ + SlotOffset(slot));
      }
      case Source::kMemory: {
        const uint32_t at = next_;
        next_ += kSlotSize;
        return mem::Load64(base_, at);
      }
      case Source::kHost:
        break;
    }
    const uint32_t index = next_++;
    return index < host_.size() ? host_[index] : 0;
  }
  uint32_t NextWord() { return static_cast<uint32_t>(NextDoubleword()); }
  int32_t NextInt() { return static_cast<int32_t>(NextWord()); }
  double NextDouble() { return std::bit_cast<double>(NextDoubleword()); }
  // The next argument as a T: a float reads the promoted double, a narrower integer the low bits.
  template <GuestValue T>
  T Next() {
    if constexpr (GuestFloat<T>) {
      return static_cast<T>(NextDouble());
    } else {
      return FromRegisterBits<T>(NextDoubleword());
    }
  }

  // Slots read so far.
  uint32_t consumed() const { return consumed_; }

  // A guest va_list of the arguments not read yet, for a guest function that takes one, valid
  // while the returned object lives (see GuestVaList). 0 for slots given by host code, which no
  // guest memory holds.
  [[nodiscard]] GuestVaList VaList();

 private:
  enum class Source : uint8_t { kContext, kMemory, kHost };
  static constexpr uint32_t kRegisterSlotCount = kRegisterSlots;
  VarArgs(Source source, uint8_t* base, uint32_t next)
      : source_(source), base_(base), next_(next) {}

  Source source_;
  uint8_t* base_;
  uint32_t next_;  // next slot number (context), guest address (memory) or index (host)
  uint32_t consumed_ = 0;
  uint32_t sp_ = 0;                                       // r1 at entry (context)
  std::array<uint64_t, kRegisterSlotCount> registers_{};  // r3 to r10 at entry (context)
  std::vector<uint64_t> host_;
};

inline GuestVaList VarArgs::VaList() {
  switch (source_) {
    case Source::kContext:
      for (uint32_t slot = next_; slot - 1 < kRegisterSlotCount; ++slot)
        mem::Store64(base_, sp_ + SlotOffset(slot), registers_[slot - 1]);
      return GuestVaList(sp_ + SlotOffset(next_));
    case Source::kMemory:
      return GuestVaList(next_);
    case Source::kHost:
      break;
  }
  return GuestVaList(0);
}

}  // namespace vdk::guest
