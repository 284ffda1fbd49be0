// The engine helper routines' records that other subsystems read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "resource/image/image_records.h"

namespace tavo::engine::helpers {

// One level of a vertex light set: per vertex four signed 16-bit colour channels and one float
// intensity. A pointer of 0 is an array not allocated.
struct VertexLightLevel {
  vdk::be_u16 vertex_count;
  vdk::Pad<2> unused_2;
  vdk::be_u32 colours;      // vertex_count elements of four be_s16
  vdk::be_u32 intensities;  // vertex_count floats
};
VDK_RECORD_SIZE(VertexLightLevel, 12);
VDK_RECORD_OFFSET(VertexLightLevel, colours, 4);
VDK_RECORD_OFFSET(VertexLightLevel, intensities, 8);

// A mesh's vertex lights, one level per level of detail.
struct VertexLightSet {
  vdk::be_u16 level_count;
  vdk::Pad<2> unused_2;
  vdk::be_u32 levels;  // level_count VertexLightLevel records
};
VDK_RECORD_SIZE(VertexLightSet, 8);
VDK_RECORD_OFFSET(VertexLightSet, levels, 4);

// Sizes of a colour element and of an intensity.
inline constexpr uint32_t kVertexColourSize = 8;
inline constexpr uint32_t kVertexIntensitySize = 4;

// ---- Vertex colours and the relighting walk --------------------------------------------------

// Image constants only these routines read (the others are in image_constants.h).
inline constexpr vdk::GuestPtr<vdk::be_f32> kColourPackScale{0x820260D0};
inline constexpr vdk::GuestPtr<vdk::be_f32> kGammaColourScale{0x820108C4};
inline constexpr vdk::GuestPtr<vdk::be_f32> kToneIndexScale{0x8209DD8C};

// The start value of a new colour element's first three channels.
inline constexpr int16_t kColourStartValue = 32000;

// Four floats per vertex of the mesh level being relit. The room up to the next global of the
// image holds 10000 vertices; a level with more is relit in its first 10000 only.
inline constexpr uint32_t kVertexWorkBuffer = 0x82BA1E58;
inline constexpr uint32_t kVertexWorkCapacity = 10000;

// A mesh node's payload: the mesh (its first word is its level table) and its vertex lights.
struct MeshNodePayload {
  vdk::be_u32 mesh;
  vdk::be_u32 light_set;  // a VertexLightSet, 0 until the relighting builds one
};
VDK_RECORD_SIZE(MeshNodePayload, 8);

// A light-group node's payload as the relighting reads it: a list of cells, each naming a light.
struct LightGroupPayload {
  vdk::Pad<12> unused_0;
  vdk::be_u32 first_cell;  // LightCell
  vdk::Pad<6> unused_10;
  vdk::be_s16 light_count;
};
VDK_RECORD_SIZE(LightGroupPayload, 24);
VDK_RECORD_OFFSET(LightGroupPayload, first_cell, 0x0C);
VDK_RECORD_OFFSET(LightGroupPayload, light_count, 0x16);

struct LightCell {
  vdk::be_u32 light;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(LightCell, 8);

// ---- Data modules ------------------------------------------------------------------------------

// Slot s's module: the block at base s (0: the slot is empty), ending before end s.
inline constexpr uint32_t kModuleSlots = 250;
inline constexpr vdk::GuestPtr<vdk::be_u32> kModuleBaseTable{0x82C5FE80};
inline constexpr vdk::GuestPtr<vdk::be_u32> kModuleEndTable{0x82C60280};

// The words a module's links changed in other modules, to be put back when it is unloaded.
struct ModuleUndoEntry {
  vdk::be_u32 address;
  vdk::be_u32 saved;
};
VDK_RECORD_SIZE(ModuleUndoEntry, 8);
struct ModuleUndoSlot {
  vdk::be_u32 log;  // ModuleUndoEntry array, 0 for none
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(ModuleUndoSlot, 8);
inline constexpr vdk::GuestPtr<ModuleUndoSlot> kModuleUndoTable{0x82C5F6A0};
// The additive checksum of the last module data loaded.
inline constexpr vdk::GuestPtr<vdk::be_u32> kModuleChecksum{0x82BA1B34};

// The fix-up file: a count of internal fix-ups, those, then the data file's count of links.
struct ModuleFixup {
  vdk::be_u32 kind;    // names the slot whose base is added
  vdk::be_u32 offset;  // of the word in the module being loaded
};
VDK_RECORD_SIZE(ModuleFixup, 8);
struct ModuleLink {
  vdk::be_u32 target_offset;  // the word patched, in the module of target_kind
  vdk::be_u32 target_kind;
  vdk::be_u32 value_offset;  // the address written, in the module of value_kind
  vdk::be_u32 value_kind;
};
VDK_RECORD_SIZE(ModuleLink, 16);

// Strings of the image: the two file extensions, the folder tried last and the texts of the
// fatal file-error screen (the format that puts the folder before a name is the image loader's).
inline constexpr uint32_t kModuleDataExtension = 0x8209DE0C;
inline constexpr uint32_t kModuleFixupExtension = 0x8209DDF0;
inline constexpr uint32_t kFolderPathFormat = resource::image::kPathFormatFolderName;
inline constexpr uint32_t kModuleFolder = 0x82875AE0;
inline constexpr uint32_t kModuleDataMessage = 0x8209DDF8;
inline constexpr uint32_t kModuleFixupMessage = 0x8209DDD4;

// ---- Animation sets ----------------------------------------------------------------------------

// The header element (kind 0) of an animation set: the first 44 bytes come from the set's image,
// the first indices after them are written by the loader.
struct AnimSetHeader {
  vdk::be_u16 word_00;
  vdk::be_u16 kind1_count;
  vdk::be_u16 kind2_count;
  vdk::be_u16 kind3_count;
  vdk::be_u16 kind4_count;
  vdk::be_u16 clip_slot_count;  // kind-7 entries per clip
  vdk::be_u16 kind12_count;
  vdk::be_u16 clip_count;
  vdk::be_u16 word_10;
  vdk::be_u8 bytes_12[2];
  vdk::be_u32 word_14;
  vdk::be_u16 kind10_count;
  vdk::be_u16 kind1_index_a;
  vdk::be_u16 first_bone;
  vdk::be_u16 end_bone;  // one past the last
  vdk::be_u16 word_20;
  vdk::be_u16 word_22;
  vdk::be_u16 kind1_index_b;
  vdk::be_u16 kind2_index;
  vdk::be_u16 kind11_count;
  vdk::be_u16 first_kind1;
  vdk::be_u16 first_kind2;
  vdk::be_u16 first_kind3;
  vdk::be_u16 first_kind4;
  vdk::be_u16 first_kind12;
  vdk::be_u16 first_bone_element;  // kind 5
  vdk::be_u16 first_clip;          // kind 6
  vdk::be_u16 first_kind10;
  vdk::be_u16 first_kind11;
};
VDK_RECORD_SIZE(AnimSetHeader, 60);
VDK_RECORD_OFFSET(AnimSetHeader, bytes_12, 0x12);
VDK_RECORD_OFFSET(AnimSetHeader, word_14, 0x14);
VDK_RECORD_OFFSET(AnimSetHeader, kind10_count, 0x18);
VDK_RECORD_OFFSET(AnimSetHeader, kind11_count, 0x28);
VDK_RECORD_OFFSET(AnimSetHeader, first_kind1, 0x2A);
VDK_RECORD_OFFSET(AnimSetHeader, first_kind11, 0x3A);

// A clip (kind 6) as the loader builds it.
struct AnimClip {
  vdk::be_u16 track_count;
  vdk::be_u16 word_2;
  vdk::be_u16 kind1_index;
  vdk::be_u16 first_slot;  // kind 7
  vdk::be_u32 first_map;   // kind 8: the clip's bone-to-track map
  vdk::be_u32 first_track;  // kind 9
};
VDK_RECORD_SIZE(AnimClip, 16);
VDK_RECORD_OFFSET(AnimClip, first_map, 8);

// The loader's working state (one load at a time): where the source block ends, the header being
// loaded and the cursor in the source.
struct AnimSetLoaderState {
  vdk::Pad<0x80> unused_00;
  vdk::be_u32 source_end;
  vdk::be_u32 header;  // AnimSetHeader
  vdk::Pad<0x30> unused_88;
  vdk::be_u32 cursor;
};
VDK_RECORD_SIZE(AnimSetLoaderState, 0xBC);
VDK_RECORD_OFFSET(AnimSetLoaderState, header, 0x84);
VDK_RECORD_OFFSET(AnimSetLoaderState, cursor, 0xB8);
inline constexpr vdk::GuestPtr<AnimSetLoaderState> kAnimSetLoaderState{0x82BA1A64};

// ---- Stencil pass presets ----------------------------------------------------------------------
// The stencil pass operations of a write pass and of its switched second half (set by the code
// that starts the passes).
inline constexpr vdk::GuestPtr<vdk::be_u32> kStencilWriteOpFirst{0x82BA1B28};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStencilWriteOpSecond{0x82BA1B24};

}  // namespace tavo::engine::helpers
