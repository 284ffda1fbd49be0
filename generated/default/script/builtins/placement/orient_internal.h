// Vector steps shared by the orientation, the placement queue and the aiming procedures: host
// copies of three floats, normalising and cross products in single precision as the console
// computes them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::script::builtins {

struct HostVector {
  float x;
  float y;
  float z;
};

// Three axis rows in guest memory, as the transform library reads and writes them.
struct AxisRows {
  engine::transform::Vector3 x;
  engine::transform::Vector3 y;
  engine::transform::Vector3 z;
};
VDK_RECORD_SIZE(AxisRows, 36);

// All three components +0 or -0.
bool IsZeroVector(const HostVector& v);
// s = x*x, then y*y + s and z*z + s fused; each component times (the image's 1.0 / sqrt(s)).
HostVector NormalisedVector(const HostVector& v);
// Each component one rounded product, then a fused multiply-subtract.
HostVector CrossProduct(const HostVector& u, const HostVector& v);

HostVector ReadVector(vdk::GuestPtr<engine::transform::Vector3> v);
void WriteVector(vdk::GuestPtr<engine::transform::Vector3> out, const HostVector& v);

// The body of kOrientTransformByVectors, for calls inside the built-ins.
void OrientTransformByVectors(vdk::GuestPtr<engine::transform::Transform> transform, uint64_t a_xy,
                              uint64_t a_z, uint64_t b_xy, uint64_t b_z, uint32_t mode);

}  // namespace tavo::script::builtins
