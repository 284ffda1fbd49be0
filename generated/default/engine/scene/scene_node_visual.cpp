// What one node shows: nothing for plain nodes, a model by its level of detail (or the variant
// override the object drawing sets), a morph instance, a mesh. The node's opacity times the
// distance fade of the last view test is the render alpha while it draws; the alpha found on
// entry is back in force on every path out.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/scene/scene_drawing_internal.h"
#include "frontend/ui/ui_api.h"
#include "image_constants.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::engine::scene {

namespace {

namespace ctx = render::context;
using Point = vdk::guest::StackLocal<transform::Vector3>;

// The owner's level table drawn as a model of kind 8: the override variant, a blend of two, or the
// level of detail around the visual sphere's centre.
void DrawModel(uint32_t view, NodePtr node, uint32_t mask) {
  const uint32_t model = node->owner;
  const NodePtr parent = node->parent;
  if (parent && parent->owner_kind == kOwnerGameObject && (parent->flags & kNodeFlagDetailMesh))
    kSetSubtreeFlag400(parent);
  const vdk::GuestPtr<render::collision::BoundingSphere> sphere(frontend::ui::kGetModelVisualSphere(model));
  Point c;
  float radius = 0.0f;
  if (sphere) {
    *c = sphere->center;
    radius = sphere->radius;
  }
  const uint32_t table = frontend::ui::kReadFirstWord(model);
  const uint8_t mode = *kVariantMode;
  const uint32_t flags = node->flags;
  if (mode != kVariantNone && ctx::kGetKeyedTableCount(table) == 1) {
    ctx::kDrawLevelModelTagged(view, table, c.address(), mask, ctx::kGetLevelVariant(table, 0), flags);
    return;
  }
  if (mode == kVariantOne) {
    ctx::kDrawLevelModelTagged(view, table, c.address(), mask,
                               ctx::kGetLevelVariant(table, *kVariantFirst), flags);
    return;
  }
  if (mode == kVariantBlend) {
    const uint32_t blended =
        ctx::kBlendLevelVariants(table, *kVariantFirst, *kVariantSecond, 0, *kVariantWeight);
    if (blended != 0) {
      ctx::kDrawLevelModelTagged(view, table, c.address(), mask, blended, flags);
      helpers::kFreeVertexLightSet(blended);
      return;
    }
  }
  if (!sphere) {
    ctx::kDrawLevelModelAtPoint(view, table, c.address(), mask);
  } else {
    ctx::kDrawLevelModelInRadius(view, table, c.address(), 0, mask, radius);
  }
}

// A morph instance (kind 32) or, in the alternate draw mode, kind 64: the instance's output
// variant on its model's level table, at the model's visual sphere's centre.
void DrawInstance(uint32_t view, NodePtr node, uint32_t mask, bool alternate) {
  const uint32_t instance = node->owner;
  const uint32_t model = kGetNodeOwnerFirstWord(instance);
  const vdk::GuestPtr<render::collision::BoundingSphere> sphere(frontend::ui::kGetModelVisualSphere(model));
  Point c;
  if (sphere) *c = sphere->center;
  const uint32_t table = frontend::ui::kReadFirstWord(model);
  if (!alternate) {
    *kCurrentAnimatedOwner = instance;
    *kDrawItemNodeTag = node->draw_parameter;
  }
  const uint32_t variant = kGetNodeOwnerSecondWord(instance);
  if (alternate) {
    render::core::kSetAlternateDrawMode(1);
    ctx::kDrawLevelModel(view, table, c.address(), mask, variant);
    render::core::kSetAlternateDrawMode(0);
    return;
  }
  kUpdateOwnerAnimation(MorphInstancePtr{instance});
  ctx::kDrawLevelModel(view, table, c.address(), mask, variant);
}

void DrawOwner(uint32_t view, NodePtr node, uint32_t mask, float fade) {
  const uint32_t kind = node->owner_kind;
  if (kind == kOwnerModel) {
    if (fade < *image::kOne) return;  // models of this kind draw only wholly faded in
    DrawModel(view, node, mask);
  } else if (kind == kOwnerMorphInstance) {
    DrawInstance(view, node, mask, false);
  } else if (kind == kOwnerAltMorphInstance) {
    if (*kAlternateModelSwitch != 0) DrawInstance(view, node, mask, true);
  } else if (kind & kOwnerMeshBits) {
    ctx::kDrawMeshInstance(view, node->owner, mask);
  } else if (kind & kOwnerMeshList) {
    *kMeshListDrawFlag = 1;
    ctx::kDrawMeshInstance(view, vdk::guest::At<vdk::be_u32>(node->owner), mask);
    *kMeshListDrawFlag = 0;
  }
}

}  // namespace

void DrawNodeVisual(uint32_t view, NodePtr node, uint32_t mask) {
  vdk::guest::Enter(kDrawNodeVisual);
  render::passes::kEmptyNodeDrawHook(node.address());
  *kCurrentAnimatedOwner = 0;
  *kDrawItemNodeTag = 0;
  const float alpha = render::passes::kGetRenderAlpha();
  const float fade = render::spatial::kGetDistanceValue();
  const float opacity = node->opacity;
  render::passes::kSetRenderAlpha(opacity * fade);
  if ((mask & kCategoryAnyOpacity) != 0 || !(opacity < *image::kImageFloat5DCC))
    DrawOwner(view, node, mask, fade);
  render::passes::kSetRenderAlpha(alpha);
}
VDK_GUEST_FUNCTION(kDrawNodeVisual, DrawNodeVisual);

uint8_t SetVariantOverride(uint8_t mode, uint8_t first, uint8_t second, float weight) {
  vdk::guest::Enter(kSetVariantOverride);
  *kVariantMode = mode;
  *kVariantFirst = static_cast<uint8_t>(first - 1);
  const uint8_t stored = static_cast<uint8_t>(second - 1);
  *kVariantSecond = stored;
  *kVariantWeight = weight;
  return stored;
}
VDK_GUEST_FUNCTION(kSetVariantOverride, SetVariantOverride);

// Every node of the subtree ends with flag 0x400. A model node's first level mesh is looked at
// first (bit set for a mesh of at most 52 vertices), as the console does, though the bit is set
// after it in any case.
void SetSubtreeFlag400(NodePtr root) {
  vdk::guest::Enter(kSetSubtreeFlag400);
  WalkSubtree(
      "SetSubtreeFlag400", root,
      [](NodePtr node, const WalkFrame*, WalkFrame&) {
        if (node->owner_kind == kOwnerModel) {
          const vdk::GuestPtr<ctx::KeyedTable> table(vdk::guest::At<vdk::be_u32>(node->owner));
          if (table->indirect == 0) {
            const vdk::GuestPtr<render::spatial::DynamicMesh> mesh(
                vdk::guest::At<vdk::be_u32>(table->values));
            const uint32_t flags = node->flags;
            node->flags = mesh->vertexCount <= 52 ? flags | kNodeFlagDetailMesh
                                                  : flags & ~kNodeFlagDetailMesh;
          }
        }
        node->flags = node->flags | kNodeFlagDetailMesh;
        return true;
      },
      [](const WalkFrame&) {});
}
VDK_GUEST_FUNCTION(kSetSubtreeFlag400, SetSubtreeFlag400);

uint32_t GetNodeFirstLevelMesh(NodePtr node) {
  vdk::guest::Enter(kGetNodeFirstLevelMesh);
  const uint32_t kind = node->owner_kind;
  uint32_t model = 0;
  if (kind == kOwnerSingleMesh) return node->owner;
  if (kind & (kOwnerModel | kOwnerListedModel)) {
    model = node->owner;
  } else if (kind & (kOwnerMorphInstance | kOwnerAltMorphInstance)) {
    model = vdk::guest::At<vdk::be_u32>(node->owner);
  } else {
    return 0;
  }
  struct Cells {
    vdk::be_f32 key;
    vdk::be_u32 value;
  };
  vdk::guest::StackLocal<Cells> cells;
  ctx::kGetKeyedTableEntry(vdk::guest::At<vdk::be_u32>(model), 0, cells.address(),
                           cells.address() + 4);
  return cells->value;
}
VDK_GUEST_FUNCTION(kGetNodeFirstLevelMesh, GetNodeFirstLevelMesh);

}  // namespace tavo::engine::scene
