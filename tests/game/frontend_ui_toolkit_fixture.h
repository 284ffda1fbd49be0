// The UI toolkit's planted world: a 1280 x 640 view as the current text view, the full view 640
// screen units wide (so a text the recorder measures at 10 pixels a character is 5 screen units a
// character, and 20 pixels high is 20 units), the toolkit's constants with exact binary values,
// its texts, and front-end texts "T<k>" for every text-id table entry k (the localized-text entry
// is a double answering id 1000 + k with entry k's text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/ui_api.h"
#include "frontend_ui_draw_recorder.h"

namespace tavo::test {

class UiToolkitTest : public UiDrawRecorderTest {
 protected:
  // The toolkit's block and the addresses of its words.
  static constexpr uint32_t kBlock = 0x82B6B000;
  static constexpr uint32_t kPulseScale = kBlock + 0;
  static constexpr uint32_t kPulseGrowing = kBlock + 4;
  static constexpr uint32_t kHighlightValue = kBlock + 8;
  static constexpr uint32_t kHighlightRising = kBlock + 12;
  static constexpr uint32_t kHighlightEnabled = kBlock + 16;
  static constexpr uint32_t kConfirmChoice = kBlock + 20;
  static constexpr uint32_t kScrollStart = kBlock + 24;
  static constexpr uint32_t kScrollOffset = kBlock + 28;
  // The text globals the toolkit reads.
  static constexpr uint32_t kCurrentTextView = 0x82BCE194;
  static constexpr uint32_t kShadowOffset = 0x82B5997C;
  static constexpr uint32_t kDefaultScale = 0x82B58844;
  static constexpr uint32_t kTextIdTable = 0x82B58100;
  // The front end's page state and page records.
  static constexpr uint32_t kCurrentPageSlot = 0x82B66000;
  static constexpr uint32_t kSelectedItem = 0x82B66008;
  static constexpr uint32_t kMenuMode = 0x82B6600C;
  static constexpr uint32_t kConfirmText = 0x82B66034;
  static constexpr uint32_t kMessageText = 0x82B66038;
  static constexpr uint32_t kPages = 0x82B8A000;  // 30 records of 592 bytes
  // The front end's material words.
  // The material slots from 0x82B66A00, a word each.
  static constexpr uint32_t kIconMaterialWord = 0x82B66A00 + 4 * 2;
  static constexpr uint32_t kTextSheetBackdropWord = 0x82B66A00 + 4 * 19;
  static constexpr uint32_t kLeaderboardBackdropWord = 0x82B66A00 + 4 * 20;
  static constexpr uint32_t kTextSetBackdropWords = 0x82B66A00 + 4 * 22;     // two words
  static constexpr uint32_t kMessageBoxMaterialWords = 0x82B66A00 + 4 * 54;  // four words
  static constexpr uint32_t kFillMaterialWord = 0x82B66A00 + 232;
  // The page-25 picture index (the menu navigation's text-set index).
  static constexpr uint32_t kTextSetPictureIndex = 0x82B67024;
  // The page slide's anchors.
  static constexpr uint32_t kSlideX = 0x82B6A008;
  static constexpr uint32_t kSlideExtra = 0x82B6A00C;
  // Planted records.
  static constexpr uint32_t kIconMaterial = 0x82C98000;
  static constexpr uint32_t kView = 0x82C96000;
  static constexpr uint32_t kTexts = 0x82CA0000;      // the front-end texts, 64 bytes each
  static constexpr uint32_t kFreeTexts = 0x82CB0000;  // a test's own texts

  // The UI's colours.
  static constexpr uint32_t kHighlight = 0xFFFFDA00;
  static constexpr uint32_t kNormal = 0xFFF5E9CF;
  static constexpr uint32_t kDim = 0xFF003264;

  static constexpr float kPositionScale = 8.0f;
  static constexpr float kFullAlpha = 255.0f;
  static constexpr float kFrameBorder = 6.0f;
  static constexpr float kCentring = 0.5f;

  void SetUp() override {
    UiDrawRecorderTest::SetUp();
    InstallRegisteredFunctions();
    InstallDrawRecorder();
    PlantView(kView, 1280, 640);
    PlantU32(kCurrentTextView, kView);
    PlantFloat(kShadowOffset, 2.0f);
    PlantFloat(kDefaultScale, 1.0f);
    for (uint32_t k = 0; k < 160; ++k) {
      PlantU32(kTextIdTable + 4 * k, 1000 + k);
      PlantString(kTexts + 64 * k, "T" + std::to_string(k));
    }
    RegisterDouble(frontend::ui::kGetLocalizedText, [](uint32_t id) -> uint32_t {
      return id >= 1000 && id < 1160 ? kTexts + 64 * (id - 1000) : kTexts;
    });
    PlantConstants();
  }

  void PlantConstants() {
    PlantFloat(kBlock + 64, 640.0f);  // full-view extent
    PlantFloat(kBlock + 68, kPositionScale);
    PlantFloat(kBlock + 72, kFullAlpha);
    PlantFloat(kBlock + 76, kCentring);
    PlantFloat(kBlock + 80, kFrameBorder);
    PlantFloat(kBlock + 84, 0.25f);    // sprite pulse step
    PlantFloat(kBlock + 88, 0.5f);     // sprite pulse minimum
    PlantFloat(kBlock + 92, 0.5f);     // sprite pulse centring
    PlantDouble(kBlock + 96, 0.25);    // screen to pixel
    PlantDouble(kBlock + 104, 0.125);  // text position to screen
    const float frame_u[4] = {0.0f, 0.125f, 0.375f, 0.5f};
    const float frame_v[4] = {0.5f, 0.625f, 0.875f, 1.0f};
    for (int i = 0; i < 4; ++i) {
      PlantFloat(kBlock + 112 + 4 * i, frame_u[i]);
      PlantFloat(kBlock + 128 + 4 * i, frame_v[i]);
    }
    PlantSpriteRect(kBlock + 144, {600, 40, 620, 60, 0.5f, 0.75f, 0.0f, 0.25f});    // more above
    PlantSpriteRect(kBlock + 176, {600, 560, 620, 580, 0.75f, 1.0f, 0.0f, 0.25f});  // below
    PlantFloat(kBlock + 208, 4.0f);   // highlight margin x
    PlantFloat(kBlock + 212, 3.0f);   // highlight margin y
    PlantFloat(kBlock + 216, 0.25f);  // highlight cell
    PlantFloat(kBlock + 220, 0.5f);
    PlantFloat(kBlock + 224, 0.0f);
    PlantFloat(kBlock + 228, 0.125f);
    PlantFloat(kBlock + 232, 10.0f);      // centred pair extra width
    PlantFloat(kBlock + 236, 4.0f);       // scroll step
    PlantFloat(kBlock + 240, 50.0f);      // scroll window
    PlantFloat(kBlock + 244, 0.125f);     // scroll offset to screen
    PlantString(kBlock + 512, "<%d>%s");  // highlight format
    PlantString(kBlock + 544, " / ");     // choice separator
    PlantString(kBlock + 560, " | ");     // centred separator
    PlantString(kBlock + 576, "%s");      // scroll line format
  }

  struct SpriteRect {
    float left, top, right, bottom, u_left, u_right, v_top, v_bottom;
  };
  void PlantSpriteRect(uint32_t address, const SpriteRect& r) {
    const float f[8] = {r.left, r.top, r.right, r.bottom, r.u_left, r.u_right, r.v_top, r.v_bottom};
    for (int i = 0; i < 8; ++i)
      PlantFloat(address + 4 * i, f[i]);
  }

  static constexpr uint32_t PageAddress(uint32_t slot) { return kPages + 592 * slot; }
  // A page record: page id, title, items, visibleRows and itemCount (everything else 0).
  void PlantPage(uint32_t slot, uint32_t page_id, const std::string& title,
                 const std::vector<std::string>& items, uint32_t visible_rows,
                 uint32_t item_count) {
    const uint32_t page = PageAddress(slot);
    PlantBytes(page, std::vector<uint8_t>(592, 0));
    PlantU32(page + 4, page_id);
    PlantString(page + 8, title);
    for (size_t i = 0; i < items.size(); ++i)
      PlantString(page + 58 + 50 * static_cast<uint32_t>(i), items[i]);
    PlantU32(page + 580, visible_rows);
    PlantU32(page + 584, item_count);
  }

  uint32_t FreeText(uint32_t n, const std::string& text) {
    const uint32_t address = kFreeTexts + 0x400 * n;
    PlantString(address, text);
    return address;
  }
};

}  // namespace tavo::test
