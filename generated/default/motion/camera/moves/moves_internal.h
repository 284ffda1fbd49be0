// What the collision moves share inside their folder: the plain dot product and length of host
// vectors, the translation writes and the bounds of the contact buffer.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/host_vector.h"
#include "motion/camera/moves/moves_api.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera::moves {

using engine::transform::Transform;
using engine::transform::Vector3;
using render::collision::ContactRecord;

// The contact buffer holds at most this many records, whatever a count says.
inline constexpr int32_t kContactBufferRecords = kContactListCapacity;
inline constexpr uint32_t kContactStride = sizeof(ContactRecord);

// stateFlags (+12) bits of the moves.
inline constexpr uint32_t kStateMeasureFromSupport = 0x4;  // with the support node +636
inline constexpr uint32_t kStateGroundProbe = 0x10;
inline constexpr uint32_t kStateEdgeSlideOff = 0x40;
inline constexpr uint32_t kStateNoSlideOff = 0x100;
inline constexpr uint32_t kStateNoVerticalStep = 0x8000;
inline constexpr uint32_t kStateSupported = 0x10000;
inline constexpr uint32_t kStateHorizontalOnly = 0x200000;
inline constexpr uint32_t kStateQueryFloorPrune = 0x400000;
inline constexpr uint32_t kStateStandingMark = 0x800000;
inline constexpr uint32_t kStateBlocked = 0x02000000;
// behaviourFlags (+8) bits.
inline constexpr uint32_t kBehaviourGroundFactor = 0x80;
inline constexpr uint32_t kBehaviourFloorMet = 0x20;
// MotionStatus previousStatus bit read by the ground outcomes.
inline constexpr uint32_t kPreviousStatusWall = 0x4;
// Contact flag word (+40) bits.
inline constexpr int32_t kContactPushes = 0x2;
inline constexpr int32_t kContactNoSlideOff = 0x4;
// Type-flag bit of an object that pushes movers.
inline constexpr uint32_t kObjectTypePusher = 0x4000000;

// Sum of products, each rounded.
inline float Dot(HostVec a, HostVec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(HostVec a);

// The translation written as every move writes it: kind 1 becomes 2, element [3][3] the unit.
void PlaceTransform(Transform& t, HostVec p);

// A count from a query or a caller held to [0, limit].
inline int32_t BoundCount(int32_t count, int32_t limit = kContactBufferRecords) {
  return count < 0 ? 0 : count > limit ? limit : count;
}
inline uint32_t ContactAt(uint32_t first, int32_t index) {
  return first + kContactStride * static_cast<uint32_t>(index);
}
inline uint32_t NormalOf(uint32_t contact) { return contact + offsetof(ContactRecord, normal); }


// The contact collision step of a move from start to end; the count word is a guest local of the
// caller. Returns the step's result; *count is the number of records it wrote, bounded.
struct QueryResult {
  uint32_t found;
  int32_t count;
};
QueryResult Collide(uint32_t count_word, uint32_t buffer, uint32_t record, uint32_t node,
                    uint32_t start, uint32_t end, uint32_t flag, int32_t limit);

}  // namespace tavo::motion::camera::moves

namespace tavo::motion::camera {

// The moves' functions, called directly inside the folder.
int32_t CountMoveSubsteps(RecordPtr r, uint32_t node, float dt, float factor);
void BeginMoveSubsteps(RecordPtr r, int32_t n);
void AdvanceMoveSubstep(RecordPtr r);
void EndMoveSubsteps(RecordPtr r, int32_t n);
void ResolveMoveStep(RecordPtr r, uint32_t node, float dt);
void MoveObjectVertically(RecordPtr r, uint32_t node, float dt);
void ApplyGroundContact(RecordPtr r, int32_t count, uint32_t first, uint32_t ground);
void DiscardNullCorrectionContacts(int32_t count, uint32_t first);
void CullContactsForMove(int32_t count, uint32_t first, RecordPtr r, uint32_t target,
                         uint32_t ground);
float GetContactFactor(RecordPtr r, uint32_t contact);

}  // namespace tavo::motion::camera
