// Short members of core runtime records whose main code lives elsewhere: the rate meter's
// restart, accessors of pointer and slot vectors, core and worker-pool queries, the reference
// holder, a flag-bit test, the string wire mode, the clock's resolution, argument-dropping
// forwarders and the destructor bodies and constructors of small polymorphic classes. The
// named-entry table's accessors are in named_entry_table.h.
#pragma once

#include <cstdint>

#include "online/foundation/text/encoding.h"

namespace tavo::online::core_runtime {

// total, windowMax, windowSum, the buckets and lastTime 0; windowMin all ones; startTime = start;
// window = window when non-zero. No lock.
void RateMeterRestart(uint32_t meter, uint64_t start, uint64_t window);
// Writes 1000 (framework time counts milliseconds) as a 64-bit value.
void ClockTicksPerSecond(uint32_t result);

// A bit stream (foundation::BitStreamRecord) over its PooledBuffer. SyncLimit: the size cut to
// the capacity, then the bit limit size x 8 (wrapping). Clear: size, bit limit and byte position
// 0, bit index 7; the error byte kept. HasRoomToAppend: 1 when the cursor (byte position x 8 -
// bit index + 7 bits consumed) is at the bit limit and capacity x 8 holds `bits` more (in 64
// bits, so no sum wraps), else 0.
void BitStreamSyncLimit(uint32_t stream);
void BitStreamClear(uint32_t stream);
uint32_t BitStreamHasRoomToAppend(uint32_t stream, uint32_t bits);

// A pointer vector {word, first, last}: the element at index below the count (else 0); the first
// element whose name (its word 1) equals `name` by strcmp (else 0; a nameless element matches
// nothing). A last below first, or not a whole number of elements past it, counts as empty.
uint32_t PointerVectorGetAt(uint32_t vector, uint32_t index);
uint32_t PointerVectorFindByName(uint32_t vector, uint32_t name);
// The slot vector {first, last} at the owner's words 8 and 9: its count; the address of slot
// index, or of the process-wide null slot (reads 0) at or past the count.
uint32_t SlotVectorCount(uint32_t owner);
uint32_t SlotVectorItemAt(uint32_t owner, uint32_t index);
// The vector {first, last} of 32-bit elements the owner's word 13 points to: count - 1, 0 when
// there is no vector.
int32_t LastIndexOfList(uint32_t owner);

// 1 when the worker pool's mode is 0 (the core passes its pool); 1 when the calling thread is the
// core's thread (the core passes the id it records).
uint32_t IsWorkerPoolIdle(uint32_t pool);
uint32_t IsCoreThread(uint32_t core_thread_id);

// Object stored and AddRef'd (slot 1), the flag and the word 0. Returns the holder.
uint32_t RefHolderInit(uint32_t holder, uint32_t object);
// 0 when bit 3 of the record's word 2 is set and bit 2 is clear, else 1.
uint32_t FlagBitsTest(uint32_t record);

// The string marshalling's wire mode (1 at start), changed unless its lock byte is set.
void SetStringWireMode(uint32_t mode);
uint32_t GetStringWireMode();
void SetStringWireModeLock(uint8_t locked);

// Three lines on the framework's trace output: the text (at most 200 characters of it) with the
// numbers 1, 3, 10 and 55159, then the banner's fixed text twice.
inline constexpr char kFrameworkBannerText[] = "online framework";
void PrintFrameworkBanner(uint32_t text);

// The UTF-8 decoder without the first argument (two identical copies).
inline int32_t Utf8ToUtf16Forward(uint32_t, uint32_t source, uint32_t destination,
                                  uint32_t capacity) {
  return foundation::Utf8ToUtf16(source, destination, capacity);
}
inline int32_t Utf8ToUtf16ForwardB(uint32_t owner, uint32_t source, uint32_t destination,
                                   uint32_t capacity) {
  return Utf8ToUtf16Forward(owner, source, destination, capacity);
}

// Small polymorphic classes: tables (slot 0 the deleting destructor each; the storage back to the
// framework allocator unless noted).
enum class RuntimeSmallClass : uint32_t {
  kTraceOutput = 0,
  kEmptyBaseA,
  kEmptyBaseB,
  kEmptyBaseC,  // freed to the C runtime heap
  kHolder,      // releases its word 2, freed to the C runtime heap
  kTraceChannel,
  kTraceChannelDerived,
  kCount,
};
uint32_t RuntimeSmallClassTable(RuntimeSmallClass cls);
// The destructor bodies: the class's table back.
void TraceOutputDestroy(uint32_t object);
// The trace channel's: its table back, then its owned members deleted (slot 0, flag 1) when
// present: the trace line header (+8), the output object (+4), the third member (+12). The
// derived channel's: its own table back, then the channel's.
void TraceChannelDestroy(uint32_t channel);
void TraceChannelDerivedDestroy(uint32_t channel);
void EmptyBaseDestroyA(uint32_t object);
void EmptyBaseDestroyB(uint32_t object);
// Table back; the storage to the C runtime heap on flag bit 0. Returns the object.
uint32_t EmptyBaseDeletingDestroy(uint32_t object, uint32_t flags);
// Release (slot 2) of the object in word 2; then as above.
uint32_t HolderDeletingDestroy(uint32_t object, uint32_t flags);
inline void NoOperationA() {}
inline void NoOperationB() {}
inline uint32_t ReturnZero() {
  return 0;
}

}  // namespace tavo::online::core_runtime
