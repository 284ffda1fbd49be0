// Scatter sprites: a mesh part whose material has option flag 0x4 is drawn as sprites scattered
// over its triangles on a grid in texture space. The points are built once per part and cached,
// unless the texture scrolls; their number falls with the eye distance; the material's frame
// count gives the passes, each drawing every pass-count-th point with one of four variants.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "render/context/context_records.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "render/spatial/spatial_records.h"
#include "resource/level/surface_scatter_api.h"

namespace tavo::render::geometry {
namespace {

using spatial::DynamicMesh;
using spatial::TriangleListPart;

vdk::GuestPtr<core::RenderContext> Context() {
  return *core::kRenderContextPointer;
}

bool HasOptionFlags(uint32_t material, uint16_t flags) {
  if (material == 0) return false;
  return (GetMaterialOptionFlags(material) & flags) == flags;
}

// The scratch store, made on first use and kept.
uint32_t ScratchPoints() {
  if (kScatter->scratch_points == 0) {
    kScatter->scratch_points = vdk::crt::Malloc(kScatterStorePoints * sizeof(ScatterPoint));
  }
  return kScatter->scratch_points;
}

// A value clamped to [zero, one] by the guest's comparisons (a NaN stays).
float Clamp01(float value) {
  const float zero = *image::kZero;
  const float one = *image::kOne;
  if (value < zero) return zero;
  if (value > one) return one;
  return value;
}

// The colour of one corner: white with the spacing floor's alpha without a colour set; else the
// vertex's colour scaled, its alpha raised by one and weighted.
void CornerColour(vdk::be_f32 (&out)[4], uint32_t colours, uint32_t weights, uint32_t vertex,
                  bool first_corner) {
  const float one = *image::kOne;
  if (colours == 0) {
    out[0] = one;
    out[1] = one;
    out[2] = one;
    out[3] = kScatterMinSpacing;
    return;
  }
  const vdk::GuestPtr<vdk::be_s16> c{colours + 8 * vertex};
  const float weight = weights != 0 ? static_cast<float>(vdk::GuestPtr<vdk::be_f32>(weights)[vertex])
                                    : one;
  float value[4];
  for (int i = 0; i < 3; ++i) value[i] = static_cast<float>(c[i]) * kVertexColourScale;
  value[3] = (static_cast<float>(c[3]) * kVertexColourScale + one) * weight;
  if (first_corner) {
    for (int i = 0; i < 3; ++i) {
      if (std::signbit(value[i])) value[i] = *image::kZero;
    }
  }
  for (int i = 0; i < 4; ++i) out[i] = Clamp01(value[i]);
}

// The u levels over all triangles of one build (a mesh's worth of ordinary triangles spans a
// few each).
constexpr uint32_t kBuildLevelBudget = 1u << 20;

// The levels of spacing a triangle's u coordinates span, and one: at most the walk's own bound
// (also for coordinates that are not numbers).
uint32_t LevelsSpanned(const vdk::be_f32 (&uv)[3][2], float spacing) {
  const float u[3] = {uv[0][0], uv[1][0], uv[2][0]};
  const float low = std::fmin(u[0], std::fmin(u[1], u[2]));
  const float high = std::fmax(u[0], std::fmax(u[1], u[2]));
  const float most = static_cast<float>(resource::level::kMaxScatterLevelSteps);
  const float span = (high - low) / spacing;
  if (std::isnan(u[0] + u[1] + u[2]) || !(span < most)) {
    return resource::level::kMaxScatterLevelSteps + 1;
  }
  return static_cast<uint32_t>(span) + 1;
}

// Scatters every triangle of the part into points (room for kScatterStorePoints); returns the
// count, at most kScatterBuildCapacity.
uint32_t BuildScatterPoints(vdk::GuestPtr<TriangleListPart> part, vdk::GuestPtr<Material> material,
                            uint32_t points) {
  const vdk::GuestPtr<DynamicMesh> mesh{Context()->scene};
  const vdk::GuestPtr<engine::transform::Vector3> vertex_array = mesh->positions;
  const uint32_t vertices = vertex_array.address();
  uint32_t weights = 0;
  if (mesh->passTable != 0) weights = vdk::guest::At<vdk::be_u32>(mesh->passTable);
  uint32_t colours = 0;
  const uint32_t node = *kCurrentDrawNode;
  if (node != 0) colours = engine::helpers::GetVertexColourArray(engine::scene::GetAttachedRecord(node));

  vdk::guest::StackLocal<vdk::be_f32[4]> colour_a;
  vdk::guest::StackLocal<vdk::be_f32[4]> colour_b;
  GetMaterialColor(material.address(), colour_a.address());
  GetMaterialSecondColor(material.address(), colour_b.address());
  const float zero_spacing = kScatterMinSpacing;
  const float colour_bx = (*colour_b)[0];
  const float colour_by = (*colour_b)[1];
  const float spacing_u = colour_bx > zero_spacing ? colour_bx : zero_spacing;
  const float spacing_v = colour_by > zero_spacing ? colour_by : zero_spacing;
  const float clock = kScatter->animation_clock;
  const float offset_u = kScatterScrollScale * (clock * material->stages[0].u_motion);
  const float offset_v = kScatterScrollScale * (clock * material->stages[0].v_motion);
  const float jitter_a = (*colour_a)[2];
  const float jitter_b = (*colour_a)[3];

  vdk::guest::StackLocal<ScatterTriangle> triangle;
  const uint32_t triangles = part->triangleCount;
  const vdk::GuestPtr<spatial::IndexTriple> position_indices = part->triangles;
  const vdk::GuestPtr<spatial::IndexTriple> uv_indices = part->texIndices;
  const vdk::GuestPtr<spatial::TexPair> uvs = part->texCoords;
  // A part without its arrays scatters nothing; a triangle naming a vertex or a texture
  // coordinate past its array is skipped.
  if (vertices == 0 || position_indices.address() == 0 || uv_indices.address() == 0 ||
      uvs.address() == 0) {
    return 0;
  }
  const int32_t vertex_count = mesh->vertexCount;
  const uint32_t uv_count = part->texCoordCount;
  uint32_t count = 0;
  // A build walks at most kBuildLevelBudget u levels over all its triangles (each counted by the
  // levels its coordinates span, and one): a triangle the rest of the budget cannot take is
  // skipped, so that forged coordinates whose levels hold no point cannot stall a frame.
  uint32_t levels_left = kBuildLevelBudget;
  for (uint32_t t = 0; t < triangles; ++t) {
    const spatial::IndexTriple corners = position_indices[t];
    const spatial::IndexTriple uv_corners = uv_indices[t];
    bool inside = true;
    for (uint32_t k = 0; k < 3; ++k) {
      if (static_cast<int32_t>(corners.v[k]) >= vertex_count || uv_corners.v[k] >= uv_count) {
        inside = false;
      }
    }
    if (!inside) continue;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t vertex = corners.v[k];
      const engine::transform::Vector3& p = vdk::GuestPtr<engine::transform::Vector3>(vertices)[vertex];
      triangle->position[k][0] = p.x;
      triangle->position[k][1] = p.y;
      triangle->position[k][2] = p.z;
      CornerColour(triangle->colour[k], colours, weights, vertex, k == 0);
      const spatial::TexPair& uv = uvs[uv_corners.v[k]];
      triangle->uv[k][0] = uv.u + offset_u;
      triangle->uv[k][1] = uv.v + offset_v;
    }
    const uint32_t room = kScatterBuildCapacity - count;
    if (room == 0) break;  // the store is full: the triangles left add nothing
    const uint32_t levels = LevelsSpanned(triangle->uv, spacing_u);
    if (levels > levels_left) continue;
    levels_left -= levels;
    uint32_t made = resource::level::ScatterTrianglePoints(
        points + count * sizeof(ScatterPoint), room, triangle.address(), spacing_u, spacing_v,
        jitter_a, jitter_b);
    if (made > room) made = room;
    count += made;
  }
  return count;
}

}  // namespace

uint32_t IsScatterSheetMaterial(uint32_t material) {
  vdk::guest::Enter<"IsScatterSheetMaterial">();
  return HasOptionFlags(material, kMaterialScatter | kMaterialScatterVariantA) ? 1 : 0;
}

uint32_t IsScatterAlignedMaterial(uint32_t material) {
  vdk::guest::Enter<"IsScatterAlignedMaterial">();
  return HasOptionFlags(material, kMaterialScatter | kMaterialScatterVariantB) ? 1 : 0;
}

ScatterPointSet ObtainScatterPoints(uint32_t part_address, uint32_t material_address) {
  const vdk::GuestPtr<TriangleListPart> part{part_address};
  const vdk::GuestPtr<Material> material{material_address};
  const float zero = *image::kZero;
  const bool cacheable =
      material->stages[0].u_motion == zero && material->stages[0].v_motion == zero;
  if (cacheable && part->renderCache != 0) {
    const vdk::GuestPtr<ScatterCache> cache{part->renderCache};
    uint32_t count = cache->point_count;
    if (count > kScatterBuildCapacity) count = kScatterBuildCapacity;
    return {cache.Field(&ScatterCache::points).address(), count};
  }
  uint32_t cache_address = 0;
  if (cacheable) {
    cache_address = engine::memory::kEngineAlloc(sizeof(ScatterCache), 1);
    if (cache_address != 0) {
      const vdk::GuestPtr<ScatterCache> cache{cache_address};
      for (vdk::be_u32& word : cache->header) word = 0;
      vdk::guest::At<vdk::be_u8>(cache_address) = kScatterCacheTag;
      part->renderCache = cache_address;
    }
  }
  // Without a cache (a scrolling texture, or no block to be had) the scratch store takes them.
  const uint32_t points = cache_address != 0
                              ? vdk::GuestPtr<ScatterCache>(cache_address).Field(&ScatterCache::points).address()
                              : ScratchPoints();
  if (points == 0) return {0, 0};
  const uint32_t count = BuildScatterPoints(part, material, points);
  if (cache_address != 0) vdk::GuestPtr<ScatterCache>(cache_address)->point_count = count;
  return {points, count};
}

uint32_t ThinScatterPoints(uint32_t count, float distance) {
  if (!(distance > kScatterFadeStart)) return count;
  const float factor = *image::kOne - (distance - kScatterFadeStart) * kScatterFadeRate;
  const int32_t drawn = vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(count) * factor);
  if (drawn < 0) return 0;
  return static_cast<uint32_t>(drawn) > count ? count : static_cast<uint32_t>(drawn);
}

void DrawScatterSpritesAt(uint32_t part_address, float distance) {
  kScatter->pass_count = 0;
  if (distance > kScatterMaxDistance) return;
  const uint32_t material = vdk::GuestPtr<TriangleListPart>(part_address)->material;
  kScatter->sheet_flag = IsScatterSheetMaterial(material);
  kScatter->aligned_flag = IsScatterAlignedMaterial(material);
  const ScatterPointSet set = ObtainScatterPoints(part_address, material);
  if (set.points == 0) return;
  const uint32_t drawn = ThinScatterPoints(set.count, distance);
  SetScatterDrawCount(drawn);
  DrawScatterPasses(material, set.points, drawn);
}

void DrawScatterSpritesForItem(uint32_t /*part*/, uint32_t item_address) {
  vdk::guest::Enter<"DrawScatterSpritesForItem">();
  const vdk::GuestPtr<context::DrawListItem> item{item_address};
  vdk::guest::StackLocal<engine::transform::Transform> moved;
  moved->kind = engine::transform::kKindTranslation;
  const vdk::GuestPtr<vdk::be_u32> source{item->matrix};
  const vdk::GuestPtr<vdk::be_u32> target{
      moved.address() + static_cast<uint32_t>(offsetof(engine::transform::Transform, matrix))};
  for (uint32_t i = 0; i < 16; ++i) target[i] = source[i];
  Context()->object_transform = vdk::GuestPtr<engine::transform::Transform>(moved.address());
  DrawScatterSprites(item->object);
}

}  // namespace tavo::render::geometry
