// The render mesh holder of a part on the render-mesh path: one render mesh of the level the part
// needs, filled with the part's triangles, its drawing parameters and, for a morphing mesh, the
// object's morph channels with their weights. Everything lives in memory phase 0.
#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_morph_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/part_geometry_records.h"
#include "render/resources/render_mesh_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::render::resources {

namespace {

namespace mesh = resource::mesh;
using vdk::GuestPtr;
using vdk::guest::At;

constexpr uint32_t kVertexBytes = 72;         // one vertex of the kind-1 stream
constexpr uint32_t kMorphVertexBytes = 12;    // one vertex of one channel of the kind-31 stream
constexpr uint32_t kPerVertexBytes = 8;       // one per-vertex record
constexpr uint32_t kMorphGroupBit = 0x10;     // the level-31 group
constexpr uint32_t kParameter5 = 0xFFFFFFA0;  // -96
constexpr uint32_t kParameter6 = 151;

constexpr uint32_t RoundUp4(uint32_t bytes) { return (bytes + 3) & ~3u; }

// The mesh code's geometry writer. The layout of its 72-byte vertex is not known (README, "Not
// built yet"), so a render mesh part gets no vertices and no triangles and draws nothing.
void BuildMeshGeometry(uint32_t vertex_area, uint32_t index_area, uint32_t per_vertex_area,
                       uint32_t vertex_count_cell, uint32_t triangle_count_cell, uint32_t part,
                       uint32_t mesh_record) {
  (void)vertex_area, (void)index_area, (void)per_vertex_area, (void)part, (void)mesh_record;
  At<vdk::be_u32>(vertex_count_cell) = 0;
  At<vdk::be_u32>(triangle_count_cell) = 0;
}

// The mesh code's morph channel writer: its layout is not known either, so the cleared channel
// area stays.
void BuildMorphChannelData(uint32_t channel_area, uint32_t per_vertex_area,
                           uint32_t vertex_count_cell, uint32_t part, uint32_t mesh_record,
                           uint32_t channel_list, uint32_t channel_count) {
  (void)channel_area, (void)per_vertex_area, (void)vertex_count_cell, (void)part;
  (void)mesh_record, (void)channel_list, (void)channel_count;
}

// The animation state's weight collector: where the pose keeps a channel's weight is not known,
// so no channel reports a weight.
std::vector<std::pair<uint32_t, uint32_t>> CollectMorphWeights(uint32_t object, uint32_t mesh_record) {
  (void)object, (void)mesh_record;
  return {};
}

RenderMeshLevel ChooseLevel(uint32_t object, uint32_t mesh_record, uint32_t part) {
  if (HasMorphChannels(object, mesh_record, part) != 0) return RenderMeshLevel::k31;
  if (AnyStageModeIs4(object, mesh_record, part) != 0) return RenderMeshLevel::k15;
  if (NeedsRenderMesh7(object, mesh_record, part) != 0) return RenderMeshLevel::k7;
  return RenderMeshLevel::k1;
}

struct GroupPairs {
  RenderMeshLevel level;
  uint32_t bit;
  uint32_t count;
  std::array<uint32_t, 7> values;
};

// Sends each group the render mesh accepts (asked again before each) with one call.
void SendParameters(uint32_t render_mesh, uint32_t object, uint32_t mesh_record, uint32_t part,
                    uint32_t selector_b, uint32_t channel_count) {
  const RenderMeshSwitches& switches = *kRenderMeshSwitches;
  const uint32_t switch_1 = kPartBuildGlobals->mesh_switch_1;
  const uint32_t p6 = kParameter6;
  const GroupPairs groups[] = {
      {RenderMeshLevel::k1, 0x1, 7,
       {kVertexBytes, 2, switch_1, selector_b, kParameter5, p6,
        AnyStageBlendModeIs3(object, mesh_record, part)}},
      {RenderMeshLevel::k3, 0x2, 6, {kVertexBytes, 2, 0, 0, 0, 0, 0}},
      {RenderMeshLevel::k7, 0x4, 7,
       {kVertexBytes, 2, switches.mesh_switch_7, selector_b, kParameter5, p6,
        NeedsRenderMesh7(object, mesh_record, part)}},
      {RenderMeshLevel::k15, 0x8, 6,
       {kVertexBytes, 2, switches.mesh_switch_15, selector_b, kParameter5, p6, 0}},
      {RenderMeshLevel::k31, kMorphGroupBit, 7,
       {kMorphVertexBytes, 2, switches.mesh_switch_31, selector_b, kParameter5, p6,
        channel_count}},
  };
  const vdk::guest::StackLocal<std::array<mesh::ParameterPair, 7>> pairs;
  for (const GroupPairs& group : groups) {
    if ((mesh::kGetParameterGroups(render_mesh) & group.bit) == 0) continue;
    for (uint32_t i = 0; i < group.count; ++i) {
      (*pairs)[i].key = mesh::ParameterKey(RenderMeshGroupMask(group.level), i + 1);
      (*pairs)[i].value = group.values[i];
    }
    mesh::kSetParameters(render_mesh, pairs.address(), group.count);
  }
}

uint32_t SelectorBOf(const MeshPart& part) {
  const uint32_t state = part.render_state;
  if (state == 0 || state == 0xFFFFFFFF) return 0;
  return At<PartRenderState>(state).selector_b;
}

}  // namespace

uint32_t BuildRenderMeshHolder(uint32_t cell, uint32_t object, uint32_t mesh_record, uint32_t part) {
  vdk::guest::Enter<"BuildRenderMeshHolder">();
  engine::game::kPushPhaseForResource(0);
  const vdk::guest::StackLocal<std::array<vdk::be_u32, kHolderChannelLimit>> list;
  const uint32_t n = engine::scene::CollectMorphChannels(list.address(), kHolderChannelLimit,
                                                         object, mesh_record);
  const MeshPart& p = At<MeshPart>(part);
  const int32_t vertices = At<MeshRecord>(mesh_record).vertex_count;
  const int32_t triangles = p.triangle_count;
  const int32_t tex_coords = static_cast<int16_t>(static_cast<uint16_t>(p.tex_coord_count));
  if (vertices < 0 || triangles < 0 || tex_coords < 0) {
    // Negative counts size no areas: such a part gets no holder.
    engine::game::kPopMemoryPhase();
    return 0;
  }
  const uint32_t corners = 3 * static_cast<uint32_t>(vertices);
  const uint32_t t0 = static_cast<uint32_t>(triangles);
  const uint32_t vertex_bytes = kVertexBytes * corners;
  const uint32_t index_bytes = RoundUp4(6 * (t0 + static_cast<uint32_t>(tex_coords)));
  const uint32_t per_vertex_bytes = 3 * kPerVertexBytes * t0;
  const uint32_t channel_bytes = n != 0 ? RoundUp4(kMorphVertexBytes * corners * n) : 0;
  const uint32_t work = AllocResourceBlock(vertex_bytes + index_bytes + per_vertex_bytes + channel_bytes);
  if (work == 0) {
    engine::game::kPopMemoryPhase();
    return 0;
  }
  const uint32_t vertex_area = work;
  const uint32_t index_area = vertex_area + vertex_bytes;
  const uint32_t per_vertex_area = index_area + index_bytes;
  const uint32_t channel_area = per_vertex_area + per_vertex_bytes;
  const vdk::guest::StackLocal<std::array<vdk::be_u32, 2>> counts;  // vertices, triangles
  (*counts)[0] = corners;
  (*counts)[1] = t0;
  const uint32_t vertex_count_cell = counts.address();
  const uint32_t triangle_count_cell = counts.address() + 4;

  const uint32_t render_mesh = CreateRenderMesh(ChooseLevel(object, mesh_record, part),
                                                mesh::GetResourcePhase(mesh_record));
  if (render_mesh == 0) {
    FreeResourceBlock(work);
    engine::game::kPopMemoryPhase();
    return 0;
  }
  SendParameters(render_mesh, object, mesh_record, part, SelectorBOf(p), n);

  BuildMeshGeometry(vertex_area, index_area, per_vertex_area, vertex_count_cell,
                    triangle_count_cell, part, mesh_record);
  // The writer never reports more than the areas hold: the vertex and channel areas are sized for
  // 3 x N vertices, the per-vertex area for the 3 x T0 corners a part can produce at most.
  const uint32_t max_vertices = corners < 3 * t0 ? corners : 3 * t0;
  const uint32_t v =
      (*counts)[0] <= max_vertices ? static_cast<uint32_t>((*counts)[0]) : max_vertices;
  const uint32_t t = (*counts)[1] <= t0 ? static_cast<uint32_t>((*counts)[1]) : t0;
  mesh::kSetStreamData(render_mesh, mesh::kStreamVertices, vertex_area, kVertexBytes * v,
                       index_area, 6 * t, v, t);
  if ((mesh::kGetParameterGroups(render_mesh) & kMorphGroupBit) != 0 && n != 0) {
    vdk::crt::Memset(channel_area, 0, channel_bytes);
    BuildMorphChannelData(channel_area, per_vertex_area, vertex_count_cell, part, mesh_record,
                          list.address(), n);
    mesh::kSetStreamData(render_mesh, mesh::kStreamMorphTargets, channel_area,
                         kMorphVertexBytes * v * n, 0, 0, v, t);
  }

  const GuestPtr<RenderMeshHolder> holder(AllocResourceBlock(sizeof(RenderMeshHolder)));
  if (!holder) {
    mesh::kDeletingDestructor(render_mesh, 1);
    FreeResourceBlock(work);
    engine::game::kPopMemoryPhase();
    return 0;
  }
  vdk::crt::Memset(holder.address(), 0, sizeof(RenderMeshHolder));
  At<vdk::be_u32>(cell) = holder.address();
  holder->render_mesh = render_mesh;
  holder->kind = kRenderMeshHolderKind;
  if ((mesh::kGetParameterGroups(render_mesh) & kMorphGroupBit) != 0) {
    // Without a per-vertex block the holder keeps its keys and a vertex count of 0.
    const uint32_t block = AllocResourceBlock(kPerVertexBytes * v);
    if (block != 0) {
      holder->per_vertex_block = block;
      holder->vertex_count = v;
      vdk::crt::Memcpy(block, per_vertex_area, kPerVertexBytes * v);
    }
    for (uint32_t i = 0; i < kHolderChannelLimit; ++i) holder->channel_keys[i] = (*list)[i];
  }
  FreeResourceBlock(work);
  engine::game::kPopMemoryPhase();
  return 1;
}

void ApplyMorphWeights(GuestPtr<RenderMeshHolder> holder,
                       const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
  for (vdk::be_u32& weight : holder->channel_weights) weight = 0;
  for (const auto& [key, weight] : pairs) {
    for (uint32_t slot = 0; slot < kHolderChannelLimit; ++slot) {
      if (holder->channel_keys[slot] == key) {
        holder->channel_weights[slot] = weight;
        break;
      }
    }
  }
}

uint32_t RefreshMorphWeights(uint32_t holder, uint32_t object, uint32_t mesh_record) {
  vdk::guest::Enter<"RefreshMorphWeights">();
  const GuestPtr<RenderMeshHolder> h(holder);
  if ((mesh::kGetParameterGroups(h->render_mesh) & kMorphGroupBit) == 0) return 0;
  std::vector<std::pair<uint32_t, uint32_t>> pairs = CollectMorphWeights(object, mesh_record);
  if (pairs.size() > kHolderChannelLimit) pairs.resize(kHolderChannelLimit);
  ApplyMorphWeights(h, pairs);
  return 1;
}

void ReleaseRenderMeshHolder(uint32_t cell) {
  vdk::guest::Enter<"ReleaseRenderMeshHolder">();
  const GuestPtr<RenderMeshHolder> holder(At<vdk::be_u32>(cell));
  if (!holder) return;
  engine::game::kPushPhaseForResource(0);
  if (holder->render_mesh != 0) {
    mesh::kDeletingDestructor(holder->render_mesh, 1);
    holder->render_mesh = 0;
  }
  if (holder->per_vertex_block != 0) {
    FreeResourceBlock(holder->per_vertex_block);
    holder->per_vertex_block = 0;
  }
  FreeResourceBlock(holder.address());
  At<vdk::be_u32>(cell) = 0;
  engine::game::kPopMemoryPhase();
}

}  // namespace tavo::render::resources
