// One-line accessors of the world update's records (object descriptors, animation controllers,
// scene nodes, sectors) and a few value operations, reached through function tables of the
// console image. None checks its record.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

namespace tavo::engine::game {

// ---- Object descriptors (r3: the descriptor) ------------------------------------------------

// The update stamp (+0x14).
inline constexpr vdk::guest::Entry<0x8210E070, uint32_t(uint32_t descriptor)> kGetDescriptorStamp;
inline constexpr vdk::guest::Entry<0x8210E078, void(uint32_t descriptor, uint32_t stamp)>
    kSetDescriptorStamp;
// The wake level byte (+0x11).
inline constexpr vdk::guest::Entry<0x8210E0E0, uint8_t(uint32_t descriptor)> kGetWakeLevel;
// The behaviour flag word (+0x20).
inline constexpr vdk::guest::Entry<0x8210E0E8, uint32_t(uint32_t descriptor)> kGetBehaviourFlags;
// The activation threshold byte (+0x38).
inline constexpr vdk::guest::Entry<0x8210E0F0, uint8_t(uint32_t descriptor)>
    kGetActivationThreshold;
// The range byte (+0x37).
inline constexpr vdk::guest::Entry<0x8210E138, uint8_t(uint32_t descriptor)> kGetObjectRange;
// Bits of the flag byte (+0x29) as 0 or 1: 0x01 no sector, 0x02 parkable, 0x04 awake, 0x80 out of
// range.
inline constexpr vdk::guest::Entry<0x8210E080, uint32_t(uint32_t descriptor)> kIsNoSectorObject;
inline constexpr vdk::guest::Entry<0x8210E090, uint32_t(uint32_t descriptor)> kIsParkable;
inline constexpr vdk::guest::Entry<0x8210E0A0, uint32_t(uint32_t descriptor)> kIsAwake;
inline constexpr vdk::guest::Entry<0x8210E128, uint32_t(uint32_t descriptor)> kIsOutOfRange;
// Set the bit when the low byte of on is non-zero, else clear it.
inline constexpr vdk::guest::Entry<0x8210E0B0, void(uint32_t descriptor, uint32_t on)> kSetAwake;
inline constexpr vdk::guest::Entry<0x8210E0F8, void(uint32_t descriptor, uint32_t on)>
    kSetOutOfRange;

// ---- Animation controllers (r3: the controller) ---------------------------------------------

// Stores the value as a single-precision float (+0x70).
inline constexpr vdk::guest::Entry<0x8210E150, void(uint32_t controller, float frame)>
    kSetAnimationEndFrame;
// The hold byte (+0x154) and the to-end byte (+0x90).
inline constexpr vdk::guest::Entry<0x8210E158, uint8_t(uint32_t controller)> kGetAnimationHoldByte;
inline constexpr vdk::guest::Entry<0x8210E160, uint8_t(uint32_t controller)>
    kGetAnimationToEndByte;

// ---- Nodes and records (r3: the record) -----------------------------------------------------

// The word at +0 (several entries, also a record accessor of the entry module at 0x82100A68).
inline constexpr vdk::guest::Entry<0x8210E140, uint32_t(uint32_t record)> kReadWord0;
inline constexpr vdk::guest::EntrySet<kReadWord0, 0x8210E390, 0x8210E3B8, 0x8210E3C0, 0x82100A68>
    kReadWord0Entries;
// The word at +4 (a node's owner; also 0x82100A70).
inline constexpr vdk::guest::Entry<0x8210E148, uint32_t(uint32_t record)> kReadWord4;
inline constexpr vdk::guest::EntrySet<kReadWord4, 0x8210E398, 0x8210E3F8, 0x8210E410, 0x8210DCA0,
                                      0x82100A70>
    kReadWord4Entries;
// The word at +8: a node's first child (also 0x82100990).
inline constexpr vdk::guest::Entry<0x8210E1E0, uint32_t(uint32_t record)> kReadWord8;
inline constexpr vdk::guest::EntrySet<kReadWord8, 0x82100990> kReadWord8Entries;
// The word at +0x10: a node's child count.
inline constexpr vdk::guest::Entry<0x8210E388, uint32_t(uint32_t record)> kReadWord10;
// The word at +0x1C: a node's parent.
inline constexpr vdk::guest::Entry<0x8210E1D8, uint32_t(uint32_t record)> kReadWord1C;
// The word at +0x24: a node's global transform (also 0x8210DCA8 and 0x82100A78).
inline constexpr vdk::guest::Entry<0x8210E3A0, uint32_t(uint32_t record)> kReadWord24;
inline constexpr vdk::guest::EntrySet<kReadWord24, 0x8210DCA8, 0x82100A78> kReadWord24Entries;
// The node's flag word (+0x30) masked with 0x20: 0 or 0x20.
inline constexpr vdk::guest::Entry<0x8210E3A8, uint32_t(uint32_t node)> kIsNodeMarked;

// ---- Sectors (r3: the sector; its word +4 is its content record) ----------------------------

// The content record's stamp byte (+0x7E).
inline constexpr vdk::guest::Entry<0x8210E3C8, uint8_t(uint32_t sector)> kGetSectorStamp;
// Stores the low byte of the value.
inline constexpr vdk::guest::Entry<0x8210E3D8, void(uint32_t sector, uint32_t stamp)>
    kSetSectorStamp;
// The content record's first word (the first object cell), +0x3C (first link cell) and +0x44
// (link count).
inline constexpr vdk::guest::Entry<0x8210E3E8, uint32_t(uint32_t sector)> kGetSectorFirstObject;
inline constexpr vdk::guest::Entry<0x8210E400, uint32_t(uint32_t sector)> kGetSectorFirstLink;
inline constexpr vdk::guest::Entry<0x8210E418, uint32_t(uint32_t sector)> kGetSectorLinkCount;
// The scene layer's marked-node count (signed 16 bits).
inline constexpr vdk::guest::Entry<0x8210E1C8, int32_t()> kGetMarkedNodeCount;

// ---- Value operations -----------------------------------------------------------------------

// Copies the three words at source to destination.
inline constexpr vdk::guest::Entry<0x8210DC60, void(uint32_t destination, uint32_t source)>
    kAssignVector3;
// Copies the translation row of the transform (its words +0x34, +0x38, +0x3C) to out.
inline constexpr vdk::guest::Entry<0x8210DC80, void(uint32_t transform, uint32_t out)>
    kGetTransformPosition;
// The value with its sign bit cleared.
inline constexpr vdk::guest::Entry<0x8210E1B0, float(float value)> kAbsoluteFloat;

}  // namespace tavo::engine::game
