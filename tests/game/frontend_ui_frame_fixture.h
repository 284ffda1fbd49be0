// The UI frame's tests: the pages' fixture (view, text store, toolkit and page constants) and the
// frame's own: the page records and page state words at their addresses, the front end's
// backdrop and icon materials, and the frame's chosen constants (transitions, marker, shake,
// title box, prompt icons, choice and leaderboard pages) planted at their offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend_ui_pages_fixture.h"

namespace tavo::test {

class UiFrameTest : public UiPagesTest {
 protected:
  // The frame's block: the animation state, the UI sounds, then the constants at +128.
  static constexpr uint32_t kFrame = 0x82B6A000;
  static constexpr uint32_t kTitleOffset = kFrame + 0;
  static constexpr uint32_t kSlideTarget = kFrame + 4;
  static constexpr uint32_t kSlideX = kFrame + 8;
  static constexpr uint32_t kSlideExtra = kFrame + 12;
  static constexpr uint32_t kAngleA = kFrame + 16;
  static constexpr uint32_t kAngleB = kFrame + 20;
  static constexpr uint32_t kMarkerCentre = kFrame + 24;
  static constexpr uint32_t kMarkerSize = kFrame + 28;
  static constexpr uint32_t kMarkerScale = kFrame + 32;
  static constexpr uint32_t kMarkerFrames = kFrame + 36;
  static constexpr uint32_t kShakeAmplitude = kFrame + 40;
  static constexpr uint32_t kShakeSign = kFrame + 44;
  static constexpr uint32_t kSoundTable = kFrame + 48;
  static constexpr uint32_t kSoundsBound = kFrame + 92;
  static constexpr uint32_t kConstants = kFrame + 128;

  // The page records (592 bytes each) and the page state block.
  static constexpr uint32_t kPageRecords = 0x82B8A000;
  static constexpr uint32_t kPageBytes = 592;
  static constexpr uint32_t kState = 0x82B66000;
  static constexpr uint32_t kCurrentSlot = kState + 0;
  static constexpr uint32_t kNextSlot = kState + 4;
  static constexpr uint32_t kSelected = kState + 8;
  static constexpr uint32_t kMode = kState + 12;
  static constexpr uint32_t kDirection = kState + 16;
  static constexpr uint32_t kStackDepth = kState + 40;
  static constexpr uint32_t kPromptSlot6 = kState + 48;
  static constexpr uint32_t kSaveSlotsSlot = kState + 132;
  static constexpr uint32_t kPauseMenuSlot = kState + 148;
  static constexpr uint32_t kPromptSlot1 = 0x8287612C;
  static constexpr uint32_t kPromptSlots2To5 = 0x82876134;
  static constexpr uint32_t kNoticeLine = 0x82875F18;
  // The front end's material slots: the backdrop first, the icon atlas third.
  static constexpr uint32_t kMaterialSlots = 0x82B66A00;
  static constexpr uint32_t kBackdropSlot = kMaterialSlots + 0;
  static constexpr uint32_t kIconSlot = kMaterialSlots + 8;
  // Material records of the test (392 bytes each).
  static constexpr uint32_t kMaterials = kData + 0x20000;
  static constexpr uint32_t kBackdrop = kMaterials;
  static constexpr uint32_t kIcons = kMaterials + 0x200;
  static constexpr uint32_t kPicture = kMaterials + 0x400;

  void SetUp() override {
    UiPagesTest::SetUp();
    PlantU32(kBackdropSlot, kBackdrop);
    PlantU32(kIconSlot, kIcons);
    PlantU32(kStackDepth, static_cast<uint32_t>(-1));
    PlantU32(kPauseMenuSlot, 27);
    PlantU32(kSaveSlotsSlot, 22);
    PlantString(kToolkit + 592, "%s");  // the list pages' row format
    PlantFrameConstants();
  }

  static uint32_t Page(uint32_t slot) { return kPageRecords + kPageBytes * slot; }
  void SetPage(uint32_t slot, uint32_t page_id, const std::string& title = "") {
    PlantU32(Page(slot) + 4, page_id);
    PlantString(Page(slot) + 8, title.substr(0, 49));
  }
  // The text calls in a colour, in order.
  std::vector<UiDrawCall> TextsCallIn(uint32_t colour) const {
    std::vector<UiDrawCall> out;
    for (const UiDrawCall& c : ui_.TextCalls()) {
      if (c.colour == colour) out.push_back(c);
    }
    return out;
  }
  static uint32_t Constant(uint32_t offset) { return kConstants + offset; }
  void PlantSprite(uint32_t at, float l, float t, float r, float b) {
    PlantFloat(at + 0, l);
    PlantFloat(at + 4, t);
    PlantFloat(at + 8, r);
    PlantFloat(at + 12, b);
    PlantFloat(at + 16, 0.0f);
    PlantFloat(at + 20, 0.5f);
    PlantFloat(at + 24, 0.0f);
    PlantFloat(at + 28, 0.5f);
  }

  // The chosen values: the title hides at -10 and rests at 0, the content slides between -50 and
  // 150 by 10 a frame, the extra anchor between 0 and 30; targets 20 (page id 0), 30 (6 and 8),
  // 40; decorations turn 0.5 and 0.25 a frame; the marker starts at 4 and grows 3 frames by 1, 2
  // and 0.1; the shake starts at 8 and decays by half down to 0.5.
  void PlantFrameConstants() {
    PlantSprite(Constant(0), 0, 0, 100, 100);  // the backdrop
    PlantFloat(Constant(32), 0.0f);
    const float values[] = {-10, 0, -50, 150, 10, 30, 0, 20, 30, 40, 0.5f, 0.25f,
                            4, 3, 1, 2, 0.1f, 8, 0.5f};
    for (uint32_t i = 0; i < 19; ++i) PlantFloat(Constant(36 + 4 * i), values[i]);
    for (uint32_t slot = 0; slot < 30; ++slot) {
      PlantFloat(Constant(112 + 4 * slot), 10.0f + slot);  // marker x per slot; slot 0 is 10
      PlantU32(Constant(232 + 4 * slot), 5);               // threshold
    }
    for (uint32_t i = 0; i < 4; ++i) {
      PlantFloat(Constant(352 + 4 * i), 0.1f * (i + 1));  // reached
      PlantFloat(Constant(368 + 4 * i), 0.5f + 0.1f * i);  // not reached
    }
    for (uint32_t i = 0; i < 3; ++i) PlantSprite(Constant(384 + 32 * i), 1.0f + i, 2, 3, 4);
    PlantSprite(Constant(480), 20, 20, 80, 80);  // the mode-6 panel
    for (uint32_t i = 0; i < 3; ++i) {
      PlantFloat(Constant(512 + 4 * i), 100.0f * (i + 1));
      PlantFloat(Constant(524 + 4 * i), 50.0f * (i + 1));
    }
    PlantFloat(Constant(536), 12.0f);   // the second title line's box base
    PlantFloat(Constant(540), 100.0f);  // the first line's drawing base
    PlantFloat(Constant(544), 180.0f);  // the second line's
    PlantFloat(Constant(548), 6.0f);    // the picture's height
    for (uint32_t i = 0; i < 6; ++i) PlantSprite(Constant(552 + 32 * i), 60.0f + i, 90, 62, 92);
    PlantFloat(Constant(876), 300.0f);  // the choice page's item height
    PlantFloat(Constant(880), 400.0f);  // its pair height
    PlantString(Constant(992), "%s");        // the title format
    PlantString(Constant(1008), "\\jc%s");   // the title-line format
    PlantString(Constant(1024), "\\n");      // the separator
    for (uint32_t i = 0; i < 4; ++i) PlantString(Constant(1028 + 32 * i), "panel" + std::to_string(i));
  }
};

}  // namespace tavo::test
