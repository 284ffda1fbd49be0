// The two ways the placement routines write a transform's translation.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"

namespace tavo::motion::animation::placement {

using engine::transform::Transform;
using engine::transform::TransformPtr;
using engine::transform::Vector3;
using engine::transform::Vector4;

// Element [3][3] of a placed transform: the image's 1.0, moved as its word.
inline void PlaceHomogeneous(vdk::GuestPtr<Vector4> row) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&row->w)) =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kOne.address())};
}

inline void RaiseIdentityToTranslation(TransformPtr t) {
  if (t->kind == engine::transform::kKindIdentity) t->kind = engine::transform::kKindTranslation;
}

// T's translation += v (single precision).
inline void TranslateBy(TransformPtr t, const Vector3& v) {
  RaiseIdentityToTranslation(t);
  const vdk::GuestPtr<Vector4> row =
      engine::transform::TranslationRowOf(engine::transform::MatrixOf(t));
  row->x = row->x + v.x;
  row->y = row->y + v.y;
  row->z = row->z + v.z;
  PlaceHomogeneous(row);
}

// T's translation = p (the three words copied).
inline void PlaceAt(TransformPtr t, uint32_t p) {
  RaiseIdentityToTranslation(t);
  const vdk::GuestPtr<Vector4> row =
      engine::transform::TranslationRowOf(engine::transform::MatrixOf(t));
  for (uint32_t k = 0; k < 3; ++k) {
    vdk::guest::At<vdk::be_u32>(row.address() + 4 * k) =
        uint32_t{vdk::guest::At<vdk::be_u32>(p + 4 * k)};
  }
  PlaceHomogeneous(row);
}

// True when the node's object (word +4) has a motion cell (its word +8): the dispatchers then take
// the object form.
inline bool HasMotionCell(uint32_t node) {
  const uint32_t object = vdk::guest::At<engine::scene::SceneNode>(node).owner;
  return object != 0 && vdk::guest::At<engine::objects::GameObject>(object).motion_link != 0;
}

}  // namespace tavo::motion::animation::placement
