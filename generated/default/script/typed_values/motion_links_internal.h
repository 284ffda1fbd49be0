// The links from an object node to its game object's records that the motion queries, the
// motion context and its write-back follow, and the three-float vectors they work on. Each link
// answers 0 where a record on the way is missing.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/motion_procedures_internal.h"
#include "script/typed_values/object_motion_context_records.h"

namespace tavo::script::typed_values::motion_links {

using engine::objects::GameObject;

inline uint32_t SubRecordOf(uint32_t node) {
  const uint32_t motion = MotionRecordOf(node).address();
  return motion == 0 ? 0 : uint32_t{vdk::guest::At<MotionRecord>(motion).status};
}

// A vector read from three floats in guest memory.
struct MotionVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
inline MotionVector ReadVec(uint32_t address) {
  const Vector3& v = vdk::guest::At<Vector3>(address);
  return {v.x, v.y, v.z};
}
inline void WriteVec(uint32_t address, const MotionVector& v) {
  Vector3& out = vdk::guest::At<Vector3>(address);
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
// Three words moved as they are (NaN payloads kept).
inline void CopyWords3(uint32_t destination, uint32_t source) {
  for (uint32_t i = 0; i < 12; i += 4) {
    vdk::guest::At<vdk::be_u32>(destination + i) =
        uint32_t{vdk::guest::At<vdk::be_u32>(source + i)};
  }
}
// Each component +0 or -0.
inline bool IsZero(const MotionVector& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
// x², then y² and z² added with fused multiply-adds.
inline float LengthSquared(const MotionVector& v) {
  return vdk::ppc::Fmadd(v.z, v.z, vdk::ppc::Fmadd(v.y, v.y, v.x * v.x));
}
inline float Dot(const MotionVector& a, const MotionVector& b) {
  return vdk::ppc::Fmadd(a.z, b.z, vdk::ppc::Fmadd(a.y, b.y, a.x * b.x));
}

}  // namespace tavo::script::typed_values::motion_links
