// Shared set-up of the node procedure tests: the owner is an object node with a global and a
// local transform, a game object with an optional motion cell and model, the image's constants,
// and doubles for the scene, camera and animation services the procedures call.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "engine/objects/live_records.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

inline constexpr uint32_t kOneAddress = 0x82005388;
inline constexpr uint32_t kAngleFactorAddress = 0x8200FC00;
inline constexpr uint32_t kThresholdAddress = 0x82005DA0;
// The axis-angle rotation's factors: the half angle's and the quaternion matrix's two.
inline constexpr uint32_t kHalfAngleAddress = 0x820057A8;
inline constexpr uint32_t kTwoAddress = 0x8200538C;
inline constexpr float kDegree = 0.017453292f;

class NodeProcedureTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kGlobal = 0x82960000;  // the owner's global transform (84 bytes)
  static constexpr uint32_t kLocal = 0x82960100;
  static constexpr uint32_t kCell = 0x82960200;    // the motion cell
  static constexpr uint32_t kMotion = 0x82960300;  // a motion record
  static constexpr uint32_t kModel = 0x82960800;   // the object's model (animation component)
  static constexpr uint32_t kEntries = 0x82961000; // its sub-element entries, 140 bytes each
  static constexpr uint32_t kChild = 0x82962000;   // a child node of the owner
  static constexpr uint32_t kOther = 0x82963000;   // a second object node (128 bytes)
  static constexpr uint32_t kOtherObject = 0x82963100;
  static constexpr uint32_t kOtherDescriptor = 0x82963200;
  static constexpr uint32_t kOtherGlobal = 0x82963300;
  static constexpr uint32_t kElementNode = 0x82964000;
  static constexpr uint32_t kElementGlobal = 0x82964100;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(kOneAddress, 1.0f);
    PlantFloat(kAngleFactorAddress, kDegree);
    PlantFloat(kThresholdAddress, 0.01f);
    PlantFloat(kHalfAngleAddress, 0.5f);
    PlantFloat(kTwoAddress, 2.0f);
    PlantU32(kOwner, 2);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kOwner + 32, kLocal);
    PlantIdentity(kGlobal);
    PlantIdentity(kLocal);
    using namespace std::string_literals;
    RegisterDouble<void(uint32_t)>(0x822F7370, [this](uint32_t n) { Add("global " + N(n)); });
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t n) { Add("derive " + N(n)); });
    RegisterDouble<void(uint32_t)>(0x822F76B8, [this](uint32_t n) { Add("stale " + N(n)); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AD770, [this](uint32_t m, uint32_t p) {
      Add("move-motion " + N(m) + " " + F(ReadFloat(p)) + " " + F(ReadFloat(p + 4)) + " " +
          F(ReadFloat(p + 8)));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AD6A8, [this](uint32_t m, uint32_t t) {
      Add("sync " + N(m) + " " + N(t));
    });
  }

  // Kind 1 and the identity matrix, trailing floats 1.
  void PlantIdentity(uint32_t t) {
    PlantU32(t, 1);
    for (int i = 0; i < 16; ++i) PlantFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    for (int i = 0; i < 4; ++i) PlantFloat(t + 68 + 4 * i, 1.0f);
  }
  void PlantTranslation(uint32_t t, float x, float y, float z) {
    PlantU32(t, 2);
    PlantFloat(t + 52, x);
    PlantFloat(t + 56, y);
    PlantFloat(t + 60, z);
  }
  // A quarter turn about Y (rows (0,0,-1), (0,1,0), (1,0,0)), kind 5.
  void PlantQuarterTurnY(uint32_t t) {
    PlantIdentity(t);
    PlantU32(t, 5);
    const float rows[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) PlantFloat(t + 4 + 16 * r + 4 * c, rows[3 * r + c]);
  }
  // The motion cell on the owner's object, holding the motion record.
  void GiveMotion() {
    PlantU32(kObject + 8, kCell);
    PlantU32(kCell, kMotion);
  }
  // The owner's model with count sub-elements; entry n's node is planted by the test.
  void GiveModel(uint32_t count) {
    PlantU32(kObject, kModel);
    PlantU32(kModel + 0x94, kEntries);
    PlantU32(kModel + 0x98, count);
  }
  void PlantElement(uint32_t n, uint32_t node, uint32_t global) {
    PlantU32(kEntries + 140 * n, node);
    PlantU32(node + 36, global);
    PlantIdentity(global);
  }
  // The translation row of a transform.
  std::string Translation(uint32_t t) {
    return F(ReadFloat(t + 52)) + " " + F(ReadFloat(t + 56)) + " " + F(ReadFloat(t + 60));
  }
  std::vector<uint32_t> Words(uint32_t address, int count) {
    std::vector<uint32_t> words;
    for (int i = 0; i < count; ++i) words.push_back(ReadU32(address + 4 * i));
    return words;
  }
};

}  // namespace tavo::test::script
