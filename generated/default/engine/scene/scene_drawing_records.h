// What the drawing walks read and write besides the node: the owner kinds they draw, the
// categories of the visibility test, the variant override, the attached records drawn at several
// places, and the globals the node drawing hands to the renderer.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/builtins/paths/slot_records.h"

namespace tavo::engine::scene {

struct SceneNode;  // engine/scene/scene_records.h

// ---- Owner kinds the drawing dispatches on (+0 of a node) --------------------------------------

inline constexpr uint32_t kOwnerModel = 8;            // a model record: +0 level table, +8 sphere
inline constexpr uint32_t kOwnerListedModel = 16;     // a model record, listed by the collection
// kOwnerMorphInstance (32: +0 a model record, +4 its output variant) is in scene_morph_records.h.
inline constexpr uint32_t kOwnerAltMorphInstance = 64;  // as 32, drawn in the alternate mode
inline constexpr uint32_t kOwnerMeshBits = 0x80 | 0x400;  // a mesh
inline constexpr uint32_t kOwnerListedMesh = 0x200;       // a mesh, listed by the collection
inline constexpr uint32_t kOwnerSingleMesh = 0x400;
inline constexpr uint32_t kOwnerMeshList = 0x80000;  // a record whose word +0 is a mesh
// The kinds the visibility collection lists: 16, 64 and 512.
inline constexpr uint32_t kCollectedOwnerBits = 0x250;

// ---- Node flags the drawing reads or sets -----------------------------------------------------

inline constexpr uint32_t kNodeFlagDetailMesh = 0x400;  // spread through an object's subtree
inline constexpr uint32_t kNodeFlagDrawing = 0x10000;   // set while an object with limits draws

// ---- Categories ---------------------------------------------------------------------------------

inline constexpr uint32_t kCategoryViewA = 0x800000;
inline constexpr uint32_t kCategoryViewB = 0x1000000;
inline constexpr uint32_t kCategoryViewC = 0x2000000;
// A mask bit under which a node is drawn even below the minimum opacity.
inline constexpr uint32_t kCategoryAnyOpacity = 0x8;
// An object node's mask keeps these bits of its own mask only where the walk's mask has them.
inline constexpr uint32_t kObjectMaskNarrowed = 0x03980804;
inline constexpr uint32_t kObjectMaskPassed = ~kObjectMaskNarrowed;  // 0xFC67F7FB
static_assert(kObjectMaskPassed == 0xFC67F7FB);

// The visibility test on effective categories m: A with C, or B without C.
inline bool PassesVisibility(uint32_t m) {
  const bool c = (m & kCategoryViewC) != 0;
  return ((m & kCategoryViewA) != 0 && c) || ((m & kCategoryViewB) != 0 && !c);
}

// ---- Cull states of the view-volume test ------------------------------------------------------

inline constexpr uint32_t kCullInside = 127;    // known to lie inside: no test
inline constexpr uint32_t kCullUnbounded = 0x40;  // a child without a visual volume
inline constexpr uint32_t kCullRetestLimits = 0x30;  // the planes an object's own limits change

// ---- The variant override ---------------------------------------------------------------------

enum VariantMode : uint8_t { kVariantNone = 0, kVariantOne = 1, kVariantBlend = 2 };
inline constexpr vdk::GuestPtr<vdk::be_u8> kVariantMode{0x82B91FB0};
inline constexpr vdk::GuestPtr<vdk::be_u8> kVariantFirst{0x82B91FB1};   // 0-based
inline constexpr vdk::GuestPtr<vdk::be_u8> kVariantSecond{0x82B91FB2};  // 0-based
inline constexpr vdk::GuestPtr<vdk::be_f32> kVariantWeight{0x82CA6464};

// ---- Globals of the node drawing --------------------------------------------------------------

// The owner of the morph-instance node being drawn (0 at the start of every node drawing).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentAnimatedOwner{0x82CA6468};
// That node's draw parameter, copied by the renderer into the items it queues.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDrawItemNodeTag{0x82B91FAC};
// 1 while a mesh-list owner's mesh is handed to the renderer.
inline constexpr vdk::GuestPtr<vdk::be_u32> kMeshListDrawFlag{0x82B91FB4};
// Non-zero: owner kind 64 is drawn. Read only here.
inline constexpr vdk::GuestPtr<vdk::be_u8> kAlternateModelSwitch{0x82C898A4};
// The key and value cells of the collection's level-table look-ups.
inline constexpr vdk::GuestPtr<vdk::be_f32> kCollectKeyCell{0x82CA6460};
inline constexpr vdk::GuestPtr<vdk::be_u32> kCollectValueCell{0x82CA645C};

// ---- Attached records -----------------------------------------------------------------------

// A record that draws the non-object children of its node once per enabled entry, the node's
// local transform moved to each entry's position: the path slot of the script built-ins.
using AttachedRecord = script::builtins::PathSlot;
using AttachedEntry = script::builtins::PathPoint;
using AttachedPtr = vdk::GuestPtr<AttachedRecord>;
inline constexpr uint32_t kAttachedHeading = 0x4;  // flag: the entries carry a heading
// The record's node while the record is drawn, 0 otherwise.
inline constexpr vdk::GuestPtr<vdk::be_ptr<SceneNode>> kAttachedDrawNode{0x82B91FA8};

}  // namespace tavo::engine::scene
