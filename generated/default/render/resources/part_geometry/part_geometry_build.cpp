// The static geometry of a mesh's parts: one GPU vertex per triangle corner in a vertex buffer,
// the indices 0, 1, 2, ... in an index buffer and the PartGeometry with its source index map, all
// in memory phase 0 under the load lock.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"
#include "engine/transform/lighting/lighting_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_geometry_records.h"
#include "resource/mesh/draw_techniques/draw_techniques_api.h"
#include "resource/mesh/mesh_api.h"
#include "resource/mesh/draw_techniques/vertex_formats_api.h"

namespace tavo::render::resources {

bool MaterialRecordsHeld(uint32_t material) {
  if (material == 0) return true;
  if (!vdk::guest::Holds<geometry::Material>(material)) return false;
  for (const geometry::MaterialStage& stage : vdk::guest::At<geometry::Material>(material).stages) {
    const uint32_t texture = stage.texture.get().address();
    if (texture != 0 && !vdk::guest::Holds<TextureRecord>(texture)) return false;
  }
  return true;
}

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kSecondChannel = 1;
// The most colours a part takes: their four-byte words stay within a 32-bit size.
constexpr uint32_t kMaxColourCount = 0x3FFFFFFF;

vdk::LogCategoryId BuildLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("render");
  return id;
}

// Mesh data comes from level files: every record the build reads through one of its words lies
// in committed memory, or the entry is skipped. What is wrong with an entry, or nullptr.
const char* EntryFault(vdk::GuestPtr<MeshRecord> mesh, int16_t index) {
  if (index < 0) return "its index is negative";
  const uint32_t i = static_cast<uint32_t>(index);
  if (!vdk::guest::Holds<vdk::be_u16>(mesh->entry_kinds + 2u * i) ||
      !vdk::guest::Holds<vdk::be_u32>(mesh->entries + 4u * i))
    return "the mesh's kind or entry arrays do not hold it";
  return nullptr;
}

vdk::GuestPtr<MeshPart> PartAt(vdk::GuestPtr<MeshRecord> mesh, int16_t index) {
  return vdk::GuestPtr<MeshPart>(
      vdk::guest::At<vdk::be_u32>(mesh->entries + 4u * static_cast<uint32_t>(index)));
}

// What is wrong with a part's records (the part, its material and its render state), or nullptr.
// A part without a material or a state is sound: it is built without them.
const char* PartFault(vdk::GuestPtr<MeshPart> part) {
  if (!vdk::guest::Holds<MeshPart>(part.address())) return "its part is not in memory";
  const uint32_t material = part->material;
  if (material != 0 && !vdk::guest::Holds<geometry::Material>(material))
    return "its material is not in memory";
  if (!MaterialRecordsHeld(material)) return "a texture of its material is not in memory";
  const uint32_t state = part->render_state;
  if (state != 0 && state != 0xFFFFFFFF && !vdk::guest::Holds<PartRenderState>(state))
    return "its render state is not in memory";
  return nullptr;
}

// The entry's part when the entry and its part's records can be read, else 0 (with the reason).
vdk::GuestPtr<MeshPart> ReadablePartAt(vdk::GuestPtr<MeshRecord> mesh, int16_t index,
                                       const char*& fault) {
  fault = EntryFault(mesh, index);
  if (fault != nullptr) return vdk::GuestPtr<MeshPart>(0u);
  const vdk::GuestPtr<MeshPart> part = PartAt(mesh, index);
  fault = PartFault(part);
  return fault != nullptr ? vdk::GuestPtr<MeshPart>(0u) : part;
}

// A colour table whose first level can be read, else 0 (the part is then built uncoloured).
uint32_t ReadableColourTable(uint32_t table) {
  if (table == 0) return 0;
  if (!vdk::guest::Holds<engine::helpers::VertexLightSet>(table)) return 0;
  const vdk::GuestPtr<engine::helpers::VertexLightSet> set(table);
  const int16_t levels = static_cast<int16_t>(set->level_count.get());
  if (levels > 0 && !vdk::guest::Holds<engine::helpers::VertexLightLevel>(set->levels)) return 0;
  return table;
}

// What keeps the mesh code from choosing a part's technique, or nullptr: its rules read the
// mesh's stage texture set, and its attachment test looks for a kind-13 entry among all entries.
const char* TechniqueFault(vdk::GuestPtr<MeshRecord> mesh) {
  const int16_t count = mesh->entry_count;
  const uint64_t n = count > 0 ? static_cast<uint64_t>(count) : 0;
  if (!vdk::guest::HoldsBytes(mesh->entry_kinds, 2 * n) || !vdk::guest::HoldsBytes(mesh->entries, 4 * n))
    return "the mesh's kind or entry arrays do not hold all its entries";
  const uint32_t set = mesh->shade;
  if (set != 0 && !vdk::guest::Holds<ShadeChannels>(set)) return "the mesh's stage texture set is not in memory";
  return nullptr;
}

// The part's draw technique from the mesh code (lit when the mesh has a colour table), stored in
// the part's render state; 0 when the shared table is full.
uint32_t PreparePartRenderState(uint32_t mesh, vdk::GuestPtr<MeshPart> part, uint32_t table) {
  return resource::mesh::BuildDrawTechnique(mesh, part.address(), table);
}

// True when the state holds the default program pair (vertex program 0, pixel program 55): such
// a part is not drawn from static geometry.
bool HoldsDefaultPrograms(vdk::GuestPtr<PartRenderState> state) {
  const PartRenderState defaults = resource::mesh::DefaultDrawTechnique();
  return uint32_t{state->selector_a} == uint32_t{defaults.selector_a} &&
         uint32_t{state->selector_b} == uint32_t{defaults.selector_b};
}

// The mesh code's vertex format of the part under its technique. Every vertex the assembly
// writes starts with its position, so the format is asked with the position bit set.
uint32_t BuildStaticVertexFormat(vdk::GuestPtr<MeshRecord> mesh, vdk::GuestPtr<PartRenderState> state,
                                 vdk::GuestPtr<MeshPart> part) {
  vdk::guest::StackLocal<PartRenderState> technique;
  *technique = *state;
  technique->input_flags = state->input_flags | resource::mesh::kFormatPosition;
  return resource::mesh::BuildMeshVertexFormat(0, *core::kRenderDevice, mesh.address(),
                                               technique.address(), part.address());
}

void SetStage0Bit(vdk::GuestPtr<MeshPart> part, uint32_t bit) {
  const vdk::GuestPtr<geometry::Material> material(part->material);
  material->stages[0].stage_flags = material->stages[0].stage_flags | bit;
}

// Bit kBuildInProgressBit of the engine flag byte, set for as long as a build makes and fills
// its buffers (cleared on every way out of that stretch, and only there).
class BuildInProgress {
 public:
  BuildInProgress() { Flags() = Flags() | kBuildInProgressBit; }
  ~BuildInProgress() { Flags() = Flags() & static_cast<uint8_t>(~kBuildInProgressBit); }
  BuildInProgress(const BuildInProgress&) = delete;
  BuildInProgress& operator=(const BuildInProgress&) = delete;

 private:
  static vdk::be_u8& Flags() { return kPartBuildGlobals->engine_build_flags; }
};

void ReleaseBuffers(uint32_t vertex_buffer, uint32_t index_buffer) {
  if (vertex_buffer != 0) g::Release(vertex_buffer);
  if (index_buffer != 0) g::Release(index_buffer);
}

// Creates and fills the geometry of a part that has none; the caller holds the lock and phase.
uint32_t BuildUnlocked(vdk::GuestPtr<MeshRecord> mesh, uint32_t table, vdk::GuestPtr<MeshPart> part,
                       uint32_t lit_flag, vdk::GuestPtr<PartRenderState> state, uint32_t phase) {
  if (part->geometry_cell != 0) return 1;
  if (geometry::kIsMaterialFlag4Set(part->material) != 0) return 1;
  if (!state) return 0;
  if (state->selector_a == kPartBuildGlobals->mesh_switch_1) return 1;
  const uint32_t device = *core::kRenderDevice;
  const vdk::GuestPtr<VertexFormat> format(BuildStaticVertexFormat(mesh, state, part));
  if (!format) return 0;
  // The vertices are written as the assembly lays them out: a declaration of another stride
  // would describe other bytes than the ones written, so such a part is not drawn.
  if (format->stride != StaticVertexStride(mesh, part, state)) {
    VDK_LOG_ERROR(BuildLog(), "mesh {:08X}: a part gets no geometry: its vertex format ({} bytes) "
                  "does not describe its vertices ({} bytes)", mesh.address(),
                  uint32_t{format->stride}, StaticVertexStride(mesh, part, state));
    return 0;
  }
  if (part->source_vertex_count == 0)
    part->source_vertex_count = static_cast<uint16_t>(static_cast<int16_t>(mesh->vertex_count));
  const int32_t triangles = part->triangle_count;
  const uint32_t corners = triangles > 0 ? 3u * static_cast<uint32_t>(triangles) : 0;
  const uint32_t stored = part->stored_vertex_count;
  const uint32_t n = stored != 0 ? stored : CountExpandedVertices(part.address());
  const uint32_t stride = format->stride;
  const CornerAssembly assembly{mesh, part, state, 0, stride};
  // A part with fewer vertices than corners, or whose corners name vertices or texture
  // coordinates the mesh does not have, cannot be filled: it gets no geometry.
  if (n < corners || PartCornersInRange(assembly) == 0) return 0;

  const BuildInProgress in_progress;
  vdk::guest::StackLocal<vdk::be_u32> vertex_buffer;
  vdk::guest::StackLocal<vdk::be_u32> index_buffer;
  *vertex_buffer = 0;
  *index_buffer = 0;
  if (static_cast<int32_t>(core::kCreateVertexBuffer(device, n * stride, vertex_buffer.address(), phase)) < 0)
    return 0;
  if (stored == 0 &&
      CreateIndexBuffer(device, 6u * corners / 3u, vdk::GuestPtr<vdk::be_u32>(index_buffer.address()),
                        phase) < 0) {
    ReleaseBuffers(*vertex_buffer, 0);
    return 0;
  }
  const int16_t d = part->layer_count;
  const uint32_t row_entries = static_cast<uint32_t>(d > 0 ? d : 0) + 1;
  const uint64_t bytes = sizeof(PartGeometry) + 2ull * row_entries * n;
  const vdk::GuestPtr<PartGeometry> geometry(
      bytes > 0x7FFFFFFF ? 0 : engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), kSecondChannel));
  if (!geometry) {
    ReleaseBuffers(*vertex_buffer, *index_buffer);
    return 0;
  }
  geometry->tag = kPartGeometryTag;
  geometry->first_vertex = 0;
  geometry->word_4 = 0;
  geometry->vertex_buffer = static_cast<uint32_t>(*vertex_buffer);
  geometry->index_buffer = static_cast<uint32_t>(*index_buffer);
  geometry->lit_layer_count = -1;
  geometry->format = format.address();
  geometry->gpu_vertex_count = n;

  if (!(phase == 1 && kPartBuildGlobals->defer_class_one_fill == 1)) {
    const uint32_t vertices = g::LockVertexBuffer(*vertex_buffer, 0, 0, 0);
    const uint32_t indices = *index_buffer != 0 ? g::LockIndexBuffer(*index_buffer, 0, 0, 0) : 0;
    vdk::guest::StackLocal<vdk::be_u32> colours;
    *colours = 0;
    // The table's colours are those of its first level: a table without one colours nothing.
    const vdk::GuestPtr<engine::helpers::VertexLightSet> levels(ReadableColourTable(table));
    if (levels && static_cast<int16_t>(levels->level_count.get()) > 0 && levels->levels != 0) {
      const uint32_t count = engine::helpers::kGetFirstLevelVertexCount(table);
      const uint32_t data = engine::helpers::kGetFirstLevelColourArray(table);
      const uint32_t word = engine::helpers::kGetTableEntryWord(table, 0);
      // One colour per source vertex: a shorter table leaves the part uncoloured.
      // A count whose four-byte words would not fit a 32-bit size colours nothing.
      if (count >= static_cast<uint32_t>(static_cast<int32_t>(mesh->vertex_count) > 0 ? mesh->vertex_count : 0) &&
          count <= kMaxColourCount) {
        *colours = engine::memory::kEngineAlloc(4 * count, kSecondChannel);
        if (*colours != 0)
          context::ConvertVertexColoursCorrected(*colours, data, static_cast<int32_t>(count), word);
      }
    }
    if (vertices != 0) {
      const CornerAssembly filled{mesh, part, state, *colours, stride};
      const uint32_t map = geometry.address() + sizeof(PartGeometry);
      AssembleCorners(filled, corners, vertices, indices, map);
    }
    if (table != 0 && lit_flag != 0) geometry->lit_layer_count = d;
    if (*colours != 0) engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(colours.address()), kSecondChannel);
    g::UnlockVertexBuffer(*vertex_buffer);
    if (*index_buffer != 0) g::UnlockIndexBuffer(*index_buffer);
  }
  part->geometry_cell = geometry.address();
  return 1;
}

}  // namespace

uint32_t CountExpandedVertices(uint32_t part) {
  vdk::guest::Enter<"CountExpandedVertices">();
  const int32_t triangles = vdk::GuestPtr<MeshPart>(part)->triangle_count;
  return triangles > 0 ? 3u * static_cast<uint32_t>(triangles) : 0;
}

uint32_t NoPartGeometry(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"NoPartGeometry">();
  return 0;
}

uint32_t BuildPartGeometry(uint32_t mesh, uint32_t colour_table, uint32_t part_index,
                           uint32_t lit_flag, uint32_t state) {
  vdk::guest::Enter(kBuildPartGeometry);
  const vdk::GuestPtr<MeshRecord> m(mesh);
  const char* fault = vdk::guest::Holds<MeshRecord>(mesh) ? nullptr : "the mesh is not in memory";
  const vdk::GuestPtr<MeshPart> part =
      fault != nullptr ? vdk::GuestPtr<MeshPart>(0u)
                       : ReadablePartAt(m, static_cast<int16_t>(part_index), fault);
  if (fault == nullptr && state != 0 && !vdk::guest::Holds<PartRenderState>(state))
    fault = "its render state is not in memory";
  if (fault != nullptr) {
    VDK_LOG_ERROR(BuildLog(), "mesh {:08X}: part {} gets no geometry: {}", mesh,
                  static_cast<int16_t>(part_index), fault);
    return 0;
  }
  engine::game::kEnterLoadLock();
  const uint32_t phase = resource::mesh::GetResourcePhase(mesh);
  engine::game::kPushPhaseForResource(0);
  const uint32_t result = BuildUnlocked(m, colour_table, part, lit_flag,
                                        vdk::GuestPtr<PartRenderState>(state), phase);
  engine::game::kLeaveLoadLock();
  engine::game::kPopMemoryPhase();
  return result;
}
VDK_GUEST_FUNCTION(kBuildPartGeometry, BuildPartGeometry);

void BuildRenderResourcesFromList(uint32_t mesh, uint32_t colour_table) {
  vdk::guest::Enter(kBuildRenderResourcesFromList);
  const vdk::GuestPtr<MeshRecord> m(mesh);
  if (!vdk::guest::Holds<MeshRecord>(mesh)) {
    VDK_LOG_ERROR(BuildLog(), "mesh {:08X} is not in memory: nothing of it is built", mesh);
    return;
  }
  engine::game::kPushPhaseForResource(0);
  // Entries that cannot be read are skipped; one line per mesh names how many and the first.
  uint32_t skipped = 0;
  int16_t first_skipped = 0;
  const char* first_fault = nullptr;
  for (int16_t i = 0; i < m->entry_count && m->entry_kinds != 0 && m->entries != 0; ++i) {
    const char* fault = EntryFault(m, i);
    const bool part_entry =
        fault == nullptr &&
        vdk::guest::At<vdk::be_u16>(m->entry_kinds + 2u * static_cast<uint32_t>(i)) == kMeshEntryKindPart;
    const vdk::GuestPtr<MeshPart> part =
        part_entry && PartAt(m, i) ? ReadablePartAt(m, i, fault) : vdk::GuestPtr<MeshPart>(0u);
    if (fault != nullptr) {
      if (skipped++ == 0) {
        first_skipped = i;
        first_fault = fault;
      }
      continue;
    }
    if (!part) continue;  // another kind, or a part entry without its part
    fault = TechniqueFault(m);
    if (fault != nullptr) {
      if (skipped++ == 0) {
        first_skipped = i;
        first_fault = fault;
      }
      continue;
    }
    const vdk::GuestPtr<PartRenderState> state(PreparePartRenderState(mesh, part, colour_table));
    if (!state || HoldsDefaultPrograms(state)) {
      NoPartGeometry(mesh, colour_table, static_cast<uint16_t>(i), 1, state.address());
    } else {
      kBuildPartGeometry(mesh, colour_table, static_cast<uint16_t>(i), 1, state.address());
    }
    if (part->material == 0) continue;  // nothing to register a part without a material on
    if (passes::ripple::kMaterialHasRippleTexture(part.address()) != 0) {
      passes::ripple::kCreateRippleSurface(mesh, part.address(), ReadableColourTable(colour_table));
      SetStage0Bit(part, kStagePassObjectRegistered);
    }
    if (parameters::MaterialHasEmitterTexture(part.address()) != 0) {
      parameters::FindOrCreateMeshEmitter(part.address());
      SetStage0Bit(part, kStageParameterObjectRegistered);
    }
    if (engine::transform::lighting::MaterialFirstStageTest(
            vdk::GuestPtr<geometry::Material>(part->material)) != 0)
      SetStage0Bit(part, kStageBlendFlagged);
  }
  engine::game::kPopMemoryPhase();
  if (skipped != 0) {
    VDK_LOG_ERROR(BuildLog(), "mesh {:08X}: {} entries skipped, the first, entry {}, because {}",
                  mesh, skipped, first_skipped, first_fault);
  }
}
VDK_GUEST_FUNCTION(kBuildRenderResourcesFromList, BuildRenderResourcesFromList);

}  // namespace tavo::render::resources
