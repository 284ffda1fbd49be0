// Guest memory for the debug menu tests: checking heaps (the level stack and the level list are
// heap blocks), the input layer's control table with the records of the menu's slots, entry tables
// planted by the tests, and a log of the screen rectangles the font draws.
//   DebugMenuEntry (36 bytes): text[32], key u32 at +32 (0 label, 255 end).
//   Menu globals at 0x82CAE000: +0 depth, +1 page count, +2 unused (the visibility is the
//   screen overlay byte 0x82B3CB74), +4 current table, +8 cursor,
//   +12 page, +16 row, +20 levels, +24 level list, +28 font material, +36 view, +40/+44 advance
//   x/y, +48 root value, +52 sound percent, +56 switch 5, +60 switch 8, +61 level switch, +62
//   flag bits, +63 mode, +64 selector. DebugMenuLevel (2064 bytes): title[52], table +52, saved
//   cursor u16 +56, handler +60, value items (20 bytes: value pointer, step, min, max, active)
//   from +64. Controls: slot n is record n of the control table (its count and address at +5820
//   and +5824 of the input block 0x82C8C7A0); ControlRecord (28 bytes) state at +16.
//   Doubles: DrawScreenRectQuad 0x821E2BC8, SetMaterialColor 0x821CA428,
//   DisableObjectShaderParams 0x822079C0, SetRenderAlpha 0x821EC988.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/scene_driver/scene_driver_api.h"
#include "support/guest_test.h"

namespace tavo::render::scene_driver::debug_menu::test {

inline constexpr uint32_t kMenu = 0x82CAE000;
inline constexpr uint32_t kControlCount = 0x82C8C7A0 + 5820;
inline constexpr uint32_t kControlTable = 0x82C8C7A0 + 5824;
inline constexpr uint32_t kControls = 0x82A20000;  // control record of slot n at +28 n
inline constexpr uint32_t kControlRecords = 57;    // slots 0 to 56
inline constexpr uint32_t kTables = 0x82A30000;    // planted entry tables
inline constexpr uint32_t kTitles = 0x82A38000;
inline constexpr uint32_t kSoundSetting = 0x828377B8;

inline constexpr uint32_t kSelect = 43, kPrevious = 44, kNext = 45, kPreviousPage = 46,
                          kNextPage = 47, kBack = 54, kIncrease = 55, kDecrease = 56;

struct Line {
  std::string text;
  uint32_t key;
};

struct Rect {
  float left, right, top, bottom, u_right, u_left, v_bottom, v_top;
};

class DebugMenuTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    PlantU32(kControlCount, kControlRecords);
    PlantU32(kControlTable, kControls);
    for (uint32_t slot :
         {kSelect, kPrevious, kNext, kPreviousPage, kNextPage, kBack, kIncrease, kDecrease}) {
      PlantU32(kControls + 28 * slot + 16, static_cast<uint32_t>(-2));
    }
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // An entry table of the lines and its terminator; returns its address.
  uint32_t Table(const std::vector<Line>& lines) {
    const uint32_t table = kTables + next_table_;
    for (size_t i = 0; i < lines.size(); ++i) {
      const uint32_t entry = table + 36 * static_cast<uint32_t>(i);
      PlantString(entry, lines[i].text);
      PlantU32(entry + 32, lines[i].key);
    }
    PlantU32(table + 36 * static_cast<uint32_t>(lines.size()) + 32, 255);
    next_table_ += (36 * static_cast<uint32_t>(lines.size() + 1) + 255) & ~255u;
    return table;
  }
  // Lines " Line n " with keys from first_key (0 makes labels).
  static std::vector<Line> Lines(int count, uint32_t first_key = 1) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
      lines.push_back({" Line " + std::to_string(i) + " ",
                       first_key == 0 ? 0 : first_key + static_cast<uint32_t>(i)});
    }
    return lines;
  }
  uint32_t Title(std::string_view text) {
    const uint32_t address = kTitles + next_title_;
    PlantString(address, text);
    next_title_ += (static_cast<uint32_t>(text.size()) + 16) & ~15u;
    return address;
  }

  // The control states of one frame: every other menu control is up (-2).
  void SetControls(const std::vector<std::pair<uint32_t, int32_t>>& states) {
    for (uint32_t slot :
         {kSelect, kPrevious, kNext, kPreviousPage, kNextPage, kBack, kIncrease, kDecrease}) {
      PlantU32(kControls + 28 * slot + 16, static_cast<uint32_t>(-2));
    }
    for (const auto& [slot, state] : states) {
      PlantU32(kControls + 28 * slot + 16, static_cast<uint32_t>(state));
    }
  }
  // One frame with the controls in those states.
  int32_t Frame(const std::vector<std::pair<uint32_t, int32_t>>& states = {}) {
    SetControls(states);
    return RunMenuFrame();
  }

  // Value item index of the current level over the s32 at value, through a planted source.
  void SetValueItem(uint8_t index, uint32_t value, int32_t step, int32_t minimum, int32_t maximum) {
    constexpr uint32_t kSource = kTables + 0x7010;
    PlantU32(kSource, value);
    PlantU32(kSource + 4, static_cast<uint32_t>(step));
    PlantU32(kSource + 8, static_cast<uint32_t>(minimum));
    PlantU32(kSource + 12, static_cast<uint32_t>(maximum));
    SetMenuValueItem(index, vdk::GuestPtr<DebugMenuValueSource>(kSource));
  }

  int32_t Cursor() const { return static_cast<int32_t>(ReadU32(kMenu + 8)); }
  int32_t Page() const { return static_cast<int32_t>(ReadU32(kMenu + 12)); }
  int32_t Row() const { return static_cast<int32_t>(ReadU32(kMenu + 16)); }
  uint8_t Depth() const { return ReadU8(kMenu); }
  uint32_t CurrentTable() const { return ReadU32(kMenu + 4); }
  uint32_t Level(uint32_t n) const { return ReadU32(kMenu + 20) + 2064 * n; }
  std::string Text(uint32_t table, uint32_t index) const {
    return ReadString(table + 36 * index, 32);
  }
  char Lead(uint32_t table, uint32_t index) const { return Text(table, index)[0]; }
  char Check(uint32_t table, uint32_t index) const { return Text(table, index).back(); }

  // Doubles for the drawing: every rectangle, every colour set and the render alpha.
  void RecordDrawing() {
    RegisterDouble<void(uint32_t, float, float, float, float, float, float, float, float,
                        uint32_t)>(
        0x821E2BC8, [this](uint32_t view, float l, float r, float t, float b, float ur, float ul,
                           float vb, float vt, uint32_t material) {
          EXPECT_EQ(view, ReadU32(kMenu + 36));
          EXPECT_EQ(material, ReadU32(kMenu + 28));
          rects_.push_back({l, r, t, b, ur, ul, vb, vt});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA428, [this](uint32_t, uint32_t colour) {
      colours_.push_back({ReadFloat(colour), ReadFloat(colour + 4), ReadFloat(colour + 8),
                          ReadFloat(colour + 12)});
    });
    RegisterDouble<void()>(0x822079C0, [this] { ++disables_; });
    RegisterDouble<void(double)>(0x821EC988, [this](double alpha) { alphas_.push_back(alpha); });
  }

  std::vector<Rect> rects_;
  std::vector<std::vector<float>> colours_;
  std::vector<double> alphas_;
  int disables_ = 0;

 private:
  uint32_t next_table_ = 0;
  uint32_t next_title_ = 0;
};

}  // namespace tavo::render::scene_driver::debug_menu::test
