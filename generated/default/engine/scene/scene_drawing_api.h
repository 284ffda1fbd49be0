// The drawing of the scene tree: the walks the scene drawing driver and the image's data enter,
// the drawing of one game object and of one node's visual, the marked-node pass and the
// visibility collection.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_drawing_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::scene {

using vdk::guest::Entry;

// ---- Walks ------------------------------------------------------------------------------------

// Children culled by their visual boxes against the view, starting from the cull state given.
inline constexpr Entry<0x822F7B58, void(uint32_t context, NodePtr node, uint32_t mask,
                                        uint32_t cull)>
    kDrawSubtreeCulled;
// Marked nodes and game-object children left out; the lights of game objects pushed.
inline constexpr Entry<0x822F7D38, void(uint32_t context, NodePtr node, uint32_t mask)>
    kDrawSubtreeLit;
// As kDrawSubtreeLit without lights and without drawing: brings world transforms up to date.
inline constexpr Entry<0x822F7E70, void(uint32_t context, NodePtr node, uint32_t mask)>
    kWalkSubtreeNoDraw;
// The non-object children of the record's node once per enabled entry, at its position.
inline constexpr Entry<0x822F7FB0, void(uint32_t context, AttachedPtr record)> kDrawAttachedRecord;

// ---- Objects and visuals ----------------------------------------------------------------------

// One game-object node in the current view (mask already ANDed with the node's; cull 127 = inside).
inline constexpr Entry<0x822F81E8, void(uint32_t view, NodePtr node, uint32_t mask, uint32_t cull)>
    kDrawObjectNode;
// What one node shows: a model by level of detail or override variant, a morph instance, a mesh.
inline constexpr Entry<0x822F9998, void(uint32_t view, NodePtr node, uint32_t mask)>
    kDrawNodeVisual;
// Mode, first and second (1-based; stored 0-based, 0 gives 255) and weight; returns the stored
// second variant.
inline constexpr Entry<0x822F9240,
                       uint8_t(uint8_t mode, uint8_t first, uint8_t second, float weight)>
    kSetVariantOverride;
inline constexpr Entry<0x822F9900, void(NodePtr node)> kSetSubtreeFlag400;
inline constexpr Entry<0x822F9158, uint32_t(NodePtr node)> kGetNodeFirstLevelMesh;

// ---- The marked-node pass ---------------------------------------------------------------------

// The listed nodes of the current view slot in the overlay viewport; returns 1. Also known as
// DrawOverlayTree.
inline constexpr Entry<0x822F9048, uint32_t(uint32_t view, uint32_t mask)> kDrawMarkedNodes;
inline constexpr Entry<0x822F8D18, void(uint32_t view, NodePtr node, uint32_t mask, uint32_t cull)>
    kDrawViewSubtree;

// ---- The visit routine and the visibility collection ------------------------------------------

// Narrows the traversal's mask word and records an object as seen, or draws a node; returns 1.
inline constexpr Entry<0x822F9278, uint32_t(uint32_t view, NodePtr node,
                                            vdk::GuestPtr<vdk::be_u32> mask, uint32_t cull)>
    kDrawNodeCallback;
inline constexpr Entry<0x822F8A90,
                       void(uint32_t view, NodePtr node, vdk::GuestPtr<vdk::be_u32> nodes,
                            vdk::GuestPtr<vdk::be_u32> values, vdk::GuestPtr<vdk::be_u16> count,
                            int16_t capacity)>
    kCollectVisibleModelNodes;
inline constexpr Entry<0x822F8A10, uint32_t(NodePtr node)> kSubtreeHasModelNode;
inline constexpr Entry<0x822F8888, void(uint32_t view, NodePtr node, uint32_t mask, uint32_t cull)>
    kWalkSubtreeCulledNoDraw;

// ---- Plain functions of the drawing -----------------------------------------------------------

void DrawNodeVisual(uint32_t view, NodePtr node, uint32_t mask);
uint8_t SetVariantOverride(uint8_t mode, uint8_t first, uint8_t second, float weight);
void DrawSubtreeLit(uint32_t context, NodePtr node, uint32_t mask);

}  // namespace tavo::engine::scene
