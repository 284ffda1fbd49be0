// The emulated PowerPC register file shared by every guest function, and the guest-function type.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vdk {

// One 64-bit register slot. 32-bit operations read the low half; on the little-endian host the
// narrower members alias the low bytes.
union PPCRegister {
  int8_t s8;
  uint8_t u8;
  int16_t s16;
  uint16_t u16;
  int32_t s32;
  uint32_t u32;
  int64_t s64;
  uint64_t u64;
  float f32;
  double f64;
};
static_assert(sizeof(PPCRegister) == 8);

// Summary-overflow, overflow and carry flags; each holds 0 or 1.
struct PPCXERRegister {
  uint8_t so;
  uint8_t ov;
  uint8_t ca;
};

// One condition field: four flag bytes.
struct PPCCRRegister {
  uint8_t lt;
  uint8_t gt;
  uint8_t eq;
  uint8_t so;
};
static_assert(sizeof(PPCCRRegister) == 4);

// A vector register holds its 16 guest-memory bytes reversed: the byte at the lowest guest
// address is u8[15], so guest element 0 is the host's highest 32-bit lane.
union alignas(16) PPCVRegister {
  uint8_t u8[16];
  uint16_t u16[8];
  uint32_t u32[4];
  int32_t s32[4];
  uint64_t u64[2];
  float f32[4];
};
static_assert(sizeof(PPCVRegister) == 16);

// The context of one guest thread. Field order is part of the contract.
struct alignas(16) PPCContext {
  PPCRegister r3;
  PPCRegister r0;
  PPCRegister r1;
  PPCRegister r2;
  PPCRegister r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17;
  PPCRegister r18, r19, r20, r21, r22, r23, r24, r25, r26, r27, r28, r29, r30, r31;
  uint64_t lr;
  PPCRegister ctr;
  PPCXERRegister xer;
  uint64_t reserved;  // raw guest-order word read by the last load-and-reserve
  uint32_t msr;
  PPCCRRegister cr0, cr1, cr2, cr3, cr4, cr5, cr6, cr7;
  uint32_t fpcr;             // image of the host MXCSR in force for this context
  uint32_t indirect_target;  // last indirect-call target handed to the resolver
  PPCRegister f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15;
  PPCRegister f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31;
  PPCVRegister v[128];

  // General register n (0..31) and floating-point register n, for code that indexes them.
  PPCRegister& Gpr(unsigned n) { return *GprSlot(this, n); }
  const PPCRegister& Gpr(unsigned n) const { return *GprSlot(const_cast<PPCContext*>(this), n); }
  PPCRegister& Fpr(unsigned n) { return *Slot<PPCRegister>(this, kF0Offset, n); }
  const PPCRegister& Fpr(unsigned n) const { return *Slot<PPCRegister>(this, kF0Offset, n); }
  PPCCRRegister& Cr(unsigned n) { return *Slot<PPCCRRegister>(this, kCr0Offset, n); }
  const PPCCRRegister& Cr(unsigned n) const { return *Slot<PPCCRRegister>(this, kCr0Offset, n); }

 private:
  static constexpr size_t kR4Offset = 32;
  static constexpr size_t kF0Offset = 336;
  static constexpr size_t kCr0Offset = 292;

  template <typename T>
  static T* Slot(const PPCContext* c, size_t first, unsigned n) {
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<PPCContext*>(c));
    return reinterpret_cast<T*>(bytes + first + sizeof(T) * n);
  }
  static PPCRegister* GprSlot(PPCContext* c, unsigned n) {
    switch (n) {
      case 0: return &c->r0;
      case 1: return &c->r1;
      case 2: return &c->r2;
      case 3: return &c->r3;
      default: return Slot<PPCRegister>(c, kR4Offset, n - 4);
    }
  }
};

static_assert(offsetof(PPCContext, r3) == 0);
static_assert(offsetof(PPCContext, r0) == 8);
static_assert(offsetof(PPCContext, r4) == 32);
static_assert(offsetof(PPCContext, r31) == 248);
static_assert(offsetof(PPCContext, lr) == 256);
static_assert(offsetof(PPCContext, cr0) == 292);
static_assert(offsetof(PPCContext, f0) == 336);
static_assert(offsetof(PPCContext, v) % 16 == 0);

// Every guest function: the thread's context and the base of guest memory. Arguments and
// results travel in the context's registers.
using GuestFunction = void (*)(PPCContext& ctx, uint8_t* base);

}  // namespace vdk
