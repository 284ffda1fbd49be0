// Routines on three-float vectors in guest memory. Every step rounds to single precision; the
// output may be an input, each component being read before it is written (the cross product
// reads all six inputs first).
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {

namespace {

float Component(uint32_t vector, uint32_t i) {
  return vdk::guest::At<vdk::be_f32>(vector + 4 * i);
}

void Store(uint32_t vector, uint32_t i, float value) {
  vdk::guest::At<vdk::be_f32>(vector + 4 * i) = value;
}

}  // namespace

void Vec3Subtract(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kVec3Subtract);
  for (uint32_t i = 0; i < 3; ++i) Store(out, i, Component(a, i) - Component(b, i));
}
VDK_GUEST_FUNCTION(kVec3Subtract, Vec3Subtract);

void Vec3Add(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kVec3Add);
  for (uint32_t i = 0; i < 3; ++i) Store(out, i, Component(b, i) + Component(a, i));
}
VDK_GUEST_FUNCTION(kVec3Add, Vec3Add);

float Vec3Dot(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kVec3Dot);
  float t = Component(a, 1) * Component(b, 1);
  t = vdk::ppc::Fmadd(Component(a, 2), Component(b, 2), t);
  return vdk::ppc::Fmadd(Component(a, 0), Component(b, 0), t);
}
VDK_GUEST_FUNCTION(kVec3Dot, Vec3Dot);

void Vec3DivideByLengthSquared(uint32_t out, uint32_t v) {
  vdk::guest::Enter(kVec3DivideByLengthSquared);
  const float d = Vec3Dot(v, v);
  const float k = *image::kOne;
  const float s = d > float{*image::kZero} ? k / d : k;
  for (uint32_t i = 0; i < 3; ++i) Store(out, i, Component(v, i) * s);
}
VDK_GUEST_FUNCTION(kVec3DivideByLengthSquared, Vec3DivideByLengthSquared);

void Vec3Cross(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kVec3Cross);
  const float a0 = Component(a, 0), a1 = Component(a, 1), a2 = Component(a, 2);
  const float b0 = Component(b, 0), b1 = Component(b, 1), b2 = Component(b, 2);
  // Each component one product, then the other fused and subtracted from it.
  const float y = vdk::ppc::Fmsub(a2, b0, a0 * b2);
  const float x = vdk::ppc::Fmsub(a1, b2, a2 * b1);
  const float z = vdk::ppc::Fmsub(a0, b1, a1 * b0);
  Store(out, 1, y);
  Store(out, 0, x);
  Store(out, 2, z);
}
VDK_GUEST_FUNCTION(kVec3Cross, Vec3Cross);

void Vec3Scale(uint32_t out, uint32_t v, float s) {
  vdk::guest::Enter(kVec3Scale);
  for (uint32_t i = 0; i < 3; ++i) Store(out, i, Component(v, i) * s);
}
VDK_GUEST_FUNCTION(kVec3Scale, Vec3Scale);

}  // namespace tavo::render::passes
