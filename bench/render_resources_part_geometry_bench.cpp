// BuildRenderResourcesFromList over a 20,000-triangle level mesh (four parts of 5,000 triangles,
// 10,000 source vertices, a normal, a vertex colour from the colour table's first level (its 16-bit
// colours and weights converted with the corrected conversion for each part) and one texture
// layer a vertex; each part's material has one stage of blend mode 2 and the mesh carries normals,
// so with the colour table the mesh code gives the parts its lit technique with normals, not the
// default programs, and the declaration of position, normal, colour A and one layer) against the
// same algorithm on native-endian host data in the same run (checked to
// give the same vertices, indices and source map before timing): one GPU vertex per corner written
// through one lock, the indices 0, 1, 2, ... and the source map; each run releases what it built.
// Counters: ns per triangle of each side and their ratio (guest / native).
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "render/geometry/geometry_records.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/resources_records.h"

namespace {

namespace rr = tavo::render::resources;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;

constexpr uint32_t kParts = 4, kTrianglesPerPart = 5000, kVertices = 10000, kTexCoords = 10000;
constexpr uint32_t kCorners = 3 * kTrianglesPerPart;
constexpr uint32_t kStride = 12 + 12 + 4 + 8;  // position, normal, colour A, one layer

// Mesh data from 0x30000000, the allocator double's blocks from 0x31000000.
constexpr uint32_t kRegion = 0x30000000, kRegionBytes = 0x2000000;
constexpr uint32_t kMesh = kRegion, kKinds = kRegion + 0x100, kEntries = kRegion + 0x140;
constexpr uint32_t kTable = kRegion + 0x300, kHead = kRegion + 0x340;
constexpr uint32_t kShade = kRegion + 0x380;
constexpr uint32_t kPartRecords = kRegion + 0x400, kMaterials = kRegion + 0x800;
constexpr uint32_t kPositions = kRegion + 0x10000, kNormals = kPositions + 12 * kVertices;
constexpr uint32_t kTex = kNormals + 12 * kVertices;
constexpr uint32_t kCornerArrays = kTex + 8 * kTexCoords;  // per part: positions, then layer 0
// The colour table's first level: four 16-bit components and a weight a source vertex.
constexpr uint32_t kLevelColours = kRegion + 0x200000, kLevelWeights = kRegion + 0x300000;
constexpr uint32_t kPool = 0x31000000;

uint32_t pool_next = kPool;
uint32_t BenchAlloc(uint32_t size, uint32_t) {
  const uint32_t block = pool_next;
  pool_next += (size + 15) & ~15u;
  return block;
}
void BenchFree(vdk::GuestPtr<vdk::be_u32> cell, uint32_t) { *cell = 0; }
void NoLock() {}
void NoPush(uint32_t) {}

struct HostMesh {
  std::vector<float> positions, normals, tex;
  std::vector<int16_t> colour_components;  // red, green, blue, alpha a vertex
  std::vector<float> colour_weights;
  std::vector<std::vector<uint16_t>> corner_positions, corner_tex;
};

struct HostGeometry {
  std::vector<uint32_t> vertices;  // kStride / 4 words a vertex
  std::vector<uint16_t> indices, map;
};

// The corrected vertex-colour conversion on host data (the correction's gamma and adjustment
// parameters are the identity: the channels go through the HSL round trip and the identity
// tables), with the guest's single-precision steps and saturating truncations.
using vdk::ppc::ConvertToInt32TowardZero;
using vdk::ppc::MultiplyAddSingle;
constexpr float kByteToUnit = 1.0f / 255.0f;

int32_t HostClamp(int32_t c) {
  return c < 0 ? 0 : (c > 255 ? 255 : c);
}
float HostHueToChannel(float p, float q, float t) {
  if (t > 1.0f) {
    t = t - 1.0f;
  } else if (t < 0.0f) {
    t = t + 1.0f;
  }
  if (t < 1.0f / 6.0f) return static_cast<float>(MultiplyAddSingle((q - p) * t, 6.0f, p));
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f)
    return static_cast<float>(MultiplyAddSingle((q - p) * (2.0f / 3.0f - t), 6.0f, p));
  return p;
}
void HostAdjustHsl(int32_t (&c)[3]) {
  const int32_t r = c[0], g = c[1], b = c[2];
  int32_t high = r, low = r;
  if (g > high) high = g;
  if (b > high) high = b;
  if (g < low) low = g;
  if (b < low) low = b;
  const float max = static_cast<float>(high) * kByteToUnit;
  const float min = static_cast<float>(low) * kByteToUnit;
  const float lightness = (max + min) * 0.5f;
  float hue = 0.0f, saturation = 0.0f;
  if (!(max == min)) {
    const float range = max - min;
    saturation = lightness < 0.5f ? range / (max + min) : range / (2.0f - max - min);
    const float rf = static_cast<float>(r) * kByteToUnit;
    const float gf = static_cast<float>(g) * kByteToUnit;
    const float bf = static_cast<float>(b) * kByteToUnit;
    float sector;
    if (high == r) {
      sector = (gf - bf) / range;
    } else if (high == g) {
      sector = 2.0f + (bf - rf) / range;
    } else {
      sector = 4.0f + (rf - gf) / range;
    }
    hue = sector / 6.0f;
    if (hue < 0.0f) hue = hue + 1.0f;
  }
  float l = static_cast<float>(MultiplyAddSingle(lightness, 1.0f, 0.0f * kByteToUnit));
  if (l < 0.0f) l = 0.0f;
  if (l > 1.0f) l = 1.0f;
  float sat = saturation * 1.0f;
  if (sat > 1.0f) sat = 1.0f;
  float rr = l, gg = l, bb = l;
  if (!(sat == 0.0f)) {
    const float q = l > 0.5f ? l + sat - l * sat : l * (1.0f + sat);
    const float p = 2.0f * l - q;
    rr = HostHueToChannel(p, q, hue + 1.0f / 3.0f);
    gg = HostHueToChannel(p, q, hue);
    bb = HostHueToChannel(p, q, hue - 1.0f / 3.0f);
  }
  c[0] = ConvertToInt32TowardZero(rr * 255.0f);
  c[1] = ConvertToInt32TowardZero(gg * 255.0f);
  c[2] = ConvertToInt32TowardZero(bb * 255.0f);
}
int32_t HostWeighted(int32_t component, float weight) {
  const float c = static_cast<float>(component);
  const int32_t v = ConvertToInt32TowardZero(c * (c * kByteToUnit));
  return ConvertToInt32TowardZero(static_cast<float>(v) * weight);
}
void HostConvertColours(const HostMesh& m, std::vector<uint32_t>& out) {
  const int16_t* from = m.colour_components.data();
  for (uint32_t i = 0; i < kVertices; ++i) {
    float w = m.colour_weights[i];
    if (w > 1.0f) w = 1.0f;
    int32_t c[3];
    for (uint32_t k = 0; k < 3; ++k)
      c[k] = HostWeighted(HostClamp(from[4 * i + k]), w);
    HostAdjustHsl(c);
    const int32_t blue = ConvertToInt32TowardZero(static_cast<float>(HostClamp(c[2])) * 1.0f);
    out[i] = static_cast<uint32_t>(HostClamp(from[4 * i + 3])) << 24 |
             static_cast<uint32_t>(HostClamp(c[0])) << 16 |
             static_cast<uint32_t>(HostClamp(c[1])) << 8 | static_cast<uint32_t>(blue);
  }
}

// Whether every corner names a vertex and a texture coordinate the mesh has (the guest's check
// before it makes a part's buffers).
bool HostCornersInRange(const std::vector<uint16_t>& cp, const std::vector<uint16_t>& ct) {
  for (uint32_t c = 0; c < kCorners; ++c)
    if (cp[c] >= kVertices || ct[c] >= kTexCoords) return false;
  return true;
}

// The same algorithm on host data: the range check, then a vertex per corner, the indices and the
// two-entry map rows.
void HostBuild(const HostMesh& m, std::vector<HostGeometry>& out) {
  out.clear();
  for (uint32_t p = 0; p < kParts; ++p) {
    if (!HostCornersInRange(m.corner_positions[p], m.corner_tex[p])) continue;
    HostGeometry& g = out.emplace_back();
    g.vertices.assign(kCorners * kStride / 4, 0);
    g.indices.assign(kCorners, 0);
    g.map.resize(2 * kCorners);
    std::vector<uint32_t> colours(kVertices);
    HostConvertColours(m, colours);
    const std::vector<uint16_t>& cp = m.corner_positions[p];
    const std::vector<uint16_t>& ct = m.corner_tex[p];
    for (uint32_t c = 0; c < kCorners; ++c) {
      const uint32_t s = cp[c], t = ct[c];
      uint32_t* v = &g.vertices[c * kStride / 4];
      g.map[2 * c] = static_cast<uint16_t>(s);
      g.indices[c] = static_cast<uint16_t>(c);
      for (uint32_t k = 0; k < 3; ++k) v[k] = std::bit_cast<uint32_t>(m.positions[3 * s + k]);
      for (uint32_t k = 0; k < 3; ++k) v[3 + k] = std::bit_cast<uint32_t>(m.normals[3 * s + k]);
      v[6] = colours[s];
      g.map[2 * c + 1] = static_cast<uint16_t>(t);
      v[7] = std::bit_cast<uint32_t>(m.tex[2 * t]);
      v[8] = std::bit_cast<uint32_t>(m.tex[2 * t + 1]);
    }
  }
}

HostMesh PlantMesh() {
  HostMesh m;
  std::mt19937 random(23);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  std::uniform_int_distribution<uint32_t> vertex(0, kVertices - 1), tex(0, kTexCoords - 1);
  m.positions.resize(3 * kVertices);
  m.normals.resize(3 * kVertices);
  m.tex.resize(2 * kTexCoords);
  m.colour_components.resize(4 * kVertices);
  m.colour_weights.resize(kVertices);
  for (uint32_t i = 0; i < 3 * kVertices; ++i) {
    m.positions[i] = coordinate(random);
    m.normals[i] = coordinate(random) / 500.0f;
    PutF(kPositions + 4 * i, m.positions[i]);
    PutF(kNormals + 4 * i, m.normals[i]);
  }
  for (uint32_t i = 0; i < 2 * kTexCoords; ++i) {
    m.tex[i] = coordinate(random) / 100.0f;
    PutF(kTex + 4 * i, m.tex[i]);
  }
  // Components partly outside 0..255 (the conversion clamps them), weights partly above one.
  std::uniform_int_distribution<int32_t> component(-20, 275);
  std::uniform_real_distribution<float> weight(0.0f, 1.25f);
  for (uint32_t i = 0; i < 4 * kVertices; ++i) {
    m.colour_components[i] = static_cast<int16_t>(component(random));
    vdk::guest::At<vdk::be_s16>(kLevelColours + 2 * i) = m.colour_components[i];
  }
  for (uint32_t i = 0; i < kVertices; ++i) {
    m.colour_weights[i] = weight(random);
    PutF(kLevelWeights + 4 * i, m.colour_weights[i]);
  }
  Put(kMesh + 0, kPositions);
  Put(kMesh + 4, kNormals);
  Put(kMesh + 8, kShade);  // a shade record without channels
  Put(kMesh + 16, kKinds);
  Put(kMesh + 20, kEntries);
  vdk::guest::At<vdk::be_u16>(kMesh + 36) = kVertices;
  vdk::guest::At<vdk::be_u16>(kMesh + 38) = kParts;
  Put(kMesh + 88, rr::kMeshFlagAllNormals);
  vdk::guest::At<vdk::be_u16>(kTable) = 1;  // one level, its head first
  Put(kTable + 4, kHead);
  vdk::guest::At<vdk::be_u16>(kHead) = kVertices;
  Put(kHead + 4, kLevelColours);
  Put(kHead + 8, kLevelWeights);
  for (uint32_t p = 0; p < kParts; ++p) {
    const uint32_t part = kPartRecords + 0x80 * p, material = kMaterials + 0x200 * p;
    const uint32_t positions = kCornerArrays + 4 * kCorners * p, layer = positions + 2 * kCorners;
    vdk::guest::At<vdk::be_u16>(kKinds + 2 * p) = 1;
    Put(kEntries + 4 * p, part);
    Put(part + 0, material);
    vdk::guest::At<vdk::be_u16>(part + 4) = kTrianglesPerPart;
    vdk::guest::At<vdk::be_u16>(part + 6) = kTexCoords;
    vdk::guest::At<vdk::be_u16>(part + 8) = 1;
    Put(part + 12, positions);
    Put(part + 16, layer);
    Put(part + 24, kTex);
    vdk::guest::At<tavo::render::geometry::Material>(material).stage_count = 1;
    vdk::guest::At<tavo::render::geometry::Material>(material).stages[0].blend_mode = 2;
    auto& cp = m.corner_positions.emplace_back(kCorners);
    auto& ct = m.corner_tex.emplace_back(kCorners);
    for (uint32_t c = 0; c < kCorners; ++c) {
      cp[c] = static_cast<uint16_t>(vertex(random));
      ct[c] = static_cast<uint16_t>(tex(random));
      vdk::guest::At<vdk::be_u16>(positions + 2 * c) = cp[c];
      vdk::guest::At<vdk::be_u16>(layer + 2 * c) = ct[c];
    }
  }
  return m;
}

// The shader caches' programs in their slots of the renderer's shader tables: distinct words, so
// a chosen technique's programs differ from the default pair's.
void PlantShaderSlots() {
  namespace parameters = tavo::render::parameters;
  parameters::RenderParameterBlocks& blocks = *parameters::kRenderParameterBlocks;
  for (uint32_t k = 0; k < parameters::kShaderTableSlots; ++k) {
    blocks.vertex_shaders.slot[k] = 0x1000 + k;
    blocks.pixel_shaders.slot[k] = 0x2000 + k;
  }
}

void GuestRelease() {
  for (uint32_t p = 0; p < kParts; ++p) {
    const uint32_t cell = kPartRecords + 0x80 * p + 44, geometry = Get(cell);
    if (geometry == 0) continue;
    vdk::graphics::Release(Get(geometry + 12));
    vdk::graphics::Release(Get(geometry + 24));
    Put(cell, 0);
  }
  pool_next = kPool;
}

bool SameOutputs(const std::vector<HostGeometry>& host) {
  for (uint32_t p = 0; p < kParts; ++p) {
    const uint32_t geometry = Get(kPartRecords + 0x80 * p + 44);
    if (geometry == 0 || Get(Get(geometry + 20) + 4) != kStride) return false;
    const uint32_t vertices = vdk::graphics::LockVertexBuffer(Get(geometry + 12), 0, 0, 0);
    const uint32_t indices = vdk::graphics::LockIndexBuffer(Get(geometry + 24), 0, 0, 0);
    bool same = true;
    for (uint32_t w = 0; same && w < kCorners * kStride / 4; ++w)
      same = Get(vertices + 4 * w) == host[p].vertices[w];
    for (uint32_t c = 0; same && c < kCorners; ++c)
      same = vdk::guest::At<vdk::be_u16>(indices + 2 * c) == host[p].indices[c] &&
             vdk::guest::At<vdk::be_u16>(geometry + 36 + 4 * c) == host[p].map[2 * c] &&
             vdk::guest::At<vdk::be_u16>(geometry + 38 + 4 * c) == host[p].map[2 * c + 1];
    vdk::graphics::UnlockVertexBuffer(Get(geometry + 12));
    vdk::graphics::UnlockIndexBuffer(Get(geometry + 24));
    if (!same) return false;
  }
  return true;
}

void BM_BuildRenderResourcesFromListGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env(16, 64);
  vdk::memory::GuestMemory& memory = *vdk::memory::GuestMemory::Active();
  memory.Commit(kRegion, kRegionBytes);
  namespace game = tavo::engine::game;
  namespace mem = tavo::engine::memory;
  tavo::bench::TableOverrides overrides;
  overrides.Install(game::kEnterLoadLock.kAddress, vdk::guest::HostFunction<&NoLock>(),
                    vdk::guest::TypedHostFunction<&NoLock>());
  overrides.Install(game::kLeaveLoadLock.kAddress, vdk::guest::HostFunction<&NoLock>(),
                    vdk::guest::TypedHostFunction<&NoLock>());
  overrides.Install(game::kPopMemoryPhase.kAddress, vdk::guest::HostFunction<&NoLock>(),
                    vdk::guest::TypedHostFunction<&NoLock>());
  overrides.Install(game::kPushPhaseForResource.kAddress, vdk::guest::HostFunction<&NoPush>(),
                    vdk::guest::TypedHostFunction<&NoPush>());
  overrides.Install(mem::kEngineAlloc.kAddress, vdk::guest::HostFunction<&BenchAlloc>(),
                    vdk::guest::TypedHostFunction<&BenchAlloc>());
  overrides.Install(mem::kEngineFree.kAddress, vdk::guest::HostFunction<&BenchFree>(),
                    vdk::guest::TypedHostFunction<&BenchFree>());
  PlantShaderSlots();
  const HostMesh mesh = PlantMesh();
  std::vector<HostGeometry> host;
  HostBuild(mesh, host);
  rr::kBuildRenderResourcesFromList(kMesh, kTable);
  if (!SameOutputs(host)) state.SkipWithError("the native baseline computed something else");
  GuestRelease();
  TimePair(
      state, kParts * kTrianglesPerPart,
      [&] {
        HostBuild(mesh, host);
        benchmark::ClobberMemory();
      },
      [&] {
        rr::kBuildRenderResourcesFromList(kMesh, kTable);
        benchmark::ClobberMemory();
        GuestRelease();
      },
      "native_ns", "guest_ns");
}
BENCHMARK(BM_BuildRenderResourcesFromListGuestVsNative);

}  // namespace
