// Mesh-instance submission: an instance of a mesh under the current scene transform for one view,
// its matrix and lights recorded, each part drawn at once or queued in a draw list.
#include <bit>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/scene/scene_records.h"
#include "render/context/context_api.h"
#include "render/context/mesh_submission_records.h"
#include "render/context/part_draws_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/scatter/scatter_records.h"
#include "render/geometry/scene_waves/scene_wave_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/resources_records.h"
#include "render/resources/part_vertex_update_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::context {

namespace {

namespace transform = engine::transform;
// A part's shader pair: the render state the mesh code chose, its first two words the vertex and
// the pixel shader.
using ShaderPair = resources::PartRenderState;

core::RenderContext& Context() { return *core::kRenderContextPointer->get(); }

vdk::GuestPtr<vdk::be_ptr<Light>> LightListOf(uint32_t address) {
  return vdk::GuestPtr<vdk::be_ptr<Light>>(address);
}

// The transform's matrix; 0 (the default draw matrix) when there is no transform.
uint32_t MatrixAddress(transform::TransformPtr t) {
  return t.address() == 0 ? 0 : transform::MatrixOf(t).address();
}

using Mesh = spatial::DynamicMesh;
using MeshPtr = spatial::MeshPtr;

// The mesh's deformation before drawing is its view alignment: its transform turned toward the
// view's camera (the scene transform, saved and restored around the instance). Not without a
// camera to turn to.
bool Deformed(MeshPtr mesh) {
  return spatial::GetMeshAlignMode(mesh) != 0 && Context().current_camera != 0;
}
void DeformMesh(MeshPtr mesh, uint32_t view, transform::TransformPtr scene) {
  spatial::AlignTransformToView(mesh, spatial::ViewPtr(view), vdk::GuestPtr<Camera>(), scene);
}

// The context's fields of a new instance (DrawMeshInstance step 2); a missing view has no camera.
void BeginInstance(uint32_t view, uint32_t mesh, uint32_t draw_flags) {
  core::RenderContext& context = Context();
  context.current_view = view;
  context.render_mask = draw_flags;
  context.draw_flags = 0;
  context.scene = mesh;
  context.object_transform = *engine::scene::kCurrentSceneTransform;
  const uint32_t cell =
      view == 0 ? 0 : vdk::GuestPtr<RenderView>(view)->camera_cell.get().address();
  const uint32_t camera = cell == 0 ? 0 : static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(cell));
  context.view_transform =
      camera == 0 ? transform::TransformPtr()
                  : core::CameraPtr(camera).Field(&core::Camera::transform);
  context.current_camera = camera;
}

// Whether the scene's wave flag selects wave processing for these draw flags.
bool WavesSelected(int8_t mode, uint32_t draw_flags) {
  const bool bit31 = (draw_flags & kDrawFlagWaveSelect) != 0;
  return mode == 3 || (mode == 1 && !bit31) || (mode == 2 && bit31);
}

bool IsDefaultShaderPair(uint32_t pair);

// Whether the mesh's kinds and parts arrays hold their first count entries.
bool HoldsPartArrays(MeshPtr mesh, int16_t count) {
  if (!mesh->kinds || !mesh->parts) return false;
  const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
  const uint8_t* base = vdk::guest::Base();
  return vdk::memory::IsGuestRangeCommitted(base, mesh->kinds.get().address(), 2 * n) &&
         vdk::memory::IsGuestRangeCommitted(base, mesh->parts.get().address(), 4 * n);
}

void DrawMeshPart(int16_t index);

// Draws or queues the facing records of part P: one kind-3 item at the first deferred record.
void DrawFacingPartRecords(uint32_t part_address) {
  core::RenderContext& context = Context();
  const uint32_t saved = context.render_mask;
  context.render_mask = saved & ~kDrawFlagCulling;
  const vdk::GuestPtr<FacingPart> part(part_address);
  // A negative count handles none, nor does a part without its record array.
  const int32_t count = part->records == 0 ? 0 : int32_t{part->record_count};
  bool queue_first = true;
  bool build_first = true;
  vdk::guest::StackLocal<transform::Matrix4> facing;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t record = part->records + static_cast<uint32_t>(i) * kFacingRecordBytes;
    // The array ends where guest memory does; a record without its object, or an object without
    // its part, has no material.
    if (!vdk::guest::Holds<FacingRecord>(record)) break;
    context.draw_material = FacingRecordMaterial(record);
    geometry::SetUpPartDrawState();
    if ((context.draw_flags & core::kDrawDeferred) != 0) {
      if (queue_first) {
        PushDrawMatrix(MatrixAddress(*engine::scene::kCurrentSceneTransform));
        part->mesh = context.scene;
        kQueueDrawItem(part_address, kItemFacingPart);
        queue_first = false;
      }
      continue;
    }
    if (build_first) {
      const transform::TransformPtr scene = *engine::scene::kCurrentSceneTransform;
      // Without a scene transform the records are placed by the default draw matrix (the
      // identity), not by the last instance's.
      context.world_matrix = scene.address() != 0
                                 ? *transform::MatrixOf(scene)
                                 : vdk::guest::At<transform::Matrix4>(DefaultDrawMatrix());
      BuildFacingMatrix(facing.ptr());
      build_first = false;
    }
    passes::DrawFacingRecord(context.current_view, context.scene, record, facing.address());
  }
  context.render_mask = saved;
}

}  // namespace

void DrawMeshParts(uint32_t /*ignored*/, uint32_t view) {
  vdk::guest::Enter<"DrawMeshParts">();
  core::RenderContext& context = Context();
  const MeshPtr mesh(context.scene);
  // A mesh whose kinds or parts array is missing or ends past guest memory has no parts; a slot
  // without its part is skipped.
  const int16_t count = mesh->partSlotCount;
  if (!HoldsPartArrays(mesh, count)) return;
  for (int16_t i = 0; i < count; ++i) {
    const uint16_t kind = mesh->kinds.get()[i];
    const uint32_t part = mesh->parts.get()[i];
    if (kind == kPartKindMesh && vdk::guest::Holds<resources::MeshPart>(part)) {
      geometry::kScatter->sprite_view = view;
      DrawMeshPart(i);
    } else if (kind == kPartKindFacing && vdk::guest::Holds<FacingPart>(part)) {
      DrawFacingPartRecords(part);
    }
    context.draw_flags = 0;
  }
}

void DrawFacingPart(int16_t index) {
  vdk::guest::Enter<"DrawFacingPart">();
  const MeshPtr mesh(Context().scene);
  // Only an index of the current mesh's parts that holds a facing part is drawn.
  if (mesh.address() == 0 || index < 0 || index >= mesh->partSlotCount ||
      !HoldsPartArrays(mesh, static_cast<int16_t>(index + 1)) ||
      mesh->kinds.get()[index] != kPartKindFacing)
    return;
  const uint32_t part = mesh->parts.get()[index];
  if (vdk::guest::Holds<FacingPart>(part)) DrawFacingPartRecords(part);
}

namespace {

void DrawMeshPart(int16_t index) {
  core::RenderContext& context = Context();
  const MeshPtr mesh(context.scene);
  const uint32_t part = mesh->parts.get()[index];
  vdk::guest::StackLocal<vdk::be_u32> material;
  spatial::GetMeshPartMaterial(mesh, index,
                               vdk::GuestPtr<vdk::be_u32>(material.address()));
  // A material whose record or stage textures lie outside memory (level data) is not drawn.
  if (!resources::MaterialRecordsHeld(*material)) return;
  context.draw_material = *material;
  *geometry::kCurrentMaterialStage =
      *material + static_cast<uint32_t>(offsetof(geometry::Material, stages));
  const auto deferred = [&context] { return (context.draw_flags & core::kDrawDeferred) != 0; };
  if (geometry::IsMaterialFlag4Set(*material) != 0) {
    geometry::SetUpScatterDrawState();
    if (deferred())
      kQueueDrawItem(part, kItemMeshPart);
    else
      geometry::DrawScatterSprites(part);
    return;
  }
  const uint32_t list_flags = mesh->word88;
  if ((list_flags & kListFlagSecond) != 0) {
    AddDrawItemToList(part, kItemMeshPart, context.draw_lists[2]);
    return;
  }
  if (deferred()) {
    kQueueDrawItem(part, kItemMeshPart);
    return;
  }
  const uint32_t pair = vdk::GuestPtr<resources::MeshPart>(part)->render_state;
  if ((list_flags & kListFlagFirst) != 0) {
    AddDrawItemToList(part, kItemMeshPart, context.draw_lists[1]);
    return;
  }
  // No pair (0, all ones or outside guest memory), no pixel shader or the default pair: plain.
  if (!vdk::guest::Holds<ShaderPair>(pair) || vdk::GuestPtr<ShaderPair>(pair)->selector_b == 0 ||
      IsDefaultShaderPair(pair)) {
    geometry::SetUpPartDrawState();
    DrawMeshPartPlain(part);
    return;
  }
  geometry::SetUpShadedDrawState();
  if (deferred())
    kQueueDrawItem(part, kItemMeshPart);
  else
    DrawMeshPartShaded(part);
}

bool IsDefaultShaderPair(uint32_t pair) {
  const vdk::GuestPtr<ShaderPair> p(pair);
  const auto& blocks = *parameters::kRenderParameterBlocks;
  return p->selector_a == blocks.vertex_shaders.slot[0] &&
         p->selector_b == blocks.pixel_shaders.slot[kDefaultPairPixelShader];
}

}  // namespace

void DrawMeshInstance(uint32_t view, uint32_t mesh_address, uint32_t draw_flags) {
  vdk::guest::Enter(kDrawMeshInstance);
  const MeshPtr mesh(mesh_address);
  if (!mesh || mesh->vertexCount > kMaxDrawLimit) return;
  BeginInstance(view, mesh_address, draw_flags);
  const transform::TransformPtr scene = *engine::scene::kCurrentSceneTransform;
  const bool deformed = Deformed(mesh) && scene.address() != 0;
  vdk::guest::StackLocal<transform::Transform> saved;
  if (deformed) {
    *saved = *scene;
    DeformMesh(mesh, view, scene);
  }
  PushDrawMatrix(MatrixAddress(scene));
  geometry::RefreshObjectShaderParams();
  SelectInstanceLights(kActiveLightStack, mesh_address, *kActiveLightDepth);
  if (WavesSelected(static_cast<int8_t>(*geometry::kSceneFlagB), draw_flags))
    resources::AnimatePartVertices(mesh_address);
  DrawMeshParts(0, view);
  if (deformed) *scene = *saved;
}
VDK_GUEST_FUNCTION(kDrawMeshInstance, DrawMeshInstance);

void DrawObjectMesh(uint32_t view, uint32_t mesh_address, uint32_t light, uint32_t draw_flags) {
  vdk::guest::Enter(kDrawObjectMesh);
  if (mesh_address == 0) return;
  core::RenderContext& context = Context();
  const uint32_t saved_alpha = vdk::guest::AddressOf(&context.render_alpha);
  const uint32_t saved = vdk::guest::At<vdk::be_u32>(saved_alpha);
  context.render_alpha = kUnitFloat;
  const MeshPtr mesh(mesh_address);
  BeginInstance(view, mesh_address, draw_flags);
  const transform::TransformPtr scene = *engine::scene::kCurrentSceneTransform;
  const bool deformed = Deformed(mesh) && scene.address() != 0;
  vdk::guest::StackLocal<transform::Transform> saved_transform;
  if (deformed) {
    *saved_transform = *scene;
    DeformMesh(mesh, view, scene);
  }
  if (light != 0) {
    vdk::guest::StackLocal<vdk::be_u32> lights;
    *lights = light;
    SelectInstanceLights(LightListOf(lights.address()), mesh_address, 1);
  }
  PushDrawMatrix(MatrixAddress(scene));
  DrawMeshParts(0, view);
  if (deformed) *scene = *saved_transform;
  // The saved alpha goes back clamped to 0..1, as the direct alpha setter stores it.
  float alpha = std::bit_cast<float>(saved);
  if (alpha < kZeroFloat)
    alpha = kZeroFloat;
  else if (alpha > kUnitFloat)
    alpha = kUnitFloat;
  context.render_alpha = alpha;
}
VDK_GUEST_FUNCTION(kDrawObjectMesh, DrawObjectMesh);

void DrawMeshInstanceWithNodeFlags(uint32_t view, uint32_t mesh, uint32_t draw_flags,
                                   uint32_t /*node_flags*/) {
  vdk::guest::Enter<"DrawMeshInstanceWithNodeFlags">();
  kDrawMeshInstance(view, mesh, draw_flags);
}

}  // namespace tavo::render::context
