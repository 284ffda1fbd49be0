// The ordered maps, sets and lists built on the sound tree, and the one tree lock every erase
// takes.
#pragma once

#include <cstdint>

#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework {

// ---- The tree lock: one sound lock for every node removal of every tree (each writes the
// shared nil node's parent link).

// The lock block held in the word at `slot`; when the word is 0 a lock is made first (with
// kCreateSoundLock) and stored there. 0 when no lock can be made (the word stays 0).
uint32_t GetSoundTreeLock(uint32_t slot);
// Enters the tree lock (made on first use); returns the lock block entered, 0 when none could be
// made (the removal then runs unlocked). Leave takes that block back: a removal leaves exactly
// the lock it entered, even when another thread has made the lock in between.
uint32_t SoundTreeLockEnter();
void SoundTreeLockLeave(uint32_t entered);

// ---- Descriptors of the element kinds the engine's maps and sets use (plain keys and values;
// trees whose elements own memory pass their own copy and destroy functions).

// A set of 32-bit words ordered unsigned (addresses, handles): 20-byte nodes.
inline constexpr SoundTreeDescriptor kSoundAddressSet{SoundTreeKeyKind::kUnsigned32, 20};
// A map from an unsigned 32-bit key to one word: 24-byte nodes.
inline constexpr SoundTreeDescriptor kSoundUnsignedWordMap{SoundTreeKeyKind::kUnsigned32, 24};
// A map from a signed 32-bit key to one word: 24-byte nodes.
inline constexpr SoundTreeDescriptor kSoundSignedWordMap{SoundTreeKeyKind::kSigned32, 24};
// A map from a SoundId to one word: 32-byte nodes (id at +16, word at +24, 4 bytes unused).
inline constexpr SoundTreeDescriptor kSoundIdWordMap{SoundTreeKeyKind::kId64, 32};

// Sets and maps keyed by a SoundString (the key word at +16): an inserted key is a copy of the
// given string, an erased one releases its text unless it is the shared empty buffer. A name
// whose text cannot be copied is not inserted (the copy functions return false).
bool SoundNameElementCopy(uint32_t element, uint32_t source);      // the string alone
bool SoundNameWordElementCopy(uint32_t element, uint32_t source);  // the string and a word
void SoundNameElementDestroy(uint32_t element);
inline constexpr SoundTreeDescriptor kSoundNameSet{SoundTreeKeyKind::kName, 20,
                                                   &SoundNameElementCopy, &SoundNameElementDestroy};
inline constexpr SoundTreeDescriptor kSoundNameWordMap{
    SoundTreeKeyKind::kName, 24, &SoundNameWordElementCopy, &SoundNameElementDestroy};

// ---- Lists (sentinel node from kSoundAlloc; nodes of next, previous, value).

// An empty list; false (sentinel 0) when the sentinel cannot be allocated.
bool SoundListConstruct(vdk::GuestPtr<SoundList> list);
// Appends the value; false (nothing changes) when the node cannot be allocated.
bool SoundListPushBack(vdk::GuestPtr<SoundList> list, uint32_t value);
// Unlinks and frees the node; the following node.
uint32_t SoundListErase(vdk::GuestPtr<SoundList> list, uint32_t node);
// Frees every node (bounded by the count); the list is empty afterwards.
void SoundListClear(vdk::GuestPtr<SoundList> list);
// Clears the list, frees its sentinel, sets the sentinel and the count to 0.
void SoundListDestroy(vdk::GuestPtr<SoundList> list);

}  // namespace tavo::sound::framework
