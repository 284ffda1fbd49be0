// Two small mesh effects the image's callback table reaches: up to eight strips of textured quads
// (one dynamic mesh each, with its own material copy and alpha), and a trail of sprites drawn
// from a cycle of four-vertex meshes, each scaled down as it ages.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_effects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::objects {

namespace {

using StripPtr = vdk::GuestPtr<QuadStripState>;
using TrailPtr = vdk::GuestPtr<SpriteTrail>;
namespace spatial = render::spatial;

// Each entry ties a guest address to a signature, and the VDK_GUEST_FUNCTION lines below bind the
// C++ bodies to them. Address, parameter order and types have to stay in step with the callers in
// the image.
inline constexpr vdk::guest::Entry<0x8212BC88, uint32_t()> kCreateQuadStripState;
inline constexpr vdk::guest::Entry<0x8212BCD0, void(StripPtr state)> kBuildQuadStripMeshes;
inline constexpr vdk::guest::Entry<0x8212BF28, void(StripPtr state)> kResetQuadStripMeshes;
inline constexpr vdk::guest::Entry<0x8212BFA8,
                                   void(StripPtr state, uint32_t context, uint32_t flags)>
    kDrawQuadStripMeshes;
inline constexpr vdk::guest::Entry<0x8212C038,
                                   void(uint32_t context, TrailPtr trail, uint32_t flags)>
    kDrawShrinkingSprites;
// The fifth slot carries the flags; the scales come in the first two float registers.
inline constexpr vdk::guest::Entry<0x8212BB18,
                                   void(uint32_t context, uint32_t mesh, uint32_t r5, uint32_t r6,
                                        uint32_t flags, float x_scale, float y_scale)>
    kDrawMeshScaled;
inline constexpr vdk::guest::Entry<0x8212BC80, void()> kEmptyCallbackB;

// The strips a state holds: its count, never more than its eight.
uint32_t StripCount(StripPtr state) {
  const uint32_t n = state->strip_count;
  return n < kMostQuadStrips ? n : kMostQuadStrips;
}

// Part 0 of a mesh: its triangle list's count of triangles in use.
void ClearUsedTriangles(uint32_t mesh_address, uint16_t part) {
  const spatial::MeshPtr mesh(mesh_address);
  // A null mesh, a mesh without a parts table and a part outside the table are all ignored, so
  // callers may pass a mesh slot that is still 0.
  if (!mesh || mesh->parts.get().address() == 0 || part >= static_cast<uint16_t>(mesh->partSlotCount))
    return;
  const uint32_t header = mesh->parts.get()[part];
  // Only the count is cleared; the triangle indices stay in the part and can be used again by
  // raising the count.
  if (header != 0) vdk::guest::At<spatial::TriangleListPart>(header).triangleCount = 0;
}

}  // namespace

uint32_t CreateQuadStripState() {
  vdk::guest::Enter(kCreateQuadStripState);
  const uint32_t state = memory::kEngineAlloc(sizeof(QuadStripState), 0);
  // The later calls rely on the zero fill: DrawQuadStripMeshes stops at the first zero mesh, and
  // ResetQuadStripMeshes returns while mesh[0] is 0.
  if (state != 0) vdk::crt::Memset(state, 0, sizeof(QuadStripState));
  return state;
}
VDK_GUEST_FUNCTION(kCreateQuadStripState, CreateQuadStripState);

// Turns the state's settings into meshes. The material, strip count, vertex counts and alphas must
// be set before the call, because each strip's mesh is sized and coloured from them.
void BuildQuadStripMeshes(StripPtr state) {
  vdk::guest::Enter(kBuildQuadStripMeshes);
  const uint32_t material = state->material;
  // Lives in guest memory because the called routines take guest addresses for their results. The
  // padding after part puts colour at offset 12.
  struct Locals {
    vdk::be_u32 frame;
    vdk::be_u32 strip_material;
    vdk::be_u16 part;
    vdk::Pad<2> unused_0a;
    vdk::be_f32 colour[4];
    spatial::TexPair corner;
  };
  vdk::guest::StackLocal<Locals> locals;
  const uint32_t base = locals.address();
  render::geometry::kGetMaterialFrameNumber(material, base + offsetof(Locals, frame));
  // Clears bit 3 of the material's first halfword, so 0x000C becomes 0x0004. The cast to int16_t
  // in the next call then sign-extends the result to 32 bits.
  const uint16_t upper = static_cast<uint16_t>(vdk::guest::At<vdk::be_u16>(material)) & 0xFFF7;
  render::geometry::kSetMaterialFrameNumber(material,
                                            static_cast<uint32_t>(int32_t{static_cast<int16_t>(upper)}));
  const float unset = *image::kZero;
  const float one = *image::kOne;
  // Texture corners in order round the quad, matching the vertex order the triangles below use.
  const float corners[4][2] = {{unset, unset}, {one, unset}, {one, one}, {unset, one}};
  for (uint32_t i = 0; i < StripCount(state); ++i) {
    const int16_t vertices = static_cast<int16_t>(static_cast<uint16_t>(state->vertex_count[i]));
    spatial::kCreateDynamicMesh(state.address() + offsetof(QuadStripState, mesh) + 4 * i, vertices,
                                1);
    // A quad has four vertices and two triangles, hence half as many triangles as vertices: 40
    // vertices make 10 quads and 20 triangles.
    const int16_t triangles = static_cast<int16_t>(vertices / 2);
    state->triangle_count[i] = static_cast<uint16_t>(triangles);
    const spatial::MeshPtr mesh(state->mesh[i]);
    // A strip whose mesh could not be made is passed over, and the remaining strips are still
    // built.
    if (!mesh) continue;
    // Writes the new part's index into locals->part, which is why it is read back only after this
    // call.
    spatial::kAddKeyedListEntry(mesh, spatial::U16Ptr(base + offsetof(Locals, part)), triangles, 4,
                                1);
    const int16_t part = static_cast<int16_t>(static_cast<uint16_t>(locals->part));
    uint32_t strip_material = material;
    // Strip 0 uses the state's material itself; the others get a copy, so each can have its own
    // alpha. Without the copies the last alpha written would apply to every strip.
    if (i != 0) {
      render::geometry::kCopyMaterial(base + offsetof(Locals, strip_material), material);
      strip_material = locals->strip_material;
    }
    // The colour is read, its fourth value replaced and the whole written back, so the first three
    // values keep what the material had.
    render::geometry::kGetMaterialColor(strip_material, base + offsetof(Locals, colour));
    locals->colour[3] = state->alpha[i];
    render::geometry::kSetMaterialColor(strip_material, base + offsetof(Locals, colour));
    spatial::kSetMeshPartMaterial(mesh, part, strip_material);
    // Covers vertices 0 to 3, the first quad of the strip; this loop sets no coordinates for later
    // quads.
    for (int16_t k = 0; k < 4; ++k) {
      locals->corner.u = corners[k][0];
      locals->corner.v = corners[k][1];
      spatial::kSetMeshTexCoord(mesh, part, k,
                                spatial::TexPairPtr(base + offsetof(Locals, corner)));
    }
    // Each quad is split along the edge from its second to its fourth vertex. Quad 2 has vertices
    // 8 to 11: triangle 4 is 8, 9, 11 and triangle 5 is 9, 10, 11.
    for (int32_t q = 0; 2 * q < triangles; ++q) {
      const auto v = static_cast<uint16_t>(4 * q);
      spatial::kSetMeshTriangle(mesh, part, static_cast<int16_t>(2 * q), v,
                                static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 3));
      // With an odd triangle count the last quad gets only its first half: 6 vertices give 3
      // triangles, so quad 1 writes triangle 2 and stops.
      if (2 * q + 1 < triangles)
        spatial::kSetMeshTriangle(mesh, part, static_cast<int16_t>(2 * q + 1),
                                  static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                  static_cast<uint16_t>(v + 3));
    }
    // The indices are now in place but none count as used, so the new strip starts out empty.
    ClearUsedTriangles(mesh.address(), static_cast<uint16_t>(part));
  }
  render::core::kRendererRoutineD070();
}
VDK_GUEST_FUNCTION(kBuildQuadStripMeshes, BuildQuadStripMeshes);

void ResetQuadStripMeshes(StripPtr state) {
  vdk::guest::Enter(kResetQuadStripMeshes);
  // The count is read as signed here: 0xFFFF is -1 and returns, whereas StripCount would take it
  // as eight.
  if (state->mesh[0] == 0 || static_cast<int16_t>(static_cast<uint16_t>(state->strip_count)) <= 0)
    return;
  for (uint32_t i = 0; i < StripCount(state); ++i) {
    state->counter_a[i] = 0;
    state->counter_b[i] = 0;
    ClearUsedTriangles(state->mesh[i], 0);
  }
}
VDK_GUEST_FUNCTION(kResetQuadStripMeshes, ResetQuadStripMeshes);

void DrawQuadStripMeshes(StripPtr state, uint32_t context, uint32_t flags) {
  vdk::guest::Enter(kDrawQuadStripMeshes);
  for (uint32_t i = 0; i < kMostQuadStrips; ++i) {
    const uint32_t mesh = state->mesh[i];
    // The loop follows the mesh slots, not strip_count, and the first empty slot ends it, so
    // meshes have to fill the slots from 0 without gaps.
    if (mesh == 0) break;
    scene::kPushTransformStack();
    render::context::kDrawDynamicMesh(context, mesh, *render::context::kDynamicMeshDrawWord, flags);
    scene::kPopTransformStack();
  }
}
VDK_GUEST_FUNCTION(kDrawQuadStripMeshes, DrawQuadStripMeshes);

// Draws the mesh as the rectangle its vertices 0 and 2 span, scaled, and puts its vertices back.
void DrawMeshScaled(uint32_t context, uint32_t mesh_address, uint32_t r5, uint32_t r6,
                    uint32_t flags, float x_scale, float y_scale) {
  vdk::guest::Enter(kDrawMeshScaled);
  (void)r5;
  (void)r6;
  const spatial::MeshPtr mesh(mesh_address);
  // Only a mesh with its four vertices is drawn this way.
  if (!mesh || mesh->vertexCount < 4 || mesh->positions.get().address() == 0) return;
  const uint32_t positions = mesh->positions.get().address();
  constexpr uint32_t kBytes = 4 * sizeof(transform::Vector3);
  uint8_t saved[kBytes];
  // Saved as raw bytes so that the restore below brings back the exact bits of all four vertices.
  for (uint32_t b = 0; b < kBytes; ++b) saved[b] = vdk::guest::At<vdk::be_u8>(positions + b);
  const vdk::GuestPtr<transform::Vector3> v(positions);
  const float x0 = v[0].x, y0 = v[0].y, x2 = v[2].x, y2 = v[2].y;
  const uint32_t z_word = vdk::guest::At<vdk::be_u32>(positions + 24 + 8);  // V2.z, as its bits
  // Scales about the mesh's own origin, not the rectangle's centre. Corners (-2, -1) and (2, 1) at
  // scale 0.5 give (-1, -0.5), (1, -0.5), (1, 0.5) and (-1, 0.5).
  const float xs[4] = {x0 * x_scale, x2 * x_scale, x2 * x_scale, x0 * x_scale};
  const float ys[4] = {y0 * y_scale, y0 * y_scale, y2 * y_scale, y2 * y_scale};
  for (uint32_t k = 0; k < 4; ++k) {
    v[k].x = xs[k];
    v[k].y = ys[k];
    // All four vertices take vertex 2's z, copied as a word so its bits don't change, which makes
    // the rectangle flat in z.
    vdk::guest::At<vdk::be_u32>(positions + 12 * k + 8) = z_word;
  }
  render::context::kDrawDynamicMesh(context, mesh_address, *render::context::kDynamicMeshDrawWord,
                                    flags & ~kScaledDrawClearedFlag);
  // Several sprites can share one frame mesh. Without the restore the scales would multiply: two
  // sprites at 0.5 would leave the second at 0.25.
  for (uint32_t b = 0; b < kBytes; ++b) vdk::guest::At<vdk::be_u8>(positions + b) = saved[b];
}
VDK_GUEST_FUNCTION(kDrawMeshScaled, DrawMeshScaled);

void DrawShrinkingSprites(uint32_t context, TrailPtr trail, uint32_t flags) {
  vdk::guest::Enter(kDrawShrinkingSprites);
  vdk::guest::StackLocal<transform::Transform> local;
  transform::kSetTransformIdentity(local.ptr());
  const float one = *image::kOne;
  const int32_t count = trail->entry_count;
  const int32_t frames = trail->frame_count;
  const vdk::GuestPtr<SpriteTrailEntry> entries(trail->entries);
  const vdk::GuestPtr<vdk::be_u32> meshes(trail->frames);
  for (int32_t i = 0; i < count; ++i) {
    const SpriteTrailEntry& e = entries[i];
    if (e.active == 0) continue;
    // The transform starts as identity and is reused for every sprite. Its kind has to change
    // before a position goes into the row, or it would still be marked as identity while holding a
    // translation.
    if (local->kind == transform::kKindIdentity) local->kind = transform::kKindTranslation;
    const vdk::GuestPtr<transform::Vector4> row =
        transform::TranslationRowOf(transform::MatrixOf(local.ptr()));
    row->x = e.position[0];
    row->y = e.position[1];
    row->z = e.position[2];
    row->w = one;
    // A trail without frames draws nothing (the frame would be a remainder by zero).
    int32_t frame = i + trail->frame_offset;
    if (frames <= 0) continue;
    // Wraps the frame into the cycle: with 4 frames, sprite 3 and offset 2 give 5, which becomes
    // 1. The remainder is unsigned, so a negative sum also lands between 0 and frames - 1.
    if (frame >= frames || frame < 0) frame = static_cast<int32_t>(static_cast<uint32_t>(frame) %
                                                                   static_cast<uint32_t>(frames));
    scene::kPushTransformPointerB(local.ptr());
    const int32_t age = static_cast<int32_t>(trail->current_time - e.start_time);
    // An age of 500 with a time unit of 0.001 and a shrink rate of 0.5 gives 0.75. The sprite
    // reaches size 0 when the three multiply to 1.
    const float scale = one - (static_cast<float>(age) * trail->time_unit) * trail->shrink_rate;
    DrawMeshScaled(context, meshes[frame], 0, 0, flags, scale, scale);
    scene::kPopTransformStack();
  }
}
VDK_GUEST_FUNCTION(kDrawShrinkingSprites, DrawShrinkingSprites);

void EmptyCallbackB() {
  vdk::guest::Enter(kEmptyCallbackB);
}
VDK_GUEST_FUNCTION(kEmptyCallbackB, EmptyCallbackB);

}  // namespace tavo::engine::objects
