// Subtitles of voices: the name table, the display, the update with its hold, the timed cues on
// a driven clock, and the start when a sound plays.
//   Globals: slot 0x82837340, layout 0x82837344, gate 0x82837348, cue category 0x8283734C,
//   language delays 0x8283735C (5 words), stage times 0x82837370 (5 rows of 6 words), visible
//   0x828865D0, table ready 0x828865D4, shown 0x828865D8, sticky 0x828865DC, hide start
//   0x828865E0, cue start 0x828865E4, cue stage 0x828865E8, name 0x82885FD0 (256 bytes), text
//   0x828860D0 (1024), caption name copy 0x828864D0, caption setting 0x82876150, display option
//   0x82876194. Table 0x82BCE200 (entries: +8 name, +0x0C text id).
//   Image texts: cue names 0x82009790 - 24k (k = 0..11), sticky names 0x82009658 - 24k, ending
//   name 0x82009670, format 0x82009858, prefix 0x82009864, launch option 0x8200986C, timed
//   names 0x820097DC, 0x820097C4, 0x82009840, 0x82009828, 0x82009810, 0x820097F4.
//   Callees: time 0x82289A70, language 0x820FF330, launch text 0x828067B8, localized text
//   0x82133348, slot colour 0x82222DE8, slot set-up 0x82222D78, slot property 0x82222F70, table
//   init 0x822E29E0, add 0x822E57A0, find 0x822E3108.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_sound_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects {
namespace {

constexpr uint32_t kTable = 0x82BCE200;
constexpr uint32_t kName = 0x82885FD0;
constexpr uint32_t kText = 0x828860D0;
constexpr uint32_t kCategory = 0x8283734C;
constexpr uint32_t kStage = 0x828865E8;
constexpr uint32_t kVisible = 0x828865D0;
constexpr uint32_t kShown = 0x828865D8;
constexpr uint32_t kEntries = 0x82A50000;  // 16 bytes each
constexpr uint32_t kNames = 0x82A51000;    // 64 bytes each
constexpr uint32_t kLocalized = 0x82A52000;
constexpr uint32_t kInput = 0x82A53000;
constexpr uint32_t kLaunch = 0x82A54000;

uint32_t CueName(uint32_t k) { return 0x82009790 - 24 * k; }

class Subtitles : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(0x82837340, 7);
    PlantU32(kCategory, 0xFFFFFFFF);
    PlantString(0x82009858, "%s");
    PlantString(0x82009864, "voc_tx_");
    PlantString(0x8200986C, "-nocaptions");
    PlantString(0x82009670, "voc_tx_end");
    for (uint32_t k = 0; k < 12; ++k) PlantString(CueName(k), "voc_tx_cue" + std::to_string(k));
    for (uint32_t k = 0; k < 20; ++k)
      PlantString(0x82009658 - 24 * k, "voc_tx_sticky" + std::to_string(k));
    const uint32_t timed[] = {0x820097DC, 0x820097C4, 0x82009840, 0x82009828, 0x82009810,
                              0x820097F4};
    for (uint32_t k = 0; k < 6; ++k) PlantString(timed[k], "voc_tx_timed" + std::to_string(k));
    PlantString(kLaunch, "game.exe");
    RegisterDouble<uint32_t()>(0x82289A70, [this] { return now_; });
    RegisterDouble<uint8_t()>(0x820FF330, [this] { return language_; });
    RegisterDouble<uint32_t()>(0x828067B8, [] { return kLaunch; });
    RegisterDouble<uint32_t(uint32_t)>(0x82133348, [this](uint32_t id) {
      const uint32_t at = kLocalized + 0x100 * (id & 0xF);
      PlantString(at, localized_.count(id) ? localized_[id] : "text" + std::to_string(id));
      return at;
    });
    RegisterDouble<void(int32_t, int32_t, int32_t, int32_t)>(
        0x82222DE8, [](int32_t, int32_t, int32_t, int32_t) {});
    RegisterDouble<void(int32_t, uint32_t, float, uint32_t, uint8_t)>(
        0x82222D78, [this](int32_t slot, uint32_t, float, uint32_t text, uint8_t alpha) {
          EXPECT_EQ(slot, 7);
          EXPECT_EQ(alpha, 255);
          shown_text_.push_back(text);
          shown_.push_back(ReadString(text));
        });
    RegisterDouble<void(int32_t, int32_t, float)>(
        0x82222F70, [this](int32_t, int32_t property, float) { hidden_.push_back(property); });
    RegisterDouble<void(uint32_t)>(0x822E29E0, [this](uint32_t table) { inits_.push_back(table); });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x822E57A0, [this](uint32_t, uint32_t name, uint32_t id) {
          Add(ReadString(name), id);
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822E3108, [this](uint32_t table, uint32_t name) {
      EXPECT_EQ(table, kTable);
      const auto it = table_.find(ReadString(name));
      return it == table_.end() ? 0u : it->second;
    });
  }
  // A table entry: its own name copy and the text id.
  void Add(const std::string& name, uint32_t id) {
    const uint32_t n = static_cast<uint32_t>(table_.size());
    PlantString(kNames + 64 * n, name);
    PlantU32(kEntries + 16 * n + 8, kNames + 64 * n);
    PlantU32(kEntries + 16 * n + 12, id);
    table_[name] = kEntries + 16 * n;
  }
  // Starts a voice of the name at the current time.
  uint32_t Start(const std::string& name) {
    PlantString(kInput, name);
    return kStartSubtitleForSound(kInput);
  }
  int32_t Category() const { return static_cast<int32_t>(ReadU32(kCategory)); }

  uint32_t now_ = 1000;
  uint8_t language_ = 1;  // slot 0
  std::map<uint32_t, std::string> localized_;
  std::map<std::string, uint32_t> table_;
  std::vector<std::string> shown_;
  std::vector<uint32_t> shown_text_;
  std::vector<int32_t> hidden_;
  std::vector<uint32_t> inits_;
};

TEST_F(Subtitles, TheTableIsMadeOnTheFirstRegistration) {
  PlantString(kInput, "voc_tx_a");
  kRegisterSubtitleEntry(kInput, 5);
  PlantString(kInput, "voc_tx_b");
  kRegisterSubtitleEntry(kInput, 6);
  EXPECT_EQ(inits_, (std::vector<uint32_t>{kTable}));
  EXPECT_EQ(ReadU32(0x828865D4), 1u);
  EXPECT_EQ(table_.size(), 2u);
}

TEST_F(Subtitles, AVoiceShowsItsTextAndTheCueNamesAreClassified) {
  Add("voc_tx_hello", 3);
  EXPECT_EQ(Start("voc_tx_hello"), 1u);
  EXPECT_EQ(shown_, (std::vector<std::string>{"t3"}));  // "text3" without its first three
  EXPECT_EQ(ReadString(kName), "voc_tx_hello");
  EXPECT_EQ(ReadU32(kShown), 1u);
  EXPECT_EQ(Category(), -1);
  for (uint32_t k = 0; k < 12; ++k) {
    const int32_t expected = k <= 4 ? int32_t(k) : k <= 10 ? 5 : 7;
    PlantString(kInput, "voc_tx_cue" + std::to_string(k));
    EXPECT_EQ(kClassifySubtitleCue(kInput), expected) << k;
  }
}

TEST_F(Subtitles, TheLaunchOptionOrAMissingPrefixShowsNothing) {
  Add("voc_tx_hello", 3);
  PlantU32(0x82876150, 0);
  PlantString(kLaunch, "game.exe -nocaptions");
  PlantU32(kCategory, 4);
  EXPECT_EQ(Start("voc_tx_cue0"), 0u);
  EXPECT_EQ(Category(), 4);  // not changed
  PlantU32(0x82876150, 1);   // the setting wins over the option
  EXPECT_EQ(Start("voc_tx_hello"), 1u);
  EXPECT_EQ(Start("other_hello"), 0u);
  EXPECT_EQ(Start("voc_tx_unknown"), 0u);  // prefix, no entry
  EXPECT_EQ(Category(), -1);
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(Subtitles, TimedCuesFireOnTheirThresholds) {
  for (uint32_t k = 0; k < 6; ++k) Add("voc_tx_timed" + std::to_string(k), 10 + k);
  struct Call {
    uint32_t category, elapsed, stage;
    std::vector<std::string> shown;
  };
  const std::vector<std::vector<Call>> runs = {
      {{0, 10987, 0, {}}, {0, 10988, 1, {"t10"}}, {0, 20527, 1, {}}, {0, 20528, 2, {"t11"}}},
      {{1, 30000, 3, {"t12", "t13", "t14"}}},
      {{1, 5743, 0, {}}, {1, 12505, 2, {"t12", "t13"}}, {1, 24083, 2, {}}, {1, 24084, 3, {"t14"}}},
      {{2, 5713, 0, {}}, {2, 5714, 1, {"t15"}}, {2, 99999, 1, {}}}};
  for (const auto& run : runs) {
    PlantU32(kStage, 0);
    for (const Call& call : run) {
      shown_.clear();
      kRunSubtitleCue(call.category, call.elapsed);
      EXPECT_EQ(ReadU32(kStage), call.stage) << call.category << " " << call.elapsed;
      EXPECT_EQ(shown_, call.shown) << call.category << " " << call.elapsed;
    }
  }
}

TEST_F(Subtitles, CategoryThreeAndFourCuesFollowTheClock) {
  Add("voc_tx_cue3", 3);
  for (uint32_t k = 0; k < 6; ++k) Add("voc_tx_cue" + std::to_string(5 + k), 20 + k);
  // Category 3: nothing at the start, the subtitle after 3201 ms.
  EXPECT_EQ(Start("voc_tx_cue3"), 0u);
  EXPECT_TRUE(shown_.empty());
  now_ += 3201;
  kUpdateSubtitles();
  EXPECT_TRUE(shown_.empty());
  now_ += 1;
  kUpdateSubtitles();
  EXPECT_EQ(shown_, (std::vector<std::string>{"t3"}));
  // Category 4 in language slot 3: a late update passes three stages at once.
  language_ = 3;
  for (uint32_t k = 0; k < 6; ++k) PlantU32(0x82837370 + 24 * 3 + 4 * k, 1000 * (k + 1));
  shown_.clear();
  PlantString(kInput, "voc_tx_cue4");
  PlantU32(kCategory, 4);
  kStartSubtitleCue(4);
  now_ += 3500;
  kUpdateSubtitles();
  EXPECT_EQ(ReadU32(kStage), 3u);
  EXPECT_EQ(shown_, (std::vector<std::string>{"t20", "t21", "t22"}));
  // Category 5 shows nothing of its own.
  shown_.clear();
  kRunSubtitleCue(5, 100000);
  kRunSubtitleCue(6, 100000);
  kRunSubtitleCue(8, 100000);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Subtitles, CategorySevenWaitsForItsLanguagesDelay) {
  Add("voc_tx_cue11", 7);
  for (uint32_t slot = 0; slot < 5; ++slot) PlantU32(0x8283735C + 4 * slot, 100 * (slot + 1));
  // Language -> slot: 0 -> 1, 1 -> 0, 2 -> 4, 3 -> 3, 4 -> 2, any other -> 0.
  const std::pair<uint8_t, uint32_t> languages[] = {{0, 1}, {1, 0}, {2, 4}, {3, 3},
                                                    {4, 2}, {5, 0}, {255, 0}};
  for (const auto& [language, slot] : languages) {
    language_ = language;
    const uint32_t delay = 100 * (slot + 1);
    PlantU32(kStage, 0);
    shown_.clear();
    kRunSubtitleCue(7, delay - 1);
    EXPECT_TRUE(shown_.empty()) << int{language};
    EXPECT_EQ(ReadU32(kStage), 0u) << int{language};
    kRunSubtitleCue(7, delay);
    EXPECT_EQ(shown_, (std::vector<std::string>{"t7"})) << int{language};
    EXPECT_EQ(ReadU32(kStage), 1u) << int{language};
    kRunSubtitleCue(7, delay + 5000);  // once only
    EXPECT_EQ(shown_.size(), 1u) << int{language};
  }
}

TEST_F(Subtitles, ASubtitleStaysTwoSecondsAfterItsVoice) {
  Add("voc_tx_hello", 3);
  Start("voc_tx_hello");
  EXPECT_EQ(ReadU32(kVisible), 1u);
  kEndSubtitleVoice();
  EXPECT_EQ(ReadU32(0x828865E0), now_);
  now_ += 2000;
  kUpdateSubtitles();
  EXPECT_EQ(ReadU32(kShown), 1u);
  now_ += 1;
  kUpdateSubtitles();
  EXPECT_EQ(ReadU32(kShown), 0u);
  EXPECT_EQ(ReadU32(kVisible), 0u);
  EXPECT_EQ(hidden_, (std::vector<int32_t>{0}));
  // The ending name goes with the first update one millisecond later.
  Add("voc_tx_end", 4);
  Start("voc_tx_end");
  kEndSubtitleVoice();
  EXPECT_EQ(ReadU32(kShown), 1u);
  now_ += 1;
  kUpdateSubtitles();
  EXPECT_EQ(ReadU32(kShown), 0u);
}

TEST_F(Subtitles, AStickyNameKeepsTheVisibleWordAgainstTheGate) {
  Add("voc_tx_sticky19", 3);
  Add("voc_tx_plain", 4);
  PlantU32(0x82837348, 1);  // gated
  PlantU32(0x82876194, 0);
  Start("voc_tx_plain");
  EXPECT_EQ(ReadU32(kVisible), 0u);
  Start("voc_tx_sticky19");
  EXPECT_EQ(ReadU32(kVisible), 1u);
  EXPECT_EQ(ReadU32(0x828865DC), 1u);
  kUpdateSubtitles();
  EXPECT_EQ(ReadU32(kVisible), 1u);
}

TEST_F(Subtitles, ALongNameIsCutAndTerminatedInItsBuffer) {
  const std::string long_name = "voc_tx_" + std::string(300, 'n');
  Add(long_name.substr(0, 255), 3);  // looked up by its cut copy
  PlantU8(kText, 0x41);
  EXPECT_EQ(Start(long_name), 1u);
  EXPECT_EQ(ReadString(kName), long_name.substr(0, 255));
  EXPECT_EQ(ReadU8(kName + 255), 0);
  // The caption name copy is cut the same way.
  EXPECT_EQ(ReadString(0x828864D0), long_name.substr(0, 255));
  EXPECT_EQ(ReadU8(0x828864D0 + 255), 0);
}

TEST_F(Subtitles, AShortTextIsNotShownFromPastItsEnd) {
  localized_[3] = "ab";
  localized_[4] = std::string(2000, 'x');
  Add("voc_tx_short", 3);
  Add("voc_tx_long", 4);
  Start("voc_tx_short");
  EXPECT_EQ(shown_text_.back(), kText + 2);
  EXPECT_EQ(shown_.back(), "");
  Start("voc_tx_long");
  EXPECT_EQ(ReadString(kText, 4096).size(), 1023u);
  PlantU32(0x82837344, 1);  // the whole text
  Start("voc_tx_short");
  EXPECT_EQ(shown_.back(), "ab");
}

}  // namespace
}  // namespace tavo::engine::objects
