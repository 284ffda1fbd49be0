// Drawing a surface as one indexed triangle strip from its own buffers, placed by the drawing
// world matrix plus the surface's offset; the part entries of the mesh drawing and the queue.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/states.h>

#include "render/context/context_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_internal.h"

namespace tavo::render::passes::ripple {

namespace {
namespace g = vdk::graphics;
// The bit handed to SetStreamSource for stream 0, the one stream this draw binds.
constexpr uint32_t kStreamMask = 1;

// The part is looked up when it is queued, and the queue keeps the surface's address, so the later
// walk needs no second look-up. A part without a surface adds nothing.
void Queue(uint32_t part) {
  const uint32_t surface = FindSurface(kRippleSurfaces, part);
  if (surface != 0) AppendSurface(kRippleDrawQueue, surface);
}
}  // namespace

// Of the caller's matrix only elements 12 to 14, the translation, are read; the other elements of
// the surface's world matrix stay as they are.
void Draw(SurfacePtr surface, uint32_t matrix) {
  // A surface whose build left it without buffers has nothing to draw.
  if (surface->vertex_buffer == 0 || surface->index_buffer == 0) return;
  const vdk::GuestPtr<vdk::be_f32> m{matrix};
  surface->world[kWorldTranslation] = float{surface->offset[0]} + float{m[kWorldTranslation]};
  surface->world[kWorldTranslation + 1] =
      float{surface->offset[1]} + float{m[kWorldTranslation + 1]};
  // z also takes working_min[2], because a step writes only the scaled height into the vertices
  // and not the level of the surface. With a level of 5, an offset of 0 and a matrix z of 2, the
  // surface is placed at 7.
  surface->world[kWorldTranslation + 2] =
      float{surface->working_min[2]} +
      (float{surface->offset[2]} + float{m[kWorldTranslation + 2]});
  const uint32_t device = *core::kRenderDevice;
  // The upload is given the address of the world matrix, so the translation row has to be stored
  // before this call.
  context::kUploadMatrixTimesView(device, 0, vdk::guest::AddressOf(&surface->world[0]));

  geometry::RenderStateCache& cache = *geometry::kRenderStateCache;
  // The cache mirrors the device: each change goes to both, or a later test of the cache would
  // skip a change the device still needs.
  if (cache.cull_mode != 0) {
    g::SetRenderState(device, g::rs::kCullMode, geometry::kCullNone);
    cache.cull_mode = geometry::kCullNone;
  }
  // Depth writes go off without a look at the cache. Draw puts back none of the states it sets, so
  // whatever is drawn next starts from them.
  g::SetRenderState(device, g::rs::kDepthWriteEnable, 0);
  cache.depth_write_enable = 0;
  // Sampler 0 wraps in U and V: its fetch constant is edited in the device's shadow and marked
  // pending.
  geometry::TextureStageState& sampler = geometry::kTextureStageCache[0];
  const vdk::GuestPtr<g::DeviceRecord> record{device};
  // Clearing the address bits selects wrap. U and V share word 0 of the fetch constant, so each
  // edit masks its own field and keeps the rest.
  if (sampler.address_u != geometry::kAddressWrap) {
    record->fetch[0].words[0] = record->fetch[0].words[0] & ~g::fetch::kAddressU.kMask;
    record->fetch_pending = record->fetch_pending | g::PendingBit(0);
    sampler.address_u = geometry::kAddressWrap;
  }
  if (sampler.address_v != geometry::kAddressWrap) {
    record->fetch[0].words[0] = record->fetch[0].words[0] & ~g::fetch::kAddressV.kMask;
    record->fetch_pending = record->fetch_pending | g::PendingBit(0);
    sampler.address_v = geometry::kAddressWrap;
  }
  g::SetStreamSource(device, 0, surface->vertex_buffer, 0, kRippleVertexStride, kStreamMask);
  g::SetIndices(device, surface->index_buffer);
  // A strip of n triangles reads n + 2 indices: 30 triangles take 32.
  g::DrawIndexedVertices(device, kPrimitiveTriangleStrip, 0, 0,
                         static_cast<uint32_t>(int32_t{surface->primitive_count} + 2));
}

void DrawRippleSurface(SurfacePtr surface, uint32_t matrix) {
  vdk::guest::Enter(kDrawRippleSurface);
  Draw(surface, matrix);
}
VDK_GUEST_FUNCTION(kDrawRippleSurface, DrawRippleSurface);

void StepAndDrawRippleSurfaceForPart(uint32_t part, uint32_t matrix) {
  vdk::guest::Enter(kStepAndDrawRippleSurfaceForPart);
  const SurfacePtr surface{FindSurface(kRippleSurfaces, part)};
  if (!surface) return;
  // Step may return early, while paused or on its idle half-rate call; Draw still runs then and
  // shows the vertices of the last step.
  Step(surface, matrix);
  Draw(surface, matrix);
}
VDK_GUEST_FUNCTION(kStepAndDrawRippleSurfaceForPart, StepAndDrawRippleSurfaceForPart);

void DrawRippleSurfaceForPart(uint32_t part, uint32_t matrix) {
  // Draws without stepping, so the wave stands still however often this is called.
  vdk::guest::Enter(kDrawRippleSurfaceForPart);
  const SurfacePtr surface{FindSurface(kRippleSurfaces, part)};
  if (surface) Draw(surface, matrix);
}
VDK_GUEST_FUNCTION(kDrawRippleSurfaceForPart, DrawRippleSurfaceForPart);

void QueueRippleSurfaceForPart(uint32_t part) {
  vdk::guest::Enter(kQueueRippleSurfaceForPart);
  Queue(part);
}
VDK_GUEST_FUNCTION(kQueueRippleSurfaceForPart, QueueRippleSurfaceForPart);

void StepAndDrawQueuedRippleSurfaces(uint32_t matrix) {
  vdk::guest::Enter(kStepAndDrawQueuedRippleSurfaces);
  if (*kRippleDrawQueue == 0) return;
  ForEachNode(kRippleDrawQueue, [matrix](uint32_t node) {
    const SurfacePtr surface{vdk::GuestPtr<RippleListNode>{node}->surface};
    if (surface) {
      Step(surface, matrix);
      Draw(surface, matrix);
    }
    return true;
  });
  // The nodes go only after the walk has read them, and the queue is then empty for the next
  // round; the surfaces stay, as the surface list owns them.
  ClearSurfaceList(kRippleDrawQueue);
}
VDK_GUEST_FUNCTION(kStepAndDrawQueuedRippleSurfaces, StepAndDrawQueuedRippleSurfaces);

}  // namespace tavo::render::passes::ripple
