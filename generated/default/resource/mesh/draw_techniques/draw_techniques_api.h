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
#include "resource/mesh/drawing/mesh_drawing_api.h"
#include "resource/mesh/draw_techniques/render_state_records.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::resource::mesh {

// A draw technique is the part render state record: selector_a the vertex program, selector_b
// the pixel program, selections the render flags and the source and destination factors,
// input_flags the vertex-format flags, colour_mix_b the stage arguments (stage 0's byte first
// in memory), shade_mix_a the stage mask, draw_routine the constant upload's code address.
using DrawTechnique = PartRenderState;

// The shared table (kDrawTechniqueTable, kDrawTechniqueCount), InternDrawTechnique and the stage
// texture name tests are the shared state records' (mesh_drawing_api.h).

// True when address is the address of an entry of the shared table (built techniques live only
// there).
bool IsDrawTechniqueEntry(uint32_t address);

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

// Code addresses of the routines a technique stores: the constant uploads are the vertex-constant
// family's (vertex_constants_api.h; the three- and four-stage ones its world members, the mapped
// one the environment mapping, the unlit one the view-projection upload); the draw through the
// drawn object's material takes an own entry.
inline constexpr uint32_t kDrawWithObjectMaterialAddress = vdk::own::kDrawTechniqueRoutines.Address(0);
uint32_t TechniqueUploadAddress(TechniqueUpload upload);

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
