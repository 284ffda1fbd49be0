// Small framework objects of the foundation (classes_records.h): the flag object, the
// recursive ownership counter, object release operations and holders, bound callbacks, the
// 32-bit value word, the byte-ratio statistic, fixed-width hexadecimal, the lifecycle state tests
// and two members of the keyed cipher.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// --- Flag object ----------------------------------------------------------------------------

// Base or derived table, flag 0.
uint32_t FlagObjectBaseInit(uint32_t object);
uint32_t FlagObjectInit(uint32_t object);
// The destructor body: the base table back. Alias: FlagObjectBaseResetB.
void FlagObjectBaseReset(uint32_t object);
// An 8-byte record of a class of its own {table, false} (the same layout).
uint32_t FlagRecordInit(uint32_t object);

// --- Recursive owner ------------------------------------------------------------------------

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

// --- Release operations and holders ---------------------------------------------------------

// The object the word at `pointer` holds: its slot 1, then slot 0 with flag 1.
void CloseAndDeleteObject(uint32_t owner, uint32_t pointer);
// Slot 1 only while the owner's state word is 2; then slot 0 with flag 1 when there is an object.
void CloseIfActiveAndDelete(uint32_t owner, uint32_t pointer);
// The guest code address of CloseAndDeleteObject (a deleter holder's function).
uint32_t CloseAndDeleteObjectAddress();
// Deleter CloseAndDeleteObject, object.
void DeleterHolderInit(uint32_t holder, uint32_t object);
// Table, owned object 0.
uint32_t OwningHolderInit(uint32_t holder);
// Table back; the owned object deleted (slot 0, flag 1) when there is one.
void OwningHolderDestroy(uint32_t holder);
// The bound callback's function (a guest code address) with object + adjustment; its result.
uint32_t InvokeBoundCallback(uint32_t callback, uint32_t object);
// Release (slot 2) of the object; the functor is not read.
void ReleaseFunctor(uint32_t functor, uint32_t object);
void ReleaseSelf(uint32_t object);

// --- Value word (u32, wrapping) -------------------------------------------------------------

void ValueWordClear(uint32_t word);
void ValueWordSet(uint32_t word, uint32_t value);
void ValueWordCopy(uint32_t word, uint32_t other);
uint32_t ValueWordGet(uint32_t word);
uint32_t ValueWordAdd(uint32_t word, uint32_t value);
uint32_t ValueWordSubtract(uint32_t word, uint32_t value);
// The result word gets a + v / a - v (a is a word's address, v a value).
void ValueWordSum(uint32_t result, uint32_t a, uint32_t value);
void ValueWordDifference(uint32_t result, uint32_t a, uint32_t value);
// The words' difference a - b and their comparisons (a and b are words' addresses).
uint32_t ValueWordDistance(uint32_t a, uint32_t b);
bool ValueWordEquals(uint32_t a, uint32_t b);
bool ValueWordDiffers(uint32_t a, uint32_t b);

// --- Byte ratio -----------------------------------------------------------------------------

// The first and second totals + each PooledBuffer's PooledBufferSize, modulo 2^32;
// returns the new second total.
uint32_t ByteRatioAdd(uint32_t stats, uint32_t first_buffer, uint32_t second_buffer);
// second / first; kByteRatioNone while the first total is 0.
inline constexpr float kByteRatioNone = 1.0f;
float ByteRatio(uint32_t stats);

// --- Hexadecimal, lifecycle tests, keyed cipher ---------------------------------------------

// BytesToHex of 16 and 8 bytes: 1, or 0 with nothing written when out_size < 2 count + 1.
uint32_t FormatHex16(uint32_t bytes, uint32_t out, uint32_t out_size);
uint32_t FormatHex8(uint32_t bytes, uint32_t out, uint32_t out_size);

// On a LifecycleObject itself: its state is Stopping or StopPending / is Stopped.
bool LifecycleIsStopping(uint32_t object);
bool LifecycleIsStopped(uint32_t object);

// The saved permutation over the working one, both indices 0.
void KeyedCipherResetState(uint32_t cipher);
// Exchanges the bytes at two guest addresses.
void SwapTwoBytes(uint32_t a, uint32_t b);

}  // namespace tavo::online::foundation
