// The renderer's level data: the level's resource list and its marks, the resources' kind-keyed
// attachment lists, the model chain from a render object to its resources, and the render
// bindings the level set-up makes for kind-1 attachments.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/passes/effect_primitive_records.h"

namespace tavo::render::geometry {
struct Material;
}  // namespace tavo::render::geometry

namespace tavo::render::core {

// ---- Resources and their attachments ---------------------------------------------------------

// Bits of RenderResource::special_flags set from the names of its materials' textures.
inline constexpr uint32_t kSpecialTextureClass3 = 0x08;
inline constexpr uint32_t kSpecialTextureClass1 = 0x10;
inline constexpr uint32_t kSpecialTextureClass2 = 0x20;

// A GPU resource of the materials subsystem: the fields of its attachment list and its flags.
struct RenderResource {
  vdk::Pad<16> unused_0;
  vdk::be_u32 kinds;    // attachment_count s16 kinds
  vdk::be_u32 entries;  // attachment_count attachment pointers, parallel to kinds
  vdk::Pad<14> unused_24;
  vdk::be_s16 attachment_count;
  vdk::Pad<48> unused_40;
  vdk::be_u32 special_flags;  // kSpecialTexture...
};
VDK_RECORD_SIZE(RenderResource, 92);
VDK_RECORD_OFFSET(RenderResource, kinds, 16);
VDK_RECORD_OFFSET(RenderResource, entries, 20);
VDK_RECORD_OFFSET(RenderResource, attachment_count, 38);
VDK_RECORD_OFFSET(RenderResource, special_flags, 88);

// Attachment kinds the renderer looks up.
inline constexpr int16_t kAttachmentKindMaterial = 1;
inline constexpr int16_t kAttachmentKindSwitch = 13;

// An attachment of kind 1: its material and its render binding slot (0 while none).
struct MaterialAttachment {
  vdk::be_ptr<geometry::Material> material;
  vdk::Pad<40> unused_4;
  vdk::be_u32 binding;
};
VDK_RECORD_SIZE(MaterialAttachment, 48);
VDK_RECORD_OFFSET(MaterialAttachment, binding, 44);

// Kinds of a render binding (its first byte).
inline constexpr uint8_t kBindingBuffers = 1;
inline constexpr uint8_t kBindingObject = 2;
inline constexpr uint8_t kBindingShared = 3;

// A render binding of a kind-1 attachment: the fields its release reads.
struct RenderBinding {
  vdk::be_u8 kind;  // kBinding...
  vdk::Pad<3> unused_1;
  vdk::be_u32 resource;        // the resource it belongs to
  vdk::be_u32 object_block;    // kind 2: a block of the resource blocks
  vdk::be_u32 first_gpu;       // kind 1: a GPU resource
  vdk::Pad<4> unused_16;
  vdk::be_u32 gpu_block;       // kind 1: a block whose first word is a GPU resource
  vdk::be_u32 second_gpu;      // kind 1: a GPU resource
  vdk::Pad<148> unused_28;
  vdk::be_u32 object;          // kind 2: an object with a method table
};
VDK_RECORD_SIZE(RenderBinding, 180);
VDK_RECORD_OFFSET(RenderBinding, resource, 4);
VDK_RECORD_OFFSET(RenderBinding, object_block, 8);
VDK_RECORD_OFFSET(RenderBinding, first_gpu, 12);
VDK_RECORD_OFFSET(RenderBinding, gpu_block, 20);
VDK_RECORD_OFFSET(RenderBinding, second_gpu, 24);
VDK_RECORD_OFFSET(RenderBinding, object, 176);

// A table of 8-byte entries found by their s16 key.
struct Key16Table {
  vdk::be_u32 entries;
  vdk::Pad<4> unused_4;
  vdk::be_s16 count;
};
VDK_RECORD_SIZE(Key16Table, 10);
VDK_RECORD_OFFSET(Key16Table, count, 8);
struct Key16Entry {
  vdk::Pad<4> unused_0;
  vdk::be_s16 key;
  vdk::Pad<2> unused_6;
};
VDK_RECORD_SIZE(Key16Entry, 8);

// ---- From a render object to its resources ----------------------------------------------------

struct RenderObject {
  vdk::be_u32 name;  // a zero-terminated text
  vdk::Pad<12> unused_4;
  vdk::be_u32 model;
};
VDK_RECORD_SIZE(RenderObject, 20);
VDK_RECORD_OFFSET(RenderObject, model, 16);

struct RenderModel {
  vdk::Pad<4> unused_0;
  vdk::be_u32 parts;  // part_count ModelPart records
  vdk::Pad<4> unused_8;
  vdk::be_u16 part_count;
};
VDK_RECORD_SIZE(RenderModel, 14);
VDK_RECORD_OFFSET(RenderModel, parts, 4);
VDK_RECORD_OFFSET(RenderModel, part_count, 12);

struct ModelPart {
  vdk::Pad<4> unused_0;
  vdk::be_u32 mesh_cell;  // a word holding the PartMesh
  vdk::Pad<4> unused_8;
  vdk::be_u16 skip;  // nonzero: the part is skipped
  vdk::Pad<6> unused_14;
};
VDK_RECORD_SIZE(ModelPart, 20);
VDK_RECORD_OFFSET(ModelPart, mesh_cell, 4);
VDK_RECORD_OFFSET(ModelPart, skip, 12);

struct PartMesh {
  vdk::Pad<6> unused_0;
  vdk::be_u16 skip;  // nonzero: the mesh is skipped
  vdk::Pad<4> unused_8;
  vdk::be_u32 resource_cell;  // a word holding the RenderResource
};
VDK_RECORD_SIZE(PartMesh, 16);
VDK_RECORD_OFFSET(PartMesh, skip, 6);
VDK_RECORD_OFFSET(PartMesh, resource_cell, 12);

// An item of the level's model list and of a node list.
struct ModelListItem {
  vdk::be_u32 next;
  vdk::Pad<8> unused_4;
  vdk::be_s32 id;           // -1: skipped
  vdk::be_u32 object_cell;  // a word holding the RenderObject
};
VDK_RECORD_SIZE(ModelListItem, 20);
VDK_RECORD_OFFSET(ModelListItem, id, 12);
VDK_RECORD_OFFSET(ModelListItem, object_cell, 16);
struct NodeListItem {
  vdk::be_u32 next;
  vdk::Pad<8> unused_4;
  vdk::be_u32 node;  // a SceneNode
};
VDK_RECORD_SIZE(NodeListItem, 16);
VDK_RECORD_OFFSET(NodeListItem, node, 12);

// ---- The level's resource list ----------------------------------------------------------------

// The list the level-data loader fills is its table of level entries (the scene passes' record,
// render/passes/): keys the level's resources, words the data each is built from, bytes a byte
// each (nonzero builds it in memory phase 2), and visibility the marks the set-up allocates (one
// u32 a resource; nonzero: always built again, never taken from the cache), which the scene's
// visibility walk fills.
using LevelResourceWords = passes::LevelEntryTable;
inline constexpr auto kLevelResources = passes::kLevelEntryTable;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelResourceMarks{
    passes::kLevelEntryTable.address() + offsetof(passes::LevelEntryTable, visibility)};

// Nonzero: the level set-up and tear-down write the level's cache files (launch option word B,
// which the game's start-up sets).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelDataBuildMode{0x829A3E94};

}  // namespace tavo::render::core
