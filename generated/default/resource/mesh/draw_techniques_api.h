// Draw techniques: how a mesh part is drawn with its material (the programs, three render words,
// the vertex-format flags, two stage words and the constant upload), chosen by one fixed table of
// rules from the material's stages, the resource's stage textures and the lighting flag, kept
// once per distinct value in a shared table of 256; and the set of stage combinations met by
// the parts that get the default technique.
#pragma once

#include <cstdint>
#include <optional>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "resource/mesh/draw_techniques_pending.h"
#include "resource/mesh/render_state_records.h"

namespace tavo::resource::mesh {

// A draw technique is the part render state record: selector_a the vertex program, selector_b
// the pixel program, selections the render flags and the source and destination factors,
// input_flags the vertex-format flags, colour_mix_b the stage arguments (stage 0's byte first
// in memory), shade_mix_a the stage mask, draw_routine the constant upload's code address.
using DrawTechnique = PartRenderState;

// ---- The shared table: 256 entries, filled from 0 upward, never emptied --------------------

inline constexpr uint32_t kDrawTechniqueCapacity = 256;
struct DrawTechniqueTable {
  PartRenderState entry[kDrawTechniqueCapacity];
};
VDK_RECORD_SIZE(DrawTechniqueTable, 9216);
inline constexpr vdk::GuestPtr<DrawTechniqueTable> kDrawTechniqueTable{0x82B399E8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDrawTechniqueCount{0x82B3C1D0};

// The entry equal in all nine words to the record at record (word 1 compared first), added at
// the next free entry when absent; 0 when it is absent and the table is full. Also called
// InternDrawTechnique.
uint32_t InternStateRecord(uint32_t record);
inline uint32_t InternDrawTechnique(uint32_t technique) { return InternStateRecord(technique); }

// True when address is the address of an entry of the table (built techniques live only there).
bool IsDrawTechniqueEntry(uint32_t address);

// ---- Stage texture name tests (the texture slot is a stage record's first word) --------------

// 1 when the slot's texture name contains neither of the two plain-name markers (also when the
// slot, texture or name is missing). Also called IsPlainStageTexture.
uint32_t TextureNameLacksMarkers(uint32_t texture_slot);
inline uint32_t IsPlainStageTexture(uint32_t stage) { return TextureNameLacksMarkers(stage); }
// 1 when the slot's texture name contains one of the six listed markers, else 0. Also called
// HasListedStageTexture.
uint32_t TextureNameHasMarker(uint32_t texture_slot);
inline uint32_t HasListedStageTexture(uint32_t stage) { return TextureNameHasMarker(stage); }

struct TextureNameMarkers {
  uint32_t plain[2];
  uint32_t listed[6];  // in the order they are tested
};
inline constexpr TextureNameMarkers kTextureNameMarkers{
    {0x82010E88, 0x82012778},
    {0x820127D4, 0x820127C4, 0x820127B0, 0x820127A0, 0x82012794, 0x82012784}};

// ---- Programs and constant uploads -----------------------------------------------------------

// Program numbers of the default technique and of the marked-attachment override (slots of the
// vertex and pixel shader tables of the render parameter blocks).
inline constexpr uint32_t kDefaultVertexProgram = 0;
inline constexpr uint32_t kDefaultPixelProgram = 55;
inline constexpr uint32_t kMarkedVertexProgram = 21;
inline constexpr uint32_t kMarkedPixelProgram = 56;

// The constant uploads a technique names.
enum class TechniqueUpload : uint8_t {
  kNone,                 // UploadNoConstants
  kWorldViewProjection,  // UploadWorldViewProjection
  kTwoStages,            // UploadWorldViewProjectionTwoStages
  kLit,                  // UploadWorldViewProjectionLit
  kMappedStages,         // UploadMappedStageConstants
  kUnlitStages,          // UploadUnlitStageConstants
  kThreeStages,          // UploadThreeStageConstants
  kFourStages,           // UploadFourStageConstants
};

// Code addresses of the routines a technique stores: the world upload at its image entry, the
// others (whose entries the image does not name) in a block of own entries, where their owners
// register them.
inline constexpr vdk::own::Block kTechniqueRoutines = vdk::own::kDrawTechniqueRoutines;
inline constexpr uint32_t kUploadNoConstantsAddress = kTechniqueRoutines.Address(0);
inline constexpr uint32_t kUploadWorldViewProjectionTwoStagesAddress = kTechniqueRoutines.Address(1);
inline constexpr uint32_t kUploadWorldViewProjectionLitAddress = kTechniqueRoutines.Address(2);
inline constexpr uint32_t kUploadMappedStageConstantsAddress = kTechniqueRoutines.Address(3);
inline constexpr uint32_t kUploadUnlitStageConstantsAddress = kTechniqueRoutines.Address(4);
inline constexpr uint32_t kUploadThreeStageConstantsAddress = kTechniqueRoutines.Address(5);
inline constexpr uint32_t kUploadFourStageConstantsAddress = kTechniqueRoutines.Address(6);
inline constexpr uint32_t kDrawWithObjectMaterialAddress = kTechniqueRoutines.Address(7);
uint32_t TechniqueUploadAddress(TechniqueUpload upload);

// The three- and four-stage uploads are the world members of the vertex-constant family.
inline uint32_t UploadThreeStageConstants() { return UploadWorldViewProjectionThreeStages(); }
inline uint32_t UploadFourStageConstants() { return UploadWorldViewProjectionFourStages(); }

// ---- Selection -------------------------------------------------------------------------------

// What the rules look at, read from the material, the render resource and the caller.
struct TechniqueInputs {
  uint32_t stage_count;  // 0 counts as 1
  uint8_t blend[4];      // stage blend-mode bytes
  bool stage0_mapped;    // stage 0's mode byte is 4
  bool stage1_mapped;
  bool texture_set;      // the resource has a stage texture set
  bool texture[3];       // T0, T1, T2: set, and its word k non-zero
  bool option_12;        // the resource's byte +12 is non-zero
  bool normals;          // the resource's flags have kResourceHasNormals
  bool lit;
  // The two stage-0 name tests, asked only where a rule looks at them.
  uint32_t stage0;       // address of stage 0's record
};

// The technique of the first matching rule, with program numbers resolved through the shader
// tables; nullopt when no rule matches (the default applies). Reads the shader tables only.
std::optional<PartRenderState> SelectDrawTechnique(const TechniqueInputs& inputs);

// The rule inputs of a material (its stage count and four stages) drawn from a resource.
TechniqueInputs ReadTechniqueInputs(uint32_t resource, uint32_t material, uint32_t lit);

// The default technique: vertex program 0, pixel program 55, no constants.
PartRenderState DefaultDrawTechnique();

// The part's technique, built once: an address inside the shared table at part +72 is returned
// as it is; otherwise the rules, the attachment override and the stage combination record, then
// the interned technique stored at part +72 and returned (0 when the table is full).
uint32_t BuildDrawTechnique(uint32_t resource, uint32_t part, uint32_t lit);

// ---- Stage combinations ----------------------------------------------------------------------

inline constexpr uint32_t kStageCombinationCapacity = 50;
struct StageCombination {
  vdk::be_u32 blend[4];    // stage blend-mode bytes, zero-extended
  vdk::be_u8 texture[4];   // 1 when the set's word k is non-zero
};
VDK_RECORD_SIZE(StageCombination, 20);
// The table's count and its 50 entries' block (allocated when the first entry is added).
struct StageCombinationTable {
  vdk::be_u32 count;
  vdk::be_u32 entries;  // kStageCombinationCapacity StageCombination records, or 0
};
VDK_RECORD_SIZE(StageCombinationTable, 8);
inline constexpr vdk::GuestPtr<StageCombinationTable> kStageCombinations{
    placed::kStageCombinationTable.first};
static_assert(sizeof(StageCombinationTable) <= placed::kStageCombinationTable.size);

// Records the blend modes of the four stage records from stages and which of the four words at
// textures (0: none) are set, once per distinct combination, while fewer than 50 are kept.
void RecordStageCombination(uint32_t stages, uint32_t textures);

}  // namespace tavo::resource::mesh
