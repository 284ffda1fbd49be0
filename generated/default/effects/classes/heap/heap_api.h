// The effect object heap: a compacting 1 MiB heap whose objects are named by handles. An address
// from ResolveEffectHandle is good only until the next allocation or free (or any call that may
// reach one): resolve again after each.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/entry.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes {

// A new zero-filled object of size data bytes; its handle, or 0 when the registry holds 5000
// objects, the size exceeds 0xFFFF0, or no free range takes the block even after compacting. May
// compact the heap (every other object moves). Also AllocEffectBlock.
inline constexpr vdk::guest::Entry<0x821AC0B0, uint32_t(uint32_t size)> kAllocEffectObject;
inline constexpr auto kAllocEffectBlock = kAllocEffectObject;
// The guest address of the object's data (its block + 16), or 0 for a handle not registered.
inline constexpr vdk::guest::Entry<0x821ABC88, uint32_t(uint32_t handle)> kResolveEffectHandle;
// Returns the object's block to the free list; an unregistered handle is ignored. May compact the
// heap. Also ReleaseEffectBlock.
inline constexpr vdk::guest::Entry<0x821ABE70, void(uint32_t handle)> kFreeEffectObject;
inline constexpr auto kReleaseEffectBlock = kFreeEffectObject;
// Slides every registered block down to the region start (address order kept) and leaves one
// free range at the top.
inline constexpr vdk::guest::Entry<0x821ABD38, void()> kCompactEffectHeap;
// Forgets every object: count 0, next handle 1, one free range over the whole region.
inline constexpr vdk::guest::Entry<0x821ABCE8, void()> kResetEffectHeap;
// Copies bytes / 4 words from source to destination in ascending order (a destination below an
// overlapping source comes out right).
inline constexpr vdk::guest::Entry<0x821ABC60,
                                   void(uint32_t destination, uint32_t source, uint32_t bytes)>
    kCopyWordsForward;

// The data size of the registered object handle names (its block size less the 16-byte header),
// or 0 when no registered object has that handle or its entry names no sound run of the region.
// Kinds bound their element walks by it (the count a record holds is data like any other).
uint32_t EffectObjectDataSize(uint32_t handle);

// The handle of the heap object whose data starts at object (its block header's handle, checked
// against the registry), or 0 when object is no live heap object's. Code that holds its own
// object's address across a call that may allocate or free finds it again through this handle.
uint32_t EffectHandleOfObject(uint32_t object);

// ---- The kinds' element arrays -----------------------------------------------------------------
// A kind keeps its elements in one heap object. Walks stop at the array the object really holds,
// whatever the instance's count word says, and array sizes are computed wide.

// Elements of element_size bytes that the object named handle holds (0 for no such object).
inline uint32_t EffectObjectCapacity(uint32_t handle, uint32_t element_size) {
  if (handle == 0 || element_size == 0) return 0;
  return EffectObjectDataSize(handle) / element_size;
}

// count, cut to the elements the object named handle holds.
inline uint32_t BoundedElementCount(uint32_t count, uint32_t handle, uint32_t element_size) {
  const uint32_t capacity = EffectObjectCapacity(handle, element_size);
  return count < capacity ? count : capacity;
}

// Whether count elements (their byte size computed in 64 bits) fit the largest object the heap can
// ever hold (0xFFFF0 bytes): a larger array is refused as a failed allocation before the heap is
// asked, since the 32-bit product could wrap to a small size that the heap would grant.
constexpr bool ElementArrayFits(uint64_t count, uint64_t element_size) {
  return count * element_size <= kEffectObjectMaxSize;
}

// A handle for a zeroed array of count elements, or 0 when it does not fit (above) or the heap
// refuses it.
inline uint32_t AllocElementArray(uint32_t count, uint32_t element_size) {
  if (!ElementArrayFits(count, element_size)) return 0;
  return kAllocEffectObject(count * element_size);
}

// True when any of size bytes from address lies inside the heap region: such bytes may move at
// every allocation and free.
constexpr bool OverlapsEffectHeap(uint32_t address, uint32_t size) {
  return address < kEffectHeapEnd && uint64_t{address} + size > kEffectHeapStart;
}

// ---- Checking mode ------------------------------------------------------------------------------

// The moving mode: while on, every AllocEffectObject and FreeEffectObject ends by moving every
// live block (packed end to end at an offset that changes on every move; no block lands where it
// was after either of the last two moves, so an allocation followed by a free does not restore
// the old layout) and filling the free space with kEffectHeapPoison, so that an address kept
// across such calls reads poison or another object. Handles stay; only addresses change. Off by default; the environment variable
// TAVO_EFFECT_HEAP_MOVING=1 turns it on at start-up (the whole effects suite can run under it).
void SetEffectHeapMovingMode(bool on);
bool EffectHeapMovingMode();
inline constexpr uint32_t kEffectHeapPoison = 0xDEADBEEF;

// Turns the moving mode on for a scope and restores the previous setting after it.
class ScopedEffectHeapMoving {
 public:
  explicit ScopedEffectHeapMoving(bool on = true) : previous_(EffectHeapMovingMode()) {
    SetEffectHeapMovingMode(on);
  }
  ~ScopedEffectHeapMoving() { SetEffectHeapMovingMode(previous_); }
  ScopedEffectHeapMoving(const ScopedEffectHeapMoving&) = delete;
  ScopedEffectHeapMoving& operator=(const ScopedEffectHeapMoving&) = delete;

 private:
  bool previous_;
};

// Checks the heap's invariant: counts in range; every registered block 16-aligned inside the
// region with a size of at least 16, a multiple of 16, and a header holding its handle and size;
// handles nonzero, distinct and below the next handle; every free range inside the region with
// size = end - start; every byte of the region in exactly one block or free range. Returns an
// empty string when it holds, else a description of the first fault found.
std::string CheckEffectHeap();

}  // namespace tavo::effects::classes
