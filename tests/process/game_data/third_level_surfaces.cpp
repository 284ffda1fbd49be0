#include "game_data/third_level_surfaces.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <vdkruntime/graphics/draw_hashes.h>

#include "game_data/asset_files.h"
#include "game_data/game_data_layout.h"
#include "game_data/pad_controls.h"
#include "game_data/third_level_effects.h"
#include "game_data/third_level.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

constexpr uint32_t kVectorBytes = 16;
constexpr char kPoolTextureFile[] = "pool_ripple.dds";
constexpr uint32_t kPoolTexel = 0xFF3070A0;
constexpr uint32_t kPoolTextureSide = 16;
// The colour scale of the image (0x82005DB8): a corner's alpha without an alpha array, and the
// top of every channel.
constexpr float kColourScale = 255.0f;

void PutFloat(std::vector<uint8_t>& out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(bits >> (24 - 8 * k)));
}
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(value >> (24 - 8 * k)));
}

struct Point {
  float x, y, z;
};

bool NearlyEqual(float a, float b) {
  const float d = a - b;
  return std::fabs(d) < kRippleWeightTolerance;
}

// The weights of P in the proper triangle A, B, C as the sampling solves them (the first of its
// component choices); none when the corners coincide or that choice finds no usable determinant,
// which the pool's triangles never do.
std::optional<Point> Weights(const Point& a, const Point& b, const Point& c, const Point& p) {
  const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pc[3] = {c.x, c.y, c.z};
  const float pp[3] = {p.x, p.y, p.z};
  float d0[3], d1[3], d2[3];
  for (int k = 0; k < 3; ++k) {
    d0[k] = pa[k] - pp[k];
    d1[k] = pc[k] - pa[k];
    d2[k] = pa[k] - pb[k];
  }
  const auto differ = [](const float* u, const float* v) {
    for (int k = 0; k < 3; ++k) {
      if (!NearlyEqual(u[k], v[k])) return true;
    }
    return false;
  };
  if (!differ(pa, pb) || !differ(pa, pc) || !differ(pb, pc)) return std::nullopt;
  int i = 0;
  while (i < 3 && NearlyEqual(d2[i], 0.0f)) ++i;
  if (i == 3) return std::nullopt;
  int j = 0;
  while (j < 3 && (j == i || NearlyEqual(d1[j], 0.0f))) ++j;
  if (j == 3) return std::nullopt;
  const float det = d2[i] * d1[j] - d1[i] * d2[j];
  if (NearlyEqual(det, 0.0f)) return std::nullopt;
  const float wc = (d0[i] * d2[j] - d0[j] * d2[i]) / det;
  const float wb = (wc * d1[i] + d0[i]) / d2[i];
  const float wa = (1.0f - wb) - wc;
  return Point{wa, wb, wc};
}

// A channel blended from the three corners' values: the second corner's product rounded, then
// two fused multiply-adds, truncated to an integer.
uint32_t Channel(const Point& w, float a, float b, float c) {
  const float v = std::fma(w.z, c, std::fma(w.x, a, w.y * b));
  if (!(v > -2147483648.0f)) return 0;
  if (v >= 2147483648.0f) return 0xFF;
  return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF;
}

// The part's colour at (x, y): the first triangle whose three edges hold the point, its corners'
// channels blended; 0 outside every triangle. The pool has no colour table and no alpha array, so
// each corner's red, green and blue are the unit and its alpha the colour scale.
std::optional<uint32_t> SampleColour(const std::vector<Point>& v, const std::vector<uint16_t>& tri,
                                     const Point& p) {
  for (size_t t = 0; t + 2 < tri.size(); t += 3) {
    const Point& a = v.at(tri[t]);
    const Point& b = v.at(tri[t + 1]);
    const Point& c = v.at(tri[t + 2]);
    const float o = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    const float e1 = (b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x);
    const float e2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float e3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    const auto passes = [o](float e) { return (o > 0 && e >= 0) || (o < 0 && e <= 0); };
    if (!passes(e1) || !passes(e2) || !passes(e3)) continue;
    const std::optional<Point> w = Weights(a, b, c, p);
    if (!w) return std::nullopt;
    const uint32_t rgb = Channel(*w, 1.0f, 1.0f, 1.0f);
    const uint32_t alpha = Channel(*w, kColourScale, kColourScale, kColourScale);
    return alpha << 24 | rgb << 16 | rgb << 8 | rgb;
  }
  return 0u;
}

}  // namespace

std::vector<ImageBytes> ThirdLevelSurfaceImageValues() {
  std::vector<ImageBytes> values;
  ImageBytes marker{kRippleMarkerAddress, {}};
  for (const char c : std::string_view(kRippleMarkerText)) marker.bytes.push_back(static_cast<uint8_t>(c));
  marker.bytes.push_back(0);
  values.push_back(std::move(marker));
  const ImageFloat floats[] = {{kRippleGridDensityAddress, kRippleGridDensity},
                               {kRippleWeightToleranceAddress, kRippleWeightTolerance}};
  AppendImageFloats(values, floats);
  return values;
}

ThirdLevelMesh ThirdLevelPool() {
  // A 4 x 2 rectangle in the z = 0 plane below the walk (y from -9 to -7), two faces.
  ThirdLevelMesh m;
  m.texture_file = kPoolTextureFile;
  m.record_format = 8888;
  m.blend_mode = 0;
  m.mesh = BuildMeshAsset({{-2, -9, 0, 0, 1}, {2, -9, 0, 1, 1}, {2, -7, 0, 1, 0}, {-2, -7, 0, 0, 0}},
                          {0, 1, 2, 0, 2, 3});
  m.texture = BuildTextureAsset(TextureFileKind::kArgb, kPoolTextureSide, kPoolTextureSide, 0,
                                kPoolTexel);
  return m;
}

RippleDraw ThirdLevelPoolRippleDraw() {
  const ThirdLevelMesh pool = ThirdLevelPool();
  const MeshAsset& mesh = pool.mesh;
  const auto word = [&](size_t at) {
    return uint32_t{mesh.vertices[at]} << 24 | uint32_t{mesh.vertices[at + 1]} << 16 |
           uint32_t{mesh.vertices[at + 2]} << 8 | mesh.vertices[at + 3];
  };
  std::vector<Point> v;
  for (uint32_t i = 0; i < mesh.vertex_count; ++i) {
    const size_t at = size_t{kMeshVertexStride} * i;
    v.push_back({std::bit_cast<float>(word(at)), std::bit_cast<float>(word(at + 4)),
                 std::bit_cast<float>(word(at + 8))});
  }
  std::vector<uint16_t> triangles;
  for (size_t k = 0; k + 1 < mesh.indices.size(); k += 2)
    triangles.push_back(static_cast<uint16_t>(mesh.indices[k] << 8 | mesh.indices[k + 1]));
  RippleDraw d;
  if (v.empty()) return d;
  // The rectangle of the vertices' x and y (z that of the first vertex); a flat one is made one
  // unit tall only below the image's minimum extent, which the pool's is not.
  Point lo = v.front(), hi = v.front();
  for (const Point& p : v) {
    lo.x = std::fmin(lo.x, p.x);
    lo.y = std::fmin(lo.y, p.y);
    hi.x = std::fmax(hi.x, p.x);
    hi.y = std::fmax(hi.y, p.y);
  }
  const float width = hi.x - lo.x, height = hi.y - lo.y;
  const int32_t across = (static_cast<int32_t>(kRippleGridDensity * width) + 15) & ~15;
  const int32_t down = static_cast<int32_t>(kRippleGridDensity * height);
  if (across < 1 || down < 1) return d;
  d.columns = across + 1;
  d.rows = down + 1;
  const float cell_width = width / static_cast<float>(across);
  const float cell_height = height / static_cast<float>(down);
  float y = lo.y;
  for (int32_t r = 0; r < d.rows; ++r, y = y + cell_height) {
    float x = lo.x;
    for (int32_t c = 0; c < d.columns; ++c, x = x + cell_width) {
      const std::optional<uint32_t> colour = SampleColour(v, triangles, {x, y, lo.z});
      if (!colour) return {};
      PutFloat(d.vertices, x);
      PutFloat(d.vertices, y);
      PutFloat(d.vertices, 0.0f);
      PutWord(d.vertices, *colour);
      PutFloat(d.vertices, 0.0f);
      PutFloat(d.vertices, 0.0f);
    }
  }
  const auto index = [&](int32_t i) {
    d.indices.push_back(static_cast<uint8_t>(i >> 8));
    d.indices.push_back(static_cast<uint8_t>(i));
  };
  for (int32_t r = 0; r + 1 < d.rows; ++r) {
    for (int32_t c = 0; c < d.columns; ++c) {
      index(r * d.columns + c);
      index((r + 1) * d.columns + c);
    }
    if (r != d.rows - 2) {
      index((r + 2) * d.columns - 1);
      index((r + 1) * d.columns);
    }
  }
  d.index_count = static_cast<uint32_t>(d.indices.size() / 2);
  const uint64_t stream =
      vdk::graphics::HashDrawBytes(d.vertices.data(), static_cast<uint32_t>(d.vertices.size()));
  d.vertex_hash = vdk::graphics::CombineStreamHashes(&stream, 1);
  d.index_hash =
      vdk::graphics::HashDrawBytes(d.indices.data(), static_cast<uint32_t>(d.indices.size()));
  return d;
}

ScriptAsset BuildPoolScript(uint32_t base) {
  // The instance, its state and slot come from the quitting level's script; only the nodes and
  // the vectors after them are the pool object's own.
  ScriptAsset script = BuildLevelScript(2, base);
  if (script.image.empty()) return {};
  // [bind (pad slot 0, the pair, the pad's A, no second control)]
  // if (player 0's control pair was just pressed) { spawn (7007, point, offset, no material, 0) }
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeInteger, kPoolControlPair, 2);
  nodes.Add(kTypeInteger, kPadAControl, 2);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
  nodes.Add(kTypeCallCondition, kScriptCondPlayerControlJustPressed, 2);
  nodes.Add(kTypeInteger, kScriptPlayer, 3);
  nodes.Add(kTypeInteger, kPoolControlPair, 3);
  nodes.Add(kTypeSkip, 0, 1);
  const size_t call = nodes.Add(kTypeCallProcedure, kScriptProcSpawnEffect, 2);
  nodes.Add(kTypeInteger, static_cast<uint32_t>(kRippleMoveEffectId), 3);
  const size_t point = nodes.Add(kTypeVectorConstant, 0, 3);
  const size_t offset = nodes.Add(kTypeVectorConstant, 0, 3);
  nodes.Add(kTypeInteger, 0, 3);
  nodes.AddFloat(kTypeFloat, 0.0f, 3);
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t vectors_at = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  const uint32_t size = vectors_at + 2 * kVectorBytes;
  if (uint64_t{base} + size > 0x100000000ull) return {};
  nodes[point].payload = base + vectors_at;
  nodes[offset].payload = base + vectors_at + kVectorBytes;
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.call = ScriptNodes::At(script.nodes, call);
  script.text = 0;

  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  for (const float* v : {kPoolMovePoint, kPoolMoveOffset}) {
    for (uint32_t i = 0; i < 3; ++i) PutFloat(image, v[i]);
    PutFloat(image, 0.0f);
  }
  return script;
}

PoolObjectRecords AppendPoolObject(Bytes& b, uint32_t base, uint32_t parent) {
  const auto at = [base](size_t offset) { return base + static_cast<uint32_t>(offset); };
  PoolObjectRecords r;
  b.AlignTo(16);
  r.script = BuildPoolScript(at(b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  r.object = AppendLevelObject(b, {base, parent, r.script.script_slot, false});
  // The volume component: the level start's reset files the object in the volume that holds its
  // place, whose sector the first sector pass wakes.
  AppendVolumeComponent(b, base, r.object);
  return r;
}

LevelSurfaceRecords AppendLevelSurfaces(Bytes& b, uint32_t base, size_t volume_node,
                                        std::vector<size_t>& textures) {
  const ThirdLevelMesh pool = ThirdLevelPool();
  LevelSurfaceRecords r;
  r.texture = AppendTextureRecord(b, pool);
  textures.push_back(r.texture);
  r.pool = AppendMeshNode(b, base, volume_node, pool.mesh,
                          {base + static_cast<uint32_t>(r.texture), pool.blend_mode});
  return r;
}

bool WriteThirdLevelSurfaces(const std::filesystem::path& root, std::string* error) {
  const ThirdLevelMesh pool = ThirdLevelPool();
  const std::filesystem::path file =
      root / kDataFolder / std::string(kThirdLevel.name) / pool.texture_file;
  if (WriteAssetFile(file, pool.texture.file)) return true;
  if (error != nullptr) *error = "cannot write " + file.string();
  return false;
}

}  // namespace tavo::test::game_data
