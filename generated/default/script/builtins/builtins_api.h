// Script built-ins of the first family: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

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

}  // namespace tavo::script::builtins

// ---- Script state change, counted loops and the faults of the first family's built-ins -------
namespace tavo::script::builtins {

// Makes state the instance's current one when it is not already; with keep_going 0 (low byte)
// the open counted loops are abandoned and the procedure status asks for the rules to restart.
inline constexpr vdk::guest::Entry<0x8223C6D0,
                                   void(uint32_t instance, uint32_t state, uint32_t keep_going)>
    kChangeScriptState;

// Script faults these built-ins report (recorded, never fatal).
inline constexpr uint16_t kErrorLoopStackFull = 90;       // a loop opened past the loop stack
inline constexpr uint16_t kErrorLoopOutsideScript = 91;   // a loop entry of another node array
inline constexpr uint16_t kErrorTextDoesNotFit = 92;      // a text write cut at the text bound
inline constexpr uint16_t kErrorIndexOutOfRange = 93;     // a channel or slot past its array
// A raw address from a script outside the records the built-in may write (the owner's variable
// storage for the word stores of the object state procedures).
inline constexpr uint16_t kErrorAddressOutsideRecords = 94;

}  // namespace tavo::script::builtins
