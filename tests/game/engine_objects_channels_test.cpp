// Channel tables of the animation component (+0x94 table, +0x98 count, +0x9C second table
// word; records of 140 bytes: +0 node, +4 second node, +8/+0xC words, +0x89 part byte A, +0x8A
// sound mark, +0x8B shown byte), the marked channel word (0x828865EC), glyph selection (glyph
// set at component +0x10 with its entries at +4, 20 bytes each, owner at +4; the pose list at
// component +0x14 with its first item at +0x2C; the glyph base s16 at 0x82885FC4) and node
// show and hide (flags +48, mode word 0x82876320).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// The tests call guest functions by address and then compare guest memory, so the offsets
// themselves are what is being checked. The fixture links a node to an object and the object to an
// animation component, and a planted channel table hangs off that component; calls given a node or
// an object reach the table through this chain. The marked channel word and the mode word lie
// outside the chain, so tests that depend on them plant them first. Setting the table pointer to
// zero is how the tests check that a call leaves everything alone.
constexpr uint32_t kMarked = 0x828865EC;
constexpr uint32_t kMode = 0x82876320;
constexpr uint32_t kGlyphBase = 0x82885FC4;

class ChannelTables : public ObjectServicesTest {
 protected:
  // The object's word +0 and the node's word +4 are the two links a call follows to find
  // animation_. The double at 0x821436F8 counts its calls and returns a value that PartSwitches
  // can recognise as passed through.
  void SetUp() override {
    ObjectServicesTest::SetUp();
    RegisterDouble<uint32_t()>(0x821436F8, [this] {
      ++wildcard_calls_;
      return 0x82123450u;
    });
    object_ = Allocate(44);
    animation_ = Allocate(0x1B4);
    node_ = Allocate(128);
    PlantU32(object_, animation_);
    PlantU32(node_ + 4, object_);
  }
  // A table of count records (planted, not through the allocator) with a node each.
  uint32_t PlantTable(uint32_t count) {
    // The 0x5A fill makes unset fields non-zero, so a test that needs a field clear must plant it.
    // Without the zero planted at +4, the second node would read as address 0x5A5A5A5A.
    const uint32_t table = Allocate(140 * count, 0x5A);
    for (uint32_t k = 0; k < count; ++k) {
      PlantU32(table + 140 * k, Allocate(128));
      PlantU32(table + 140 * k + 4, 0);  // no replacement node
    }
    PlantU32(animation_ + 0x94, table);
    PlantU32(animation_ + 0x98, count);
    return table;
  }
  uint32_t object_ = 0, animation_ = 0, node_ = 0;
  int wildcard_calls_ = 0;
};

TEST_F(ChannelTables, AllocateInitialisesEveryRecordAndFreeKeepsTheCell) {
  const uint32_t cell = Allocate(4);
  vdk::guest::Call<void(uint32_t, int32_t)>(0x82130AA0, cell, 3);
  // Three records of 140 bytes make one request of 420.
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{420, 1}}));
  const uint32_t table = ReadU32(cell);
  // Dirtying the first table before the second call means zeros found later cannot be put down to
  // untouched memory if the block is handed out again.
  PlantBytes(table, std::vector<uint8_t>(420, 0x77));
  vdk::guest::Call<void(uint32_t, int32_t)>(0x82130AA0, cell, 3);
  const uint32_t second = ReadU32(cell);
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t record = second + 140 * k;
    for (uint32_t w = 0; w < 16; w += 4)
      EXPECT_EQ(ReadU32(record + w), 0u);
    EXPECT_EQ(ReadU8(record + 0x89), 0);
    EXPECT_EQ(ReadU8(record + 0x8A), 0);
    // The shown byte starts at 1 while the other checked fields start at 0, so a plain zero fill
    // would not be enough.
    EXPECT_EQ(ReadU8(record + 0x8B), 1);
  }
  vdk::guest::Call<void(uint32_t)>(0x82130B60, cell);
  EXPECT_EQ(releases_, (std::vector<Release>{{second, 1}}));
  // The free leaves the old address in the cell. A caller that may free twice has to zero the cell
  // itself, as the next step does; a zero cell releases nothing.
  EXPECT_EQ(ReadU32(cell), second);
  PlantU32(cell, 0);
  vdk::guest::Call<void(uint32_t)>(0x82130B60, cell);
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(ChannelTables, SecondNode) {
  const uint32_t table = PlantTable(3);
  // Record 2 has its second node word at 140 * 2 + 4 = 284 bytes into the table.
  PlantU32(table + 140 * 2 + 4, 0x82555000);
  using Fn = uint32_t(uint32_t, uint32_t);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212C168, table, 2), 0x82555000u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212C168, 0, 2), 0u);
}

TEST_F(ChannelTables, TheSoundMarkMovesBetweenChannels) {
  const uint32_t table = PlantTable(6);
  for (uint32_t k = 0; k < 6; ++k)
    PlantU8(table + 140 * k + 0x8A, 0);
  PlantU32(kMarked, 0);
  using Fn = void(uint32_t, uint32_t);
  vdk::guest::Call<Fn>(0x82130BE8, object_, 5);
  EXPECT_EQ(ReadU32(kMarked), table + 140 * 5);
  // With no channel marked before, the double is not called; it is called once when the mark moves
  // from channel 5 to channel 2.
  EXPECT_EQ(wildcard_calls_, 0);
  vdk::guest::Call<Fn>(0x82130BE8, object_, 2);
  EXPECT_EQ(ReadU8(table + 140 * 5 + 0x8A), 0);
  EXPECT_EQ(ReadU8(table + 140 * 2 + 0x8A), 1);
  EXPECT_EQ(ReadU32(kMarked), table + 140 * 2);
  EXPECT_EQ(wildcard_calls_, 1);

  // Object 0 clears the global word but leaves the record's own mark byte at 1, so the two can
  // disagree after this call.
  vdk::guest::Call<Fn>(0x82130BE8, 0, 0);  // forget the mark only
  EXPECT_EQ(ReadU32(kMarked), 0u);
  EXPECT_EQ(ReadU8(table + 140 * 2 + 0x8A), 1);

  PlantU32(animation_ + 0x94, 0);  // no table: nothing
  // The marked word gets a non-zero value first, so that a call which cleared it without a table
  // would be noticed.
  PlantU32(kMarked, table);
  vdk::guest::Call<Fn>(0x82130BE8, object_, 1);
  EXPECT_EQ(ReadU32(kMarked), table);
  EXPECT_EQ(wildcard_calls_, 1);
}

TEST_F(ChannelTables, NodeShownUnlessTheModeKeepsIt) {
  using Fn = void(uint32_t, uint32_t);
  PlantU16(kMode, 0x0200);  // only the sequence state 2 keeps the shown state
  PlantU32(node_ + 48, 0x00000F00);
  vdk::guest::Call<Fn>(0x82130C98, node_, 0);
  // Hiding sets the bits 0x83 and keeps the others: 0xF00 becomes 0xF83. Showing clears the same
  // bits again.
  EXPECT_EQ(ReadU32(node_ + 48), 0x00000F83u);
  vdk::guest::Call<Fn>(0x82130C98, node_, 0x100);  // the low byte: 0, hide again
  EXPECT_EQ(ReadU32(node_ + 48), 0x00000F83u);
  vdk::guest::Call<Fn>(0x82130C98, node_, 9);
  EXPECT_EQ(ReadU32(node_ + 48), 0x00000F00u);
  PlantU16(kMode, 0x0002);  // a sequence plays
  // With mode 0x0002 the hide request is dropped and the flags stay 0xF00, whereas mode 0x0200
  // above let it through.
  vdk::guest::Call<Fn>(0x82130C98, node_, 0);
  EXPECT_EQ(ReadU32(node_ + 48), 0x00000F00u);
  PlantU16(kMode, 0);
  vdk::guest::Call<Fn>(0x82130C98, 0, 0);  // node 0: nothing
}

TEST_F(ChannelTables, PartSwitches) {
  const uint32_t table = PlantTable(4);
  PlantU16(kMode, 0);
  PlantU32(table + 140 * 1 + 4, Allocate(128));  // two parts with replacement nodes
  PlantU32(table + 140 * 3 + 4, Allocate(128));
  // A part is switched through its second node when it has one, otherwise through its main node.
  // Parts 1 and 3 take the first path here, parts 0 and 2 the second.
  auto shown_node = [&](uint32_t k) {
    const uint32_t second = ReadU32(table + 140 * k + 4);
    return second != 0 ? second : ReadU32(table + 140 * k);
  };
  using Show = void(uint32_t, uint32_t, uint32_t);
  // Index 0xFFFF addresses all the parts at once.
  vdk::guest::Call<Show>(0x82131228, node_, 0xFFFF, 0);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(ReadU8(table + 140 * k + 0x8B), 0) << k;
    EXPECT_EQ(ReadU32(shown_node(k) + 48), 0x83u) << k;
  }
  EXPECT_EQ(ReadU32(ReadU32(table + 140 * 1) + 48), 0u);  // the replaced main nodes stay
  // The index is cut to 16 bits, so 0x10002 means part 2 and not an index out of range.
  vdk::guest::Call<Show>(0x82131228, node_, 0x10002, 1);  // part 2 alone
  EXPECT_EQ(ReadU8(table + 140 * 2 + 0x8B), 1);
  EXPECT_EQ(ReadU32(shown_node(2) + 48), 0u);
  EXPECT_EQ(ReadU32(shown_node(1) + 48), 0x83u);

  using SetA = void(uint32_t, uint32_t, uint32_t);
  vdk::guest::Call<SetA>(0x82130B98, object_, 0xFFFF, 0x0C);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(ReadU8(table + 140 * k + 0x89), 0x0C);
  vdk::guest::Call<SetA>(0x82130B98, object_, 1, 0x0D);
  EXPECT_EQ(ReadU8(table + 140 * 1 + 0x89), 0x0D);
  EXPECT_EQ(ReadU8(table + 140 * 0 + 0x89), 0x0C);

  PlantU8(table + 140 * 3 + 0x8A, 1);
  // The call clears the part's sound mark and returns what the double returned.
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82130C68, object_, 3)), 0x82123450u);
  EXPECT_EQ(ReadU8(table + 140 * 3 + 0x8A), 0);
  EXPECT_EQ(wildcard_calls_, 1);

  PlantU32(animation_ + 0x94, 0);  // no parts: nothing
  vdk::guest::Call<SetA>(0x82130B98, object_, 0xFFFF, 0x0E);
  vdk::guest::Call<Show>(0x82131228, node_, 0xFFFF, 1);
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82130C68, object_, 3);
  // The table memory still exists although the component no longer points to it, so part 0 can be
  // read to show that its earlier values 0x0C and 0 survived.
  EXPECT_EQ(ReadU8(table + 0x89), 0x0C);
  EXPECT_EQ(ReadU8(table + 0x8B), 0);
  EXPECT_EQ(wildcard_calls_, 1);
}

TEST_F(ChannelTables, GlyphsByCharacter) {
  const uint32_t table = PlantTable(2);
  const uint32_t glyph_set = Allocate(8);
  const uint32_t glyphs = Allocate(20 * 70);
  PlantU32(glyph_set + 4, glyphs);
  // Glyph 5 gets owner 0 to stand for a blank glyph. There are 70 entries although the double
  // reports 64, so an index just past the limit would still find a plausible owner and be caught.
  for (uint32_t k = 0; k < 70; ++k)
    PlantU32(glyphs + 20 * k + 4, k == 5 ? 0 : 0x82600000 + k);
  PlantU32(animation_ + 0x10, glyph_set);
  const uint32_t pose_list = Allocate(0x30);
  PlantU32(pose_list + 0x2C, 0x82610000);  // the pose buffer
  PlantU32(animation_ + 0x14, pose_list);
  RegisterDouble<uint16_t(uint32_t)>(
      0x8213BAB0, [](uint32_t pose) { return static_cast<uint16_t>(pose == 0x82610000 ? 64 : 0); });
  const uint32_t target = ReadU32(table + 140);
  struct Case {
    uint8_t character;
    int16_t base;
    int32_t index;  // -1: nothing changes
  };
  // The index is the character minus 0x20 plus the base, and lower-case letters lose another 0x20:
  // 'a' gives 97 - 64 = 33, the same as 'A'. '`' is not folded and gives 64, one past the last
  // glyph. With base -40, 0x7B gives 123 - 32 - 40 = 51, while 0xA0 is expected to be folded: 160
  // - 64 - 40 = 56.
  const std::vector<Case> cases = {
      {' ', 0, 0},   {'A', 0, 33},    {'a', 0, 33},    {'z', 0, 58}, {'`', 0, 64 - 64 + 0x40},
      {0x1F, 0, -1}, {'{', 0, -1},  // 0x5B: beyond the 64 glyphs
      {'!', 4, 5},                  // a blank glyph
      {' ', -1, -1}, {0xA0, -40, 56}, {0x7B, -40, 51},
  };
  for (const Case& c : cases) {
    PlantU32(kGlyphBase, static_cast<uint32_t>(int32_t{c.base}));
    // These two sentinels show whether a rejected character wrote to the node.
    PlantU32(target, 0xDEAD);
    PlantU32(target + 4, 0xBEEF);
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x8212BA00, node_, 1, c.character);
    if (c.index < 0 || c.index >= 64) {
      EXPECT_EQ(ReadU32(target), 0xDEADu) << int{c.character};
      EXPECT_EQ(ReadU32(target + 4), 0xBEEFu) << int{c.character};
    } else {
      const uint32_t owner = c.index == 5 ? 0 : 0x82600000 + static_cast<uint32_t>(c.index);
      // A glyph with an owner stores 8 in the node's first word, a blank one stores 1 together
      // with owner 0.
      EXPECT_EQ(ReadU32(target), owner != 0 ? 8u : 1u) << int{c.character};
      EXPECT_EQ(ReadU32(target + 4), owner) << int{c.character};
    }
  }
}

TEST_F(ChannelTables, TextChannelsAndCount) {
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x8212A090, animation_, 0x10003);  // u16: 3
  EXPECT_EQ(ReadU32(animation_ + 0x98), 3u);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{420, 1}}));
  EXPECT_NE(ReadU32(animation_ + 0x94), 0u);
  EXPECT_EQ(ReadU32(animation_ + 0x9C), ReadU32(animation_ + 0x94));
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x82129E10, animation_, 0x12345);
  // This setter stores the full 32 bits, unlike the call above, which cuts 0x10003 to 3.
  EXPECT_EQ(ReadU32(animation_ + 0x98), 0x12345u);
}

}  // namespace
}  // namespace tavo::engine::objects::test
