// Shared fixture of the segment query and bounding volume tests: the scene fixture with doubles
// for the neighbours the queries call by address, collision meshes planted at literal offsets and
// an exact segment/triangle test standing in for the mesh segment test.
//   CollisionMesh (44 bytes): +0 u16 vertex count, +2 u16 part count, +8 vertex array (12-byte
//   points), +12 u16 part kinds, +16 part record pointers. Triangle part (kind 1, 36 bytes): +0
//   surface element (its +4 the material), +4 triangles (3 x u16), +8 face normals, +12 u16
//   count. Sphere part (kind 7, 8 bytes): +0 elements (12 bytes: +0 radius, +4 surface, +8 u16
//   centre vertex), +4 u16 count.
//   Hit list (80 bytes): +0 word, +4 u16 count, +8 three 24-byte hits (+0 point, +12 distance,
//   +16 u16 part, +18 u16 element).
//   ModelRecord: +0 level table, +4 collision holder (a parser entry: its +12 the mesh), +8 visual
//   sphere, +12 collision sphere.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_queries_api.h"
#include "engine/transform/transform_api.h"
#include "engine_scene_fixture.h"
#include "frontend/ui/ui_api.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::scene::test {

using Vec = std::array<float, 3>;
using Triangle = std::array<Vec, 3>;

inline constexpr uint32_t kIncludeHidden = 0x82B3CDA0;
inline constexpr uint32_t kExclusionMask = 0x82B9213C;
inline constexpr uint32_t kViewSlot = 0x82875A70;

inline TransformValue kIdentityValue() {
  return MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});
}

class QueryTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    cells_ = Allocate(64);
    // The walks' base transform (the hit collection measures its hits through it).
    kInitTransformStack();
    kResetTransformStack();
    RegisterDouble(frontend::ui::kReadSecondWord, [this](uint32_t r) { return ReadU32(r + 4); });
    RegisterDouble(kGetNodeOwnerFirstWord, [this](uint32_t r) { return ReadU32(r); });
    RegisterDouble(objects::kGetObjectCollisionMesh, [this](uint32_t channel, uint32_t node) {
      channels_.push_back(channel);
      const auto it = object_meshes_.find(node);
      return it == object_meshes_.end() ? 0u : it->second;
    });
    RegisterDouble(kSegmentHitsMesh, [this](uint32_t s, uint32_t d, uint32_t mesh,
                                            uint32_t list) {
      ++mesh_tests_;
      return MeshHits(s, d, mesh, list, ReadU32(kCurrentScene));
    });
    RegisterDouble(render::collision::kSegmentHitsCollisionMesh,
                   [this](uint32_t, uint32_t, uint32_t mesh) {
                     return parts_hits_.count(mesh) != 0 ? 1u : 0u;
                   });
  }

  // ---- Planting ------------------------------------------------------------------------------

  // A mesh of triangle parts (one part per triangle) in node space.
  uint32_t PlantMesh(const std::vector<Triangle>& triangles, uint32_t material = 0) {
    const uint32_t n = static_cast<uint32_t>(triangles.size());
    const uint32_t mesh = Allocate(44);
    const uint32_t vertices = Allocate(36 * n + 4);
    const uint32_t kinds = Allocate(2 * n + 2);
    const uint32_t parts = Allocate(4 * n + 4);
    PlantU16(mesh + 0, static_cast<uint16_t>(3 * n));
    PlantU16(mesh + 2, static_cast<uint16_t>(n));
    PlantU32(mesh + 8, vertices);
    PlantU32(mesh + 12, kinds);
    PlantU32(mesh + 16, parts);
    for (uint32_t k = 0; k < n; ++k) {
      for (uint32_t c = 0; c < 3; ++c)
        PlantVector(vertices + 36 * k + 12 * c, triangles[k][c]);
      const uint32_t part = Allocate(36);
      const uint32_t corners = Allocate(8);
      const uint32_t surface = Allocate(12);
      PlantU32(surface + 4, material);
      PlantU32(part + 0, surface);
      PlantU32(part + 4, corners);
      PlantU16(part + 12, 1);
      for (uint32_t c = 0; c < 3; ++c)
        PlantU16(corners + 2 * c, static_cast<uint16_t>(3 * k + c));
      PlantU16(kinds + 2 * k, 1);
      PlantU32(parts + 4 * k, part);
    }
    return mesh;
  }
  // A model whose collision holder's +12 is the mesh.
  uint32_t PlantModel(uint32_t mesh) {
    const uint32_t model = Allocate(16);
    const uint32_t holder = Allocate(16);
    PlantU32(holder + 12, mesh);
    PlantU32(model + 4, holder);
    return model;
  }
  // A node of the owner kind holding the mesh (0: none), pinned at the global transform.
  uint32_t PlantNode(uint32_t kind, uint32_t mesh, const TransformValue& global, uint32_t flags) {
    const uint32_t node = NewNode();
    PlantTransform(Global(node), global);
    PlantU32(node + kNodeStamp, 0xFFFFFFFFu);  // pinned: the walks keep the planted global
    PlantU32(node + kFlags, flags);
    uint32_t owner = 0;
    if (kind == 8 || kind == 16) owner = mesh ? PlantModel(mesh) : Allocate(16);
    if (kind == 32 || kind == 64) {
      owner = Allocate(16);
      PlantU32(owner, mesh ? PlantModel(mesh) : Allocate(16));
    }
    if (kind == 2) {
      owner = Allocate(44);
      if (mesh) object_meshes_[node] = mesh;
    }
    if (kind == 512 || kind == 1024) owner = mesh;
    PlantU32(node + kKind, kind);
    PlantU32(node + kOwner, owner);
    return node;
  }
  void Link(uint32_t parent, uint32_t child) { kLinkNodeAsLastChild(N(parent), N(child)); }
  uint32_t PlantSphere(Vec centre, float radius) {
    const uint32_t s = Allocate(16);
    PlantVector(s, centre);
    PlantFloat(s + 12, radius);
    return s;
  }
  uint32_t PlantBox(Vec min, Vec max) {
    const uint32_t b = Allocate(24);
    PlantVector(b, min);
    PlantVector(b + 12, max);
    return b;
  }
  uint32_t PlantVec(Vec v) {
    const uint32_t a = Allocate(12);
    PlantVector(a, v);
    return a;
  }

  // ---- The stand-in mesh test ------------------------------------------------------------------

  // The segment against every triangle of the mesh's triangle parts (mesh space), the three
  // nearest hits kept in order of the segment parameter, each carried to world space by the
  // transform with its distance from the carried start.
  uint32_t MeshHits(uint32_t s, uint32_t d, uint32_t mesh, uint32_t list, uint32_t transform) {
    struct Hit {
      float t;
      uint16_t part, element;
    };
    std::vector<Hit> hits;
    const Vec o = ReadVector(s), dir = ReadVector(d);
    const uint16_t parts = ReadU16(mesh + 2);
    const uint32_t vertices = ReadU32(mesh + 8);
    for (uint16_t p = 0; p < parts; ++p) {
      if (ReadU16(ReadU32(mesh + 12) + 2 * p) != 1) continue;
      const uint32_t part = ReadU32(ReadU32(mesh + 16) + 4 * p);
      const uint16_t count = ReadU16(part + 12);
      for (uint16_t k = 0; k < count; ++k) {
        Triangle tri;
        for (uint32_t c = 0; c < 3; ++c)
          tri[c] = ReadVector(vertices + 12 * ReadU16(ReadU32(part + 4) + 6 * k + 2 * c));
        const float t = SegmentTriangle(o, dir, tri);
        if (t >= 0.0f) hits.push_back({t, p, k});
      }
    }
    if (hits.empty()) return 0;
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    if (hits.size() > 3) hits.resize(3);
    const uint32_t point = cells_, world_start = cells_ + 16;
    transform::TransformPoint(Vec3Ptr(world_start), TransformPtr(transform), Vec3Ptr(s));
    const Vec ws = ReadVector(world_start);
    PlantU32(list, 0);
    PlantU16(list + 4, static_cast<uint16_t>(hits.size()));
    for (size_t k = 0; k < hits.size(); ++k) {
      const float t = hits[k].t;
      PlantVector(point, {o[0] + t * dir[0], o[1] + t * dir[1], o[2] + t * dir[2]});
      transform::TransformPoint(Vec3Ptr(point), TransformPtr(transform), Vec3Ptr(point));
      const Vec w = ReadVector(point);
      const float dx = w[0] - ws[0], dy = w[1] - ws[1], dz = w[2] - ws[2];
      const uint32_t h = list + 8 + 24 * static_cast<uint32_t>(k);
      PlantVector(h, w);
      PlantFloat(h + 12, std::sqrt(dx * dx + dy * dy + dz * dz));
      PlantU16(h + 16, hits[k].part);
      PlantU16(h + 18, hits[k].element);
    }
    return 1;
  }

  // The parameter (0 .. 1) where o + t d meets the triangle, or -1.
  static float SegmentTriangle(const Vec& o, const Vec& d, const Triangle& tri) {
    const Vec e1 = Sub(tri[1], tri[0]), e2 = Sub(tri[2], tri[0]);
    const Vec p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-12f) return -1.0f;
    const float inv = 1.0f / det;
    const Vec sv = Sub(o, tri[0]);
    const float u = Dot(sv, p) * inv;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const Vec q = Cross(sv, e1);
    const float v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    const float t = Dot(e2, q) * inv;
    return (t < 0.0f || t > 1.0f) ? -1.0f : t;
  }
  static Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
  static Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  static float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

  uint32_t cells_ = 0;
  std::map<uint32_t, uint32_t> object_meshes_;
  std::map<uint32_t, int> parts_hits_;
  std::vector<uint32_t> channels_;
  int mesh_tests_ = 0;
};

}  // namespace tavo::engine::scene::test
