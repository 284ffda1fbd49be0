// The recursive owner (classes_records.h): the nesting counter of a lock taken elsewhere, with
// the thread that took it first; its table in class_tables.h.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Count 0, owner 0, mode 1, auxiliary word 0.
uint32_t RecursiveOwnerInit(uint32_t owner);
void RecursiveOwnerSetMode(uint32_t owner, uint32_t value);
void RecursiveOwnerSetAux(uint32_t owner, uint32_t value);
void RecursiveOwnerClearAux(uint32_t owner);
// At count 0 the owner becomes the calling thread; count + 1. No wait: the caller holds the lock
// the counter stands for.
void RecursiveOwnerAcquire(uint32_t owner);
// At count 1 (or 0, an unmatched release) count and owner 0; else count - 1.
void RecursiveOwnerRelease(uint32_t owner);
bool RecursiveOwnerIsHeldByCaller(uint32_t owner);

}  // namespace tavo::online::foundation
