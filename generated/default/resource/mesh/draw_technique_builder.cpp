// The draw-technique builder: a part's technique chosen once by the rules, overridden for parts
// drawn as another object's attachment, and interned in the shared table; the stage texture name
// tests the rules ask, and the set of stage combinations of default techniques.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "render/geometry/geometry_records.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/part_geometry_records.h"
#include "render/resources/render_mesh_api.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/draw_techniques_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using render::geometry::Material;
using render::geometry::MaterialStage;
using render::resources::MeshPart;
using render::resources::MeshRecord;
using vdk::guest::At;

constexpr uint32_t kTechniqueWords = sizeof(PartRenderState) / 4;
constexpr uint8_t kStageNotApplied = 255;
constexpr uint32_t kAttachmentFormat = 0x81;

// Two techniques are equal only when every 32-bit word matches. Testing word 1 first just rejects
// sooner; the loop covers it again.
bool SameWords(uint32_t a, uint32_t b) {
  const vdk::GuestPtr<vdk::be_u32> x(a), y(b);
  if (x[1] != y[1]) return false;  // the word that differs most often first
  for (uint32_t w = 0; w < kTechniqueWords; ++w) {
    if (x[w] != y[w]) return false;
  }
  return true;
}

// The name of the slot's texture, 0 when the slot, texture or name is missing.
uint32_t TextureName(uint32_t texture_slot) {
  if (texture_slot == 0) return 0;
  const uint32_t texture = At<vdk::be_u32>(texture_slot);
  if (texture == 0) return 0;
  // The name is stored inside the texture record, so this is a computed address, and an empty name
  // still gives a nonzero one.
  return texture + offsetof(render::resources::TextureRecord, name);
}

bool NameContains(uint32_t name, uint32_t marker) {
  return vdk::crt::Strstr(name, marker) != 0;
}

// The overrides for a part drawn as an attachment of the object on top of the draw-context stack.
void ApplyAttachmentOverride(PartRenderState& t, uint32_t resource, uint32_t part) {
  // An empty stack gives 0, which is passed on to the tests below as the drawn object.
  const uint32_t drawn = GetDrawContext();
  const bool attached = render::resources::HasKind13AttachmentEnabled(drawn, resource) != 0 ||
                        render::resources::HasMorphChannels(drawn, resource, part) != 0;
  if (!attached) return;
  // A marked stage 0 texture replaces both selectors. The other branch replaces only selector_a,
  // so selector_b stays as the rules chose it.
  if (render::resources::IsStage0TextureMarked(drawn, resource, part) != 0) {
    t.selector_b = render::parameters::kRenderParameterBlocks->pixel_shaders.slot[kMarkedPixelProgram];
    t.selector_a = render::parameters::kRenderParameterBlocks->vertex_shaders.slot[kMarkedVertexProgram];
    t.input_flags = 0;
    t.draw_routine = kUploadNoConstantsAddress;
  } else {
    t.input_flags = kAttachmentFormat;
    t.draw_routine = kDrawWithObjectMaterialAddress;
    t.selector_a = render::resources::kPartBuildGlobals->mesh_switch_1;
  }
}

bool SameCombination(const StageCombination& a, const StageCombination& b) {
  for (uint32_t k = 0; k < 4; ++k) {
    if (a.blend[k] != b.blend[k]) return false;
  }
  for (uint32_t k = 0; k < 4; ++k) {
    if (a.texture[k] != b.texture[k]) return false;
  }
  return true;
}

}  // namespace

bool IsDrawTechniqueEntry(uint32_t address) {
  const uint32_t first = kDrawTechniqueTable.address();
  // Tests the range only, not that the address falls on a record boundary. A part's render_state
  // of 0 or one pointing elsewhere gives false.
  return address >= first && address < first + sizeof(DrawTechniqueTable);
}

// Finds an equal record by linear search or appends a copy, so equal records share one address and
// the caller's record may be a temporary.
uint32_t InternStateRecord(uint32_t record) {
  vdk::guest::Enter<"InternStateRecord">();
  // A count above the table (a corrupted word) is read as a full table.
  const uint32_t count = *kDrawTechniqueCount;
  const uint32_t used = count < kDrawTechniqueCapacity ? count : kDrawTechniqueCapacity;
  for (uint32_t i = 0; i < used; ++i) {
    const uint32_t entry = kDrawTechniqueTable.address() + i * sizeof(PartRenderState);
    if (SameWords(entry, record)) return entry;
  }
  // Tests the raw count, not the clamped one, so an oversized count never leads to a write past
  // the table. A full table still finds the records it holds; only a new one gives 0.
  if (count >= kDrawTechniqueCapacity) return 0;
  kDrawTechniqueTable->entry[count] = At<PartRenderState>(record);
  *kDrawTechniqueCount = count + 1;
  return kDrawTechniqueTable.address() + count * sizeof(PartRenderState);
}

uint32_t TextureNameLacksMarkers(uint32_t texture_slot) {
  vdk::guest::Enter<"TextureNameLacksMarkers">();
  const uint32_t name = TextureName(texture_slot);
  // A missing name counts as lacking the markers, while TextureNameHasMarker answers 0 for it. The
  // two functions search different marker lists, so one is not the negation of the other.
  uint32_t result = 1;
  if (name == 0) return result;
  for (const uint32_t marker : kTextureNameMarkers.plain) {
    if (NameContains(name, marker)) result = 0;
  }
  return result;
}

uint32_t TextureNameHasMarker(uint32_t texture_slot) {
  vdk::guest::Enter<"TextureNameHasMarker">();
  const uint32_t name = TextureName(texture_slot);
  if (name == 0) return 0;
  for (const uint32_t marker : kTextureNameMarkers.listed) {
    if (NameContains(name, marker)) return 1;
  }
  return 0;
}

void RecordStageCombination(uint32_t stages, uint32_t textures) {
  vdk::guest::Enter<"RecordStageCombination">();
  StageCombinationTable& table = *kStageCombinations;
  const uint32_t count = table.count;
  // A full set returns before the key is built, so the append below always has room.
  if (count >= kStageCombinationCapacity) return;
  StageCombination key{};
  const vdk::GuestPtr<MaterialStage> stage(stages);
  for (uint32_t k = 0; k < 4; ++k) {
    key.blend[k] = stage[k].blend_mode;
    // Only the presence of a texture is kept, not its address: textures in stages 0 and 1 alone
    // give 1, 1, 0, 0, and parts with different textures there can share one combination. A
    // textures argument of 0 gives four zeros.
    key.texture[k] = textures != 0 && At<vdk::be_u32>(textures + 4 * k) != 0 ? 1 : 0;
  }
  if (table.entries == 0) {
    // Allocated at full capacity on first use, so the block never has to grow. After a failure
    // entries stays 0 and the next call tries again.
    table.entries = vdk::crt::Malloc(kStageCombinationCapacity * sizeof(StageCombination));
    if (table.entries == 0) return;
  }
  const vdk::GuestPtr<StageCombination> entries(table.entries);
  for (uint32_t i = 0; i < count; ++i) {
    if (SameCombination(entries[i], key)) return;
  }
  entries[count] = key;
  table.count = count + 1;
}

uint32_t BuildDrawTechnique(uint32_t resource, uint32_t part, uint32_t lit) {
  vdk::guest::Enter<"BuildDrawTechnique">();
  MeshPart& p = At<MeshPart>(part);
  // A part that already points into the table keeps its technique, so a later change of lit,
  // material or draw context has no effect until render_state is changed.
  if (IsDrawTechniqueEntry(p.render_state)) return p.render_state;
  vdk::guest::StackLocal<PartRenderState> working;
  *working = DefaultDrawTechnique();
  const uint32_t material = p.material;
  // A part without a material matches no rule (there are no stages to read).
  if (material != 0) {
    // When no rule matches, the working copy keeps the default technique.
    if (const auto chosen = SelectDrawTechnique(ReadTechniqueInputs(resource, material, lit)))
      *working = *chosen;
  }
  // Runs after the rules so that its values win, and also for a part without a material.
  ApplyAttachmentOverride(*working, resource, part);
  const PartRenderState defaults = DefaultDrawTechnique();
  // The comparison comes after the override and looks at the two selectors only, so a technique
  // differing from the default in other fields is still recorded. A first stage with blend mode
  // 255 is left out.
  if (material != 0 && working->selector_b == defaults.selector_b &&
      working->selector_a == defaults.selector_a &&
      At<Material>(material).stages[0].blend_mode != kStageNotApplied) {
    RecordStageCombination(material + offsetof(Material, stages), At<MeshRecord>(resource).shade);
  }
  const uint32_t technique = InternDrawTechnique(working.address());
  // The stored address is what the test at the top finds on the next call. If it is 0, that test
  // fails and the technique is built again.
  At<MeshPart>(part).render_state = technique;
  return technique;
}

}  // namespace tavo::resource::mesh
