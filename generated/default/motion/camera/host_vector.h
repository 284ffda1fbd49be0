// Three single-precision floats on the host, loaded from and stored to guest vectors: each
// operation rounds once, as the guest's single-precision instructions do, in the order written.
// Dot and cross products stay with their users, named for how they round.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::camera {

struct HostVec {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline HostVec Load(const engine::transform::Vector3& v) {
  return {v.x, v.y, v.z};
}
inline HostVec LoadAt(uint32_t address) {
  return Load(vdk::guest::At<engine::transform::Vector3>(address));
}
inline void Store(engine::transform::Vector3& out, const HostVec& v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
inline void StoreAt(uint32_t address, const HostVec& v) {
  Store(vdk::guest::At<engine::transform::Vector3>(address), v);
}

inline HostVec operator+(const HostVec& a, const HostVec& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline HostVec operator-(const HostVec& a, const HostVec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline HostVec operator*(const HostVec& a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}

// The translation row (elements 12, 13, 14) of a transform.
inline HostVec TranslationOf(const engine::transform::Transform& t) {
  return {t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
}
// Every component below the limit in magnitude (a NaN is not below it).
inline bool AllBelow(const HostVec& v, float limit) {
  return std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}
// Every component exactly zero, the sign ignored.
inline bool IsExactlyZero(const HostVec& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace tavo::motion::camera
