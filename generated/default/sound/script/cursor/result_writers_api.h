// Result writers: store a value through a bound slot, into its plain place or through the
// parameter's setter (which tells the listeners afterwards). A slot left by a refused binding
// stores nothing.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>

#include "sound/script/cursor/result_slots_api.h"

namespace tavo::sound::script {

void WriteIntResult(const ResultSlot& slot, int32_t value);
// value: the float's 32-bit pattern, stored as it is in a place.
void WriteFloatResultBits(const ResultSlot& slot, uint32_t value);
void WriteFloatResult(const ResultSlot& slot, float value);
// The byte at the place; the other three bytes of its cell are left.
void WriteBoolResult(const ResultSlot& slot, uint8_t value);
void WriteByteResult(const ResultSlot& slot, uint8_t value);
// Plain places only.
void WriteShortResult(const ResultSlot& slot, uint16_t value);
// id: the two words, first word in the high half.
void WriteId64Result(const ResultSlot& slot, uint64_t id);
// text: a zero-terminated guest text. A place holding no string object stores nothing.
void WriteStringResult(const ResultSlot& slot, uint32_t text);
// Plain places keep one hold per stored handle on the run's source record and the host object's
// held-handle count; parameters just store.
void WriteHandleResult(const HandleResultSlot& slot, uint32_t handle);

// The run's source record (the instance's context object) keeps the holds on handles that runs
// store: one more hold, one hold less, and a handle registered for a host object with a count.
inline constexpr vdk::guest::Method<5, uint32_t(uint32_t record, uint32_t handle)>
    kHoldScriptHandle;
inline constexpr vdk::guest::Method<6, uint32_t(uint32_t record, uint32_t handle)>
    kReleaseScriptHandle;
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t record, uint32_t handle, uint32_t host,
                                                uint32_t count)>
    kRegisterScriptHandle;

// Plain stores (function-table entries); each B is the same operation.
void StoreWordAt(uint32_t address, uint32_t word);
void StoreWordAtB(uint32_t address, uint32_t word);
void StoreShortAt(uint32_t address, uint16_t value);
void StoreShortAtB(uint32_t address, uint16_t value);

}  // namespace tavo::sound::script
