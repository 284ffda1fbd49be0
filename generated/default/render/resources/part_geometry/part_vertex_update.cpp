// The per-draw vertex update of static part geometry and the mesh hooks without effect.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_geometry/part_geometry_internal.h"
#include "render/resources/part_vertex_update_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;
namespace pg = part_geometry;

constexpr uint8_t kGeneratedCoordSource = 4;
constexpr uint32_t kPointBytes = 12;

// The record the render context's second word names: displacement is on while its third word is
// set and the byte after it is not zero.
struct DisplacementSwitch {
  vdk::Pad<8> unused_0;
  vdk::be_u32 source;
  vdk::be_u8 enabled;
};
VDK_RECORD_OFFSET(DisplacementSwitch, enabled, 12);

bool DisplacementActive() {
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  if (!context) return false;
  const vdk::GuestPtr<DisplacementSwitch> record(context->scene);
  return record && record->source != 0 && record->enabled != 0;
}

// A stage whose coordinates are generated, among the stages the material chains from stage 0.
bool HasGeneratedCoords(vdk::GuestPtr<geometry::Material> material) {
  if (!material) return false;
  for (uint32_t j = 0; j < geometry::kMaterialStageCount; ++j) {
    const geometry::MaterialStage& stage = material->stages[j];
    if (stage.stage_option == kGeneratedCoordSource) return true;
    if ((stage.motion_flags & geometry::kStageChainNext) == 0) break;
  }
  return false;
}

// Channel c of the mesh's shading at source vertex p; a missing record or channel, or a channel
// number past the four, reads as the unit value.
float ShadeWeight(vdk::GuestPtr<MeshRecord> mesh, uint32_t c, uint32_t p) {
  const vdk::GuestPtr<ShadeChannels> shade(mesh->shade);
  if (!shade || c >= 4 || shade->channel[c] == 0) return kShadeUnit;
  return vdk::guest::At<vdk::be_f32>(shade->channel[c] + 4 * p);
}

void AnimatePart(vdk::GuestPtr<MeshRecord> mesh, vdk::GuestPtr<MeshPart> part, bool active) {
  const vdk::GuestPtr<PartGeometry> geometry(part->geometry_cell);
  if (!geometry || geometry->tag != kPartGeometryTag) return;  // no static geometry to rewrite
  const vdk::GuestPtr<VertexFormat> format(geometry->format);
  if (!format) return;
  // Position first; neither the lead slot nor the second colour is in the layout.
  uint64_t words = (format->has_colour != 0 ? 7 : 6) + 2ull * format->layer_count;
  if (format->has_normal == 0) words -= 3;
  const uint64_t stride = 4 * words;
  const uint32_t buffer = geometry->vertex_buffer;
  const uint32_t vertices = g::LockVertexBuffer(buffer, 0, 0, 0);
  const vdk::GuestPtr<geometry::Material> material(part->material);
  const bool generated = HasGeneratedCoords(material);
  const uint32_t channel = material ? uint32_t{material->stages[0].displacement_channel} : 4;
  const uint32_t rows = pg::RowEntries(part);
  const uint32_t map = pg::SourceIndexMap(geometry.address());
  const int32_t count = mesh->vertex_count;
  const uint32_t sources = count > 0 ? static_cast<uint32_t>(count) : 0;
  const uint32_t positions = mesh->positions.get().address();
  // Every write stays in the buffer: a vertex whose position (and second element) would pass its
  // end ends the pass, a vertex mapped outside the mesh's positions is left as it is.
  const uint64_t room = pg::BufferBytes(buffer);
  const uint64_t written = generated ? 2 * kPointBytes : kPointBytes;
  const uint32_t n = vertices != 0 && positions != 0 ? uint32_t{geometry->gpu_vertex_count} : 0;
  const uint32_t passes = active && generated ? 2 : 1;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    for (uint32_t v = 0; v < n; ++v) {
      const uint64_t at = (uint64_t{geometry->first_vertex} + v) * stride;
      if (at + written > room) break;
      const uint32_t p = vdk::guest::At<vdk::be_u16>(map + 2 * rows * v);
      if (static_cast<int16_t>(p) < 0 || p >= sources) continue;
      const uint32_t out = vertices + static_cast<uint32_t>(at);
      const uint32_t source = positions + kPointBytes * p;
      if (pass == 1) {
        geometry::ComputeWaveNormal(out, source, out + kPointBytes);
      } else if (active) {
        geometry::DisplaceByNoiseTableWeighted(out, source, ShadeWeight(mesh, channel, p));
      } else if (generated) {
        geometry::DisplaceByNoiseTable(out, source, out + kPointBytes);
      } else {
        geometry::DisplaceWavePoint(out, source);
      }
    }
  }
  g::UnlockVertexBuffer(buffer);
}

}  // namespace

void AnimatePartVertices(uint32_t mesh) {
  vdk::guest::Enter<"AnimatePartVertices">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  const bool active = DisplacementActive();
  // Only entries of kind 1 are parts: another kind's payload is never taken for one.
  for (int32_t i = 0; i < pg::EntryCount(m); ++i) {
    const vdk::GuestPtr<MeshPart> part = pg::PartEntry(m, i);
    if (part) AnimatePart(m, part, active);
  }
}

// The hook would walk the entries of the record's first level mesh and do nothing with them.
void NodeMeshHook(uint32_t /*record*/) { vdk::guest::Enter(kNodeMeshHook); }
VDK_GUEST_FUNCTION(kNodeMeshHook, NodeMeshHook);

void EmptyMeshHookA() { vdk::guest::Enter<"EmptyMeshHookA">(); }

void EmptyMeshHookB(uint32_t /*mesh*/, uint32_t /*flags*/) { vdk::guest::Enter(kEmptyMeshHookB); }
VDK_GUEST_FUNCTION(kEmptyMeshHookB, EmptyMeshHookB);

}  // namespace tavo::render::resources
