// Node placement: the distance of a node to the viewers, small vector routines, and the routines
// that move, turn and re-orient scene nodes in world space, carrying a game object's motion
// record with its node.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// ---- Distances to the viewers and vector routines

// The distance between the global translations of two scene nodes (single precision: the x
// difference squared, then fused multiply-adds of the y and z differences, then the root). Also
// DistanceBetweenNodes.
inline constexpr vdk::guest::Entry<0x82118A10, float(uint32_t a, uint32_t b)> kNodeDistance;
float NodeDistance(uint32_t a, uint32_t b);
inline float DistanceBetweenNodes(uint32_t a, uint32_t b) { return NodeDistance(a, b); }
// 1 when the object node's animation distance (AnimationState +384) is greater than its smallest
// distance to a view slot's object, else 0 (also for a NaN).
inline constexpr vdk::guest::Entry<0x82118A80, uint32_t(uint32_t node)> kIsWithinAnimateDistance;
inline uint32_t IsInViewRange(uint32_t node) { return kIsWithinAnimateDistance(node); }
// The same with the deformation distance (+388).
inline constexpr vdk::guest::Entry<0x82118B18, uint32_t(uint32_t node)> kIsWithinDeformDistance;
// The same with the distance at +380.
inline constexpr vdk::guest::Entry<0x82118BB0, uint32_t(uint32_t node)> kIsObjectAnimationNear;
// 1.0 (the image's) divided by the length of the three floats.
inline constexpr vdk::guest::Entry<0x82114F08, float(uint32_t vector)> kInverseLength;
// Normalises rows 0 and 1 of the 3 x 4 row block, then row 2 = row 0 x row 1 and row 1 = row 2
// x row 0; every w becomes 1.0.
inline constexpr vdk::guest::Entry<0x82117490, void(uint32_t rows)> kOrthonormaliseRows;
// 1 for +0.0 and -0.0, else 0.
inline constexpr vdk::guest::Entry<0x82118890, uint32_t(float value)> kIsFloatZero;

// For each channel entry of the object node's decoded frame (AnimationState +160, as many as its
// current clip's channel entries), stops the node's model blend keyed by the entry's channel.
inline constexpr vdk::guest::Entry<0x82118C48, void(uint32_t node)> kRefreshPoseDependentsA;

// ---- Scene nodes (a global transform written, the local one derived from it)

// The node's global translation set to the three floats. Also the free half of
// PlaceNodeAtPosition.
inline constexpr vdk::guest::Entry<0x8213AC58, void(uint32_t node, uint32_t position)>
    kSetNodeWorldPosition;
// As SetNodeWorldPosition, the node stamped with the global update stamp before the derivation.
void SetNodeWorldPositionStamped(uint32_t node, uint32_t position);
// The node-only placement the object dispatcher uses for a node without a motion record.
inline constexpr vdk::guest::Entry<0x8213AD38, void(uint32_t node, uint32_t position)>
    kPlaceFreeNodeAt;
// The local transform's axis rows become the three vectors (times its scale).
inline constexpr vdk::guest::Entry<0x8213AD78, void(uint32_t node, uint32_t x, uint32_t y,
                                                    uint32_t z)>
    kSetNodeLocalAxes;
// The global transform's axis rows become the three vectors, the local one derived. Also
// PlaceFreeNodeByPose.
inline constexpr vdk::guest::Entry<0x8213ADE8, void(uint32_t node, uint32_t x, uint32_t y,
                                                    uint32_t z)>
    kSetNodeGlobalAxes;
inline constexpr auto& kPlaceFreeNodeByPose = kSetNodeGlobalAxes;
void SetNodeGlobalAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z);
inline void SetNodeAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z) {
  SetNodeGlobalAxes(node, x, y, z);
}
// Global = the transform applied after it, orthonormalised; stamped, the local one derived. The
// second entry is the same routine (the free half of TransformObjectNode). Also
// TransformSceneNode, PlaceFreeNodeTransform.
inline constexpr vdk::guest::Entry<0x8213AEB0, void(uint32_t node, uint32_t transform)>
    kTransformNodeGlobal;
inline constexpr vdk::guest::Entry<0x8213B4A0, void(uint32_t node, uint32_t transform)>
    kTransformNodeGlobalB;
inline constexpr auto& kPlaceFreeNodeTransform = kTransformNodeGlobalB;
void TransformNodeGlobal(uint32_t node, uint32_t transform);
inline void TransformSceneNode(uint32_t node, uint32_t transform) {
  TransformNodeGlobal(node, transform);
}
// The global translation moved by the 3-float vector; stamped, the local one derived. Also
// PlaceFreeNodeVector.
inline constexpr vdk::guest::Entry<0x8213B3E8, void(uint32_t node, uint32_t delta)>
    kMoveNodeGlobalBy;
inline constexpr auto& kPlaceFreeNodeVector = kMoveNodeGlobalBy;
// SetNodeWorldPosition at the global translation plus the vector (no stamp). Also
// TranslateSceneNode.
inline constexpr vdk::guest::Entry<0x8213AE38, void(uint32_t node, uint32_t delta)> kMoveNodeBy;
inline constexpr auto& kTranslateSceneNode = kMoveNodeBy;

// ---- Position records (three floats and a reference scene node at +16, 0 for world space)

// Stores the world position in the record's own space (through the inverse of the reference
// node's global transform). Also StoreRelativePosition.
inline constexpr vdk::guest::Entry<0x8213ACA8, void(uint32_t record, uint32_t world)>
    kSetPositionRecordWorld;
inline constexpr auto& kStoreRelativePosition = kSetPositionRecordWorld;
// The record's world position moved by the vector. Also TranslatePositionRecord.
inline constexpr vdk::guest::Entry<0x8213AF10, void(uint32_t record, uint32_t delta)>
    kMovePositionRecordBy;
inline constexpr auto& kTranslatePositionRecord = kMovePositionRecordBy;
// The record's world position carried by the transform, stored back in its own space.
void TransformPositionRecord(uint32_t record, uint32_t transform);
// The transform's translation = a - b (kind 1 becomes 2, element [3][3] = 1.0).
void SetTranslationFromDifference(uint32_t transform, uint32_t a, uint32_t b);
// Stamps the record's frame word (+40, a scene node's update stamp) with the global update stamp.
void StampRecordFrame(uint32_t record);

// ---- Game-object nodes with a motion record (node +4 the object, its +8 the motion cell whose
// word +0 is the MotionRecord): the node first, then the record's stored transforms.

// Also PlaceLinkedNodeByPose.
inline constexpr vdk::guest::Entry<0x8213AD80, void(uint32_t node, uint32_t x, uint32_t y,
                                                    uint32_t z)>
    kSetObjectNodeAxes;
inline constexpr auto& kPlaceLinkedNodeByPose = kSetObjectNodeAxes;
// Also PlaceLinkedNodeVector.
inline constexpr vdk::guest::Entry<0x8213B2A8, void(uint32_t node, uint32_t delta)>
    kMoveObjectNodeBy;
inline constexpr auto& kPlaceLinkedNodeVector = kMoveObjectNodeBy;
// Also PlaceLinkedNodeAtPosition.
inline constexpr vdk::guest::Entry<0x8213B760, void(uint32_t node, uint32_t position)>
    kMoveObjectNodeTo;
inline constexpr auto& kPlaceLinkedNodeAtPosition = kMoveObjectNodeTo;
// TransformNodeGlobal and then the record's transforms. Also the linked half of
// TransformObjectNode.
void TransformLinkedNode(uint32_t node, uint32_t transform);

// ---- Motion records: none changes a record whose stateFlags have bit 0x80.

// The axes into each stored transform (the node argument is not read). Also
// MotionOrientTransforms.
inline constexpr vdk::guest::Entry<0x8213A728, void(uint32_t motion, uint32_t node, uint32_t x,
                                                    uint32_t y, uint32_t z)>
    kSetMotionRecordAxes;
inline constexpr auto& kMotionOrientTransforms = kSetMotionRecordAxes;
// Each stored transform = the transform applied after it, re-normalised. Also
// ApplyTransformToHolder.
inline constexpr vdk::guest::Entry<0x8213A7C0, void(uint32_t motion, uint32_t transform)>
    kTransformMotionRecord;
inline constexpr auto& kApplyTransformToHolder = kTransformMotionRecord;
// Each stored transform's translation moved by the vector.
inline constexpr vdk::guest::Entry<0x8213B080, void(uint32_t motion, uint32_t delta)>
    kTranslateMotionRecord;
// The stored transforms moved so that the current one's translation is the position (the node
// argument is not read).
inline constexpr vdk::guest::Entry<0x8213B6F0, void(uint32_t motion, uint32_t node,
                                                    uint32_t position)>
    kMoveMotionRecordTo;

// ---- Dispatchers: the object form for a node whose object has a motion cell, else the node form

// MoveObjectNodeBy or MoveNodeGlobalBy. Also TranslateObjectNode, ApplyNodeVectorEvent.
inline constexpr vdk::guest::Entry<0x8213B500, void(uint32_t node, uint32_t delta)>
    kMoveNodeOrObjectBy;
inline constexpr auto& kTranslateObjectNode = kMoveNodeOrObjectBy;
inline constexpr auto& kApplyNodeVectorEvent = kMoveNodeOrObjectBy;
// TransformLinkedNode or TransformNodeGlobalB. Also PlaceNodeTransform.
inline constexpr vdk::guest::Entry<0x8213B518, void(uint32_t node, uint32_t transform)>
    kTransformObjectNode;
inline constexpr auto& kPlaceNodeTransform = kTransformObjectNode;
// MoveObjectNodeTo or PlaceFreeNodeAt. Also PlaceNodeAtPosition.
inline constexpr vdk::guest::Entry<0x8213B7E0, void(uint32_t node, uint32_t position)>
    kPlaceNodeOrObjectAt;
inline constexpr auto& kPlaceNodeAtPosition = kPlaceNodeOrObjectAt;
// SetObjectNodeAxes or SetNodeGlobalAxes.
void PlaceNodeByPose(uint32_t node, uint32_t x, uint32_t y, uint32_t z);

}  // namespace tavo::motion::animation
