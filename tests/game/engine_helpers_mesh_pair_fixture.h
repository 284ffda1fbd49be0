// The mesh-pair test's fixture: the collision mesh fixture with the image constants the test
// reads, a double of the contact list's entry (0x82292608) that records each contact's
// arguments, three transforms (A's previous and current placement, B's), and a one-sphere mesh A.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/transform/transform_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::engine::helpers::test {

struct Contact {
  float time;
  std::vector<float> push, point, normal, motion, center;
  uint32_t surface_a, surface_b, code, kind, word, value;
  float radius;
};

class MeshPairTest : public CollisionMeshTest {
 protected:
  static constexpr uint32_t kTransforms = 0x82380000;  // A previous, A current, B: 84 bytes each
  static constexpr uint32_t kPrevious = kTransforms;
  static constexpr uint32_t kCurrent = kTransforms + 0x60;
  static constexpr uint32_t kPlacementB = kTransforms + 0xC0;

  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);     // sweep radius factor
    PlantFloat(0x82005DA0, 0.01f);    // smallest squared motion for a sweep bound
    PlantFloat(0x82009390, 4.0f);     // the quadratic solver's 4
    PlantFloat(0x8200F4E4, 0.5f);     // the point-in-triangle axis threshold
    PlantFloat(0x8200FFB0, -0.5f);    // the ray test's approach limit
    PlantFloat(0x8200F4FC, -2.0f);    // face probe factor
    PlantFloat(0x82005DBC, -1.0f);    // resting contact time
    PlantFloat(0x8201502C, 0.0f);     // edge parameter clamp
    PlantFloat(0x8209E298, 1.0f);
    PlantDouble(0x8209E290, 0.5);     // the face normal's least z for an edge normal
    RegisterDouble<void(float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0x82292608, [this](float time, uint32_t push, uint32_t point, uint32_t normal,
                           uint32_t surface_a, uint32_t surface_b, uint32_t code, uint32_t kind,
                           uint32_t word, uint32_t value, uint32_t motion, float radius,
                           uint32_t center) {
          contacts_.push_back({time, Vec(push), Vec(point), Vec(normal), Vec(motion), Vec(center),
                               surface_a, surface_b, code, kind, word, value, radius});
        });
    Place(kPlacementB, {0, 0, 0});
  }

  std::vector<float> Vec(uint32_t at) {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  // A transform of kind 1 moved by the offset (through the transform library).
  void Place(uint32_t at, std::vector<float> offset) {
    transform::kSetTransformIdentity(transform::TransformPtr(at));
    const uint32_t cell = at + 0x54;
    PlantFloat(cell, offset[0]);
    PlantFloat(cell + 4, offset[1]);
    PlantFloat(cell + 8, offset[2]);
    if (offset[0] != 0 || offset[1] != 0 || offset[2] != 0)
      transform::kTranslateTransform(transform::TransformPtr(at), transform::Vector3Ptr(cell));
  }
  // Mesh A: one sphere of the radius about its origin, surface 0xA5.
  uint32_t SphereMeshA(float radius) {
    const PlantedMesh m = PlantMesh({{0, 0, 0}}, 1);
    const uint32_t part = PlantSpherePart(m, 0, {{0, radius}});
    PlantU32(ReadU32(part) + 4, 0xA5);
    return m.mesh;
  }
  void Run(uint32_t mesh_a, uint32_t mesh_b, std::vector<float> previous,
           std::vector<float> current) {
    Place(kPrevious, previous);
    Place(kCurrent, current);
    contacts_.clear();
    kCollideMeshPair(mesh_a, kPrevious, kCurrent, mesh_b, kPlacementB, 0x1234, 0x56, 0, 0);
  }

  std::vector<Contact> contacts_;
};

}  // namespace tavo::engine::helpers::test
