// The script built-ins' typed-value operators (second part): the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {
struct Transform;  // transform_records.h
struct Vector3;    // transform_records.h
}  // namespace tavo::engine::transform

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

// ---- Script globals: the per-run float pair and marker, reset before each object's scripts run
// (ResetScriptFloatPair, ClearScriptMarker), set by the first built-in family and read by the
// second.
inline constexpr auto kResetScriptFloatPair = kResetScriptRunFloatsB;
inline constexpr auto kClearScriptMarker = kClearScriptRunWord;
inline constexpr vdk::guest::Entry<0x822549E8, float()> kGetScriptFloatA;
inline constexpr vdk::guest::Entry<0x822549F8, float()> kGetScriptFloatB;
// 1 when the word equals the marker, else 0.
inline constexpr vdk::guest::Entry<0x82254E78, uint32_t(uint32_t word)> kIsScriptMarker;
// ---- Referenced-object sweeps, flag words and byte copy, motion queries, proximity and angle
// routines, the object motion context and collision item points

// Moves every thing the count array variables (one reference node each, from first) refer to by
// the delta, each once; the pre-visited thing is not moved. Answers the node after them.
inline constexpr vdk::guest::Entry<0x8224D398,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t scratch,
                                            uint32_t delta, uint32_t visited, uint32_t count)>
    kTranslateReferencedObjects;
// The same with the transform given relative to the reference node (also the pre-visited one).
inline constexpr vdk::guest::Entry<0x8224D5E0,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t scratch,
                                            uint32_t transform, uint32_t reference, uint32_t count)>
    kTransformReferencedObjects;

// Sets (set non-zero) or clears the mask's bits in the three 16-bit words, or, snapshot only,
// takes the state record's saved copy first and changes the third word alone.
inline constexpr vdk::guest::Entry<0x82253110,
                                   void(uint32_t record, uint32_t a, uint32_t b, uint32_t c,
                                        uint32_t snapshot_only, uint32_t set, uint16_t mask)>
    kUpdateFlagWords;
// Copies count bytes (whole words first, then the rest one by one).
inline constexpr vdk::guest::Entry<0x822530B0, void(uint32_t destination, uint32_t source,
                                                    int32_t count)>
    kCopyBytes;
// One period added below zero or taken off at or above the period. Also WrapAngle.
inline constexpr vdk::guest::Entry<0x822531D0, float(float angle)> kWrapAngleUnsigned;
inline constexpr auto kWrapAngle = kWrapAngleUnsigned;
inline constexpr vdk::guest::Entry<0x82253200, uint32_t(uint32_t record)> kReadWordAt4;
inline constexpr vdk::guest::Entry<0x82253208, uint32_t(uint32_t record)> kReadWordAt36;
inline constexpr vdk::guest::Entry<0x82253210, uint32_t(uint32_t record)> kReadWordAt32;

// 1 and the motion vector when the context's object moves faster than the threshold, else 0 and
// a zero vector (out may be 0). Also GetMotionVector.
inline constexpr vdk::guest::Entry<0x822533D8, uint32_t(uint32_t context, uint32_t out)>
    kMeasureObjectMotion;
inline constexpr auto kGetMotionVector = kMeasureObjectMotion;
// 1 and the speed when the node's motion sub-record's speed is above the threshold; out (may be
// 0) is zero otherwise. Also GetObjectHeightBonus.
inline constexpr vdk::guest::Entry<0x82253490, uint32_t(uint32_t node, uint32_t out)>
    kGetSpeedAboveThreshold;
inline constexpr auto kGetObjectHeightBonus = kGetSpeedAboveThreshold;
// 1 and the point when the node's motion sub-record has a linked point.
inline constexpr vdk::guest::Entry<0x82253538, uint32_t(uint32_t node, uint32_t out)>
    kGetMotionLinkPoint;
// The node the node's motion record follows, or 0. Also GetObjectLinkWord.
inline constexpr vdk::guest::Entry<0x822535D0, uint32_t(uint32_t node)> kGetMotionLinkNode;
inline constexpr auto kGetObjectLinkWord = kGetMotionLinkNode;
// out = v less its component along n (out may be v).
inline constexpr vdk::guest::Entry<0x82253638, void(uint32_t out, uint32_t v, uint32_t n)>
    kRemoveNormalComponent;
// The angle between a and b; axis (may be 0) gets their unit cross product. Also AngleBetween.
inline constexpr vdk::guest::Entry<0x822536C0, float(uint32_t a, uint32_t b, uint32_t axis)>
    kAngleBetweenVectors;
inline constexpr auto kAngleBetween = kAngleBetweenVectors;

// 1 when a and b lie within the radius of each other (the boundary and a NaN count as within).
inline constexpr vdk::guest::Entry<0x82253930, uint32_t(uint32_t a, uint32_t b, float radius)>
    kIsWithinDistance;
// The node's world position into out, then the radius test of it against b.
inline constexpr vdk::guest::Entry<0x82253AD0, uint32_t(uint32_t node, uint32_t b,
                                                        uint32_t unused, uint32_t out, float radius)>
    kIsNodeWithinDistance;
inline constexpr vdk::guest::Entry<0x82253BD8, float(uint32_t p, uint32_t a, uint32_t b)>
    kDistanceToSegment;
inline constexpr vdk::guest::Entry<0x82253A80, float(float angle)> kWrapAngleSigned;
inline constexpr vdk::guest::Entry<0x82253978, void(uint32_t unused, uint32_t first,
                                                    uint32_t second)>
    kNormalizeAnglePair;
inline constexpr vdk::guest::Entry<0x82253A18,
                                   void(uint32_t first, uint32_t p, uint32_t q, uint32_t out1,
                                        uint32_t out2, uint32_t c)>
    kComputeAnglePair;

// Fills the 208-byte context of the object node (object_motion_context_records.h). Also
// BuildBehaviourContext.
inline constexpr vdk::guest::Entry<0x82254010, void(uint32_t node, uint32_t context)>
    kBuildObjectMotionContext;
inline constexpr auto kBuildBehaviourContext = kBuildObjectMotionContext;
inline constexpr auto kBuildRigContext = kBuildObjectMotionContext;
// Takes the state copy and runs the object's context steps once. Also UpdateObjectState.
inline constexpr vdk::guest::Entry<0x822544F8, void(uint32_t node)> kRunObjectMotionSteps;
inline constexpr auto kUpdateObjectState = kRunObjectMotionSteps;
// The negated second axis of the linked node (or its part) into out, the third into out2 (may
// be 0); both unwritten when there is no node.
inline constexpr vdk::guest::Entry<0x82253AF8, void(uint32_t context, uint32_t out, uint32_t out2)>
    kGetLinkedNodeAxes;
// Where the object, travelling towards q (or away from r), meets the sphere of the radius about
// the context's reference point; the object's position when it does not.
inline constexpr vdk::guest::Entry<0x82253D00, void(uint32_t context, uint32_t out, uint32_t q,
                                                    uint32_t r, float radius)>
    kComputeSphereApproachPoint;
// Stores the context's results into the object's motion record and settles the saved block's
// motion flag bits.
inline constexpr vdk::guest::Entry<0x822541D8, void(uint32_t context)> kStoreMotionContextResults;
inline constexpr auto kCopyRigValuesToOwner = kStoreMotionContextResults;

// Writes a collision item's point (kinds 7 and 8): 1, else 0 and out unwritten.
inline constexpr vdk::guest::Entry<0x82254D70, uint32_t(uint32_t item, uint32_t out)>
    kGetCollisionItemPoint;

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

// The save-data procedure (indices 715 to 733): named save entries and save files.
uint32_t ProcSaveData(uint32_t owner, uint32_t first, uint32_t result);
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

// Called by the game entry module's level load, set-up and unload.
// The two per-object script routines run on an object's first item word (its script record);
// they leave the record as it is.
inline constexpr vdk::guest::Entry<0x82251220, void(uint32_t item_word)> kScriptObjectStepA;
inline constexpr vdk::guest::Entry<0x82251430, void(uint32_t item_word)> kScriptObjectStepB;

}  // namespace tavo::script::typed_values
