// Movers that apply a transform to a free scene node and to a position record (the script
// built-ins' sweeps carry attached things with them).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/animation_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_position_records.h"

namespace tavo::motion::animation {

namespace {

using engine::transform::Transform;
using engine::transform::TransformPtr;
using engine::transform::Vector3;
using Vector3Ptr = vdk::GuestPtr<Vector3>;

inline constexpr uint32_t kTranslationKind = 2;

}  // namespace

// The point travels as the translation of a temporary transform: it is resolved to world space,
// multiplied by the given transform, and read back from the translation row. A world point (1, 2,
// 3) under a transform that only translates by (10, 0, 0) leaves (11, 2, 3) in the row.
void TransformPositionRecord(uint32_t record, uint32_t transform) {
  vdk::guest::Enter<"TransformPositionRecord">();
  const vdk::guest::StackLocal<Vector3> world;
  script::interpreter::kResolveWorldPosition(record, world.address());
  const vdk::guest::StackLocal<Transform> t;
  engine::transform::kSetTransformIdentity(t.ptr());
  t->kind = kTranslationKind;
  const uint32_t row =
      engine::transform::TranslationRowOf(engine::transform::MatrixOf(t.ptr())).address();
  vdk::crt::Memcpy(row, world.address(), sizeof(Vector3));
  // The copy above fills just the row's three floats; the fourth element is set here, as a raw
  // word with no float conversion.
  vdk::guest::At<vdk::be_u32>(row + 12) =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kOne.address())};
  engine::transform::kMultiplyTransforms(t.ptr(), TransformPtr(transform), t.ptr());
  // The product went back into t, so the address taken before the multiplication now leads to the
  // moved point.
  const uint32_t moved = row;
  const script::interpreter::PositionRecord& position =
      vdk::guest::At<script::interpreter::PositionRecord>(record);
  const uint32_t node = position.node;
  const TransformPtr frame =
      node == 0 ? TransformPtr(0) : vdk::guest::At<engine::scene::SceneNode>(node).global.get();
  if (frame.address() == 0) {  // world coordinates (a node without its transform counts as none)
    script::interpreter::kSetPositionVector(record, moved);
    return;
  }
  const vdk::guest::StackLocal<Transform> inverse;
  // The inverse takes the world point into the reference node's space. With a frame that only
  // translates by (10, 0, 0), world (11, 2, 3) is stored as (1, 2, 3).
  engine::transform::kInvertTransform(inverse.ptr(), frame);
  engine::transform::kTransformPoint(Vector3Ptr(record), inverse.ptr(), Vector3Ptr(moved));
}

// The node's update stamp becomes the current frame's.
void TransformSceneNode(uint32_t node, uint32_t transform) {
  vdk::guest::Enter<"TransformSceneNode">();
  engine::scene::SceneNode& scene_node = vdk::guest::At<engine::scene::SceneNode>(node);
  const TransformPtr global = scene_node.global.get();
  if (global.address() == 0) return;
  engine::transform::kMultiplyTransforms(global, TransformPtr(transform), global);
  engine::transform::kOrthonormalizeTransform(global);
  scene_node.stamp = int32_t{*engine::scene::kGlobalUpdateStamp};
  // Derived last, from the finished global transform; otherwise the local one would still describe
  // the old pose.
  engine::scene::kDeriveLocalTransform(engine::scene::NodePtr(node));
}

}  // namespace tavo::motion::animation
