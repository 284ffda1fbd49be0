// The console image of the end-to-end runs, read back from the written file at literal guest
// addresses. The container: header words at +0 (magic "XEX2"), +8 (file offset of the stored
// image, which maps guest 0x82000000 on), +20 (optional-header count; 8-byte key/value entries
// from +24, the entry point under key 0x00010100).
#include "process/game_image/game_image.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/registry.h>
#include <unistd.h>

#include "game_data/game_data_layout.h"

namespace {

namespace fs = std::filesystem;

class GameImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tavo_game_image_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    ASSERT_TRUE(tavo::test::WriteGameImage(folder_ / "default.xex"));
    std::ifstream file(folder_ / "default.xex", std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), {});
    ASSERT_GE(bytes_.size(), 24u);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  uint32_t FileWord(size_t offset) const {
    return static_cast<uint32_t>(bytes_.at(offset)) << 24 |
           static_cast<uint32_t>(bytes_.at(offset + 1)) << 16 |
           static_cast<uint32_t>(bytes_.at(offset + 2)) << 8 | bytes_.at(offset + 3);
  }
  size_t At(uint32_t address) const { return FileWord(8) + (address - 0x82000000u); }
  uint32_t Word(uint32_t address) const { return FileWord(At(address)); }
  std::string Text(uint32_t address) const {
    std::string text;
    for (size_t at = At(address); bytes_.at(at) != 0; ++at)
      text.push_back(static_cast<char>(bytes_[at]));
    return text;
  }

  fs::path folder_;
  std::vector<uint8_t> bytes_;
};

TEST_F(GameImageTest, TheContainerSpansTheGamesImageWithTheConsoleEntryRoutine) {
  EXPECT_EQ(FileWord(0), 0x58455832u);  // "XEX2"
  EXPECT_EQ(bytes_.size(), FileWord(8) + 0x00CE0000u);
  uint32_t entry = 0;
  for (uint32_t i = 0; i < FileWord(20); ++i) {
    if (FileWord(24 + 8 * i) == 0x00010100u) entry = FileWord(24 + 8 * i + 4);
  }
  EXPECT_EQ(entry, 0x820E13F8u);
}

TEST_F(GameImageTest, TheStartsTextsSitAtTheirAddresses) {
  struct Case {
    uint32_t address;
    const char* text;
  };
  // The writer's own texts.
  const Case cases[] = {
      {0x820A6334, "-optionA"}, {0x820A6340, "-optionB"}, {0x820A634C, "-optionC"},
      {0x820A6358, "-optionD"}, {0x82005418, "menu"},     {0x82005514, "special"},
      {0x820054BC, "hub"},      {0x8200550C, "enda"},     {0x820054C4, "endh"},
      {0x82005238, "%sgdt"},    {0x82005410, "alt"},      {0x82060000, "frontend.dds"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(c.address), c.text) << std::hex << c.address;
  // Launch options absent from the launch line: none of the four texts is empty (an empty text
  // is found in every line).
  for (uint32_t address : {0x820A6334u, 0x820A6340u, 0x820A634Cu, 0x820A6358u})
    EXPECT_FALSE(Text(address).empty());
}

// The data set's texts (its layout chooses them): each over its whole place, zero-filled.
TEST_F(GameImageTest, TheDataSetsTextsFillTheirPlaces) {
  for (const tavo::test::game_data::ImageText& text : tavo::test::game_data::kAllImageTexts) {
    EXPECT_EQ(Text(text.address), text.text) << std::hex << text.address;
    for (uint32_t i = static_cast<uint32_t>(text.text.size()); i < text.place_bytes; ++i)
      EXPECT_EQ(bytes_.at(At(text.address + i)), 0) << std::hex << text.address << "+" << i;
  }
  EXPECT_EQ(Text(0x82874D04), "d:");  // the drive prefix: the settings file's drive
}

TEST_F(GameImageTest, TheStartsWordsAndFloatsHoldTheirInitialValues) {
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(Word(0x82836E00 + 4 * i), i + 1);  // static table
  EXPECT_EQ(Word(0x82005388), 0x3F800000u);      // 1.0
  EXPECT_EQ(Word(0x8200538C), 0x40000000u);      // 2.0
  EXPECT_EQ(Word(0x82005390), 0x00000000u);      // 0.0
  EXPECT_EQ(Word(0x820056A8), 0x3F000000u);      // 0.5
  EXPECT_EQ(Word(0x82005DBC), 0xBF800000u);      // -1.0
  EXPECT_EQ(Word(0x82005DB8), 0x437F0000u);      // 255.0
  EXPECT_EQ(Word(0x82005DC0), 0x42C80000u);      // 100.0
  EXPECT_EQ(Word(0x82005DA8), 0x447A0000u);      // 1000.0
  EXPECT_EQ(Word(0x82005DD0), 0x3F100000u);      // 0.5625, the display's 720 / 1280
  EXPECT_EQ(Word(0x82C062DC), 0x42055555u);      // the engine state's frame-time scale, 33.33 ms
  EXPECT_EQ(Text(0x82C0625D), "meadow");         // the engine state's start level name
  EXPECT_EQ(Word(0x82836E2C), 0u);               // the level set-up's hook: called
  EXPECT_EQ(Word(0x82837F20), 1u);               // option word C
  EXPECT_EQ(Word(0x82836F34), 0xFFFFFFFFu);      // level setting A not read yet
  EXPECT_EQ(Word(0x82836F38), 0xFFFFFFFEu);      // level setting B not read yet
  EXPECT_EQ(Word(0x82836CE8), 0u);               // the frame-end routine: none (the frame polls)
  // Module error-report numbers unassigned (255) until each module's start registers one: the
  // engine's (0x82836E18), the engine memory's (0x82837E3C, also its heap), the script parser's
  // and the heap manager's (0x8283D6B0, 0x828392ED).
  for (uint32_t address : {0x82836E18u, 0x82837E3Cu, 0x8283D6B0u, 0x828392EDu, 0x82839830u})
    EXPECT_EQ(bytes_.at(At(address)), 0xFF) << std::hex << address;
  EXPECT_EQ(bytes_.at(At(0x82837E3D)), 0x00);  // the byte after one is untouched
}

TEST_F(GameImageTest, TheTablesHoldTheirFunctionsByKindAndSlot) {
  // The level data loader's name builders by kind (0, 1, 2, then 102 to 201): the game binds
  // them at their kinds' slots, so each of the first three kinds holds a code address of its own
  // and the sector files' kinds one more, all in the writer's stretch where no function of the
  // game is registered; the kinds no file is loaded by hold 0.
  const uint32_t kinds[] = {Word(0x8283DDA8 + 4 * 0), Word(0x8283DDA8 + 4 * 1),
                            Word(0x8283DDA8 + 4 * 2), Word(0x8283DDA8 + 4 * 102)};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_GE(kinds[i], 0x82411000u) << i;
    EXPECT_LT(kinds[i], 0x82411800u) << i;
    EXPECT_EQ(vdk::guest::Registry::Global().Find(kinds[i]), nullptr) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(kinds[i], kinds[j]) << i << " " << j;
  }
  for (uint32_t kind = 103; kind <= 201; ++kind)
    EXPECT_EQ(Word(0x8283DDA8 + 4 * kind), kinds[3]) << kind;
  EXPECT_EQ(Word(0x8283DDA8 + 4 * 3), 0u);
  EXPECT_EQ(Word(0x8283DDA8 + 4 * 101), 0u);
  EXPECT_EQ(Word(0x8283DDA8 + 4 * 202), 0u);
  // The sound parameter registry: find, create.
  EXPECT_EQ(Word(0x8200BF38), 0x8215DD90u);
  EXPECT_EQ(Word(0x8200BF3C), 0x8215DDE8u);
  // The standard float type's table: slot 3 makes a named parameter.
  EXPECT_EQ(Word(0x8200BA2C + 4 * 3), 0x8215C378u);
}

TEST_F(GameImageTest, TheInputDataHoldsThePadControlAndTheOperatorTable) {
  // The operator table: a distinct code address at each of the numbers 0x01..0x27, 0 elsewhere.
  std::vector<uint32_t> codes;
  for (uint32_t n = 0; n < 256; ++n) {
    const uint32_t word = Word(0x82C96100 + 4 * n);
    if (n >= 0x01 && n <= 0x27) {
      EXPECT_GE(word, 0x82411000u) << n;
      EXPECT_LT(word, 0x82411800u) << n;
      codes.push_back(word);
    } else {
      EXPECT_EQ(word, 0u) << n;
    }
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "one address each";
  // The input block's control count and table; the bound control records, each with its program
  // (the pad button binding of pad slot 0's button, any hold count) and its name; the others
  // empty (not evaluated).
  EXPECT_EQ(Word(0x82C8C7A0 + 5820), 58u);
  EXPECT_EQ(Word(0x82C8C7A0 + 5824), 0x82070000u);
  struct Bound {
    uint32_t control;
    uint32_t code;
    const char* name;
  };
  const Bound bound[] = {{0, 12, "pad_a"},       {1, 17, "pad_start"},   {2, 14, "pad_x"},
                         {43, 12, "menu_accept"},
                         {44, 22, "menu_up"},    {45, 23, "menu_down"},  {46, 24, "menu_left"},
                         {47, 25, "menu_right"}, {54, 13, "menu_back"}};
  for (const Bound& b : bound) {
    SCOPED_TRACE(b.name);
    const uint32_t record = 0x82070000 + 28 * b.control;
    EXPECT_EQ(Word(record + 0), 3u);            // two operands
    const uint32_t program = Word(record + 4);
    EXPECT_GE(program, 0x82070000u + 28 * 58);  // after the records
    EXPECT_EQ(Word(record + 8), 0u);            // no alternative name
    EXPECT_EQ(Text(Word(record + 12)), b.name);
    EXPECT_EQ(Word(record + 16), 0xFFFFFFFEu);  // state -2
    EXPECT_EQ(bytes_.at(At(record + 24)), 1);   // enabled
    EXPECT_EQ(Word(program), 0xF01A0000u);      // the pad button binding
    EXPECT_EQ(Word(program + 12), 0x00000000u);  // pad slot 0
    EXPECT_EQ(Word(program + 24), b.code << 16);
    EXPECT_EQ(bytes_.at(At(program + 24 + 9)), 0);
    EXPECT_EQ(bytes_.at(At(program + 24 + 10)), 255);
  }
  for (const uint32_t control : {3u, 41u, 42u, 48u, 53u, 55u, 57u}) {
    for (uint32_t offset = 0; offset < 28; offset += 4)
      EXPECT_EQ(Word(0x82070000 + 28 * control + offset), 0u) << control << " +" << offset;
  }
  // InputEnabled; the button masks and codes; the key scan's end; the pad slot table procedure.
  EXPECT_EQ(bytes_.at(At(0x82C8E640 + 24)), 1);
  EXPECT_EQ(Word(0x82C96500), 1u);
  EXPECT_EQ(Word(0x82C96500 + 4 * 31), 0x80000000u);
  EXPECT_EQ(Word(0x82C96500 + 4 * 32), 0xFFFFFFFFu);
  EXPECT_EQ(Word(0x82C96500 + 4 * 62), 0xFFFFFFFFu);
  EXPECT_EQ(Word(0x82C96600 + 4) >> 16, 0xFFFFu);
  EXPECT_EQ(Word(0x82C96600 + 108) >> 16, 12u);
  EXPECT_EQ(Word(0x82C96600 + 108 + 8 * 31) >> 16, 43u);
  EXPECT_EQ(Word(0x82C96600 + 108 + 8 * 32) >> 16, 44u);
  EXPECT_EQ(Word(0x82C96600 + 108 + 8 * 62) >> 16, 74u);
  EXPECT_EQ(Word(0x828398E8 + 8 * 878), 0x8223D948u);
}

TEST_F(GameImageTest, TheLoadingScreensPicturesAreWrittenBelowTheDataRoot) {
  ASSERT_TRUE(tavo::test::WriteLoadingScreenFiles(folder_));
  for (const char* name : {"image0", "image1", "image2", "image3", "image4", "background", "bar"}) {
    std::ifstream file(folder_ / "loading" / (std::string(name) + ".dds"), std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    ASSERT_EQ(bytes.size(), 136u) << name;  // 128 header bytes, one 8-byte block
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ") << name;
    EXPECT_EQ(std::string(bytes.begin() + 84, bytes.begin() + 88), "DXT1") << name;
  }
}

}  // namespace

namespace {

TEST(GameImageWriter, AnUnwritablePlaceIsReported) {
  const fs::path folder =
      fs::temp_directory_path() / ("tavo_game_image_bad_" + std::to_string(getpid()));
  fs::create_directories(folder);
  // A file where the image's folder or the pictures' folder would be.
  std::ofstream(folder / "file") << "x";
  EXPECT_FALSE(tavo::test::WriteGameImage(folder / "missing" / "default.xex"));
  EXPECT_FALSE(tavo::test::WriteGameImage(folder / "file" / "default.xex"));
  EXPECT_FALSE(tavo::test::WriteLoadingScreenFiles(folder / "file"));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
