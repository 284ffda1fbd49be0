// Holders that own one keyed transform and delete it with themselves (strings::CipherHolderRecord
// shape: class identity, the owned object or 0): the owned-object holder of a keyed hasher whose
// key no setting names, and the cipher holder (its class is strings/memory/owning_holders.h's).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/strings/memory/strings_memory_records.h"

namespace tavo::online::serialisation {

// The owned-object holder has the cipher holder's shape.
using OwnedObjectHolderRecord = strings::CipherHolderRecord;

// Storage of the HMAC-MD5 hasher the owned-object holder owns (category 3).
inline constexpr uint32_t kOwnedHasherSize = 176;
// Bytes of the hasher's key (the HMAC-MD5 digest length).
inline constexpr uint32_t kOwnedHasherKeyLength = 16;

// The owned-object holder's class: slot 0 its deleting destructor (the owned object, when not 0,
// deleted through its slot 0 with flags 1; on flag bit 0 the holder freed, category 3).
uint32_t OwnedObjectHolderTable();
uint32_t OwnedObjectHolderDelete(uint32_t holder, uint32_t flags);
inline constexpr vdk::guest::Entry<kCipherRun.Address(38), uint32_t(uint32_t, uint32_t)>
    kOwnedObjectHolderDeleteEntry;

// The holder owning a new HMAC-MD5 keyed hasher (key lengths 8 to 64) keyed with 16 bytes of the
// system's secure source, so each holder of each run holds a key nobody can derive from the
// clock. A hasher whose storage cannot be had leaves the holder empty (logged). Returns holder.
uint32_t CreateTimeSeededHasher(uint32_t holder);

// The cipher holder owning a new keyed cipher (kKeyedCipherObjectSize bytes, category 3) keyed
// with the byte array `key`. A key outside 5..64 bytes is refused: the cipher keeps its default
// key, and the refusal is logged (the key's length only) and reported as the calling thread's
// system error kSystemErrorOutOfRange with the length as detail. Storage that cannot be had
// leaves the holder empty (logged, the same error with detail 0). Returns the holder.
uint32_t CreateCipherHolder(uint32_t holder, uint32_t key);

}  // namespace tavo::online::serialisation
