// The volume tests' fixture: the game's functions installed, an engine allocator double handing
// out zero-filled blocks (recorded), the unset-box constants planted, and helpers that plant
// scene nodes, volumes, transforms, meshes and keyed tables by their literal layout.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "support/guest_test.h"

namespace tavo::render::scene_driver::test {

// Scene node offsets.
inline constexpr uint32_t kType = 0, kPayload = 4, kFirstChild = 8, kLastChild = 12,
                          kChildCount = 16, kNextSibling = 20, kParent = 28, kLocal = 32,
                          kGlobal = 36, kDrawFlags = 44, kFlags = 48, kBounds = 52, kNodeSize = 128;
// Volume offsets.
inline constexpr uint32_t kMembers = 0, kOwnLights = 12, kSecondary = 24, kSeamLinks = 36,
                          kSeamLinkCount = 44, kNeighbours = 48, kNeighbourCount = 56, kGroup = 60,
                          kMin = 96, kMax = 108, kViewCull = 120, kCategory = 124, kUserByte = 125,
                          kByte126 = 126, kPriority = 127, kActivePrev = 388, kActiveNext = 392,
                          kState = 404, kRequested = 405, kInList = 406, kWord408 = 408,
                          kVolumeSize = 416;
// Dynamic mesh and triangle-part offsets.
inline constexpr uint32_t kPositions = 0, kNormals = 4, kKinds = 16, kParts = 20, kVertexCount = 36,
                          kSlotCount = 38, kMeshSize = 92;
inline constexpr uint32_t kTriangleCount = 4, kTriangles = 12, kPartSize = 80;

// The image's unset-box constants and the values planted there.
inline constexpr uint32_t kUnsetMinAddress = 0x820092CC;
inline constexpr uint32_t kUnsetMaxAddress = 0x820093B8;
inline constexpr float kUnsetMin = 1.0e30f;
inline constexpr float kUnsetMax = -1.0e30f;
// The active-volume list's head and tail, the level-load flag and the module byte.
inline constexpr uint32_t kListHead = 0x82B3CB88, kListTail = 0x82B3CB8C;
inline constexpr uint32_t kSurfaceFlag = 0x8283D628, kModuleByte = 0x8283D624;

inline constexpr uint32_t kScratch = 0x82680000;
inline constexpr uint32_t kHeap = 0x82700000;
inline constexpr uint32_t kHeapEnd = 0x82C00000;

struct Vec {
  float x, y, z;
};

class VolumeTest : public GuestTest {
 protected:
  struct Allocation {
    uint32_t size;
    uint32_t channel;
    bool operator==(const Allocation&) const = default;
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kUnsetMinAddress, kUnsetMin);
    PlantFloat(kUnsetMaxAddress, kUnsetMax);
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      allocations_.push_back({size, channel});
      return Take(size);
    });
    identity_ = PlantTransform(1, {0, 0, 0});
  }

  // Zeroed bytes of the heap.
  uint32_t Take(uint32_t size) {
    const uint32_t block = next_;
    next_ += (size + 15) & ~15u;
    EXPECT_LE(next_, kHeapEnd);
    for (uint32_t i = 0; i < size; i += 4)
      PlantU32(block + i, 0);
    return block;
  }

  void PlantVec(uint32_t address, Vec v) {
    PlantFloat(address, v.x);
    PlantFloat(address + 4, v.y);
    PlantFloat(address + 8, v.z);
  }
  Vec ReadVec(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }

  // A transform of kind 1 (identity) or 2 (translation).
  uint32_t PlantTransform(uint32_t kind, Vec translation) {
    const uint32_t t = Take(84);
    PlantU32(t, kind);
    for (int i = 0; i < 4; ++i)
      PlantFloat(t + 4 + 20 * i, 1.0f);
    PlantVec(t + 52, translation);
    return t;
  }

  // A scene node of the type with the payload, appended to parent's children (when not 0).
  uint32_t PlantNode(uint32_t parent, uint32_t type, uint32_t payload) {
    const uint32_t node = Take(kNodeSize);
    PlantU32(node + kType, type);
    PlantU32(node + kPayload, payload);
    PlantU32(node + kGlobal, identity_);
    if (parent != 0) {
      PlantU32(node + kParent, parent);
      const uint32_t last = ReadU32(parent + kLastChild);
      if (last == 0) {
        PlantU32(parent + kFirstChild, node);
      } else {
        PlantU32(last + kNextSibling, node);
      }
      PlantU32(parent + kLastChild, node);
      PlantU32(parent + kChildCount, ReadU32(parent + kChildCount) + 1);
    }
    return node;
  }

  // A volume node under parent with the box, priority and category.
  uint32_t PlantVolumeNode(uint32_t parent, Vec lo, Vec hi, int8_t priority = 64,
                           uint8_t category = 0) {
    const uint32_t volume = Take(kVolumeSize);
    PlantVec(volume + kMin, lo);
    PlantVec(volume + kMax, hi);
    PlantU8(volume + kPriority, static_cast<uint8_t>(priority));
    PlantU8(volume + kCategory, category);
    PlantU8(volume + kState, 0xFF);
    PlantU8(volume + kRequested, 0xFF);
    return PlantNode(parent, 4, volume);
  }
  uint32_t VolumeOf(uint32_t node) const { return ReadU32(node + kPayload); }

  // A list of link cells (item, next) holding the items, hung at the volume's list offset.
  void PlantList(uint32_t volume, uint32_t list, const std::vector<uint32_t>& items) {
    uint32_t previous = 0;
    for (const uint32_t item : items) {
      const uint32_t cell = Take(8);
      PlantU32(cell, item);
      if (previous == 0) {
        PlantU32(volume + list, cell);
      } else {
        PlantU32(previous + 4, cell);
      }
      previous = cell;
    }
    PlantU32(volume + list + 4, previous);
    PlantU32(volume + list + 8, static_cast<uint32_t>(items.size()));
  }

  // A seam chain on the volume of node naming the target nodes; returns the links.
  std::vector<uint32_t> PlantSeams(uint32_t node, const std::vector<uint32_t>& targets) {
    std::vector<uint32_t> links;
    const uint32_t volume = VolumeOf(node);
    for (const uint32_t target : targets) {
      const uint32_t link = Take(12);
      PlantU32(link + 4, target);
      if (links.empty()) {
        PlantU32(volume + kSeamLinks, link);
      } else {
        PlantU32(links.back() + 8, link);
      }
      links.push_back(link);
    }
    PlantU32(volume + kSeamLinkCount, static_cast<uint32_t>(links.size()));
    return links;
  }

  // A mesh of the vertices (normals zero) and one triangle-list part with the triangles.
  uint32_t PlantMesh(const std::vector<Vec>& vertices,
                     const std::vector<std::array<uint16_t, 3>>& triangles = {}) {
    const uint32_t mesh = Take(kMeshSize);
    const auto n = static_cast<uint32_t>(vertices.size());
    const uint32_t positions = Take(12 * n);
    for (uint32_t i = 0; i < n; ++i)
      PlantVec(positions + 12 * i, vertices[i]);
    PlantU32(mesh + kPositions, positions);
    PlantU32(mesh + kNormals, Take(12 * n));
    PlantU16(mesh + kVertexCount, static_cast<uint16_t>(n));
    if (!triangles.empty()) {
      const uint32_t part = Take(kPartSize);
      const uint32_t list = Take(6 * static_cast<uint32_t>(triangles.size()));
      for (size_t t = 0; t < triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
          PlantU16(list + 6 * t + 2 * c, triangles[t][c]);
      PlantU16(part + kTriangleCount, static_cast<uint16_t>(triangles.size()));
      PlantU32(part + kTriangles, list);
      const uint32_t kinds = Take(2), parts = Take(4);
      PlantU16(kinds, 1);
      PlantU32(parts, part);
      PlantU32(mesh + kKinds, kinds);
      PlantU32(mesh + kParts, parts);
      PlantU16(mesh + kSlotCount, 1);
    }
    return mesh;
  }
  Vec Position(uint32_t mesh, uint32_t i) const {
    return ReadVec(ReadU32(mesh + kPositions) + 12 * i);
  }
  Vec Normal(uint32_t mesh, uint32_t i) const { return ReadVec(ReadU32(mesh + kNormals) + 12 * i); }
  void SetNormal(uint32_t mesh, uint32_t i, Vec n) {
    PlantVec(ReadU32(mesh + kNormals) + 12 * i, n);
  }

  // A level-of-detail payload whose keyed table's entry 0 is the mesh: for type 8 the payload's
  // first word is the table; for the deep types it points to a record whose first word is.
  uint32_t PlantLodPayload(uint32_t mesh, bool deep) {
    const uint32_t table = Take(24);
    const uint32_t keys = Take(4), values = Take(4);
    PlantU16(table + 4, 1);
    PlantU32(table + 8, keys);
    PlantU32(table + 12, values);
    PlantU32(values, mesh);
    const uint32_t payload = Take(8);
    if (!deep) {
      PlantU32(payload, table);
    } else {
      const uint32_t record = Take(8);
      PlantU32(record, table);
      PlantU32(payload, record);
    }
    return payload;
  }

  uint32_t identity_ = 0;
  uint32_t next_ = kHeap;
  std::vector<Allocation> allocations_;
};

}  // namespace tavo::render::scene_driver::test
