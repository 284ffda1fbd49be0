// The positions and distances the object searches share: a node's world position and the
// single-precision distance forms the searches compute.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::script::queries {

struct SearchPoint {
  float x, y, z;
};

// The translation row of the node's global transform; false when the node has none.
inline bool NodePosition(uint32_t node, SearchPoint& out) {
  const uint32_t global = vdk::GuestPtr<engine::scene::SceneNode>(node)->global.get().address();
  if (global == 0) return false;
  const vdk::GuestPtr<engine::transform::Transform> t(global);
  out = {t->matrix.m[12], t->matrix.m[13], t->matrix.m[14]};
  return true;
}

// dy^2, + dz^2, + dx^2 with fused multiply-adds in single precision.
inline float SquaredDistanceYZX(const SearchPoint& from, const SearchPoint& to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float dz = to.z - from.z;
  float q = dy * dy;
  q = vdk::ppc::Fmadd(dz, dz, q);
  return vdk::ppc::Fmadd(dx, dx, q);
}

// x^2, + y^2, + z^2 with fused multiply-adds in single precision.
inline float SquaredLength(float x, float y, float z) {
  float q = x * x;
  q = vdk::ppc::Fmadd(y, y, q);
  return vdk::ppc::Fmadd(z, z, q);
}

}  // namespace tavo::script::queries
