// Relocatable data modules: loading both files, relocating, linking modules together, looking
// addresses up, unloading in both modes, and hostile fix-up files.
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>

#include "engine/helpers/helpers_api.h"
#include "engine_helpers_fixture.h"
#include "platform/files_temp_tree.h"
#include "support/log_capture.h"

namespace {

namespace helpers = tavo::engine::helpers;

// Every slot has one word in kBases and one in kEnds, and a pair of words in kUndo: the address of
// its undo log, then the log's entry count. Slot 5's pair therefore starts at kUndo + 40.
constexpr uint32_t kBases = 0x82C5FE80;
constexpr uint32_t kEnds = 0x82C60280;
constexpr uint32_t kUndo = 0x82C5F6A0;
constexpr uint32_t kAllocBlock = 0x827CD998;
constexpr uint32_t kFreeBlock = 0x827CD9A0;
constexpr uint32_t kDataMessage = 0x8209DDF8;
constexpr uint32_t kFixupMessage = 0x8209DDD4;
constexpr uint32_t kNames = 0x82640000;
constexpr uint32_t kCells = 0x82641000;

using Words = std::vector<uint32_t>;

// Writes each word with its most significant byte first, whatever the host's byte order, so
// 0x11223344 becomes the bytes 11 22 33 44. The tail follows unpadded, which lets a test build a
// file whose length is not a multiple of four.
std::string Bytes(const Words& words, const std::string& tail = "") {
  std::string out;
  for (const uint32_t w : words) {
    for (int s = 24; s >= 0; s -= 8)
      out.push_back(static_cast<char>(w >> s));
  }
  return out + tail;
}

// The word at the target receives the address of the value. Each kind selects the slot whose base
// its offset counts from, and the four fields stand here in the order in which they go into the
// .fix file.
struct Link {
  uint32_t target_offset, target_kind, value_offset, value_kind;
};

// Runs the real loaders on files in a temporary tree, while doubles for the surrounding guest
// functions count or record their calls. Tests read the slot tables and the patched words straight
// from guest memory.
class DataModulesTest : public HelpersAllocTest {
 protected:
  void SetUp() override {
    HelpersAllocTest::SetUp();
    StartCheckingHeaps(16);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    PlantString(0x8209DE0C, ".dat");
    PlantString(0x8209DDF0, ".fix");
    PlantString(0x82010240, "%s%s");
    PlantString(0x82875AE0, "game:\\alt\\");
    // Each lock adds one and each unlock takes one away. TearDown expects zero, so a load that is
    // refused halfway must still leave the pair balanced.
    RegisterDouble<void()>(0x821037A8, [this] { ++locks_; });
    RegisterDouble<void()>(0x821037B8, [this] { --locks_; });
    RegisterDouble<uint32_t()>(0x82103860, [this] { return mode_; });
    RegisterDouble<uint8_t()>(0x821034E8, [this] { return control_; });
    // The double records the message and returns, so a test can go on to check that the load gave
    // 0.
    RegisterDouble<void(uint32_t)>(0x82110F70, [this](uint32_t m) { fatal_.push_back(m); });
    RegisterDouble<void()>(0x821895B0, [this] { ++channel_selects_; });
  }
  void TearDown() override {
    EXPECT_EQ(locks_, 0);
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    HelpersAllocTest::TearDown();
  }

  // Plants name.dat (the link count, then the data) and name.fix (the fix-ups, then the links).
  void Module(const std::string& name, const Words& data, const std::vector<std::pair<uint32_t, uint32_t>>& fixups,
              const std::vector<Link>& links, const std::string& tail = "") {
    // The link count goes in front of the data but does not become part of the loaded block. Four
    // data words make a file of 20 bytes and a block of 16, and data offset 0 is the word after
    // the count.
    tree_.Write("game/" + name + ".dat",
                Bytes({static_cast<uint32_t>(links.size())}) + Bytes(data, tail));
    // Only the fix-up count is stored in this file. The links follow the last fix-up without a
    // count of their own, because the .dat file holds it.
    Words fix = {static_cast<uint32_t>(fixups.size())};
    for (const auto& [kind, offset] : fixups) {
      fix.push_back(kind);
      fix.push_back(offset);
    }
    for (const Link& l : links) {
      fix.insert(fix.end(), {l.target_offset, l.target_kind, l.value_offset, l.value_kind});
    }
    tree_.Write("game/" + name + ".fix", Bytes(fix));
  }
  // Every name gets its own 0x100 bytes, so earlier names stay valid. Sixteen names fit in one
  // test before the area reaches kCells.
  uint32_t Name(const std::string& name) {
    const uint32_t at = kNames + 0x100 * names_++;
    PlantString(at, "game:\\" + name);
    return at;
  }
  uint32_t Load(const std::string& name, uint32_t slot) {
    return helpers::kLoadDataModule(Name(name), slot, kAllocBlock);
  }
  uint32_t Base(uint32_t slot) { return ReadU32(kBases + 4 * slot); }
  uint32_t End(uint32_t slot) { return ReadU32(kEnds + 4 * slot); }
  uint32_t UndoLog(uint32_t slot) { return ReadU32(kUndo + 8 * slot); }
  uint32_t UndoCount(uint32_t slot) { return ReadU32(kUndo + 8 * slot + 4); }
  bool Find(uint32_t address, uint32_t& slot, uint32_t& offset) {
    // The marker values show whether the lookup wrote its results: after a miss both cells must
    // still hold 0xEEEE.
    PlantU32(kCells, 0xEEEE);
    PlantU32(kCells + 4, 0xEEEE);
    const uint32_t found = helpers::kFindModuleByAddress(
        address, vdk::GuestPtr<vdk::be_u32>(kCells), vdk::GuestPtr<vdk::be_u32>(kCells + 4));
    slot = ReadU32(kCells);
    offset = ReadU32(kCells + 4);
    return found != 0;
  }
  // A module of four zero words in slot 1 and one of two words in the slot that links into it.
  void LinkedPair(uint32_t slot) {
    Module("a", {0, 0, 0, 0}, {}, {});
    // The fix-up adds slot 1's base to b's first word. The links then store b + 4 in a + 8 and b +
    // 8 in a + 12; b is eight bytes long, so the second value is exactly its end.
    Module("b", {0, 0}, {{1, 0}}, {{8, 1, 4, slot}, {12, 1, 8, slot}});
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_NE(Load("a", 1), 0u);
    ASSERT_NE(Load("b", slot), 0u);
  }

  tavo::test::TempTree tree_;
  int locks_ = 0;
  uint32_t mode_ = 1;
  uint8_t control_ = 0;
  int channel_selects_ = 0;
  std::vector<uint32_t> fatal_;
  uint32_t names_ = 0;
};

TEST_F(DataModulesTest, AModuleIsLoadedRelocatedAndSummed) {
  // Both fix-ups have kind 0, the slot being loaded, so the module is relocated against its own
  // base: 0x10 becomes base + 0x10 and 4 becomes base + 4. The tail byte makes the block 17 bytes
  // long.
  Module("m", {0x10, 0x4, 0x0, 0xAABBCCDD}, {{0, 0}, {0, 4}}, {}, "\x07");
  const uint32_t base = Load("m", 0);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(Base(0), base);
  EXPECT_EQ(End(0), base + 17);
  EXPECT_EQ(ReadU32(base), base + 0x10);
  EXPECT_EQ(ReadU32(base + 4), base + 4);
  EXPECT_EQ(ReadU32(base + 8), 0u);
  EXPECT_EQ(ReadU32(base + 12), 0xAABBCCDDu);
  EXPECT_EQ(ReadU8(base + 16), 7);
  // The sum is taken over the data as it stands in the file: the first two words count as 0x10 and
  // 4, not as the addresses they hold after relocation. The odd last byte is added as a plain 7.
  EXPECT_EQ(helpers::kGetModuleChecksum(), 0x10u + 4 + 0xAABBCCDD + 7);
  EXPECT_EQ(UndoLog(0), 0u);
  EXPECT_EQ(UndoCount(0), 0u);
  EXPECT_EQ(helpers::kGetModuleAddress(0, 12), base + 12);
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(DataModulesTest, ModulesAreLinkedLookedUpAndUnloaded) {
  LinkedPair(5);
  const uint32_t a = Base(1);
  const uint32_t b = Base(5);
  EXPECT_EQ(ReadU32(b), a);            // internal fix-up of kind 1
  EXPECT_EQ(ReadU32(a + 8), b + 4);    // links
  EXPECT_EQ(ReadU32(a + 12), End(5));  // a link may point at a module's end
  // Each applied link adds one entry of two words, the address changed and the word it held
  // before. The second entry therefore starts at log + 8.
  ASSERT_EQ(UndoCount(5), 2u);
  const uint32_t log = UndoLog(5);
  EXPECT_EQ(ReadU32(log), a + 8);
  EXPECT_EQ(ReadU32(log + 4), 0u);
  EXPECT_EQ(ReadU32(log + 8), a + 12);

  struct Case {
    uint32_t address;
    bool found;
    uint32_t slot, offset;
  };
  // The lookup treats a module as ending before its end address: b + 7 is found and End(5) is not,
  // although a link may point there.
  for (const Case& c : {Case{a, true, 1, 0}, Case{b + 7, true, 5, 7}, Case{End(5), false, 0, 0},
                        Case{End(1), false, 0, 0}, Case{a - 1, false, 0, 0}}) {
    uint32_t slot = 0, offset = 0;
    EXPECT_EQ(Find(c.address, slot, offset), c.found) << std::hex << c.address;
    EXPECT_EQ(slot, c.found ? c.slot : 0xEEEEu);
    EXPECT_EQ(offset, c.found ? c.offset : 0xEEEEu);
  }
  const helpers::LoadedBlock block = helpers::FindLoadedBlock(b + 1);
  EXPECT_TRUE(block.found);
  EXPECT_EQ(block.end, End(5));

  // Drops the blocks freed while loading, so that the list below holds only what the unload frees:
  // the module's block, then its log.
  freed_.clear();
  helpers::kUnloadModuleSlot(5);
  EXPECT_EQ(ReadU32(a + 8), 0u);
  EXPECT_EQ(ReadU32(a + 12), 0u);
  EXPECT_EQ(Base(5), 0u);
  EXPECT_EQ(UndoLog(5), 0u);
  ASSERT_EQ(freed_.size(), 2u);
  EXPECT_EQ(freed_[0].block, b);
  EXPECT_EQ(freed_[1].block, log);
  // The emptied slot (its end kept) holds no address any more.
  uint32_t slot = 0, offset = 0;
  // With a base of 0 and the old end kept, a bare range check would accept both of these
  // addresses.
  EXPECT_FALSE(Find(b + 1, slot, offset));
  EXPECT_FALSE(Find(0x100, slot, offset));
}

TEST_F(DataModulesTest, TheConditionalModeRestoresOnlyWordsStillPointingIntoTheModule) {
  struct Case {
    uint32_t slot;
    uint8_t control;
    bool restores_foreign;
  };
  // Among these cases the foreign word is left alone only for slot 5 with a control value of 1.
  // Slot 5 with 0, and slots 4 and 0 even with 1, restore every logged word.
  for (const Case c : {Case{5, 1, false}, Case{5, 0, true}, Case{4, 1, true}, Case{0, 1, true}}) {
    LinkedPair(c.slot);
    const uint32_t a = Base(1);
    PlantU32(a + 8, 0x1234);  // no longer the link's value
    control_ = c.control;
    helpers::kUnloadDataModule(c.slot, kFreeBlock);
    EXPECT_EQ(ReadU32(a + 8), c.restores_foreign ? 0u : 0x1234u) << c.slot;
    EXPECT_EQ(ReadU32(a + 12), 0u) << c.slot;  // the module's end is inside, inclusive
    // Slot 1 is emptied and the control value cleared so that the next round's LinkedPair loads
    // under the same conditions as the first.
    helpers::kUnloadDataModule(1, kFreeBlock);
    control_ = 0;
  }
}

TEST_F(DataModulesTest, KindsTwoAndThreeNameSlotsByTheAlternateMode) {
  // All the slots that a kind could select are filled, each with a different base, so a wrong
  // choice shows up as a wrong address.
  for (const uint32_t s : {2u, 3u, 4u, 7u}) {
    Module("s" + std::to_string(s), {s}, {}, {});
    ASSERT_NE(Load("s" + std::to_string(s), s), 0u);
  }
  struct Case {
    uint32_t mode, kind, slot;
  };
  for (const Case c : {Case{1, 2, 3}, Case{1, 3, 4}, Case{2, 2, 2}, Case{2, 3, 3}, Case{1, 7, 7}}) {
    mode_ = c.mode;
    Module("k", {0x8}, {{c.kind, 0}}, {});
    const uint32_t base = Load("k", 9);
    ASSERT_NE(base, 0u);
    // The offset 8 lies beyond the four bytes of the selected module. Only the place being patched
    // has to be inside a module; the sum written there is not limited.
    EXPECT_EQ(ReadU32(base), Base(c.slot) + 8) << c.mode << " " << c.kind;
  }
}

TEST_F(DataModulesTest, ADataFileOfFourBytesIsRefusedAndOfFiveLoadsOneByte) {
  tree_.Write("game/four.dat", Bytes({0}));
  tree_.Write("game/five.dat", Bytes({0}, "\x2A"));
  tree_.Write("game/five.fix", Bytes({0}));
  // Four bytes are just the link count, which leaves no data to load.
  EXPECT_EQ(Load("four", 3), 0u);
  EXPECT_EQ(Base(3), 0u);
  const uint32_t base = Load("five", 3);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(End(3), base + 1);
  EXPECT_EQ(ReadU8(base), 0x2A);
}

TEST_F(DataModulesTest, TheModuleFolderIsTriedLastAndAMissingFileShowsTheFatalScreen) {
  tree_.Write("game/alt/x.dat", Bytes({0, 0x99}));
  tree_.Write("game/alt/x.fix", Bytes({0}));
  // The name has no "game:" prefix and the file exists only under alt, so the load can succeed
  // only by putting the planted folder in front of the name.
  PlantString(kNames + 0x800, "x");
  const uint32_t base = helpers::kLoadDataModule(kNames + 0x800, 6, kAllocBlock);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(ReadU32(base), 0x99u);
  EXPECT_TRUE(fatal_.empty());

  EXPECT_EQ(Load("none", 7), 0u);
  // A missing data file ends the load at once, with no second message for the fix-up file.
  EXPECT_EQ(fatal_, (std::vector<uint32_t>{kDataMessage}));
  tree_.Write("game/nofix.dat", Bytes({0, 1}));
  EXPECT_EQ(Load("nofix", 7), 0u);
  EXPECT_EQ(fatal_, (std::vector<uint32_t>{kDataMessage, kFixupMessage}));
  // The data file was found this time, yet the slot stays empty because the module is not complete
  // without its fix-ups.
  EXPECT_EQ(Base(7), 0u);
}

TEST_F(DataModulesTest, CountsTheFixupFileCannotHoldRefuseTheModule) {
  struct Case {
    const char* what;
    Words data;  // the link count first
    Words fix;
  };
  // These files are written without Module(), which would store true counts. A log entry takes
  // eight bytes, so 0x20000000 links need 0x100000000 bytes, which is 0 in 32 bits.
  const Case cases[] = {
      {"internal count past the file", {0, 1, 2}, {1000, 0, 0}},
      {"link count past the file", {5, 1, 2}, {0}},
      {"link count whose log size wraps", {0x20000000, 1, 2}, {0}},
      {"empty fix-up file", {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    tree_.Write("game/h.dat", Bytes(c.data));
    tree_.Write("game/h.fix", Bytes(c.fix));
    alloc_sizes_.clear();
    EXPECT_EQ(Load("h", 8), 0u) << c.what;
    EXPECT_EQ(Base(8), 0u) << c.what;
    EXPECT_EQ(End(8), 0u) << c.what;
    EXPECT_EQ(UndoLog(8), 0u) << c.what;
    // The data takes 8 bytes and the largest fix-up file 12. A log for the claimed five links
    // would take 40, so this also shows that the count is checked before the log is allocated.
    for (const uint32_t size : alloc_sizes_)
      EXPECT_LE(size, 16u) << c.what;  // no undo log of the wrapped size
  }
}

TEST_F(DataModulesTest, FixupsAndLinksPatchOnlyInsideLoadedModules) {
  Module("a", {0, 0}, {}, {});
  ASSERT_NE(Load("a", 1), 0u);
  const uint32_t a = Base(1);
  constexpr uint32_t kStray = 0x82650000;
  PlantU32(kStray, 0x5151);
  PlantU32(a + 8, 0x6262);  // the bytes after module a
  // Both modules are eight bytes long. A word at offset 6 would run past the end, and 0xFFFFFFFC
  // would wrap to the word before the block. Slot 6 is empty, so with a base of 0 the offset
  // kStray would act as an absolute address. A value may lie at offset 8, the end, but not at 9.
  Module("m", {0x10, 0x20},
         {{300, 0}, {1, 6}, {1, 0xFFFFFFFC}, {6, 4}},
         {{kStray, 6, 0, 1}, {6, 1, 0, 1}, {0, 1, 0, 6}, {0, 1, 9, 1}, {4, 1, 8, 1}});
  const uint32_t m = Load("m", 2);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(ReadU32(m), 0x10u);      // kind 300 names no slot
  EXPECT_EQ(ReadU32(m + 4), 0x20u);  // slot 6 is empty
  EXPECT_EQ(ReadU32(kStray), 0x5151u);
  EXPECT_EQ(ReadU32(a + 8), 0x6262u);
  EXPECT_EQ(ReadU32(a), 0u);
  EXPECT_EQ(ReadU32(a + 4), a + 8);  // the one sound link: a's end
  // Refused links leave no entry, so unloading will not write to their targets.
  EXPECT_EQ(UndoCount(2), 1u);
  // A slot past the table is refused without touching the words after it.
  PlantU32(kBases + 4 * 250, 0x7777);
  Module("z", {1}, {}, {});
  EXPECT_EQ(Load("z", 250), 0u);
  EXPECT_EQ(ReadU32(kBases + 4 * 250), 0x7777u);
  helpers::kUnloadDataModule(250, kFreeBlock);
  EXPECT_EQ(ReadU32(kBases + 4 * 250), 0x7777u);
}

TEST_F(DataModulesTest, ReloadingASlotPutsBackWhatItsModuleChangedFirst) {
  LinkedPair(5);
  const uint32_t a = Base(1);
  // The old links must be undone before the new ones are made. Otherwise the new log would save
  // the first copy's address as the old value, and the unload would put that stale address back
  // into a.
  ASSERT_NE(Load("b", 5), 0u);  // loaded again over itself
  EXPECT_EQ(ReadU32(a + 8), Base(5) + 4);
  EXPECT_EQ(ReadU32(UndoLog(5) + 4), 0u);  // the word a held before any link
  helpers::kUnloadModuleSlot(5);
  EXPECT_EQ(ReadU32(a + 8), 0u);
  EXPECT_EQ(ReadU32(a + 12), 0u);
}

TEST_F(DataModulesTest, UnloadingPutsNothingBackIntoAModuleUnloadedBefore) {
  LinkedPair(5);
  const uint32_t a = Base(1);
  helpers::kUnloadModuleSlot(1);
  // Slot 5's log still names a + 8, but no loaded module holds that address now, so the unload
  // must leave the word to its new user.
  PlantU32(a + 8, 0xABAB);  // the freed block's memory, reused
  helpers::kUnloadModuleSlot(5);
  EXPECT_EQ(ReadU32(a + 8), 0xABABu);
}

TEST_F(DataModulesTest, TheSlotLoaderUsesTheModuleChannelAndEngineBlocks) {
  // The link joins the module to itself: the word at offset 0 receives the address of offset 4.
  // The fix-up file is then one count and one link, 4 + 16 = 20 bytes.
  Module("m", {1, 2, 3}, {}, {{0, 0, 4, 0}});
  alloc_sizes_.clear();
  const uint32_t base = helpers::kLoadModuleSlot(Name("m"), 0);
  ASSERT_NE(base, 0u);
  EXPECT_GE(channel_selects_, 1);
  ASSERT_GE(alloc_sizes_.size(), 3u);
  EXPECT_EQ(alloc_sizes_[0], 12u);  // the data
  EXPECT_EQ(alloc_sizes_[1], 20u);  // the fix-up file
  EXPECT_EQ(alloc_sizes_[2], 8u);   // the undo log of one link
  EXPECT_EQ(ReadU32(base), base + 4);
}

TEST_F(DataModulesTest, AnEmptySlotsAddressIsAnAssertion) {
  const tavo::test::LogCapture capture;
  // The assertion only logs a trap and the call goes on: an empty slot, or a number past the
  // table, counts as base 0, so the offset comes back unchanged.
  EXPECT_EQ(helpers::kGetModuleAddress(11, 0x20), 0x20u);
  EXPECT_EQ(helpers::kGetModuleAddress(400, 0x20), 0x20u);
  int traps = 0;
  for (const std::string& line : capture.Lines())
    traps += line.find("tw/td trap hit (type 22)") != std::string::npos;
  EXPECT_EQ(traps, 2);
}

}  // namespace
