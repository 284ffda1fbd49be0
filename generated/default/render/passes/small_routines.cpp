// Small routines of the passes: the point carried by a matrix, the float and half-word helpers,
// the transform's axis rows, a word getter and the screen ring's data pointer cleared.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_records.h"

namespace tavo::render::passes {

namespace {

using engine::transform::Matrix4;
using engine::transform::Transform;

float FloatAt(uint32_t address, uint32_t index) {
  return vdk::guest::At<vdk::be_f32>(address + 4 * index);
}

void StoreFloat(uint32_t vector, uint32_t index, float value) {
  vdk::guest::At<vdk::be_f32>(vector + 4 * index) = value;
}

}  // namespace

void TransformPointByMatrix(uint32_t point, uint32_t matrix, uint32_t out) {
  vdk::guest::Enter(kTransformPointByMatrix);
  const vdk::GuestPtr<Matrix4> m{matrix};
  for (uint32_t j = 0; j < 3; ++j) {
    // The point is read again for every component: with out = point the later components see
    // the ones already stored.
    const float x = FloatAt(point, 0);
    const float y = FloatAt(point, 1);
    const float z = FloatAt(point, 2);
    float t = y * float{m->m[4 + j]};
    t = vdk::ppc::Fmadd(z, m->m[8 + j], t);
    t = vdk::ppc::Fmadd(x, m->m[0 + j], t);
    StoreFloat(out, j, t + float{m->m[12 + j]});
  }
}
VDK_GUEST_FUNCTION(kTransformPointByMatrix, TransformPointByMatrix);

void SetFloat4X(uint32_t vector, float value) {
  vdk::guest::Enter(kSetFloat4X);
  StoreFloat(vector, 0, value);
}
VDK_GUEST_FUNCTION(kSetFloat4X, SetFloat4X);

void SetFloat4Y(uint32_t vector, float value) {
  vdk::guest::Enter(kSetFloat4Y);
  StoreFloat(vector, 1, value);
}
VDK_GUEST_FUNCTION(kSetFloat4Y, SetFloat4Y);

void SetFloat4Z(uint32_t vector, float value) {
  vdk::guest::Enter(kSetFloat4Z);
  StoreFloat(vector, 2, value);
}
VDK_GUEST_FUNCTION(kSetFloat4Z, SetFloat4Z);

void SetFloat4W(uint32_t vector, float value) {
  vdk::guest::Enter(kSetFloat4W);
  StoreFloat(vector, 3, value);
}
VDK_GUEST_FUNCTION(kSetFloat4W, SetFloat4W);

int32_t HighHalfSigned(int32_t value) {
  vdk::guest::Enter(kHighHalfSigned);
  return value >> 16;
}
VDK_GUEST_FUNCTION(kHighHalfSigned, HighHalfSigned);

void CopyTransformAxisRows(uint32_t transform, uint32_t row0, uint32_t row1, uint32_t row2) {
  vdk::guest::Enter(kCopyTransformAxisRows);
  const uint32_t matrix = transform + offsetof(Transform, matrix);
  const uint32_t rows[3] = {row0, row1, row2};
  // Moved as words, so that any bit pattern survives.
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t i = 0; i < 3; ++i) {
      vdk::guest::At<vdk::be_u32>(rows[r] + 4 * i) =
          vdk::guest::At<vdk::be_u32>(matrix + 16 * r + 4 * i).get();
    }
  }
}
VDK_GUEST_FUNCTION(kCopyTransformAxisRows, CopyTransformAxisRows);

uint32_t GetWordAt4(uint32_t address) {
  vdk::guest::Enter(kGetWordAt4);
  return vdk::guest::At<vdk::be_u32>(address + 4);
}
VDK_GUEST_FUNCTION(kGetWordAt4, GetWordAt4);

void ClearScreenRingData() {
  vdk::guest::Enter(kClearScreenRingData);
  *kScreenRingData = 0;
}
VDK_GUEST_FUNCTION(kClearScreenRingData, ClearScreenRingData);

}  // namespace tavo::render::passes
