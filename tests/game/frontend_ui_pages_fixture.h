// The menu pages' tests: a 1000 x 1000 pixel view as the current text view, the toolkit's
// layout constants (the full view spans 0 to 100 screen units, text positions are ten times
// finer), the pages' chosen constants, and a text store whose front-end text entry k reads "t<k>"
// (the measurement answers 10 pixels a character: one screen unit). The recorder of
// frontend_ui_draw_recorder.h logs what the pages draw.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ui/pages/ui_pages_api.h"
#include "support/guest_test.h"
#include "frontend_ui_draw_recorder.h"
#include "frontend_ui_pages_constants.h"

namespace tavo::test {

class UiPagesTest : public UiDrawRecorderTest {
 protected:
  // The engine state block's game language byte, the text store and the front end's text ids.
  static constexpr uint32_t kLanguage = 0x82C07D58;
  static constexpr uint32_t kTextStore = 0x82BCE1A0;
  static constexpr uint32_t kFrontEndTextIds = 0x82B58100;
  static constexpr uint32_t kTextEntries = 448;
  static constexpr uint32_t kCurrentTextView = 0x82BCE194;
  // The toolkit's block: the full-view extent, the position scale, the full alpha, the sprite
  // pulse and the screen-to-pixel factor.
  static constexpr uint32_t kToolkit = 0x82B6B000;
  // The pages' block: the keyboard at +0, the thumbnails at +48, the code text at +368.
  static constexpr uint32_t kPages = 0x82B6C000;
  static constexpr uint32_t kNameBuffer = kPages + 0;
  static constexpr uint32_t kNameCursor = kPages + 12;
  static constexpr uint32_t kKeyColumn = kPages + 16;
  static constexpr uint32_t kKeyRow = kPages + 20;
  static constexpr uint32_t kKeyColumns = kPages + 24;
  static constexpr uint32_t kKeyRows = kPages + 28;
  static constexpr uint32_t kNameCapacity = kPages + 32;
  static constexpr uint32_t kThumbnails = kPages + 48;
  static constexpr uint32_t kCodeText = kPages + 368;

  static constexpr uint32_t kData = 0x30000000;  // apart from the test heaps
  static constexpr uint32_t kDataSize = 0x100000;
  static constexpr uint32_t kView = kData;
  static constexpr uint32_t kDirectory = kData + 0x200;
  static constexpr uint32_t kTextArray = kData + 0x1000;
  static constexpr uint32_t kTexts = kData + 0x10000;
  static constexpr uint32_t kScratchTexts = kData + 0x80000;

  void SetUp() override {
    UiDrawRecorderTest::SetUp();
    InstallRegisteredFunctions();
    InstallDrawRecorder();
    Commit(kData, kDataSize);
    PlantView(kView, 1000, 1000);
    PlantU32(kCurrentTextView, kView);
    PlantU8(kLanguage, 1);
    PlantU32(kTextStore + 12, kDirectory);
    PlantU32(kDirectory + 8, kTextArray);  // English, language 1
    for (uint32_t k = 0; k < kTextEntries; ++k) SetEntryText(k, "t" + std::to_string(k));
    PlantFloat(kToolkit + 64, 100.0f);   // the full-view extent
    PlantFloat(kToolkit + 68, 10.0f);    // the position scale
    PlantFloat(kToolkit + 72, 255.0f);   // the full alpha
    PlantFloat(kToolkit + 0, 1.0f);      // the sprite pulse at rest
    PlantFloat(kToolkit + 84, 0.25f);    // the pulse step
    PlantFloat(kToolkit + 88, 0.5f);     // the pulse minimum
    PlantFloat(kToolkit + 92, 0.5f);     // the pulse centring
    PlantDouble(kToolkit + 96, 0.01);    // screen units times view pixels into pixels
    PlantDouble(kToolkit + 104, 0.1);    // text positions into screen units
    PlantU32(kToolkit + 8, 0);            // the highlight pulse value
    PlantString(kToolkit + 512, "%.0d%s");  // the highlight format: the pulse 0 prints nothing
    PlantString(kToolkit + 544, "/");    // the choice pair's separator
    PlantUiPageConstants();
  }

  // Front-end text entry k: text id 1000 + k, whose English text is the given text.
  void SetEntryText(uint32_t k, const std::string& text) {
    const uint32_t address = kTexts + 0x40 * k;
    PlantString(address, text.substr(0, 0x3F));
    PlantU32(kFrontEndTextIds + 4 * k, 1000 + k);
    PlantU32(kTextArray + 4 * (1000 + k), address);
  }
  // A longer text for entry k, in its own space.
  void SetLongEntryText(uint32_t k, const std::string& text) {
    PlantString(kScratchTexts, text);
    PlantU32(kFrontEndTextIds + 4 * k, 1000 + k);
    PlantU32(kTextArray + 4 * (1000 + k), kScratchTexts);
  }

  // The texts drawn in a colour, in order.
  std::vector<std::string> TextsIn(uint32_t colour) const {
    std::vector<std::string> out;
    for (const UiDrawCall& c : ui_.TextCalls()) {
      if (c.colour == colour) out.push_back(c.text);
    }
    return out;
  }
};

}  // namespace tavo::test
