// The screen filter object: its construction with its screen quad, its destructors, and its
// creation and destruction at renderer start-up and shutdown.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

// The quad's corners, depth and texture coordinates (the image's constants).
constexpr float kCornerHigh = kFilterConstantB;
constexpr float kCornerLow = kFilterConstantC;
constexpr float kQuadDepth = 0.0f;
constexpr float kQuadU0 = 0.0f, kQuadU1 = 1.0f, kQuadV0 = 0.0f, kQuadV1 = 1.0f;

// Corners run (low, high), (low, low), (high, high), (high, low), the order in which a triangle
// strip covers the rectangle with two triangles. V is 0 at the high y and 1 at the low y. The
// fourth column is w, which takes the same constant as the high corner.
constexpr float kFilterQuad[4][6] = {
    {kCornerLow, kCornerHigh, kQuadDepth, kCornerHigh, kQuadU0, kQuadV0},
    {kCornerLow, kCornerLow, kQuadDepth, kCornerHigh, kQuadU0, kQuadV1},
    {kCornerHigh, kCornerHigh, kQuadDepth, kCornerHigh, kQuadU1, kQuadV0},
    {kCornerHigh, kCornerLow, kQuadDepth, kCornerHigh, kQuadU1, kQuadV1},
};
constexpr uint32_t kFilterQuadBytes = 4 * sizeof(FilterQuadVertex);

}  // namespace

uint32_t ConstructScreenFilter(vdk::GuestPtr<ScreenFilter> filter) {
  vdk::guest::Enter<"ConstructScreenFilter">();
  // With enabled at 0 a draw falls back on default constants, so the filter can be drawn before it
  // is configured.
  for (ScreenFilterSlot* slot : {&filter->reserved_slot, &filter->constant_slot,
                                 &filter->amount_slot}) {
    slot->kind = 0;
    slot->enabled = 0;
    for (vdk::be_u32& value : slot->values)
      value = 0;
  }
  // No scene texture until the first begin, so a draw before it binds nothing.
  filter->scene_texture = 0;
  const uint32_t buffer = g::CreateVertexBuffer(kFilterQuadBytes, 0, 0);
  filter->quad_vertex_buffer = buffer;
  const vdk::GuestPtr<FilterQuadVertex> vertices(g::LockVertexBuffer(buffer, 0, 0, 0));
  // When the lock gives no address the quad stays unwritten, but the filter is still returned.
  if (vertices) {
    for (uint32_t i = 0; i < 4; ++i) {
      FilterQuadVertex& v = vertices[static_cast<int32_t>(i)];
      v.x = kFilterQuad[i][0];
      v.y = kFilterQuad[i][1];
      v.z = kFilterQuad[i][2];
      v.w = kFilterQuad[i][3];
      v.u = kFilterQuad[i][4];
      v.v = kFilterQuad[i][5];
    }
  }
  g::UnlockVertexBuffer(buffer);
  return filter.address();
}

// Releases the quad only; the scene texture is borrowed from scratch part A and is not the
// filter's to release.
void ReleaseScreenFilterQuad(vdk::GuestPtr<ScreenFilter> filter) {
  vdk::guest::Enter<"ReleaseScreenFilterQuad">();
  g::Release(filter->quad_vertex_buffer);
}

// Bit 0 of flags chooses whether the memory is freed as well; without it the caller keeps the
// storage.
uint32_t DeleteScreenFilter(vdk::GuestPtr<ScreenFilter> filter, uint32_t flags) {
  vdk::guest::Enter<"DeleteScreenFilter">();
  ReleaseScreenFilterQuad(filter);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(filter.address());
  return filter.address();
}

// The instance is set only after construction, so it does not point at a half-built filter; a
// failed allocation stores zero.
void CreateScreenFilter() {
  vdk::guest::Enter<"CreateScreenFilter">();
  const vdk::GuestPtr<ScreenFilter> filter(vdk::crt::OperatorNew(sizeof(ScreenFilter)));
  if (filter) ConstructScreenFilter(filter);
  *kScreenFilterInstance = filter.address();
}

// Does the work of DeleteScreenFilter with bit 0 set. Zeroing the instance makes the entry points
// and a second destroy do nothing.
void DestroyScreenFilter() {
  vdk::guest::Enter<"DestroyScreenFilter">();
  const vdk::GuestPtr<ScreenFilter> filter(*kScreenFilterInstance);
  if (filter) {
    ReleaseScreenFilterQuad(filter);
    vdk::crt::OperatorDelete(filter.address());
  }
  *kScreenFilterInstance = 0;
}

}  // namespace tavo::render::resources
