/*
 * Hands out a guest call's variadic arguments as 64-bit slots, taken from a register context, an
 * argument list in guest memory or a host vector. The factories fix the source and the starting
 * position; NextDoubleword reads there and advances. That position is a slot number, a guest
 * address or a vector index, depending on the source.
 */
#include <utility>

#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/varargs.h>

namespace vdk::crt {

namespace {
// Where slot 9 lies above r1 at entry, and the size of a slot.
constexpr uint32_t kFirstStackSlot = 9;
constexpr uint32_t kFirstStackSlotOffset = 80;
constexpr uint32_t kSlotSize = 8;
}  // namespace

GuestVarArgs GuestVarArgs::FromContext(const PPCContext& ctx, uint8_t* base, uint32_t first_slot) {
  return GuestVarArgs(Source::kContext, &ctx, base, first_slot);
}

GuestVarArgs GuestVarArgs::FromVaList(uint8_t* base, uint32_t va_list) {
  return GuestVarArgs(Source::kMemory, nullptr, base, va_list);
}

GuestVarArgs GuestVarArgs::FromSlots(std::vector<uint64_t> slots) {
  GuestVarArgs args(Source::kHost, nullptr, nullptr, 0);
  args.host_ = std::move(slots);
  return args;
}

GuestVarArgs GuestVarArgs::FromHost(std::initializer_list<VarArg> args) {
  std::vector<uint64_t> slots;
  slots.reserve(args.size());
  for (const VarArg& arg : args)
    slots.push_back(arg.bits);
  return FromSlots(std::move(slots));
}

uint64_t GuestVarArgs::NextDoubleword() {
  ++consumed_;
  switch (source_) {
    case Source::kContext: {
      const uint32_t slot = next_++;
      // Slot 1 reads Gpr(3) and slot 8 Gpr(10); slot 9 is loaded from r1 + 80 and slot 10 from r1
      // + 88.
      if (slot < kFirstStackSlot) return ctx_->Gpr(slot + 2).u64;
      return mem::Load64(
          base_, ctx_->r1.u32 + kFirstStackSlotOffset + kSlotSize * (slot - kFirstStackSlot));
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
  // Reading past the last host slot yields 0, though the index and consumed_ still advance.
  return index < host_.size() ? host_[index] : 0;
}

}  // namespace vdk::crt
