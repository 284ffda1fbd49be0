// What the drawing files share: the entries of neighbours without a public header, the node
// placement of the walks and the bounded loop over a node's children.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_attached_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/scene/scene_walks.h"
#include "render/parameters/parameters_api.h"

namespace tavo::engine::scene::drawing {

using vdk::guest::Entry;

// The level loader's draw-context stack.
inline constexpr Entry<0x8220F318, void(uint32_t value)> kPushDrawContext;
inline constexpr Entry<0x8220F338, void()> kPopDrawContext;
// The render context's object shader parameters.
using render::parameters::kDisableObjectShaderParams;
using render::parameters::kEnableObjectShaderParams;

// Pushes the node's world transform and its node-to-view transform. True when both were pushed;
// when either stack refused, nothing stays pushed and the node counts as not placed: it is not
// drawn (the renderer would place it by its parent), and its subtree is brought up to date
// without the stacks (UpdateBelowUnplaced), so the stacks stay balanced at their limits.
bool PlaceNode(NodePtr node);
void UnplaceNode();
// The global of a node below one that was not placed, computed from the parent's global.
void UpdateBelowUnplaced(NodePtr node, NodePtr parent);

// Pushes the light on the active-light stack; true when the stack grew (a full stack refuses),
// so that the caller pops only what it pushed.
bool PushLight(uint32_t context, uint32_t light);

// fn(child) for each child of node in list order; a looping sibling chain ends at the walk bound.
template <typename Fn>
void ForEachChild(const char* walk, NodePtr node, Fn&& fn) {
  WalkSubtree(
      walk, node,
      [&fn](NodePtr visited, const WalkFrame* parent, WalkFrame&) {
        if (!parent) return true;
        fn(visited);
        return false;
      },
      [](const WalkFrame&) {});
}

// ObjectInfo +32: the object was not drawn in view slot 0.
inline constexpr uint32_t kStateNotDrawn = 0x800;

// The object's variant override (mode, first, second, weight) from its light component set as
// the current override; returns the mode (0 for an object without one).
uint8_t ApplyObjectVariantOverride(NodePtr node);
// The answer recorded on the object: drawn clears state bit 0x800 and sets the drawn bit; not
// drawn sets bit 0x800 in view slot 0 only and clears the drawn bit. Writes the state word.
void RecordObjectDrawn(vdk::GuestPtr<objects::ObjectInfo> info, uint32_t state, bool drawn);

// The culled walk with or without the drawing.
void WalkCulled(const char* walk, uint32_t view, NodePtr node, uint32_t mask, uint32_t cull,
                bool draw);

}  // namespace tavo::engine::scene::drawing
