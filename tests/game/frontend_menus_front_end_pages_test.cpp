// The front end's start-up: the page records the build makes against the table of page roles,
// and the materials it creates (shared backdrops, no backdrop for the name-entry page).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

// Records lie back to back, so slot n starts at kPages + 592 * n; slot 2 is at 0x82B8A4A0.
constexpr uint32_t kPages = 0x82B8A000;  // 592 bytes a page
constexpr uint32_t kPageBytes = 592;
constexpr uint32_t kState = 0x82B66000;
constexpr uint32_t kTextIdTable = 0x82B58100;  // the text store's front-end table
constexpr uint32_t kTexts = 0x82A00000;        // "T<entry>" at 64 bytes an entry
// The tables from here on adjoin: 58 handles of 4 bytes end at 0x82B66AE8, the fill material's
// word, and 23 picture handles from 0x82B66AEC end at 0x82B66B48, where the texture names begin. A
// wrong count in a loop over one would touch the next.
constexpr uint32_t kMaterialSlots = 0x82B66A00;
constexpr uint32_t kFillMaterial = 0x82B66AE8;
constexpr uint32_t kPictureMaterials = 0x82B66AEC;
constexpr uint32_t kTextureNames = 0x82B66B48;
constexpr uint32_t kPicturePatterns = 0x82B66C30;
constexpr uint32_t kMaterialArena = 0x82A10000;  // 0x200 bytes a created material

// Field offsets of a page record.
constexpr uint32_t kPageId = 4, kTitle = 8, kItems = 58, kReserved0 = 572, kReserved1 = 576,
                   kVisibleRows = 580, kItemCount = 584;

// Puts doubles behind the text, material and texture calls that the start-up makes, and plants the
// tables it reads. Each test then calls kInitFrontEnd itself, so it can change a planted text
// first.
class FrontEndPagesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Entry k holds id 1000 + k, and the double below turns the id back into the address of
    // "T<k>": entry 43 gives id 1043, which gives "T43". A title in a page thus names the table
    // entry it came from.
    for (uint32_t k = 0; k < 144; ++k) {
      PlantU32(kTextIdTable + 4 * k, 1000 + k);
      PlantString(kTexts + 64 * k, "T" + std::to_string(k));
    }
    RegisterDouble<uint32_t(uint32_t)>(0x82133348,
                                       [](uint32_t id) { return kTexts + 64 * (id - 1000); });
    // The handle goes out through the pointer. Every call gives a new, nonzero address, so equal
    // handles in two pages mean sharing, and zero means none was set.
    RegisterDouble<void(uint32_t)>(0x821CBC70, [this](uint32_t out) {
      const uint32_t material = kMaterialArena + 0x200 * created_++;
      PlantU32(out, material);
    });
    // The argument arrives unsigned and is cast back so that negative frames compare as such.
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA598, [this](uint32_t material, uint32_t frame) {
      frames_.push_back(static_cast<int32_t>(frame));
      (void)material;
    });
    // This double and the next append to one list as material, colour pairs, so a test sees the
    // calls in order but not which of the two setters made each.
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA428, [this](uint32_t m, uint32_t colour) {
      colours_.push_back(m);
      colours_.push_back(colour);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA518, [this](uint32_t m, uint32_t colour) {
      colours_.push_back(m);
      colours_.push_back(colour);
    });
    // The names start 0x4000 into the text area, past the 144 texts of 64 bytes, which end at
    // 0x2400.
    for (uint32_t s = 0; s < 58; ++s) {
      PlantString(kTexts + 0x4000 + 32 * s, "tex" + std::to_string(s));
      PlantU32(kTextureNames + 4 * s, kTexts + 0x4000 + 32 * s);
    }
    PlantString(kTexts + 0x5000, "pic0%d");
    PlantString(kTexts + 0x5020, "pic%d");
    PlantU32(kPicturePatterns, kTexts + 0x5000);
    PlantU32(kPicturePatterns + 4, kTexts + 0x5020);
    // The texture cache: the data path the names are taken relative to, and its records.
    PlantString(kTexts + 0x5100, "game:\\data");
    RegisterDouble<uint32_t()>(0x82226B10, [] { return kTexts + 0x5100; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        0x82189610, [this](uint32_t, uint32_t) { return kTextureArena + 0x200 * textures_++; });
  }
  uint32_t Page(uint32_t slot) const { return kPages + kPageBytes * slot; }
  std::string Title(uint32_t slot) const { return ReadString(Page(slot) + kTitle, 50); }
  // Items are 50 bytes apart and the first follows the 50-byte title directly: 8 + 50 = 58.
  std::string Item(uint32_t slot, uint32_t k) const {
    return ReadString(Page(slot) + kItems + 50 * k, 50);
  }
  static constexpr uint32_t kTextureArena = 0x82A40000;
  uint32_t textures_ = 0;
  uint32_t created_ = 0;
  std::vector<int32_t> frames_;
  std::vector<uint32_t> colours_;
};

TEST_F(FrontEndPagesTest, ThePagesAreBuiltAsTheTableOfRolesSays) {
  menus::kInitFrontEnd();

  for (uint32_t slot = 0; slot < 9; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(ReadU32(Page(slot) + kPageId), 2u);
    EXPECT_EQ(Title(slot), "T" + std::to_string(slot));
    EXPECT_EQ(ReadU32(Page(slot) + kReserved0), 0u);
    EXPECT_EQ(ReadU32(Page(slot) + kReserved1), 0u);
    EXPECT_EQ(ReadU32(Page(slot) + kVisibleRows), 0u);
  }
  // One expected page, with the state word that must hold its slot number. The item texts and the
  // two counts are checked separately, since they need not agree: slot 19 lists no texts here but
  // counts 9 items, and slot 28 has a text but counts 0.
  struct Row {
    uint32_t slot_word_offset;  // in the page state
    uint32_t slot, page_id;
    const char* title;
    std::vector<const char*> items;
    uint32_t visible_rows, item_count;
  };
  // Slot 13 stands twice because the state words at 92 and 96 both hold it. Slot 26 is absent and
  // is checked after the loop.
  const Row rows[] = {
      {76, 9, 10, "T43", {"T44", "T45", "T47"}, 3, 3},
      {80, 10, 3, "T60", {"T61", "T52", "T37", "T54", "T56", "T62"}, 6, 6},
      {84, 11, 4, "T52", {"T53", "T58", "T113", "T116", "T117"}, 5, 5},
      {88, 12, 1, "T37", {}, 0, 0},
      {92, 13, 0, "", {}, 0, 0},
      {96, 13, 0, "", {}, 0, 0},
      {100, 14, 5, "T136", {}, 0, 0},
      {104, 15, 7, "T53", {"T136", "T137", "T138"}, 3, 3},
      {108, 16, 6, "T53", {"T72", "T73", "T74"}, 3, 3},
      {112, 17, 8, "T58", {"T68", "T69", "T70", "T71"}, 4, 4},
      {116, 18, 9, "T59", {}, 0, 0},
      {120, 19, 11, "T44", {}, 4, 9},
      {124, 20, 12, "T45", {}, 0, 0},
      {128, 21, 13, "", {}, 0, 0},
      {132, 22, 14, "T46", {}, 0, 0},
      {136, 23, 15, "T50", {}, 0, 0},
      {140, 24, 24, "T143", {}, 0, 0},
      {144, 25, 25, "", {}, 0, 0},
      {148, 27, 16, "", {"T78", "T31", "T52", "T46", "T54", "T56", "T62"}, 7, 7},
      {152, 28, 17, "", {"T97"}, 0, 0},
      {156, 29, 27, "", {}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    EXPECT_EQ(ReadU32(kState + row.slot_word_offset), row.slot);
    EXPECT_EQ(ReadU32(Page(row.slot) + kPageId), row.page_id);
    EXPECT_EQ(Title(row.slot), row.title);
    for (uint32_t k = 0; k < row.items.size(); ++k)
      EXPECT_EQ(Item(row.slot, k), row.items[k]);
    EXPECT_EQ(ReadU32(Page(row.slot) + kVisibleRows), row.visible_rows);
    EXPECT_EQ(ReadU32(Page(row.slot) + kItemCount), row.item_count);
  }
  EXPECT_EQ(ReadU32(kState + 44), 11u);  // RingPageCount
  EXPECT_EQ(ReadU32(kState + 12), 3u);   // MenuMode: slide-in
  EXPECT_EQ(ReadU32(kState + 68), 9u);   // the two layout words
  EXPECT_EQ(ReadU32(kState + 72), 18u);
  EXPECT_EQ(ReadU32(Page(26) + kPageId), 0u);  // slot 26 holds no page
}

TEST_F(FrontEndPagesTest, ATextLongerThanItsFieldIsCutInsideIt) {
  // Entry 136 is both the title of page 14 and the first item of page 15, so one long text tests
  // both kinds of field. Its 63 characters and terminator just fill the 64-byte entry.
  PlantString(kTexts + 64 * 136, std::string(63, 'x'));
  PlantU8(Page(14) + kItems, 0x5A);  // the byte after the title field
  menus::kInitFrontEnd();
  EXPECT_EQ(Title(14), std::string(49, 'x'));
  // A 50-byte field keeps 49 characters, and its last byte is the terminator.
  EXPECT_EQ(ReadU8(Page(14) + kTitle + 49), 0u);
  EXPECT_EQ(ReadU8(Page(14) + kItems), 0x5Au);
  EXPECT_EQ(Item(15, 0), std::string(49, 'x'));
  EXPECT_EQ(Title(15), "T53");  // the neighbouring field before it stays whole
}

TEST_F(FrontEndPagesTest, TheMaterialsAreMadeOnceAndSharedBackdropsShareTheirHandle) {
  menus::kInitFrontEnd();
  // 58 slot materials, 23 pictures and the fill material.
  EXPECT_EQ(created_, 82u);
  // 81 is the 58 slot materials plus the 23 pictures, one fewer than the materials created.
  EXPECT_EQ(frames_, std::vector<int32_t>(81, -9));
  std::set<uint32_t> handles;
  for (uint32_t s = 0; s < 58; ++s)
    handles.insert(ReadU32(kMaterialSlots + 4 * s));
  for (uint32_t k = 0; k < 23; ++k)
    handles.insert(ReadU32(kPictureMaterials + 4 * k));
  handles.insert(ReadU32(kFillMaterial));
  EXPECT_EQ(handles.size(), 82u);
  // The size alone would miss a single unfilled word, as one zero still counts as a distinct
  // value.
  EXPECT_EQ(handles.count(0), 0u);

  // The backdrop's handle is the first word of a page record, at offset 0.
  auto material = [&](uint32_t slot) { return ReadU32(Page(slot)); };
  EXPECT_EQ(material(13), 0u);  // the name-entry page has no backdrop
  for (uint32_t slot = 15; slot <= 18; ++slot)
    EXPECT_EQ(material(slot), material(11));
  EXPECT_EQ(material(20), material(21));
  EXPECT_EQ(material(22), material(23));
  EXPECT_EQ(material(24), material(5));
  // The world pages and pages 9..12 have backdrops of their own, in creation order after the
  // first three materials.
  for (uint32_t slot = 0; slot <= 12; ++slot)
    EXPECT_EQ(material(slot), ReadU32(kMaterialSlots + 4 * (3 + slot))) << slot;
  // Page 12 has material slot 3 + 12 = 15, and the pages that share a backdrop or have none use up
  // no slot, so page 19 continues at 16.
  EXPECT_EQ(material(19), ReadU32(kMaterialSlots + 4 * 16));
  EXPECT_EQ(material(20), ReadU32(kMaterialSlots + 4 * 17));
  EXPECT_EQ(material(22), ReadU32(kMaterialSlots + 4 * 18));
  // The fill material takes the fill colour as both colours.
  EXPECT_EQ(colours_, (std::vector<uint32_t>{ReadU32(kFillMaterial), 0x82B66C38,
                                             ReadU32(kFillMaterial), 0x82B66C38}));
}

}  // namespace
