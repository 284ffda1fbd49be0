// A position of three single-precision floats on the host, read from a guest point (three
// big-endian floats): what the effect quads and the ripple surfaces compute with.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::passes {

struct Point3 {
  float x, y, z;
};

inline Point3 ReadPoint(uint32_t address) {
  const engine::transform::Vector3& p = *vdk::GuestPtr<engine::transform::Vector3>(address);
  return {p.x, p.y, p.z};
}

}  // namespace tavo::render::passes
