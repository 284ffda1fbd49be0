// The object sound block's handlers: size, check, copy, creation, release of its saved values and
// field accessors. Most are reached through the image's tables of per-object block handlers.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// Returns 16, the block's size.
inline constexpr vdk::guest::Entry<0x8211DD98, uint32_t()> kGetSoundSourceBlockSize;
// Reports error 14 for a null object, else 15 when it has no block.
inline constexpr vdk::guest::Entry<0x8211DDE8, void(uint32_t object)> kCheckSoundSourceBlock;
// Copies the 16 bytes of the source object's block over the destination object's block.
inline constexpr vdk::guest::Entry<0x8211DE88, void(uint32_t destination, uint32_t source)>
    kCopySoundSourceBlock;
// Gives the object a new block (error 14 for a null object; error 13, then a replacement without
// freeing, when it has one) and registers its fields.
inline constexpr vdk::guest::Entry<0x8211DF88, void(uint32_t object)> kCreateSoundSourceBlock;
// Reports as the check does, then drops the block's saved values (the block stays attached).
inline constexpr vdk::guest::Entry<0x8211E030, void(uint32_t object)> kReleaseSoundSourceBlock;
// Drops the saved values of the block's +0, +4 and +8 (tag 50).
inline constexpr vdk::guest::Entry<0x8211DF40, void(uint32_t block)> kDropSoundSourceValues;
// 16 bytes from the engine allocator (first channel), filled with the sound engine's default
// record, +12 = 0; returns the block (0, nothing written, when the allocator has none).
inline constexpr vdk::guest::Entry<0x8211DDA0, uint32_t()> kAllocSoundSourceBlock;
// Saves the block's +0 and +4 as words and +8 as a byte, tag 50, in the saved-value registry.
inline constexpr vdk::guest::Entry<0x8211DEF0, void(uint32_t block)> kRegisterSoundSourceValues;

// The block's fields. GetSoundRecordWord0 is also known as LoadAnimationWord0; the second getter
// of word +4 (0x8211DED0) is LoadAnimationWord4 (both in animation_words.cpp).
inline constexpr vdk::guest::Entry<0x8211DEC0, uint32_t(uint32_t block)> kGetSoundRecordWord0;
inline constexpr vdk::guest::Entry<0x8211DEC8, void(uint32_t block, uint32_t value)>
    kSetSoundRecordWord0;
inline constexpr vdk::guest::Entry<0x8211DED0, uint32_t(uint32_t block)> kLoadAnimationWord4;
inline constexpr vdk::guest::Entry<0x8211DED8, void(uint32_t block, uint32_t value)>
    kSetSoundRecordWord4;
inline constexpr vdk::guest::Entry<0x8211E180, uint32_t(uint32_t block)> kGetSoundRecordWord4;
inline constexpr auto& kLoadAnimationWord0 = kGetSoundRecordWord0;
// The block's scene node (+12), or 0 (kSetLinkNode stores it). Also known as GetComponent10Node:
// the block is the object's component 10.
inline constexpr vdk::guest::Entry<0x8211DEE0, uint32_t(uint32_t block)> kGetSoundSourceNode;
inline constexpr auto& kGetComponent10Node = kGetSoundSourceNode;
// Returns the word at +36 of the record it is given.
inline constexpr vdk::guest::Entry<0x8211E188, uint32_t(uint32_t record)> kGetWord36;
// Does nothing.
inline constexpr vdk::guest::Entry<0x8211DF38, void()> kSoundSourceBlockNoOp;

}  // namespace tavo::motion::animation
