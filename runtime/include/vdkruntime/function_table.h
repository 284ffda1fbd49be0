// The function table: one 8-byte host pointer per 4-byte slot of the guest code range, kept in
// guest memory directly after the image; and beside it, on the host, the typed table: for each
// slot whose function was registered with a C++ signature, that typed host function and a tag
// naming its signature, so that a call that knows the signature can skip the register convention.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include <vdk/ppc/image.h>

namespace vdk::runtime {

// True when the table serves the target: its distance above the code base, low bits cleared, is
// within the served range. A target below the code base wraps to a large distance.
inline bool FunctionTableServes(uint32_t target) {
  return ((target - image::kCodeBase) & ~3u) <= image::kIndirectRange;
}

// Slot of a served target (a branch ignores the low two bits of its target).
inline uint32_t FunctionTableSlot(uint32_t target) {
  return (target - image::kCodeBase) >> 2;
}

// Host location of the entry for a served target (no range test). A misaligned target reads the
// entry of its slot.
inline uint8_t* FunctionTableEntry(uint8_t* base, uint32_t target) {
  return base + image::kFunctionTableBase + uint64_t{(target - image::kCodeBase) & ~3u} * 2;
}

inline GuestFunction ReadFunctionTable(uint8_t* base, uint32_t target) {
  GuestFunction fn;
  std::memcpy(&fn, FunctionTableEntry(base, target), sizeof fn);
  return fn;
}

// A typed host function as the typed table holds it: the function's address (cast back to its
// own type before the call) and its signature's tag. Both null for a function without one (a
// raw function, a variadic one, a test double).
using AnyFunction = void (*)();
struct TypedFunction {
  AnyFunction fn = nullptr;
  const void* tag = nullptr;
};

// The tag of a signature: the address of a variable of its own, one per signature in the program
// (writable, so that no linker folds two of them into one).
template <typename Signature>
struct SignatureTag {
  static inline char tag = 0;
};
template <typename Signature>
inline const void* TagOf() {
  return &SignatureTag<Signature>::tag;
}

namespace detail {
inline constexpr uint32_t kFunctionTableSlots = image::kFunctionTableSize / 8;
// Plain fields read and written through std::atomic_ref, so that the table has a trivial constructor:
// it is zero-initialised without code, whatever the compiler's limits on constant evaluation.
struct TypedSlot {
  const void* tag;
  AnyFunction fn;
};
// Host memory, zero until written (the pages of untouched slots are never backed). Only one guest
// memory exists at a time; the table describes its function table.
extern TypedSlot g_typed_table[kFunctionTableSlots];
}  // namespace detail

// The typed function of Signature at a served target, or null when the slot has none of that
// signature. One load and one compare of the slot's tag.
template <typename Signature>
inline Signature* TypedTableFunction(uint32_t target) {
  detail::TypedSlot& slot = detail::g_typed_table[FunctionTableSlot(target)];
  if (std::atomic_ref(slot.tag).load(std::memory_order_acquire) != TagOf<Signature>())
    return nullptr;
  return reinterpret_cast<Signature*>(std::atomic_ref(slot.fn).load(std::memory_order_relaxed));
}

// Writes the entry for a served target. The slot's typed function is set to typed (none by
// default), so a function written over another, a test double for example, answers calls of every
// kind.
void WriteFunctionTable(uint8_t* base, uint32_t target, GuestFunction fn, TypedFunction typed = {});

// The typed function of a served target's slot (for diagnostics and tests).
TypedFunction ReadTypedTable(uint32_t target);

// Empties the typed table: guest memory calls it when it is made and when it goes, as a new
// function table starts empty.
void ClearTypedTable();

// Commits the table's region in the active guest memory (whose base must be base) and copies the
// image description's mapping table into it, reading up to and including the terminating zero
// pair. The description must agree with the fixed layout (code base, table after the image).
// Entries outside the served range, not on a 4-byte boundary or without a function are refused
// with a log line on "cpu" and the rest are still copied; returns false when anything was refused
// or the table could not be set up. The mapping table has no signatures: the registry writes the
// typed functions afterwards.
bool FillFunctionTable(uint8_t* base, const PPCImageInfo& info);

}  // namespace vdk::runtime
