// Shared set-up of the follow controller tests: the owner with its object state record and three
// blocks, a followed object, the image constants the routines read, and doubles (which log their
// calls) for the view motion services they call by address.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

// The view motion records and the motion globals (literal addresses).
inline constexpr uint32_t kMotionTable = 0x82C6C460;
inline constexpr uint32_t kMotionRecordSize = 684;
inline constexpr uint32_t kMotionStorageEnd = 0x82C6CF10;
inline constexpr uint32_t kCurrentStateWord = 0x82C6C3B8;
inline constexpr uint32_t kInputC = 0x82C6C3BC;
inline constexpr uint32_t kInputD = 0x82C6C3C0;
inline constexpr uint32_t kInputB = 0x82C6C3C4;
inline constexpr uint32_t kInputA = 0x82C6C3C8;
inline constexpr uint32_t kInputDActive = 0x82C6C3CC;
inline constexpr uint32_t kInputCActive = 0x82C6C3D0;
inline constexpr uint32_t kInputBActive = 0x82C6C3D4;
inline constexpr uint32_t kInputAActive = 0x82C6C3D8;
inline constexpr uint32_t kParams = 0x82C6C3E0;
inline constexpr uint32_t kEngineClockWord = 0x82C0628C;
inline constexpr uint32_t kFrameTimeWord = 0x82C062D4;
inline constexpr uint32_t kTransitionByte = 0x82C062F4;
inline constexpr uint32_t kReferenceAxisAddress = 0x8283CD70;

// Entries of the view motion services.
inline constexpr uint32_t kGetNodeAxisXAddress = 0x82281650;
inline constexpr uint32_t kGetNodeAxisYAddress = 0x82281640;
inline constexpr uint32_t kRotateAboutAxisAddress = 0x82281C28;
inline constexpr uint32_t kTraceSegmentFromAddress = 0x82281478;
inline constexpr uint32_t kTestMotionBitAddress = 0x82281438;
inline constexpr uint32_t kToBooleanAddress = 0x82281428;
inline constexpr uint32_t kSetFloatPropertyAddress = 0x82271838;
inline constexpr uint32_t kSetVectorPropertyAddress = 0x822717D0;
inline constexpr uint32_t kResetControllerAddress = 0x82271BD0;
inline constexpr uint32_t kProjectPointAddress = 0x8227AC50;
inline constexpr uint32_t kResetStateTrailAddress = 0x82123268;

class FollowTest : public BuiltinCallTest {
 protected:
  // The owner (kOwner, its object kObject): global transform, state record and blocks.
  static constexpr uint32_t kOwnerGlobal = 0x82960000;
  static constexpr uint32_t kStateRecord = 0x82960100;
  static constexpr uint32_t kCurrentBlock = 0x82960400;
  static constexpr uint32_t kInitialBlock = 0x82960480;
  static constexpr uint32_t kSavedBlock = 0x82960500;
  // A followed object: its node, object, descriptor and global transform.
  static constexpr uint32_t kFollowed = 0x82961000;
  static constexpr uint32_t kFollowedObject = 0x82961100;
  static constexpr uint32_t kFollowedDescriptor = 0x82961200;
  static constexpr uint32_t kFollowedGlobal = 0x82961300;
  // Variables the tests bind (words the axis slots address).
  static constexpr uint32_t kCells = 0x82962000;

  static constexpr uint32_t Record(uint32_t slot) {
    return kMotionTable + kMotionRecordSize * slot;
  }

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kOwner + 36, kOwnerGlobal);
    PlantU32(kObject + 16, kStateRecord);
    PlantU32(kStateRecord + 4, kCurrentBlock);
    PlantU32(kStateRecord + 8, kInitialBlock);
    PlantU32(kStateRecord + 12, kSavedBlock);
    PlantSlotIndex(0);
    PlantObject(kFollowed, kFollowedObject, kFollowedDescriptor);
    PlantU32(kFollowed + 36, kFollowedGlobal);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantU8(kTransitionByte, 0);
    RegisterServices();
  }

  // The owner's current block names this view slot.
  void PlantSlotIndex(int32_t slot) { PlantU32(kCurrentBlock + 116, static_cast<uint32_t>(slot)); }

  // A game object with its descriptor and handle, live as the object layer makes them.
  void PlantObject(uint32_t node, uint32_t object, uint32_t descriptor) {
    PlantU32(object + 4, descriptor);
    PlantU32(descriptor + 12, node);
    PlantU32(node + 4, object);
    LiveObject(node, object);
  }

  void RegisterServices() {
    RegisterDouble<void(uint32_t)>(kResetControllerAddress,
                                   [this](uint32_t c) { Add("reset " + N(c)); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        kSetFloatPropertyAddress,
        [this](uint32_t r, uint32_t id, uint32_t mode, uint32_t op, float v) {
          Add("float " + N(r) + " " + N(id) + " " + N(mode) + " " + N(op) + " " + F(v));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSetVectorPropertyAddress,
        [this](uint32_t r, uint32_t id, uint32_t mode, uint32_t op, uint32_t v) {
          Add("vector " + N(r) + " " + N(id) + " " + N(mode) + " " + N(op) + " " + F(ReadFloat(v)) +
              " " + F(ReadFloat(v + 4)) + " " + F(ReadFloat(v + 8)));
        });
    RegisterDouble<void(uint32_t)>(kResetStateTrailAddress,
                                   [this](uint32_t r) { Add("trail " + N(r)); });
    RegisterDouble<uint32_t(uint32_t)>(kToBooleanAddress,
                                       [](uint32_t w) { return w != 0 ? 1u : 0u; });
    RegisterDouble<uint32_t(uint32_t)>(kTestMotionBitAddress, [this](uint32_t node) {
      Add("motion bit " + N(node));
      return motion_bit_;
    });
  }

  uint32_t motion_bit_ = 0;
};

}  // namespace tavo::test::script
