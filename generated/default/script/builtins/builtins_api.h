// Script built-ins of the first family: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {
struct Transform;  // transform_records.h
struct Vector3;    // transform_records.h
}  // namespace tavo::engine::transform

namespace tavo::script::builtins {

// ---- Node placement and orientation ----------------------------------------------------------

// Applies every queued node-placement request in queue order and empties the queue (the
// per-frame step, right after the game-state update). Also known as RunDeferredScriptRequests.
inline constexpr vdk::guest::Entry<0x82246F60, void()> kDrainNodePlacementQueue;

// A direction of three floats passed by value: x and y in one register (x in the high half), z
// in the high half of the next.
struct PackedVector {
  uint64_t xy;
  uint64_t z;
};
PackedVector PackVector(float x, float y, float z);
PackedVector PackVector(vdk::GuestPtr<engine::transform::Vector3> v);

// Turns the transform so that the mode's primary axis follows A and a second axis leans towards
// B (modes 0 to 5; the low 16 bits of mode count), keeping each row's length and the
// translation.
inline constexpr vdk::guest::Entry<
    0x82245DE0, void(vdk::GuestPtr<engine::transform::Transform> transform, uint64_t a_xy,
                     uint64_t a_z, uint64_t b_xy, uint64_t b_z, uint32_t mode)>
    kOrientTransformByVectors;

// The name of the last level requested by name (30 bytes, read by the front end, the saves and
// level progress).
inline constexpr uint32_t kLastLevelName = 0x82BF7480;
inline constexpr uint32_t kLastLevelNameSize = 30;

// A switch byte of the image's data: 1 makes a level change by name also run the front-end step
// and set the loading text; a level-flow procedure writes it.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLoadingTextSwitch{0x82839516};
// The image text a level change passes on as the loading-screen text under that switch; the
// auto-save writes under the same name.
inline constexpr uint32_t kLoadingText = 0x82886618;

// The image's integer format text (a signed decimal), which the level loader's sound-set names
// use too.
inline constexpr uint32_t kIntegerFormat = 0x8200922C;

}  // namespace tavo::script::builtins

// ---- Script state change, counted loops and the faults of the first family's built-ins -------
namespace tavo::script::builtins {

// Makes state the instance's current one when it is not already; with keep_going 0 (low byte)
// the open counted loops are abandoned and the procedure status asks for the rules to restart.
inline constexpr vdk::guest::Entry<0x8223C6D0,
                                   void(uint32_t instance, uint32_t state, uint32_t keep_going)>
    kChangeScriptState;

// (The script faults these built-ins report are interpreter_error_codes.h's.)

// ---- Path slots (the table of up to ten paths; slots handed out in order 0, 1, 2 ...) --------

// Empties the table: the next AddPathSlot hands out slot 0 again (level start and load). Also
// known as ClearScriptRenderFlag.
inline constexpr vdk::guest::Entry<0x8223FE70, void()> kResetPathSlotCount;
// No points, the capacity limited to 40, the owner, and the default limits and words.
inline constexpr vdk::guest::Entry<0x8223FE80,
                                   void(uint32_t slot, uint32_t capacity, uint32_t owner)>
    kInitPathSlot;
// The next slot initialised for the owner (a scene node); -1 when ten are in use.
inline constexpr vdk::guest::Entry<0x8223FEE8, int32_t(uint32_t capacity, uint32_t owner)>
    kAddPathSlot;
// Points, owner, mask and shape cleared; every point of the capacity inactive.
inline constexpr vdk::guest::Entry<0x8223FF28, void(uint32_t slot)> kResetPathSlot;
// Appends the three floats at the address as an active point, unless the slot is full.
inline constexpr vdk::guest::Entry<0x8223FF80, void(uint32_t slot, uint32_t position)>
    kAppendPathPoint;
// The shape word, the three values (z lowered to at most x and y, written back) and the widths.
inline constexpr vdk::guest::Entry<0x82240048, void(uint32_t slot, uint32_t shape, uint32_t values,
                                                    float width_1, float width_2)>
    kSetPathSlotShape;
inline constexpr vdk::guest::Entry<0x822400F8, void(uint32_t slot, uint32_t point, uint32_t on)>
    kSetPathPointFlag;
// 1 when a slot in use belongs to the owner.
inline constexpr vdk::guest::Entry<0x82240128, uint32_t(uint32_t owner)> kIsPathSlotOwner;
// Activates the first inactive, stamped point whose delay has passed; 1 when one was. Also known
// as ReactivatePointListEntry.
inline constexpr vdk::guest::Entry<0x82240170, uint32_t(uint32_t slot)> kActivateDuePathPoint;
// (Slot numbers outside 0..9 name no slot: every service ignores them.)

// ---- Object key values and sort comparators --------------------------------------------------

// Stores the 16-bit value under the key in the model record's table of four keys (replacing
// the key's value, or taking the next free entry; nothing when all four are taken).
inline constexpr vdk::guest::Entry<0x822407B8, void(uint32_t model, uint32_t key, uint16_t value)>
    kSetObjectKeyValue;
// The comparators the list sort hands to the C runtime's sort (items of 4 bytes): -1, 0 or 1.
inline constexpr vdk::guest::Entry<0x8223F2D8, int32_t(uint32_t a, uint32_t b)>
    kCompareIntsDescending;
inline constexpr vdk::guest::Entry<0x8223F300, int32_t(uint32_t a, uint32_t b)>
    kCompareIntsAscending;
inline constexpr vdk::guest::Entry<0x8223F328, int32_t(uint32_t a, uint32_t b)>
    kCompareFloatsAscending;
inline constexpr vdk::guest::Entry<0x8223F358, int32_t(uint32_t a, uint32_t b)>
    kCompareFloatsDescending;

}  // namespace tavo::script::builtins
