// The draw-technique builder: a part's technique chosen once by the rules, overridden for parts
// drawn as another object's attachment, and interned in the shared table; and the set of stage
// combinations of the parts that get the default technique.
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "render/geometry/geometry_records.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/part_geometry_records.h"
#include "render/resources/render_mesh_api.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/draw_techniques/draw_techniques_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using render::geometry::Material;
using render::geometry::MaterialStage;
using render::resources::MeshPart;
using render::resources::MeshRecord;
using vdk::guest::At;

// A part whose stage 0 holds this blend mode is left out of the stage combination set.
constexpr uint8_t kStageNotApplied = 255;
constexpr uint32_t kAttachmentFormat = 0x81;

// The overrides for a part drawn as an attachment of the object on top of the draw-context stack.
void ApplyAttachmentOverride(PartRenderState& t, uint32_t resource, uint32_t part) {
  // The override tests go against the object on top of the draw-context stack, so the same part
  // can get a different technique depending on what is being drawn when it is built.
  const uint32_t drawn = GetDrawContext();
  const bool attached = render::resources::HasKind13AttachmentEnabled(drawn, resource) != 0 ||
                        render::resources::HasMorphChannels(drawn, resource, part) != 0;
  if (!attached) return;
  // Both branches leave the three selections, the stage arguments and the stage mask as the rule
  // or the default set them. The marked branch replaces both programs, while the other keeps the
  // chosen pixel program and changes only the vertex selector, the format flags and the draw
  // routine.
  if (render::resources::IsStage0TextureMarked(drawn, resource, part) != 0) {
    t.selector_b = render::parameters::kRenderParameterBlocks->pixel_shaders.slot[kMarkedPixelProgram];
    t.selector_a = render::parameters::kRenderParameterBlocks->vertex_shaders.slot[kMarkedVertexProgram];
    t.input_flags = 0;
    t.draw_routine = kUploadNoConstants.kAddress;
  } else {
    t.input_flags = kAttachmentFormat;
    t.draw_routine = kDrawWithObjectMaterialAddress;
    t.selector_a = render::resources::kPartBuildGlobals->mesh_switch_1;
  }
}

// Two combinations are equal only when all four blend words and all four texture flags agree;
// stage order counts, so modes 1, 2 and 2, 1 are different entries.
bool SameCombination(const StageCombination& a, const StageCombination& b) {
  for (uint32_t k = 0; k < 4; ++k) {
    if (uint32_t{a.blend[k]} != uint32_t{b.blend[k]}) return false;
  }
  for (uint32_t k = 0; k < 4; ++k) {
    if (uint8_t{a.texture[k]} != uint8_t{b.texture[k]}) return false;
  }
  return true;
}

}  // namespace

bool IsDrawTechniqueEntry(uint32_t address) {
  const uint32_t first = kDrawTechniqueTable.address();
  // The lower bound is tested first because the subtraction is unsigned and would wrap for an
  // address below the table. An address in the middle of a record also passes.
  return address >= first && address - first < kSharedStateRecordLimit * sizeof(SharedStateRecord);
}

void RecordStageCombination(uint32_t stages, uint32_t textures) {
  vdk::guest::Enter<"RecordStageCombination">();
  StageCombinationTable& table = *kStageCombinations;
  const uint32_t count = table.count;
  // A full set ignores new combinations, and leaving here also skips the search.
  if (count >= kStageCombinationCapacity) return;
  StageCombination key{};
  const vdk::GuestPtr<MaterialStage> stage(stages);
  // All four stage records are read whatever the material's stage count, so leftover modes in
  // unused stages also make combinations distinct.
  for (uint32_t k = 0; k < 4; ++k) {
    key.blend[k] = uint8_t{stage[k].blend_mode};
    key.texture[k] = textures != 0 && At<vdk::be_u32>(textures + 4 * k) != 0 ? 1 : 0;
  }
  if (table.entries == 0) {
    table.entries = vdk::crt::Malloc(kStageCombinationCapacity * sizeof(StageCombination));
    // A failed allocation leaves the count unchanged and the pointer zero, so the next call tries
    // again.
    if (table.entries == 0) return;
  }
  const vdk::GuestPtr<StageCombination> entries(table.entries);
  for (uint32_t i = 0; i < count; ++i) {
    if (SameCombination(entries[i], key)) return;
  }
  // The entry is written before the count is raised, so the count covers only filled entries.
  entries[count] = key;
  table.count = count + 1;
}

uint32_t BuildDrawTechnique(uint32_t resource, uint32_t part, uint32_t lit) {
  vdk::guest::Enter<"BuildDrawTechnique">();
  MeshPart& p = At<MeshPart>(part);
  // A finished part returns here without looking at its inputs again: a later call with another
  // lit value still gets the technique of the first build.
  if (IsDrawTechniqueEntry(p.render_state)) return p.render_state;
  vdk::guest::StackLocal<PartRenderState> working;
  *working = DefaultDrawTechnique();
  const uint32_t material = p.material;
  // A part without a material matches no rule (there are no stages to read).
  if (material != 0) {
    if (const auto chosen = SelectDrawTechnique(ReadTechniqueInputs(resource, material, lit)))
      *working = *chosen;
  }
  // The override must come after the rules, whose result it partly replaces, and before interning,
  // so that the shared record holds the final values.
  ApplyAttachmentOverride(*working, resource, part);
  const PartRenderState defaults = DefaultDrawTechnique();
  // The comparison uses the resolved program values after the override, so a part whose override
  // changed either program is not recorded.
  if (material != 0 && uint32_t{working->selector_b} == uint32_t{defaults.selector_b} &&
      uint32_t{working->selector_a} == uint32_t{defaults.selector_a} &&
      At<Material>(material).stages[0].blend_mode != kStageNotApplied) {
    RecordStageCombination(material + offsetof(Material, stages), At<MeshRecord>(resource).shade);
  }
  const uint32_t technique = InternDrawTechnique(working.address());
  // If interning gives 0, that 0 is stored; it is not a table address, so the next call builds the
  // technique again.
  At<MeshPart>(part).render_state = technique;
  return technique;
}

}  // namespace tavo::resource::mesh
