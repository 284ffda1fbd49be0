// The draw-technique rules: one fixed table of rows, each matching stage count and blend modes and
// a set of conditions on the material, the resource and the lighting flag; the rows never
// overlap, and no match means the default technique.
#include <array>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_records.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/draw_techniques/draw_techniques_api.h"
#include "resource/mesh/draw_techniques/vertex_formats_api.h"

namespace tavo::resource::mesh {

namespace {

using render::geometry::Material;
using render::resources::MeshRecord;
using render::resources::ShadeChannels;
using vdk::guest::At;

// Conditions a row requires to hold (need) or not to hold (refuse).
enum Condition : uint16_t {
  // The conditions are bits of one 16-bit mask, so a row is tested with two AND operations and
  // each condition needs a bit of its own.
  kLit = 1 << 0,
  // The three texture bits can be held only together with kSet, because ReadTechniqueInputs reads
  // the words only when the set exists. A row that refuses kSet therefore refuses all three as
  // well.
  kT0 = 1 << 1,
  kT1 = 1 << 2,
  kT2 = 1 << 3,
  kSet = 1 << 4,      // the resource has a stage texture set
  kF12 = 1 << 5,      // the resource's option byte
  kNormals = 1 << 6,
  kM0 = 1 << 7,       // stage 0's mode is 4
  kM1 = 1 << 8,       // stage 1's mode is 4
  kPlain = 1 << 9,    // stage 0's texture name lacks the plain-name markers
  // Held only together with kPlain, so a row that needs kListed names both bits.
  kListed = 1 << 10,  // stage 0's texture name has a listed marker
};

// Matches tests for this value before it casts the mode to a byte; after the cast, -1 would be 255
// and would match only that mode.
constexpr int8_t kAny = -1;
// The value of a stage's option byte that sets kM0 or kM1; it is separate from the stage's blend
// mode.
constexpr uint8_t kStageMapped = 4;

using U = TechniqueUpload;

// One row of the table: the first four fields decide whether it applies, and the rest are the
// technique it gives. The programs are stored as slot numbers and the upload as an enumerator,
// both turned into guest values only when the row is chosen.
struct Rule {
  uint8_t n;
  int8_t blend[4];
  // A condition in neither mask does not matter to the row. With both masks 0, as for two stages
  // of modes 1 and 1, the stage count and the modes alone decide.
  uint16_t need, refuse;
  uint8_t vertex_program, pixel_program;
  uint8_t render_flags, source_factor, dest_factor;
  // These become input_flags. For example, 0x25 contains kInputStageTexCoords (0x20) and
  // kInputVertexColour (0x04), plus bit 0x01.
  uint8_t format_flags;
  // For example, 0xC0B0ACA8 gives stage 0 the byte 0xC0, stage 1 0xB0, stage 2 0xAC and stage 3
  // 0xA8; a two-stage row with 0x0C000000 sets only stage 0's byte.
  uint32_t stage_args;  // stage 0's byte in the high byte (first in memory)
  uint8_t stage_mask;
  TechniqueUpload upload;
};

// clang-format off
constexpr Rule kRules[] = {
    // One stage.
    {1, {0, kAny, kAny, kAny}, 0, kLit | kT0, 1, 44, 1, 8, 0, 0x41, 0, 0x00, U::kWorldViewProjection},
    {1, {0, kAny, kAny, kAny}, kLit, kT0, 1, 4, 1, 8, 0, 0x41, 0, 0x00, U::kWorldViewProjection},
    {1, {1, kAny, kAny, kAny}, kT0, kM0, 1, 1, 5, 6, 1, 0x51, 0, 0x03, U::kWorldViewProjection},
    {1, {1, kAny, kAny, kAny}, kM0 | kT0, 0, 3, 1, 5, 6, 1, 0x17, 0, 0x03, U::kMappedStages},
    {1, {1, kAny, kAny, kAny}, 0, kM0 | kLit | kPlain | kT0, 1, 34, 5, 6, 1, 0x41, 0, 0x00, U::kWorldViewProjection},
    {1, {1, kAny, kAny, kAny}, kPlain, kM0 | kLit | kListed | kT0, 20, 34, 5, 6, 1, 0x47, 0, 0x00, U::kUnlitStages},
    {1, {1, kAny, kAny, kAny}, kPlain | kListed, kM0 | kLit | kT0, 20, 46, 5, 6, 1, 0x47, 0, 0x00, U::kUnlitStages},
    {1, {1, kAny, kAny, kAny}, kM0, kLit | kPlain | kT0, 3, 34, 5, 6, 1, 0x07, 0, 0x00, U::kMappedStages},
    {1, {1, kAny, kAny, kAny}, kM0 | kPlain, kLit | kListed | kT0, 3, 34, 5, 6, 1, 0x07, 0, 0x00, U::kMappedStages},
    {1, {1, kAny, kAny, kAny}, kM0 | kPlain | kListed, kLit | kT0, 3, 46, 5, 6, 1, 0x07, 0, 0x00, U::kMappedStages},
    {1, {1, kAny, kAny, kAny}, kLit, kM0 | kT0, 1, 34, 5, 6, 1, 0x41, 0, 0x00, U::kWorldViewProjection},
    {1, {1, kAny, kAny, kAny}, kM0 | kLit, kT0, 3, 34, 5, 6, 1, 0x07, 0, 0x00, U::kMappedStages},
    {1, {2, kAny, kAny, kAny}, 0, kM0 | kLit | kT0, 20, 44, 0, 1, 0, 0x07, 0, 0x00, U::kUnlitStages},
    {1, {2, kAny, kAny, kAny}, kM0, kLit | kT0, 3, 44, 0, 1, 0, 0x43, 0, 0x00, U::kMappedStages},
    {1, {2, kAny, kAny, kAny}, kT0, kLit, 1, 18, 1, 6, 7, 0x51, 0, 0x03, U::kWorldViewProjection},
    {1, {2, kAny, kAny, kAny}, kLit, kM0 | kNormals | kT0, 1, 4, 0, 1, 0, 0x05, 0, 0x00, U::kWorldViewProjection},
    {1, {2, kAny, kAny, kAny}, kM0 | kLit, kT0, 3, 4, 0, 1, 0, 0x07, 0, 0x00, U::kMappedStages},
    {1, {2, kAny, kAny, kAny}, kLit | kNormals, kM0 | kT0, 17, 4, 0, 1, 0, 0x07, 0, 0x00, U::kLit},
    {1, {2, kAny, kAny, kAny}, kLit | kT0, 0, 1, 18, 1, 6, 7, 0x15, 0, 0x03, U::kWorldViewProjection},
    {1, {3, kAny, kAny, kAny}, 0, kLit | kT0, 20, 47, 1, 6, 7, 0x07, 0, 0x00, U::kUnlitStages},
    {1, {3, kAny, kAny, kAny}, kT0, kLit, 20, 47, 1, 6, 7, 0x07, 0, 0x03, U::kUnlitStages},
    {1, {3, kAny, kAny, kAny}, kLit, kT0, 1, 29, 1, 6, 7, 0x05, 0, 0x00, U::kWorldViewProjection},
    {1, {3, kAny, kAny, kAny}, kLit | kT0, 0, 1, 29, 1, 6, 7, 0x15, 0, 0x03, U::kWorldViewProjection},
    {1, {5, kAny, kAny, kAny}, 0, kLit | kT0, 1, 44, 1, 8, 4, 0x41, 0, 0x00, U::kWorldViewProjection},
    {1, {5, kAny, kAny, kAny}, kLit, kT0, 1, 4, 1, 8, 4, 0x41, 0, 0x00, U::kWorldViewProjection},
    {1, {8, kAny, kAny, kAny}, 0, kLit, 20, 44, 2, 1, 0, 0x07, 0, 0x00, U::kUnlitStages},
    {1, {8, kAny, kAny, kAny}, kLit, kNormals, 1, 26, 2, 1, 0, 0x05, 0, 0x00, U::kWorldViewProjection},
    {1, {8, kAny, kAny, kAny}, kLit | kNormals, 0, 17, 4, 2, 1, 0, 0x07, 0, 0x00, U::kLit},
    // Two stages.
    {2, {1, 1, kAny, kAny}, 0, 0, 5, 2, 5, 1, 1, 0x3D, 0x03000000, 0x0C, U::kTwoStages},
    {2, {1, 2, kAny, kAny}, kT0 | kT1, 0, 5, 3, 1, 1, 6, 0x3D, 0x0C000000, 0x03, U::kTwoStages},
    {2, {1, 3, kAny, kAny}, 0, kT0 | kT1, 4, 0, 1, 1, 7, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 0, kAny, kAny}, 0, kSet, 4, 13, 1, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 0, kAny, kAny}, kSet, 0, 4, 14, 1, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {2, 1, kAny, kAny}, 0, kM1 | kT0 | kT1, 4, 5, 0, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 1, kAny, kAny}, kM1, kT0 | kT1, 19, 5, 0, 1, 0, 0x07, 0, 0x00, U::kMappedStages},
    {2, {2, 1, kAny, kAny}, kT1, kM1 | kT0, 4, 5, 0, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {2, 1, kAny, kAny}, kM1 | kT1, kT0, 19, 5, 0, 1, 0, 0x17, 0, 0x0C, U::kMappedStages},
    {2, {2, 1, kAny, kAny}, kT0, kM1, 5, 35, 1, 6, 7, 0x3D, 0x0C000000, 0x03, U::kTwoStages},
    {2, {2, 1, kAny, kAny}, kM1 | kT0, 0, 19, 35, 1, 6, 7, 0x07, 0x0C000000, 0x03, U::kMappedStages},
    {2, {2, 2, kAny, kAny}, 0, kSet, 4, 9, 0, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 2, kAny, kAny}, kSet, kT0, 4, 9, 0, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {2, 2, kAny, kAny}, kT0 | kT1, 0, 5, 20, 1, 7, 6, 0x3D, 0x0C0B0000, 0x0A, U::kTwoStages},
    {2, {2, 3, kAny, kAny}, 0, kM0 | kM1 | kSet, 4, 16, 0, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 3, kAny, kAny}, kM1, kM0 | kSet, 19, 16, 0, 1, 0, 0x07, 0, 0x00, U::kMappedStages},
    {2, {2, 3, kAny, kAny}, kM0, kSet, 18, 16, 0, 1, 0, 0x07, 0, 0x00, U::kMappedStages},
    {2, {2, 3, kAny, kAny}, kSet, kM0 | kM1 | kT0, 4, 16, 0, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {2, 3, kAny, kAny}, kM1 | kSet, kM0 | kT0, 19, 16, 0, 1, 0, 0x17, 0, 0x0C, U::kMappedStages},
    {2, {2, 3, kAny, kAny}, kM0 | kSet, kT0, 18, 16, 0, 1, 0, 0x17, 0, 0x0C, U::kMappedStages},
    {2, {2, 3, kAny, kAny}, kT0, kF12, 5, 24, 1, 7, 6, 0x3D, 0x0C000000, 0x03, U::kTwoStages},
    {2, {2, 3, kAny, kAny}, kF12 | kT0, kM0 | kM1, 4, 16, 0, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {2, 3, kAny, kAny}, kM1 | kF12 | kT0, kM0, 19, 16, 0, 1, 0, 0x17, 0, 0x0C, U::kMappedStages},
    {2, {2, 3, kAny, kAny}, kM0 | kF12 | kT0, 0, 18, 16, 0, 1, 0, 0x17, 0, 0x0C, U::kMappedStages},
    {2, {2, 5, kAny, kAny}, 0, kSet, 4, 15, 1, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 5, kAny, kAny}, kSet, 0, 4, 15, 1, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {2, 9, kAny, kAny}, 0, kSet, 4, 8, 0, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {2, 9, kAny, kAny}, kSet, 0, 4, 8, 0, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {3, 1, kAny, kAny}, 0, kT0 | kT1, 4, 30, 1, 1, 7, 0x25, 0, 0x00, U::kTwoStages},
    {2, {3, 1, kAny, kAny}, kT1, kT0, 4, 31, 1, 1, 7, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {3, 1, kAny, kAny}, kT0, kM1, 5, 35, 5, 6, 7, 0x3D, 0x03000000, 0x0C, U::kTwoStages},
    {2, {3, 1, kAny, kAny}, kM1 | kT0, 0, 19, 35, 5, 6, 7, 0x07, 0x03000000, 0x0C, U::kMappedStages},
    {2, {3, 2, kAny, kAny}, kT1, 0, 4, 32, 1, 7, 6, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {3, 3, kAny, kAny}, 0, 0, 5, 36, 1, 7, 6, 0x3D, 0x0C000000, 0x03, U::kTwoStages},
    {2, {3, 5, kAny, kAny}, 0, kT0 | kT1, 4, 33, 1, 1, 6, 0x25, 0, 0x00, U::kTwoStages},
    {2, {3, 9, kAny, kAny}, 0, kSet, 4, 8, 1, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {3, 9, kAny, kAny}, kSet, 0, 4, 8, 1, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {8, 1, kAny, kAny}, 0, kLit | kT0 | kT1, 0, 27, 2, 1, 0, 0x01, 0, 0x00, U::kNone},
    {2, {8, 1, kAny, kAny}, kT1, kLit | kT0, 0, 27, 2, 1, 0, 0x11, 0, 0x0C, U::kNone},
    {2, {8, 1, kAny, kAny}, kLit, kT0 | kT1, 4, 27, 2, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {8, 1, kAny, kAny}, kLit | kT1, kT0, 4, 27, 2, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    {2, {8, 2, kAny, kAny}, 0, kSet, 4, 28, 2, 1, 0, 0x25, 0, 0x00, U::kTwoStages},
    {2, {8, 2, kAny, kAny}, kSet, kT0, 4, 28, 2, 1, 0, 0x35, 0, 0x0C, U::kTwoStages},
    // Three stages.
    {3, {1, 1, 1, kAny}, kT0 | kT1 | kT2, 0, 6, 22, 1, 1, 1, 0x3D, 0x0C300000, 0x03, U::kThreeStages},
    {3, {2, 1, 1, kAny}, 0, 0, 5, 2, 0, 1, 0, 0x3D, 0x30000000, 0x0C, U::kTwoStages},
    {3, {2, 1, 2, kAny}, kSet, kT0, 6, 7, 0, 1, 0, 0x2D, 0x302C2000, 0x00, U::kThreeStages},
    {3, {2, 2, 1, kAny}, 0, kT0, 6, 10, 0, 1, 0, 0x3D, 0x30000000, 0x0C, U::kThreeStages},
    {3, {2, 2, 1, kAny}, kT0 | kT1, 0, 6, 21, 1, 7, 6, 0x3D, 0x300C0300, 0x0A, U::kThreeStages},
    {3, {2, 2, 2, kAny}, kSet, kT0, 6, 11, 0, 1, 0, 0x2D, 0x302C2800, 0x00, U::kThreeStages},
    {3, {2, 3, 1, kAny}, kT0, 0, 6, 25, 1, 7, 6, 0x3D, 0x300C0300, 0x02, U::kThreeStages},
    {3, {2, 3, 3, kAny}, 0, kT0, 6, 17, 0, 1, 0, 0x3D, 0x30000000, 0x0C, U::kThreeStages},
    // Four stages.
    {4, {2, 2, 2, 2}, kSet, kT0, 7, 12, 0, 1, 0, 0x2D, 0xC0B0ACA8, 0x00, U::kFourStages},
};
// clang-format on

uint32_t VertexProgram(uint32_t number) {
  // A technique keeps the slot's value and not its number, so the shader tables must be filled
  // before techniques are built; a later change to a slot does not reach records already interned.
  return render::parameters::kRenderParameterBlocks->vertex_shaders.slot[number];
}
uint32_t PixelProgram(uint32_t number) {
  return render::parameters::kRenderParameterBlocks->pixel_shaders.slot[number];
}

// Turns the inputs into the mask that the rows' need and refuse fields are tested against. The
// stage count is passed in already adjusted, so a material with a count of 0 still reaches the
// one-stage name tests.
uint16_t ConditionsOf(const TechniqueInputs& in, uint32_t n) {
  uint16_t held = 0;
  if (in.lit) held |= kLit;
  if (in.texture[0]) held |= kT0;
  if (in.texture[1]) held |= kT1;
  if (in.texture[2]) held |= kT2;
  if (in.texture_set) held |= kSet;
  if (in.option_12) held |= kF12;
  if (in.normals) held |= kNormals;
  if (in.stage0_mapped) held |= kM0;
  if (in.stage1_mapped) held |= kM1;
  // The name tests are asked only where the one-stage rules of blend mode 1 look at them.
  if (n == 1 && in.blend[0] == 1 && !in.lit && !in.texture[0]) {
    // For one unlit stage of mode 1 without T0 the result picks among three rows: neither bit or
    // kPlain alone gives pixel program 34, and kPlain with kListed gives 46. In other cases both
    // bits stay clear, which is harmless because no other row names them.
    if (IsPlainStageTexture(in.stage0) != 0) {
      held |= kPlain;
      if (HasListedStageTexture(in.stage0) != 0) held |= kListed;
    }
  }
  return held;
}

bool Matches(const Rule& rule, uint32_t n, const TechniqueInputs& in) {
  // The count must be equal, so a three-stage material never falls back to a two-stage row with
  // the same leading modes.
  if (rule.n != n) return false;
  for (uint32_t s = 0; s < 4; ++s) {
    // The cast makes the signed table value comparable with the unsigned mode byte. Stages beyond
    // the row's count are kAny in the table, so their leftover modes have no effect here.
    if (rule.blend[s] != kAny && static_cast<uint8_t>(rule.blend[s]) != in.blend[s]) return false;
  }
  return true;
}

}  // namespace

// Maps each enumerator to the code address stored in draw_routine. A new enumerator needs a case
// here, or it would get the address of the routine that uploads no constants.
uint32_t TechniqueUploadAddress(TechniqueUpload upload) {
  switch (upload) {
    case U::kNone: return kUploadNoConstants.kAddress;
    case U::kWorldViewProjection: return kUploadWorldViewProjection.kAddress;
    case U::kTwoStages: return kUploadWorldViewProjectionTwoStages.kAddress;
    case U::kLit: return kUploadWorldViewProjectionLit.kAddress;
    case U::kMappedStages: return kUploadMappedStageConstants.kAddress;
    case U::kUnlitStages: return kUploadUnlitStageConstants.kAddress;
    case U::kThreeStages: return kUploadThreeStageConstants.kAddress;
    case U::kFourStages: return kUploadFourStageConstants.kAddress;
  }
  // Reached only for a value outside the eight enumerators.
  return kUploadNoConstants.kAddress;
}

PartRenderState DefaultDrawTechnique() {
  // Value initialisation leaves the selections, the format flags and both mix words at 0; only the
  // two programs and the draw routine are filled in. BuildDrawTechnique starts from this record
  // and later compares its programs with it.
  PartRenderState t{};
  t.selector_a = VertexProgram(kDefaultVertexProgram);
  t.selector_b = PixelProgram(kDefaultPixelProgram);
  t.draw_routine = kUploadNoConstants.kAddress;
  return t;
}

TechniqueInputs ReadTechniqueInputs(uint32_t resource, uint32_t material, uint32_t lit) {
  // The material address is used without a test for 0, so the caller must check it first, as
  // BuildDrawTechnique does.
  const Material& m = At<Material>(material);
  const MeshRecord& r = At<MeshRecord>(resource);
  TechniqueInputs in{};
  in.stage_count = m.stage_count;
  // All four modes are copied even when the material has fewer stages; the row's kAny entries hide
  // the extra ones.
  for (uint32_t s = 0; s < 4; ++s) in.blend[s] = m.stages[s].blend_mode;
  in.stage0_mapped = m.stages[0].stage_option == kStageMapped;
  in.stage1_mapped = m.stages[1].stage_option == kStageMapped;
  const uint32_t set = r.shade;
  in.texture_set = set != 0;
  // The test of the set comes first so that address 0 is never read as a channel record. Only
  // three words are read, since no row asks about a fourth.
  for (uint32_t k = 0; k < 3; ++k) in.texture[k] = set != 0 && At<ShadeChannels>(set).channel[k] != 0;
  in.option_12 = r.technique_option != 0;
  in.normals = (r.mesh_flags & kResourceHasNormals) != 0;
  in.lit = lit != 0;
  // Only the address is kept here; the name tests read through it later, so the material must
  // still be in place when SelectDrawTechnique runs.
  in.stage0 = material + offsetof(Material, stages);
  return in;
}

// Finds the row for the inputs by stage count and modes first, then by conditions, and builds a
// complete technique from it. It does not intern anything or touch the part; BuildDrawTechnique
// does that with the result.
std::optional<PartRenderState> SelectDrawTechnique(const TechniqueInputs& in) {
  const uint32_t n = in.stage_count == 0 ? 1 : in.stage_count;
  // The table describes at most four stages, so a larger count goes straight to the default
  // technique.
  if (n > 4) return std::nullopt;
  // The mask does not depend on the row, so it is worked out once, and the name tests run at most
  // once per selection.
  const uint16_t held = ConditionsOf(in, n);
  for (const Rule& rule : kRules) {
    if (!Matches(rule, n, in)) continue;
    // Every needed bit must be held and no refused bit may be. For one lit stage of mode 2 with
    // normals and nothing else, held is 1 + 64 = 65: the row refusing kNormals fails on 64, the
    // row needing kM0 and kLit (129) finds only 1, and the row needing kLit and kNormals matches,
    // giving vertex program 17 and pixel program 4.
    if ((held & rule.need) != rule.need || (held & rule.refuse) != 0) continue;
    // The assignments below fill all nine words of the record, so nothing of the default technique
    // carries over into a matched one.
    PartRenderState t{};
    t.selector_a = VertexProgram(rule.vertex_program);
    t.selector_b = PixelProgram(rule.pixel_program);
    t.selections[0] = rule.render_flags;
    t.selections[1] = rule.source_factor;
    t.selections[2] = rule.dest_factor;
    t.input_flags = rule.format_flags;
    // The word is stored big-endian, which puts the high byte, stage 0's, first in memory.
    t.colour_mix_b = rule.stage_args;
    t.shade_mix_a = rule.stage_mask;
    t.draw_routine = TechniqueUploadAddress(rule.upload);
    return t;
  }
  // The rows leave gaps: two stages of modes 2 and 2 with T0 set but T1 clear match none of the
  // three rows for those modes, so the caller keeps the default technique.
  return std::nullopt;
}

}  // namespace tavo::resource::mesh
