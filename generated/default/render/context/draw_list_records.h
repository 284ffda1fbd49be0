// The three draw lists of the render context: their queued items, draw list 0's matrix and
// instance light-list pools, the block chains that grow them, and the renderer globals the list
// passes use.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::render::context {

// Kinds of DrawListItem::kind; the passes skip any other.
inline constexpr uint32_t kDrawItemMeshPart = 1;
inline constexpr uint32_t kDrawItemFacingPart = 3;
inline constexpr uint32_t kDrawItemHook = 128;

// One queued draw (184 bytes): what is drawn and a snapshot of the renderer state when it was
// queued, restored by the passes before it is drawn.
struct DrawListItem {
  vdk::be_u32 kind;          // kDrawItem...
  vdk::be_u32 node;          // the scene walk's current draw node
  vdk::be_u32 draw_context;  // pushed around the item's drawing
  vdk::be_u32 object;        // the mesh part (kinds 1 and 3) or the hook's argument
  vdk::be_u32 mesh;          // the render context's current mesh
  vdk::be_u32 matrix;        // the instance's world matrix in draw list 0's matrix pool
  engine::transform::Transform transform;  // the draw transform (lists 1 and 2 only)
  vdk::be_u32 lights;                      // the instance's InstanceLightList
  vdk::be_u32 object_params[9];            // the enabled object shader parameters
  vdk::be_u32 vertex_colours;              // the level's per-vertex colours
  vdk::be_u32 state_flags;                 // the render context's state flags (lists 1 and 2)
  vdk::be_s32 node_material_frame;
  vdk::be_u32 node_material;  // the scene node's material override, 0 for none
  vdk::be_u32 next;           // the next item in drawing order, 0 for the last
  vdk::be_s32 sort_key;       // ascending drawing order; equal keys keep their queue order
  vdk::be_u32 sub_object_value;  // list 0: the part's sub-object value word, 0 without one
  vdk::be_u32 reserved;
  vdk::be_u8 pass;  // list 0: 1 when queued under the deferred pass select
  vdk::Pad<3> unused_181;
};
VDK_RECORD_SIZE(DrawListItem, 184);
VDK_RECORD_OFFSET(DrawListItem, object, 0xC);
VDK_RECORD_OFFSET(DrawListItem, mesh, 0x10);
VDK_RECORD_OFFSET(DrawListItem, matrix, 0x14);
VDK_RECORD_OFFSET(DrawListItem, transform, 0x18);
VDK_RECORD_OFFSET(DrawListItem, lights, 0x6C);
VDK_RECORD_OFFSET(DrawListItem, object_params, 0x70);
VDK_RECORD_OFFSET(DrawListItem, vertex_colours, 0x94);
VDK_RECORD_OFFSET(DrawListItem, state_flags, 0x98);
VDK_RECORD_OFFSET(DrawListItem, node_material, 0xA0);
VDK_RECORD_OFFSET(DrawListItem, next, 0xA4);
VDK_RECORD_OFFSET(DrawListItem, sort_key, 0xA8);
VDK_RECORD_OFFSET(DrawListItem, sub_object_value, 0xAC);
VDK_RECORD_OFFSET(DrawListItem, pass, 0xB4);
// The word of object_params that says whether the block was enabled when the item was queued.
inline constexpr uint32_t kObjectParamsEnableWord = 5;

// The light list of one queued instance (56 bytes).
inline constexpr uint32_t kInstanceLightListMax = 8;
struct InstanceLightList {
  vdk::be_u8 count;  // lights in the list, 0..8
  vdk::Pad<3> unused_1;
  vdk::be_u32 lights[kInstanceLightListMax];  // Light records
  vdk::be_u32 ambient;                        // packed ambient colour
  vdk::be_f32 alpha;        // the render alpha when the list was opened
  vdk::be_u32 draw_flags;   // the render context's draw flags when the list was opened
  vdk::be_u32 previous_count;    // what the record held before it was opened
  vdk::be_u32 previous_ambient;
};
VDK_RECORD_SIZE(InstanceLightList, 56);
VDK_RECORD_OFFSET(InstanceLightList, lights, 4);
VDK_RECORD_OFFSET(InstanceLightList, ambient, 36);
VDK_RECORD_OFFSET(InstanceLightList, alpha, 40);
VDK_RECORD_OFFSET(InstanceLightList, draw_flags, 44);
VDK_RECORD_OFFSET(InstanceLightList, previous_count, 48);

// Records per block of each chain, and the blocks chained after the embedded ones (from the
// engine allocator, never freed): the records, then the link to the next block (0: none).
inline constexpr uint32_t kDrawItemsPerBlock = 1024;
inline constexpr uint32_t kDrawMatricesPerBlock = 256;
inline constexpr uint32_t kInstanceLightListsPerBlock = 256;
struct DrawItemBlock {
  DrawListItem items[kDrawItemsPerBlock];
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(DrawItemBlock, 188420);
struct DrawMatrixBlock {
  engine::transform::Matrix4 matrices[kDrawMatricesPerBlock];
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(DrawMatrixBlock, 16388);
struct InstanceLightListBlock {
  InstanceLightList lists[kInstanceLightListsPerBlock];
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(InstanceLightListBlock, 14340);

// Bits of DrawList::light_list_flags: the current light list is committed to a queued item; its
// count is recorded in recorded_light_count. A reset leaves kLightListsRewound.
inline constexpr uint32_t kLightListCommitted = 1;
inline constexpr uint32_t kLightListCountRecorded = 2;
inline constexpr uint32_t kLightListsRewound = 0x80;

// Bytes of a draw list; the render context holds core::kContextDrawLists of them.
inline constexpr uint32_t kDrawListBytes = 219220;

// A draw list (kDrawListBytes): the item store, the matrix pool and the instance light-list
// pool, each an embedded first block with its control words (the block being filled, the cursor,
// the extra blocks chained, the current block's index, the records taken from it), then the head
// of the list's chain. Draw list 0's pools serve the items of every list.
struct DrawList {
  DrawItemBlock items;
  vdk::be_u32 item_block;
  vdk::be_u32 item_cursor;  // the next free item
  vdk::be_u32 item_extra_blocks;
  vdk::be_u32 item_block_index;
  vdk::be_u32 items_in_block;
  DrawMatrixBlock matrices;
  vdk::be_u32 matrix_block;
  vdk::be_u32 matrix_cursor;  // the matrix pushed last (one slot before the first after a reset)
  vdk::be_u32 matrix_extra_blocks;
  vdk::be_u32 matrix_block_index;
  vdk::be_u32 matrices_used;
  InstanceLightListBlock light_lists;
  vdk::be_u32 light_list_block;  // the block being filled
  vdk::be_u32 light_list;        // the current InstanceLightList
  vdk::be_u32 light_list_extra_blocks;
  vdk::be_u32 light_list_block_index;
  vdk::be_u32 light_lists_used;  // taken from the current block
  vdk::be_u32 light_list_flags;  // kLightList...
  vdk::be_u32 recorded_light_count;
  vdk::be_u32 head;  // the first item in drawing order
};
VDK_RECORD_SIZE(DrawList, kDrawListBytes);
VDK_RECORD_OFFSET(DrawList, item_block, 188420);
VDK_RECORD_OFFSET(DrawList, matrices, 188440);
VDK_RECORD_OFFSET(DrawList, matrix_block, 204828);
VDK_RECORD_OFFSET(DrawList, light_lists, 204848);
VDK_RECORD_OFFSET(DrawList, light_list, 219192);
VDK_RECORD_OFFSET(DrawList, light_list_flags, 219208);
VDK_RECORD_OFFSET(DrawList, head, 219216);

// Scene-walk words the queueing snapshots: the node material's frame (-1 for none) and the node
// material override (0 for none), set by the scene walk for the node being drawn.
inline constexpr vdk::GuestPtr<vdk::be_s32> kSceneNodeMaterialFrame{0x82B27EAC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSceneNodeMaterial{0x82B27E4C};

// The renderer's own globals of the draw lists (placed_globals.h).
struct DrawListGlobals {
  engine::transform::Transform draw_transform;  // the passes' draw transform
  vdk::be_u8 deferred_pass_select;  // not 0: items queued in draw list 0 go to pass 1
  vdk::be_u8 list1_pass_active;     // 1 while draw list 1 draws an item
  vdk::be_u8 list2_pass_active;     // 1 during draw list 2's pass
  vdk::be_u8 unused_87;
  vdk::be_u32 scene_matrix_stamp;  // bit 0 set when a pass overwrote the scene matrix
  vdk::be_s32 draw_sort_key;       // the scene walk's sort key for the node being drawn
  engine::transform::Matrix4 saved_scene_matrix;
  engine::transform::Matrix4 default_draw_matrix;  // pushed for a null matrix (identity)
};
VDK_RECORD_SIZE(DrawListGlobals, 224);
inline constexpr vdk::GuestPtr<DrawListGlobals> kDrawListGlobals{placed::kDrawListGlobals.first};
static_assert(sizeof(DrawListGlobals) <= placed::kDrawListGlobals.size);

// The sixth object-parameter word of an item queued without object parameters: below any enable
// threshold, so that the item's drawing leaves them disabled.
inline constexpr float kObjectParamsOffValue = -1.0f;

// A part of camera-facing records: its 44-byte records, their signed count and the mesh it was
// queued with. A record's first word is an object whose sixth word is the part holding the
// record's material word.
struct FacingPart {
  vdk::be_u32 records;
  vdk::be_s16 record_count;  // not above 0: no records
  vdk::Pad<2> unused_6;
  vdk::be_u32 mesh;
};
VDK_RECORD_OFFSET(FacingPart, record_count, 4);
VDK_RECORD_OFFSET(FacingPart, mesh, 8);
inline constexpr uint32_t kFacingRecordBytes = 44;
inline constexpr uint32_t kFacingObjectPartWord = 5;
// The words of a facing record's object up to its part word.
struct FacingObject {
  vdk::be_u32 words[kFacingObjectPartWord + 1];
};

// One record of a facing part: the object whose sixth word is the mesh part the record draws
// (and whose material it uses), and the record's point in the facing part's mesh space, which
// the world matrix carries to the record's world position.
struct FacingRecord {
  vdk::be_u32 object;
  engine::transform::Vector3 point;
  vdk::Pad<28> unused_16;
};
VDK_RECORD_SIZE(FacingRecord, kFacingRecordBytes);
VDK_RECORD_OFFSET(FacingRecord, point, 4);

// The material word a facing record leads to (the first word of its object's part); 0 when the
// record, its object or that part is null or not in guest memory.
inline uint32_t FacingRecordMaterial(uint32_t record) {
  if (!vdk::guest::Holds<FacingRecord>(record)) return 0;
  const uint32_t object = vdk::GuestPtr<FacingRecord>(record)->object;
  if (!vdk::guest::Holds<FacingObject>(object)) return 0;
  const uint32_t part = vdk::GuestPtr<FacingObject>(object)->words[kFacingObjectPartWord];
  return vdk::guest::Holds<vdk::be_u32>(part) ? uint32_t{vdk::guest::At<vdk::be_u32>(part)} : 0;
}

}  // namespace tavo::render::context
