// A fixture for the collision mesh and tree code: the engine allocator as a bump allocator that
// records each request it grants (blocks of the second channel come filled with 0xCD, as that
// channel does not clear them) and refuses what no longer fits its arena, the allocator's free
// that records and clears the cell, the image constants the code reads, and meshes planted at
// their literal offsets (in an arena of their own, below the allocator's):
//   mesh: +0 u16 vertexCount, +2 u16 partCount, +4 u16 sectionCount, +8 vertices, +12 partKinds,
//         +16 parts, +20 tree, +24 sectionBoxes, +28 f32 radius, +32 centre
//   triangle part (36): +0 surface, +4 triangles, +8 faceNormals, +12 u16 count, +14 s16 section,
//         +20 triangleEdges, +24 edgeNormals, +28 edgeCosines, +32 u16 edgeCount
//   sphere or box part (8): +0 elements, +4 u16 count, +6 s16 section
//   sphere element (12): +0 f32 radius, +4 surface, +8 u16 centre; box element (8): +0 u16 min
//         vertex, +2 u16 max vertex, +4 surface
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "support/guest_test.h"

// Blocks handed out in order from [begin, end), each taking a multiple of 16 bytes and at least 16
// (so that blocks of empty requests are distinct too). A request that does not fit in what is left
// is refused with 0 and moves nothing, so no block reaches past end.
class BumpArena {
 public:
  BumpArena(uint32_t begin, uint32_t end) : next_(begin), end_(end) {}
  uint32_t Take(uint32_t size) {
    const uint64_t step = size == 0 ? 16 : (uint64_t{size} + 15) & ~uint64_t{15};
    if (step > end_ - next_) return 0;
    const uint32_t block = next_;
    next_ += static_cast<uint32_t>(step);
    return block;
  }
  uint32_t left() const { return end_ - next_; }

 private:
  uint32_t next_;  // never past end_
  uint32_t end_;
};

class CollisionMeshTest : public GuestTest {
 protected:
  static constexpr uint32_t kHeap = 0x82400000;
  static constexpr uint32_t kHeapEnd = 0x82A00000;
  static constexpr uint32_t kPlanted = 0x82300000;  // records a test plants by hand

  // Image constants.
  static constexpr uint32_t kZeroAddress = 0x82005390;
  static constexpr uint32_t kOneAddress = 0x82005388;
  static constexpr uint32_t kHalfAddress = 0x820056A8;
  static constexpr uint32_t kEmptyLowAddress = 0x820092CC;
  static constexpr uint32_t kEmptyHighAddress = 0x820093B8;
  static constexpr uint32_t kEmptyLowWord = 0x7F7FFFFF;   // the largest float
  static constexpr uint32_t kEmptyHighWord = 0xFF7FFFFF;  // its negative

  struct Allocation {
    uint32_t size;
    uint32_t channel;
    uint32_t address;
    bool operator==(const Allocation&) const = default;
  };

  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(kZeroAddress, 0.0f);
    PlantFloat(kOneAddress, 1.0f);
    PlantFloat(kHalfAddress, 0.5f);
    PlantU32(kEmptyLowAddress, kEmptyLowWord);
    PlantU32(kEmptyHighAddress, kEmptyHighWord);
    InstallRegisteredFunctions();
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      const uint32_t block = heap_.Take(size);
      if (block == 0) return 0u;
      for (uint32_t i = 0; i < size; ++i)
        PlantU8(block + i, (channel & 0xFF) != 0 ? 0xCD : 0x00);
      allocations_.push_back({size, channel, block});
      return block;
    });
    RegisterDouble(tavo::engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t channel) {
                     frees_.push_back({ReadU32(cell.address()), channel});
                     PlantU32(cell.address(), 0);
                   });
  }

  // Vertices as floats at address, three per vertex.
  void PlantVertices(uint32_t address, const std::vector<std::vector<float>>& points) {
    for (size_t i = 0; i < points.size(); ++i)
      for (size_t k = 0; k < 3; ++k)
        PlantFloat(address + static_cast<uint32_t>(12 * i + 4 * k), points[i][k]);
  }
  std::vector<uint32_t> ReadWords(uint32_t address, uint32_t count) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < count; ++i)
      words.push_back(ReadU32(address + 4 * i));
    return words;
  }
  std::vector<uint16_t> ReadHalves(uint32_t address, uint32_t count) {
    std::vector<uint16_t> values;
    for (uint32_t i = 0; i < count; ++i)
      values.push_back(ReadU16(address + 2 * i));
    return values;
  }
  static uint32_t Bits(float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
  }

  // The unit face normal of each triangle (computed in double precision; a degenerate triangle's
  // is its unnormalised cross product, zero).
  static std::vector<std::vector<float>> FaceNormals(
      const std::vector<std::vector<float>>& v,
      const std::vector<std::vector<uint16_t>>& triangles) {
    std::vector<std::vector<float>> normals;
    for (const auto& t : triangles) {
      const auto& a = v[t[0]];
      const auto& b = v[t[1]];
      const auto& c = v[t[2]];
      const double u[3] = {double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
      const double w[3] = {double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2]};
      const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
      double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length == 0) length = 1;
      normals.push_back({static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
                         static_cast<float>(n[2] / length)});
    }
    return normals;
  }

  // A planted mesh of the given vertices and part slots (kinds and records filled later).
  struct PlantedMesh {
    uint32_t mesh, vertices, kinds, parts;
  };
  PlantedMesh PlantMesh(const std::vector<std::vector<float>>& points, uint16_t part_count,
                        uint16_t section_count = 0) {
    PlantedMesh m{Take(44), Take(12 * static_cast<uint32_t>(points.size())), Take(2u * part_count),
                  Take(4u * part_count)};
    PlantU16(m.mesh + 0, static_cast<uint16_t>(points.size()));
    PlantU16(m.mesh + 2, part_count);
    PlantU16(m.mesh + 4, section_count);
    PlantU32(m.mesh + 8, m.vertices);
    PlantU32(m.mesh + 12, m.kinds);
    PlantU32(m.mesh + 16, m.parts);
    PlantVertices(m.vertices, points);
    return m;
  }
  // A triangle part in slot of the mesh: corners, one face normal per triangle.
  uint32_t PlantTrianglePart(const PlantedMesh& m, uint16_t slot,
                             const std::vector<std::vector<uint16_t>>& triangles,
                             const std::vector<std::vector<float>>& normals, int16_t section = 0) {
    const uint32_t part = Take(36);
    const uint32_t corners = Take(6 * static_cast<uint32_t>(triangles.size()));
    const uint32_t faces = Take(12 * static_cast<uint32_t>(triangles.size()));
    for (size_t t = 0; t < triangles.size(); ++t)
      for (size_t k = 0; k < 3; ++k)
        PlantU16(corners + static_cast<uint32_t>(6 * t + 2 * k), triangles[t][k]);
    PlantVertices(faces, normals);
    PlantU32(part + 4, corners);
    PlantU32(part + 8, faces);
    PlantU16(part + 12, static_cast<uint16_t>(triangles.size()));
    PlantU16(part + 14, static_cast<uint16_t>(section));
    PlantU16(m.kinds + 2u * slot, 1);
    PlantU32(m.parts + 4u * slot, part);
    return part;
  }
  // A sphere part: (centre vertex, radius) per element.
  uint32_t PlantSpherePart(const PlantedMesh& m, uint16_t slot,
                           const std::vector<std::pair<uint16_t, float>>& spheres,
                           int16_t section = 0) {
    const uint32_t elements = Take(12 * static_cast<uint32_t>(spheres.size()));
    for (size_t e = 0; e < spheres.size(); ++e) {
      PlantFloat(elements + static_cast<uint32_t>(12 * e), spheres[e].second);
      PlantU16(elements + static_cast<uint32_t>(12 * e + 8), spheres[e].first);
    }
    return PlantElementPart(m, slot, 7, elements, spheres.size(), section);
  }
  // A box part: (minimum vertex, maximum vertex) per element.
  uint32_t PlantBoxPart(const PlantedMesh& m, uint16_t slot,
                        const std::vector<std::pair<uint16_t, uint16_t>>& boxes,
                        int16_t section = 0) {
    const uint32_t elements = Take(8 * static_cast<uint32_t>(boxes.size()));
    for (size_t e = 0; e < boxes.size(); ++e) {
      PlantU16(elements + static_cast<uint32_t>(8 * e), boxes[e].first);
      PlantU16(elements + static_cast<uint32_t>(8 * e + 2), boxes[e].second);
    }
    return PlantElementPart(m, slot, 8, elements, boxes.size(), section);
  }

  // Room for hand-planted records (not through the allocator); a test that plants more than the
  // arena holds fails, and gets 0.
  uint32_t Take(uint32_t size) {
    const uint32_t block = planted_.Take(size);
    if (block == 0) ADD_FAILURE() << "planted records past their arena (" << size << " bytes)";
    return block;
  }

  std::vector<Allocation> allocations_;
  std::vector<std::pair<uint32_t, uint32_t>> frees_;  // (block, channel)

 private:
  // The 8-byte part record of a sphere or box part over its planted elements, in slot.
  uint32_t PlantElementPart(const PlantedMesh& m, uint16_t slot, uint16_t kind, uint32_t elements,
                            size_t count, int16_t section) {
    const uint32_t part = Take(8);
    PlantU32(part, elements);
    PlantU16(part + 4, static_cast<uint16_t>(count));
    PlantU16(part + 6, static_cast<uint16_t>(section));
    PlantU16(m.kinds + 2u * slot, kind);
    PlantU32(m.parts + 4u * slot, part);
    return part;
  }

  BumpArena heap_{kHeap, kHeapEnd};
  BumpArena planted_{kPlanted, kHeap};
};
