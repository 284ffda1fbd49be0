// The script built-ins' typed-value operators (second part): the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::script::typed_values {

// Sets the per-run floats at 0x82B3CB04 and 0x82B3CB08 to the image's zero.
inline constexpr vdk::guest::Entry<0x822549A8, void()> kResetScriptRunFloatsB;
// Stores 0 in the per-run word at 0x82C7F754.
inline constexpr vdk::guest::Entry<0x82254E58, void()> kClearScriptRunWord;

// ---- Entries the script built-ins call

// Also known as SetSearchExcludedObject.
inline constexpr vdk::guest::Entry<0x82254E68, void(uint32_t node)> kSetScriptMarker;
// Also known as SetObjectSearchMinDistance and SetObjectSearchMaxDistance.
inline constexpr vdk::guest::Entry<0x822549C8, void(float value)> kSetScriptFloatA;
// Also ScriptFloatPairSetterB, SetObjectSearchMaxDistance.
inline constexpr vdk::guest::Entry<0x822549D8, void(float value)> kSetScriptFloatB;
// Also RestoreListDefaults.
inline constexpr vdk::guest::Entry<0x822516A0, void(uint32_t list_head)> kRestoreGraphValues;

// ---- Node transforms, placement and orientation

// The rotation of a rotation code into out: codes 495..499 about the first axis, 500..504 the
// second, 505..509 the third, 510..514 about the axis vector (read only for those); any other
// code writes nothing. The second argument is not used.
inline constexpr vdk::guest::Entry<0x8224DA08,
                                   void(uint32_t code, uint32_t unused,
                                        vdk::GuestPtr<engine::transform::Vector3> axis,
                                        vdk::GuestPtr<engine::transform::Transform> out,
                                        float angle)>
    kBuildAxisRotation;
inline constexpr uint32_t kFirstRotationCode = 495;

// The node transform procedure (place, attach, move, orient, rotate and scale the target's node or
// a sub-element of its model): the image reaches it through the procedure table's slots 172 to
// 254, bound by slot 172.
uint32_t ProcTransformNode(uint32_t owner, uint32_t first);
inline constexpr uint32_t kRotationCodeCount = 20;

// Teleports the node: the translation of its global and then its local transform becomes the
// position (3 floats), and the motion's linked record forgets its velocity.
inline constexpr vdk::guest::Entry<0x82253218, void(uint32_t node, uint32_t position)>
    kPlaceNodeAt;
// Moves the node to the target through its motion record's placement step and records the target
// in the placement record (the motion cell's word +4).
inline constexpr vdk::guest::Entry<0x822532F0,
                                   void(uint32_t node, uint32_t target, uint32_t second)>
    kMoveNodeTo;
// Aliases of the two.
inline constexpr auto kSetObjectPosition = kPlaceNodeAt;
inline constexpr auto kAimObject = kMoveNodeTo;
inline constexpr auto kOrientNodeToward = kMoveNodeTo;

// ---- Referenced-object sweeps (carry the things a script's variables name along with a node)

// Moves them by delta (3 floats); answers the node after the k variable reference nodes.
inline constexpr vdk::guest::Entry<0x8224D398,
                                   uint32_t(uint32_t owner, uint32_t node, uint32_t value,
                                            uint32_t delta, uint32_t moved, uint32_t count)>
    kTranslateReferencedObjects;
// Turns them about the node by the rotation (a Transform).
inline constexpr vdk::guest::Entry<0x8224D5E0,
                                   uint32_t(uint32_t owner, uint32_t node, uint32_t value,
                                            uint32_t rotation, uint32_t turned, uint32_t count)>
    kTransformReferencedObjects;

}  // namespace tavo::script::typed_values
