// The render parameters' records and globals: the compiled-shader cache entry, and the tables of
// shader objects and vertex declarations the renderer draws with (the render parameter blocks).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "placed_globals.h"

namespace tavo::render::parameters {

// One compiled shader of a shader cache, keyed there by the shader's name.
struct ShaderCacheEntry {
  vdk::be_u32 source_crc;      // checksum of the source text it was compiled from
  vdk::be_u32 microcode_size;  // bytes
  vdk::be_u32 microcode;       // heap block of microcode_size bytes, owned by the entry
};
VDK_RECORD_SIZE(ShaderCacheEntry, 12);
VDK_RECORD_OFFSET(ShaderCacheEntry, microcode, 8);

// A shader name holds at most this many bytes (the reader's name buffer has one more, for the
// terminating zero); a cache file path at most kCachePathCapacity - 1 characters.
inline constexpr uint32_t kShaderNameCapacity = 128;
inline constexpr uint32_t kCachePathCapacity = 128;

// The checksum table of the shader sources' CRC-32 (polynomial 0x04C11DB7, most significant bit
// first): entry i is byte i shifted through the polynomial eight times.
inline constexpr uint32_t kCrc32TableEntries = 256;
struct Crc32Table {
  vdk::be_u32 entry[kCrc32TableEntries];
};
VDK_RECORD_SIZE(Crc32Table, 1024);
inline constexpr vdk::GuestPtr<Crc32Table> kCrc32Table{placed::kCrc32Table.first};
static_assert(sizeof(Crc32Table) <= placed::kCrc32Table.size);

// One file of the shader include-file cache: its raw bytes, not terminated.
struct IncludeFileEntry {
  vdk::be_u32 bytes;  // heap block of size bytes, owned by the entry; 0 when none was had
  vdk::be_u32 size;   // the file's size in bytes
};
VDK_RECORD_SIZE(IncludeFileEntry, 8);
VDK_RECORD_OFFSET(IncludeFileEntry, size, 4);
// An include file name holds at most this many bytes less one (the name buffer's terminating
// zero), a path the include cache builds likewise.
inline constexpr uint32_t kIncludeNameCapacity = 260;

// 128 slots of graphics objects (shader or declaration pointers, 0 for none).
inline constexpr uint32_t kShaderTableSlots = 128;
struct ShaderSlotTable {
  vdk::be_u32 slot[kShaderTableSlots];
};
VDK_RECORD_SIZE(ShaderSlotTable, 512);

// The render parameter blocks A, B and C, 512 bytes apart (the renderer's shader tables): the
// vertex shaders, the pixel shaders and the vertex declarations the renderer selects by fixed
// index. Null until the renderer's start-up creates them.
struct RenderParameterBlocks {
  ShaderSlotTable vertex_shaders;       // block A
  ShaderSlotTable pixel_shaders;        // block B
  ShaderSlotTable vertex_declarations;  // block C
};
VDK_RECORD_SIZE(RenderParameterBlocks, 1536);
VDK_RECORD_OFFSET(RenderParameterBlocks, pixel_shaders, 512);
VDK_RECORD_OFFSET(RenderParameterBlocks, vertex_declarations, 1024);
inline constexpr vdk::GuestPtr<RenderParameterBlocks> kRenderParameterBlocks{0x829A3ED0};
// The texture the immediate batch's full flush binds to sampler 1.
inline constexpr vdk::GuestPtr<vdk::be_u32> kImmediateFlushTexture{0x829A46B8};
// What the screen quad effect's draw pass binds and draws: the texture of sampler 0, the vertex
// declaration, and the quad of four 24-byte vertices (x, y, z, w, u, v).
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenQuadPassTexture{0x829A46B4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenQuadPassDeclaration{0x829A46A0};
inline constexpr uint32_t kScreenQuadPassVertices = 0x829A45D8;

// Slots the screen passes bind.
inline constexpr uint32_t kScreenQuadVertexShader = 23;    // vertex shader and its declaration
inline constexpr uint32_t kGlowPixelShader = 39;
inline constexpr uint32_t kShaderPathPixelShaderB = 40;    // post path bit 0x200
inline constexpr uint32_t kCopyPixelShader = 41;
inline constexpr uint32_t kScreenDropPixelShader = 48;
inline constexpr uint32_t kFilterPathPixelShaderA = 49;    // filter path bit 0x1000
inline constexpr uint32_t kFilterPathPixelShaderB = 50;    // filter path bit 0x2000
inline constexpr uint32_t kShaderPathPixelShaderC = 52;    // post path bit 0x400
inline constexpr uint32_t kShaderPathPixelShaderA = 54;    // post path bit 0x100

// Five further vertex-shader slots that the material and GPU-resource code tests for null to learn
// whether the shader exists.
inline constexpr uint32_t kExternalVertexShaderSlotCount = 5;
struct ExternalVertexShaderSlots {
  vdk::be_u32 slot[kExternalVertexShaderSlotCount];
};
VDK_RECORD_SIZE(ExternalVertexShaderSlots, 20);
inline constexpr vdk::GuestPtr<ExternalVertexShaderSlots> kExternalVertexShaderSlots{
    placed::kExternalVertexShaderSlots.first};
static_assert(sizeof(ExternalVertexShaderSlots) <= placed::kExternalVertexShaderSlots.size);

// ---- Deferred draws: the draw record pool ---------------------------------------------------

// A render-state identifier of the graphics library and a value (id 0: an empty pair).
struct RenderStatePair {
  vdk::be_u32 id;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(RenderStatePair, 8);

inline constexpr uint32_t kDrawRecordVectorCount = 151;
inline constexpr uint32_t kDrawRecordStateCount = 6;
inline constexpr uint32_t kDrawRecordPoolCount = 100;

// One deferred draw: recorded while a view is drawn, replayed later in the same view. A record is
// in use while its stamp equals the current recording period's.
struct DrawRecord {
  vdk::be_u32 stamp;
  vdk::be_f32 constants[kDrawRecordVectorCount][4];  // shader-constant vectors
  RenderStatePair states[kDrawRecordStateCount];     // captured when the record was filled
  vdk::be_u32 source;                                // the draw source (its first word a Material)
  vdk::be_u32 render_flags;                          // kSplitPassFlag: drawn in the split pass
  vdk::be_u8 replay_group;                           // 0: the first replay, else the second
  vdk::Pad<3> unused_2477;
  vdk::be_u32 drawable;  // the object that draws (method slots 2, 4, 6)
  vdk::be_f32 matrix[16];
  vdk::be_f32 centre[3];
  vdk::be_f32 radius;
};
VDK_RECORD_SIZE(DrawRecord, 2564);
VDK_RECORD_OFFSET(DrawRecord, states, 2420);
VDK_RECORD_OFFSET(DrawRecord, source, 2468);
VDK_RECORD_OFFSET(DrawRecord, render_flags, 2472);
VDK_RECORD_OFFSET(DrawRecord, replay_group, 2476);
VDK_RECORD_OFFSET(DrawRecord, drawable, 2480);
VDK_RECORD_OFFSET(DrawRecord, matrix, 2484);
VDK_RECORD_OFFSET(DrawRecord, centre, 2548);
VDK_RECORD_OFFSET(DrawRecord, radius, 2560);

inline constexpr uint32_t kSplitPassFlag = 0x02000000;
// The drawable's flags (method slot 2): drawn by the replays, counted for the split pass.
inline constexpr uint32_t kDrawableReplayed = 1;
inline constexpr uint32_t kDrawableSplit = 4;
// The render states every replay snapshots first.
inline constexpr uint32_t kTrackedRenderStateCount = 15;
inline constexpr uint32_t kTrackedRenderStateIds[kTrackedRenderStateCount] = {
    40, 48, 96, 108, 128, 120, 116, 132, 136, 140, 124, 60, 72, 76, 56};
// The option pair the replay hands to the drawable's slot 6.
inline constexpr uint32_t kReplayOption = 0x10007;

// The recording globals. The pool itself (100 records, 256,400 bytes) is a block of the
// runtime's guest allocation, made and constructed on first use; pool holds its address.
struct DrawRecordGlobals {
  vdk::be_u32 pool;
  vdk::be_u32 frame_stamp;                 // the current recording period; wraps
  vdk::be_u32 split_flagged_record_count;  // records of this period whose drawable asks for 4
  vdk::be_u32 device;                      // the device whose viewport is read
  vdk::be_u32 split_flagged_frame_count;   // replays run while the count above was nonzero
  vdk::be_u32 snapshot_guard;              // bit 0: the tracked states' identifiers are set
  vdk::be_u8 in_use;                       // 1 once this period allocated a record
  vdk::Pad<3> unused_25;
  vdk::be_f32 viewport_scale[4];
  vdk::be_f32 viewport_offset[4];
  RenderStatePair tracked_states[kTrackedRenderStateCount];
};
VDK_RECORD_SIZE(DrawRecordGlobals, 180);
inline constexpr vdk::GuestPtr<DrawRecordGlobals> kDrawRecordGlobals{
    placed::kDrawRecordGlobals.first};
static_assert(sizeof(DrawRecordGlobals) <= placed::kDrawRecordGlobals.size);

// The image's table of the render states captured into every record, in pair order.
struct DrawRecordStateIds {
  vdk::be_u32 id[kDrawRecordStateCount];
};
VDK_RECORD_SIZE(DrawRecordStateIds, 24);
inline constexpr vdk::GuestPtr<DrawRecordStateIds> kDrawRecordStateIds{
    placed::kDrawRecordStateIds.first};
static_assert(sizeof(DrawRecordStateIds) <= placed::kDrawRecordStateIds.size);

// The image's constants the recording reads: the viewport's half-extent factor, the lower bound
// of the shader parameters and the unit of a reset palette matrix.
inline constexpr auto kViewportScaleFactor = image::kHalf;
inline constexpr auto kShaderParamLowerBound = image::kZero;
inline constexpr auto kUnitFillValue = image::kOne;

// ---- Keyed matrix palettes ------------------------------------------------------------------

inline constexpr uint32_t kMatrixPaletteSlots = 32;
inline constexpr uint32_t kMatrixPalettePoolCount = 100;

// One palette slot: two words, a 4 x 4 matrix, the rest for the slot's writers.
struct MatrixPaletteSlot {
  vdk::be_u32 word[2];
  vdk::be_f32 matrix[16];
  vdk::Pad<184> rest;
};
VDK_RECORD_SIZE(MatrixPaletteSlot, 256);
VDK_RECORD_OFFSET(MatrixPaletteSlot, matrix, 8);

// A palette of 32 matrices, owned by key for one palette period.
struct MatrixPalette {
  vdk::be_u32 stamp;
  vdk::be_u32 key;
  MatrixPaletteSlot slots[kMatrixPaletteSlots];
};
VDK_RECORD_SIZE(MatrixPalette, 8200);
VDK_RECORD_OFFSET(MatrixPalette, slots, 8);

// The palette globals. The pool (100 palettes, 820,000 bytes) is a block of the runtime's guest
// allocation, made and constructed on first use; pool holds its address.
struct MatrixPaletteGlobals {
  vdk::be_u32 pool;
  vdk::be_u32 stamp;         // the current palette period
  vdk::be_u8 reset_pending;  // 1 unless the last look-up found its key in this period
  vdk::Pad<3> unused_9;
};
VDK_RECORD_SIZE(MatrixPaletteGlobals, 12);
inline constexpr vdk::GuestPtr<MatrixPaletteGlobals> kMatrixPaletteGlobals{
    placed::kMatrixPaletteGlobals.first};
static_assert(sizeof(MatrixPaletteGlobals) <= placed::kMatrixPaletteGlobals.size);

// ---- The instance fill's tables ------------------------------------------------------------

// The two blocks every instance fill receives (only their addresses are handed on here).
inline constexpr uint32_t kDrawParamTableA = placed::kDrawParamTables.first;
inline constexpr uint32_t kDrawParamTableB = placed::kDrawParamTables.first + 16;
static_assert(32 <= placed::kDrawParamTables.size);

}  // namespace tavo::render::parameters
