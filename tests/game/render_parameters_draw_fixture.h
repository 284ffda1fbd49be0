// A graphics device and checking heaps for the deferred-draw tests, with drawables planted as
// guest objects: a method table whose slot 2 answers the flags word at the object's +4, and
// doubles that log the calls of slots 4 and 6 and of a record callback.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/graphics_fixture.h"

namespace tavo::render::test {

inline constexpr uint32_t kDrawRecordGlobals = 0x82CDE800;
inline constexpr uint32_t kFrameStamp = kDrawRecordGlobals + 4;
inline constexpr uint32_t kSplitRecordCount = kDrawRecordGlobals + 8;
inline constexpr uint32_t kRecordDevice = kDrawRecordGlobals + 12;
inline constexpr uint32_t kSplitFrameCount = kDrawRecordGlobals + 16;
inline constexpr uint32_t kInUse = kDrawRecordGlobals + 24;
inline constexpr uint32_t kViewportScale = kDrawRecordGlobals + 28;
inline constexpr uint32_t kViewportOffset = kDrawRecordGlobals + 44;
inline constexpr uint32_t kTrackedStates = kDrawRecordGlobals + 60;
inline constexpr uint32_t kStateIds = 0x82CDE8C0;
inline constexpr uint32_t kPaletteGlobals = 0x82CDE8E0;
inline constexpr uint32_t kStateDevice = 0x829A45D0;
inline constexpr uint32_t kRecordSize = 2564;
inline constexpr uint32_t kPaletteSize = 8200;

// Object memory and the code addresses of the doubles.
inline constexpr uint32_t kObjects = 0x38080000;
inline constexpr uint32_t kMethodTable = 0x38070000;
inline constexpr uint32_t kFlagsCode = 0x82100100;
inline constexpr uint32_t kUploadCode = 0x82100104;
inline constexpr uint32_t kPrepareCode = 0x82100108;
inline constexpr uint32_t kCallbackCode = 0x8210010C;

struct Call4 {
  uint32_t a, b, c, d;
  bool operator==(const Call4&) const = default;
};

class DrawRecordTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kStateDevice, device_);
    PlantU32(kRecordDevice, device_);
    PlantFloat(0x82005390, 0.0f);  // the shader parameters' lower bound
    PlantFloat(0x820056A8, 0.5f);  // the viewport factor
    PlantFloat(0x82005388, 1.0f);  // the palette unit
    PlantU32(kMethodTable + 8, kFlagsCode);
    PlantU32(kMethodTable + 16, kUploadCode);
    PlantU32(kMethodTable + 24, kPrepareCode);
    PlantU32(kCallbacks, kCallbackCode);
    RegisterDouble<uint32_t(uint32_t)>(kFlagsCode, [this](uint32_t self) {
      flags_calls.push_back(self);
      return ReadU32(self + 4);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kUploadCode, [this](uint32_t self, uint32_t vectors, uint32_t count) {
          uploads.push_back({self, vectors, count, 0});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPrepareCode, [this](uint32_t self, uint32_t option, uint32_t one) {
          prepares.push_back({self, ReadU32(option), ReadU32(option + 4), one});
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kCallbackCode,
                                                 [this](uint32_t record, uint32_t flag) {
                                                   callbacks.push_back({record, flag, 0, 0});
                                                   return 1u;
                                                 });
  }

  // The drawable number n, answering flags from its slot 2.
  uint32_t Drawable(uint32_t n, uint32_t flags) {
    const uint32_t object = kObjects + 16 * n;
    PlantU32(object, kMethodTable);
    PlantU32(object + 4, flags);
    return object;
  }

  static constexpr uint32_t kCallbacks = 0x38060000;  // the five-entry callback table
  static constexpr uint32_t kMatrix = 0x38060100;
  static constexpr uint32_t kCentre = 0x38060180;
  uint32_t device_ = 0;
  std::vector<uint32_t> flags_calls;
  std::vector<Call4> uploads, prepares, callbacks;
};

}  // namespace tavo::render::test
