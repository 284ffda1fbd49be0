// Shared helpers of the moving-object update's files: the record views and the translation write
// every step uses.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "effects/classes/classes_api.h"
#include "engine/transform/transform_records.h"
#include "motion/camera/camera_records.h"

namespace tavo::motion::camera {

// The start transform's inverse and the scale test the frame set-up uses are the effect layer's.
using effects::classes::kEnsureStartInverse;
using effects::classes::kIsScaled;

// The bodies of this folder's entries, called directly inside it.
void TranslateCurrentTransform(uint32_t record, uint32_t vector);
uint32_t IsMotionAtRest(uint32_t record);
void RecentreTransforms(uint32_t record, uint32_t out);
void ApplyOrientationMatrix(uint32_t record);
uint32_t HasTransformChanged(uint32_t record);
void NormaliseCurrentTransform(uint32_t record, uint32_t transform);
void CommitMotionTransforms(uint32_t record);
void RecordContactSnapshot(uint32_t record);

namespace update {

using engine::transform::Transform;
using engine::transform::Vector3;
using RecordRef = vdk::GuestPtr<MotionRecord>;
using TransformRef = vdk::GuestPtr<Transform>;

inline TransformRef PreviousOf(RecordRef r) { return r.Field(&MotionRecord::previous); }
inline TransformRef CurrentOf(RecordRef r) { return r.Field(&MotionRecord::current); }

// The translation row of a transform (x, y, z and the homogeneous element).
inline vdk::GuestPtr<engine::transform::Vector4> TranslationOf(TransformRef t) {
  return engine::transform::TranslationRowOf(engine::transform::MatrixOf(t));
}

// out = the transform's translation, copied as it is.
inline void CopyTranslation(Vector3& out, TransformRef t) {
  const auto row = TranslationOf(t);
  out.x = row->x;
  out.y = row->y;
  out.z = row->z;
}

// The record's status when it has one: stateFlags 0x4000 and a status pointer that names a whole
// status in guest memory (else 0).
vdk::GuestPtr<MotionStatus> StatusOf(RecordRef r);
// The node's global transform when its word names a whole transform in guest memory, else 0.
TransformRef GlobalOf(vdk::GuestPtr<engine::scene::SceneNode> node);

// The update's working transforms and vectors, on the guest stack (the steps receive their
// addresses).
struct FrameLocals {
  Transform start;               // the previous transform, turned by the orientation on request
  Transform start_inverse;       // its inverse, made on first need (stateFlags 0x800)
  Transform kept_previous;       // the previous transform before the pass
  Transform kept_last_previous;  // the +724 transform before the pass (full records)
  Transform fresh_inverse;       // the inverse of kept_previous, for an oriented frame
  Vector3 recentre;              // the whole-number offset the pass ran in
  Vector3 start_position;        // the previous translation before the pass
  Vector3 move;                  // the simple path's velocity step
};

struct MotionFrame {
  RecordRef record;
  vdk::GuestPtr<engine::scene::SceneNode> node;
  float dt;
  vdk::GuestPtr<FrameLocals> locals;
  bool moved = false;      // the pass changed the current transform
  bool supported = false;  // a full record riding on a support node
};

// The inverse of the start transform, computed once (stateFlags 0x800 still set).
TransformRef EnsureStartInverse(const MotionFrame& frame);
// The node's subtree and the carried children after a move: the subtree transforms when the
// record moved, the children carried with the start transform and its inverse (a fresh inverse
// of the kept previous transform when the frame was oriented).
void UpdateNodeSubtree(const MotionFrame& frame, bool oriented);
// The behaviour dispatch, the write-back to the node and the end of the frame.
void DispatchAndWriteBack(MotionFrame& frame);

}  // namespace update
}  // namespace tavo::motion::camera
