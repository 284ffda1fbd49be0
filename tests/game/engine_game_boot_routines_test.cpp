// The boot routines: the data folders (setters, renderer resets and the path buffer are
// doubles), the sound system start, the static table check and the language byte.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "render/core/core_api.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;
namespace movie = tavo::frontend::movie;

constexpr uint32_t kDataPath = 0x82C5E640;
constexpr uint32_t kStaticTable = 0x82836E00;
// The static table's six words take 0x18 bytes, so the module byte starts right where the table
// ends.
constexpr uint32_t kModuleByte = 0x82836E18;
constexpr uint32_t kLanguage = 0x82C06220 + 0x1B38;

// The doubles write to one shared log, so a test can check the order of calls across different
// functions, not just within one.
class EngineSettingsBootTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  void Record(const std::string& what) { calls_.push_back(what); }
  template <uint32_t A, typename S>
  void RecordText(vdk::guest::Entry<A, S> entry, const std::string& name) {
    // The text is read while the call is running, since the caller may reuse its path buffer for
    // the next folder. The name is captured by value because the double outlives this function.
    RegisterDouble(entry, [this, name](uint32_t text) { Record(name + " " + ReadString(text)); });
  }
  std::vector<std::string> calls_;
};

TEST_F(EngineSettingsBootTest, DataFoldersInOrder) {
  for (const auto& [address, text] :
       std::vector<std::pair<uint32_t, std::string>>{{0x82005360, "root"},
                                                     {0x82005358, "fa"},
                                                     {0x82005348, "fb"},
                                                     {0x8200533C, "fc"},
                                                     {0x82005330, "fd"},
                                                     {0x8200531C, "ff"},
                                                     {0x8200530C, "fg"},
                                                     {0x820052FC, "fh"},
                                                     {0x82875CF0, "aux"},
                                                     {0x820052DC, "%s%s"},
                                                     {0x820052F0, "x"}}) {
    PlantString(address, text);
  }
  // Seven bytes including the terminator, planted at 0x82005328, so they end before the "fd"
  // string at 0x82005330.
  PlantBytes(0x82005328, std::vector<uint8_t>{'c', 'a', 'c', 'h', 'e', ':', 0});
  // The second pass has an empty data path: "A game:\data\fa" becomes "A fa", so no separator is
  // added between path and folder.
  for (const std::string& data_path : {std::string("game:\\data\\"), std::string()}) {
    SCOPED_TRACE(data_path);
    calls_.clear();
    PlantString(kDataPath, data_path);
    RegisterDouble(movie::kGetDataPathBuffer, [] { return kDataPath; });
    RecordText(movie::kSetDataRootName, "root");
    RecordText(movie::kSetDataFolderA, "A");
    RecordText(movie::kSetDataFolderB, "B");
    RecordText(movie::kSetDataFolderC, "C");
    RecordText(movie::kSetDataFolderD, "D");
    RecordText(movie::kSetDataFolderE, "E");
    RecordText(movie::kSetDataFolderF, "F");
    RecordText(movie::kSetDataFolderG, "G");
    RecordText(movie::kSetDataFolderH, "H");
    RegisterDouble(tavo::render::core::kCloseTextureArchive, [this] { Record("reset A"); });
    RegisterDouble(tavo::render::core::kClearTextureArchive, [this] { Record("reset B"); });
    RegisterDouble(tavo::motion::animation::kDiscardPath, [this] {
      Record("discard");
      return 0u;
    });
    // Writes the name into the buffer the caller passes, as the caller needs a terminated string
    // there once the call returns.
    RegisterDouble(game::kBuildRootedPath, [this](uint32_t buffer) {
      Record("settings");
      PlantString(buffer, "nodrive\\st.ini");
    });
    game::kSetUpDataFolders();
    const std::string& p = data_path;
    // The root name and the cache folder are passed on without the data path in front; the other
    // folders get it. The path is built twice, each time just before one of the two resets, and
    // both discards come before folder C is set.
    EXPECT_EQ(calls_,
              (std::vector<std::string>{
                  "root root", "A " + p + "fa", "B " + p + "fb", "discard", "discard",
                  "C " + p + "fc", "settings", "reset A", "settings", "reset B", "D " + p + "fd",
                  "E cache:", "F " + p + "ff", "G " + p + "fg", "H " + p + "fh"}));
  }
}

TEST_F(EngineSettingsBootTest, AFolderPathThatDoesNotFitIsCut) {
  // 250 characters and "folder" make 256, one more than a 256-byte buffer holds beside its
  // terminator. The result keeps 255 characters, so only the final "r" is lost.
  PlantString(kDataPath, std::string(250, 'p'));
  PlantString(0x82005358, "folder");
  RegisterDouble(movie::kGetDataPathBuffer, [] { return kDataPath; });
  std::string seen;
  // The limit of 1000 is well above the expected length, so a path that was not cut would be read
  // in full and fail the comparison.
  RegisterDouble(movie::kSetDataFolderA, [&](uint32_t text) { seen = ReadString(text, 1000); });
  // These callees matter only in that they can be called, so their doubles ignore the text; just
  // folder A's path is looked at.
  for (const uint32_t entry : {0x822269E0u, 0x82226C60u, 0x82226B20u, 0x82226DA0u, 0x82226BE0u,
                               0x82226DE0u, 0x82226CA0u, 0x82226CE0u}) {
    RegisterDouble<void(uint32_t)>(entry, [](uint32_t) {});
  }
  RegisterDouble(tavo::render::core::kCloseTextureArchive, [] {});
  RegisterDouble(tavo::render::core::kClearTextureArchive, [] {});
  RegisterDouble(tavo::motion::animation::kDiscardPath, [] { return 0u; });
  RegisterDouble(game::kBuildRootedPath,
                 [this](uint32_t buffer) { PlantString(buffer, "nodrive\\st.ini"); });
  game::kSetUpDataFolders();
  EXPECT_EQ(seen, std::string(250, 'p') + "folde");
}

TEST_F(EngineSettingsBootTest, StartSoundSystemInOrder) {
  PlantString(0x820052F4, "sound");
  // Answers 3 so that the test shows the later two steps still running after a nonzero result.
  RegisterDouble(tavo::sound::api::kInitSoundEngine, [this](uint32_t) {
    Record("start");
    return 3u;
  });
  RegisterDouble(tavo::sound::api::kSoundEngineNoOpA,
                 [this](int32_t n) { Record("noop " + std::to_string(n)); });
  RecordText(tavo::sound::api::kSetSoundDataPathAndLanguage, "folder");
  game::kStartSoundSystem();
  EXPECT_EQ(calls_, (std::vector<std::string>{"start", "noop 0", "folder sound"}));
}

TEST_F(EngineSettingsBootTest, TheStaticTableCheck) {
  // A value that is easy to recognise: it must come back as the module argument of the raised
  // error.
  PlantU8(kModuleByte, 3);
  using Raise =
      std::tuple<uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t>;
  std::vector<Raise> raised;
  RegisterDouble(tavo::script::errors::kClearError,
                 [this](uint32_t context) { Record("clear " + std::to_string(context)); });
  RegisterDouble(tavo::script::errors::kRaiseError,
                 [&](uint16_t fatal, uint8_t module, uint32_t context, uint16_t code, uint32_t a,
                     uint32_t b, uint32_t c, uint32_t extra) {
                   Record("raise");
                   raised.emplace_back(fatal, module, context, code, a, b, c, extra);
                 });
  struct Case {
    std::vector<uint32_t> words;
    bool reports;
  };
  // Only the words 1 to 6 pass here. The second case differs in the last word alone, which shows
  // that the check reaches the sixth word, and a table of zeros is reported too.
  for (const Case& c : {Case{{1, 2, 3, 4, 5, 6}, false}, Case{{1, 2, 3, 4, 5, 7}, true},
                        Case{{0, 0, 0, 0, 0, 0}, true}}) {
    // Both logs are emptied for each case; otherwise the second report would be compared together
    // with the first.
    calls_.clear();
    raised.clear();
    for (size_t i = 0; i < c.words.size(); ++i)
      PlantU32(kStaticTable + 4 * i, c.words[i]);
    game::kVerifyStaticTable();
    if (c.reports) {
      // The error is cleared before it is raised, both with context 0.
      EXPECT_EQ(calls_, (std::vector<std::string>{"clear 0", "raise"}));
      EXPECT_EQ(raised, (std::vector<Raise>{{48, 3, 0, 21, 0xFFFFFFFF, 255, 255, 0}}));
    } else {
      // A good table must cause no call at all, not even the clear.
      EXPECT_TRUE(calls_.empty());
    }
  }
}

TEST_F(EngineSettingsBootTest, TheLanguageAndTheLevelOptionByte) {
  // The stored byte is returned as it is, with no range check: 0xFF comes back as 0xFF and not as
  // a default language.
  for (const uint8_t language : {0, 1, 4, 0xFF}) {
    PlantU8(kLanguage, language);
    EXPECT_EQ(game::kGetGameLanguage(), language);
  }
  // This byte lies two past the language byte, which still holds 0xFF from the loop, so reading
  // the wrong one would not give 1.
  PlantU8(0x82C06220 + 0x1B3A, 1);
  EXPECT_EQ(game::kGetLevelOptionByte(), 1);
}

}  // namespace
