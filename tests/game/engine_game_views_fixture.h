// The view drawing tests' fixture: the engine state block's view fields, the drawing globals and
// the image constants at their literal addresses, a planted view object (node, global transform,
// object, state record, sector and its light list) in scratch memory, and a recording double at
// every routine the view drawing, the overlay pass and the fatal-error loop call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/recorded_calls.h"

namespace tavo::engine::game::test {

// The engine state block (0x82C06220) and its fields the views read.
inline constexpr uint32_t kStateBlock = 0x82C06220;
inline constexpr uint32_t kEngineWord = kStateBlock + 0x60;
inline constexpr uint32_t kSmoothedMs = kStateBlock + 0xB4;
inline constexpr uint32_t kViewGroupField = kStateBlock + 0xE8;
inline constexpr uint32_t kSceneViewIds = kStateBlock + 0xEA;  // + 2v
inline constexpr uint32_t kSceneViews = kStateBlock + 0xF4;    // + 112v
inline constexpr uint32_t kOverlayViewIds = kStateBlock + 0x338;
inline constexpr uint32_t kOverlayViews = kStateBlock + 0x344;
inline constexpr uint32_t kPictureInPicture = kStateBlock + 0x610;
inline constexpr uint32_t kTimeStop = kStateBlock + 0x1B3A;
inline constexpr uint32_t kViewRecordBytes = 112;

// Globals.
inline constexpr uint32_t kFrontEndScreen = 0x82875F2C;
inline constexpr uint32_t kViewCycle = 0x82876158;
inline constexpr uint32_t kSceneDrawing = 0x82B38578;
inline constexpr uint32_t kEffectsDrawing = 0x82B3CB7C;
inline constexpr uint32_t kTintFlag = 0x82B3CB74;
inline constexpr uint32_t kErrorModuleByte = 0x82836E18;
inline constexpr uint32_t kLetterboxRateWord = 0x82876194;
inline constexpr uint32_t kLetterboxRect = 0x82BF73D0;  // x, y, width, height
inline constexpr uint32_t kLetterboxFloorWord = 0x82837034;
inline constexpr uint32_t kEndOfFrameWord = 0x828761B8;
inline constexpr uint32_t kQuadBusyWord = 0x828761B4;

// Image constants.
inline constexpr uint32_t kColourScale = 0x82005DB8;
inline constexpr uint32_t kCullValue = 0x820092CC;
inline constexpr uint32_t kCornerC0 = 0x82005390;
inline constexpr uint32_t kCornerK = 0x82005DC0;
inline constexpr uint32_t kQuadAlpha = 0x8200913C;

// Callees (their addresses).
inline constexpr uint32_t kLetterbox = 0x8210DA78;
inline constexpr uint32_t kResetViewState = 0x821D3020;
inline constexpr uint32_t kAnimationStep = 0x821D6B88;
inline constexpr uint32_t kSlotCamera = 0x8211DAA8;
inline constexpr uint32_t kColourReset = 0x821C3518;
inline constexpr uint32_t kViewSetUp = 0x821C7290;
inline constexpr uint32_t kGroupSetUp = 0x821BD7A8;
inline constexpr uint32_t kSkyClear = 0x821C3538;
inline constexpr uint32_t kResetLists = 0x821DCD38;
inline constexpr uint32_t kActivate = 0x821BD7B8;
inline constexpr uint32_t kDeferredSpawns = 0x82238850;
inline constexpr uint32_t kSlotObject = 0x8211D7F8;
inline constexpr uint32_t kPreDraw = 0x82123A60;
inline constexpr uint32_t kAmbientSetter = 0x821BE308;
inline constexpr uint32_t kSceneReset = 0x82231A60;
inline constexpr uint32_t kDriverReset = 0x822E1D00;
inline constexpr uint32_t kSceneDriver = 0x82286AD0;
inline constexpr uint32_t kScenePostDraw = 0x82232620;
inline constexpr uint32_t kPostDraw = 0x82123B48;
inline constexpr uint32_t kCloseA = 0x821DCD00;
inline constexpr uint32_t kCloseB = 0x821C3568;
inline constexpr uint32_t kCloseC = 0x821C8F90;
inline constexpr uint32_t kCloseD = 0x821DDE48;
inline constexpr uint32_t kCloseE = 0x821DB638;
inline constexpr uint32_t kTransformReset = 0x822F67C0;
inline constexpr uint32_t kCloseF = 0x821E0F20;
inline constexpr uint32_t kCloseG = 0x821BD7B0;
inline constexpr uint32_t kFlush = 0x821DDCA8;
inline constexpr uint32_t kDeactivate = 0x821BD868;
inline constexpr uint32_t kEffectsFrame = 0x82196290;
inline constexpr uint32_t kEffectsDrawOnly = 0x821947E0;
inline constexpr uint32_t kViewEnd = 0x821C8400;
inline constexpr uint32_t kFinishA = 0x821DFFF0;
inline constexpr uint32_t kFinishB = 0x821DB128;
inline constexpr uint32_t kClearErrorAt = 0x82296400;
inline constexpr uint32_t kRaiseErrorAt = 0x82296510;
// The overlay pass.
inline constexpr uint32_t kCulling = 0x8229FF28;
inline constexpr uint32_t kOverlayTree = 0x822F9048;
inline constexpr uint32_t kLetterboxBars = 0x821E6BF8;
inline constexpr uint32_t kScreenPassA = 0x8218C0E0;
inline constexpr uint32_t kScreenPassB = 0x8218AA20;
inline constexpr uint32_t kFrontEndPages = 0x821396A8;
inline constexpr uint32_t kPauseMenuStep = 0x82112E98;
inline constexpr uint32_t kMenuStep = 0x821121F0;
inline constexpr uint32_t kTint = 0x82283A30;
inline constexpr uint32_t kStatistics = 0x821E73B8;
inline constexpr uint32_t kViewSizeAndPosition = 0x821109F8;
// The fatal-error loop and the quad.
inline constexpr uint32_t kMainViewGroup = 0x820FF8E8;
inline constexpr uint32_t kSoundPause = 0x821449D8;
inline constexpr uint32_t kSoundUpdate = 0x82144800;
inline constexpr uint32_t kFrameFinish = 0x821C3B30;
inline constexpr uint32_t kScreenOverlay = 0x821E67A8;

// The planted view object in scratch memory.
inline constexpr uint32_t kScratch = 0x40000000;
inline constexpr uint32_t kViewNode = kScratch;
inline constexpr uint32_t kViewObject = kScratch + 0x100;
inline constexpr uint32_t kGlobalTransform = kScratch + 0x200;
inline constexpr uint32_t kStateRecord = kScratch + 0x300;
inline constexpr uint32_t kVolumeCell = kScratch + 0x400;
inline constexpr uint32_t kSectorNode = kScratch + 0x500;
inline constexpr uint32_t kSectorContent = kScratch + 0x600;
inline constexpr uint32_t kLightCells = kScratch + 0x800;  // 8 bytes each
inline constexpr uint32_t kLights = kScratch + 0x1000;     // 0x200 bytes each

class EngineViewsFixture : public RecordedCallsTest {
 protected:
  static constexpr uint16_t kGroup = 7;

  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kScratch, 0x10000);
    PlantU16(kViewGroupField, kGroup);
    for (uint32_t v = 0; v < 5; ++v) {
      PlantU16(kSceneViewIds + 2 * v, static_cast<uint16_t>(0x20 + v));
      PlantU16(kOverlayViewIds + 2 * v, static_cast<uint16_t>(0x40 + v));
    }
    PlantU32(kEngineWord, 0x00001234);
    PlantU32(kSmoothedMs, 33);
    PlantU8(kTimeStop, 0);
    PlantU32(kPictureInPicture, 0);
    PlantU8(kViewCycle, 0);
    PlantU32(kFrontEndScreen, 0);
    PlantU8(kErrorModuleByte, 9);
    PlantFloat(kColourScale, 255.0f);
    PlantFloat(kCullValue, 5000.0f);
    PlantViewObject();
    PlantLightCells({{6, false}});
    SetLightColour(0, 1.0f, 0.5f, 0.25f);

    RecordCallees(/*with_letterbox=*/true);
  }

  // A recording double at every callee; the letterbox step's own body stays when with_letterbox
  // is false.
  void RecordCallees(bool with_letterbox) {
    if (with_letterbox) RecordCalls(kLetterbox);
    RecordCalls({kResetViewState, kAnimationStep, kSlotCamera, kColourReset, kViewSetUp,
                 kGroupSetUp, kSkyClear, kResetLists, kDeferredSpawns, kPreDraw, kAmbientSetter,
                 kSceneReset, kDriverReset, kSceneDriver, kScenePostDraw, kPostDraw, kCloseA,
                 kCloseB, kCloseC, kCloseD, kCloseE, kTransformReset, kCloseF, kCloseG, kFlush,
                 kViewEnd, kFinishA, kFinishB, kClearErrorAt, kRaiseErrorAt, kCulling,
                 kOverlayTree, kLetterboxBars, kScreenPassA, kScreenPassB, kFrontEndPages,
                 kPauseMenuStep, kMenuStep, kTint, kStatistics});
    RegisterRawDouble(kActivate, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kActivate, c);
      if (activation_result != 0) PlantU32(c.r6.u32, activation_output);
      c.r3.u64 = activation_result;
    });
    RegisterRawDouble(kDeactivate, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kDeactivate, c);
      c.r3.u64 = deactivation_result;
    });
    RegisterRawDouble(kSlotObject, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kSlotObject, c);
      c.r3.u64 = slot_object;
    });
    // The effects flag as each effects routine sees it.
    for (const uint32_t address : {kEffectsFrame, kEffectsDrawOnly}) {
      RegisterRawDouble(address, [this, address](vdk::PPCContext& c, uint8_t*) {
        Record(address, c);
        effects_flag_seen.push_back(ReadU32(kEffectsDrawing));
      });
    }
  }

  // Node -> object (+4); node +0x24 -> global transform (translation row at +0x34); object +0x10
  // -> state record; object +0x20 -> volume cell whose first word is the sector node; the sector
  // node's +4 -> its content, whose +0xC is the first light cell.
  void PlantViewObject() {
    PlantU32(kViewNode + 4, kViewObject);
    PlantU32(kViewNode + 0x24, kGlobalTransform);
    PlantFloat(kGlobalTransform + 0x34, 10.0f);
    PlantFloat(kGlobalTransform + 0x38, 20.0f);
    PlantFloat(kGlobalTransform + 0x3C, 30.0f);
    PlantU32(kViewObject + 0x10, kStateRecord);
    PlantU32(kViewObject + 0x20, kVolumeCell);
    PlantU32(kVolumeCell, kSectorNode);
    PlantU32(kSectorNode + 4, kSectorContent);
  }
  static constexpr uint32_t Cell(uint32_t i) { return kLightCells + 8 * i; }
  static constexpr uint32_t Light(uint32_t i) { return kLights + 0x200 * i; }
  // Cells 0..n-1, cell i holding light i of the kind; each links to the next (the last to 0, or
  // to itself when self_link is set).
  struct PlantedCell {
    uint16_t kind;
    bool self_link;
  };
  void PlantLightCells(std::initializer_list<PlantedCell> cells) {
    PlantU32(kSectorContent + 0xC, cells.size() == 0 ? 0 : Cell(0));
    uint32_t i = 0;
    for (const PlantedCell& cell : cells) {
      PlantU32(Cell(i), Light(i));
      const bool last = i + 1 == cells.size();
      PlantU32(Cell(i) + 4, cell.self_link ? Cell(i) : (last ? 0 : Cell(i + 1)));
      PlantU16(Light(i) + 8, cell.kind);
      ++i;
    }
  }
  void SetLightColour(uint32_t i, float red, float green, float blue) {
    PlantFloat(Light(i) + 0xFC, red);
    PlantFloat(Light(i) + 0x100, green);
    PlantFloat(Light(i) + 0x104, blue);
    PlantFloat(Light(i) + 0x108, 0.75f);
  }

  // The colours the ambient setter received (r4).
  std::vector<uint32_t> AmbientColours() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kAmbientSetter)) out.push_back(call.R(4));
    return out;
  }
  // The codes reported (r6 of each RaiseError), each checked for threshold, module and context
  // and for the ClearError of context 0 just before it.
  std::vector<uint32_t> ReportedCodes() const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < calls_.size(); ++i) {
      const Call& call = calls_[i];
      if (call.address != kRaiseErrorAt) continue;
      EXPECT_EQ(call.R(3) & 0xFFFF, 0x30u);
      EXPECT_EQ(call.R(4) & 0xFF, 9u);
      EXPECT_EQ(call.R(5), 0u);
      EXPECT_GT(i, 0u);
      if (i > 0) {
        EXPECT_EQ(calls_[i - 1].address, kClearErrorAt);
        EXPECT_EQ(calls_[i - 1].R(3), 0u);
      }
      out.push_back(call.R(6) & 0xFFFF);
    }
    return out;
  }

  uint32_t activation_result = 1;
  uint32_t activation_output = 1;
  uint32_t deactivation_result = 1;
  uint32_t slot_object = kViewNode;
  std::vector<uint32_t> effects_flag_seen;
};

}  // namespace tavo::engine::game::test
