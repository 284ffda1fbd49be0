// The level loader's small routines: the stream readers, the saved transforms put back, moving a
// scene node under a new parent, the loaded-file slot queries and the callback runner.
#include "resource/level/level_load_api.h"
#include "resource_level_loader_fixture.h"
#include "support/log_capture.h"

namespace tavo::resource::level::test {
namespace {

constexpr uint32_t kBlock = 0x41400000;
// The guest word that holds the stream cursor. The readers take its address, not its value, so
// each check reads the word again to see how far the cursor moved.
constexpr uint32_t kCell = 0x40C00000;
constexpr uint32_t kDestination = 0x40C00100;

using RoutinesTest = LevelTest;

// Type 195 has records of 12 bytes. The cursor advances by count times 12 in every case here, even
// when nothing is copied, so a caller goes on at the next field of the stream.
TEST_F(RoutinesTest, ReadLevelRecordsCopiesOrSkipsInsideItsBlock) {
  Bytes file;
  // Each byte holds its own offset in the block, so a copied value tells where it came from.
  for (int i = 0; i < 64; ++i) file.U8(static_cast<uint8_t>(i));
  PlantBlock(1, kBlock, file);
  struct Case {
    uint32_t type, count, cursor, destination;
    uint32_t advanced;
    bool copied;
  };
  // The last case starts at byte 8 and asks for 60 bytes, which would end at 68 in a block of 64.
  const Case cases[] = {
      {195, 2, kBlock + 4, kDestination, 24, true},     // 2 x 12 bytes from byte 4
      {195, 2, kBlock + 4, 0, 24, false},               // skipped by the same amount
      {195, 0, kBlock + 4, kDestination, 0, false},     // nothing
      {195, 5, kBlock + 8, kDestination, 60, false},    // past the block's end: not copied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    PlantBytes(kDestination, std::vector<uint8_t>(64, 0xEE));
    PlantU32(kCell, c.cursor);
    kReadLevelRecords(c.type, c.count, vdk::GuestPtr<vdk::be_u32>(kCell), c.destination);
    EXPECT_EQ(ReadU32(kCell), c.cursor + c.advanced);
    EXPECT_EQ(ReadU8(kDestination), c.copied ? 4 : 0xEE);
    // With the cursor at byte 4, the 24 copied bytes are the values 4 to 27. The byte after them
    // keeps the 0xEE filler, so nothing is written beyond the records.
    EXPECT_EQ(ReadU8(kDestination + 23), c.copied ? 27 : 0xEE);
    EXPECT_EQ(ReadU8(kDestination + 24), 0xEE);
  }
}

TEST_F(RoutinesTest, AlignStreamCursorMovesUpToTheMultiple) {
  // A cursor already on a multiple stays put: 8 stays 8, while 5 goes up to 8 and 9 to 10.
  for (const auto [from, n, to] : {std::array<uint32_t, 3>{5, 4, 8}, {8, 4, 8}, {9, 2, 10}}) {
    PlantU32(kCell, from);
    AlignStreamCursor(vdk::GuestPtr<vdk::be_u32>(kCell), n);
    EXPECT_EQ(ReadU32(kCell), to);
  }
  // A multiple of 0 is reported as a trap in the log, and the cursor keeps its value.
  tavo::test::LogCapture log;
  PlantU32(kCell, 5);
  AlignStreamCursor(vdk::GuestPtr<vdk::be_u32>(kCell), 0);
  EXPECT_EQ(ReadU32(kCell), 5u);
  EXPECT_TRUE(log.Contains("tw/td trap hit (type 0)"));
}

// The path to the first place is object +4 to the record, the record's first word to the
// transform, then 24 bytes in. The second place is the address in the object's word +36.
TEST_F(RoutinesTest, RestoreLevelTransformsCopiesEachEntryToBothPlaces) {
  constexpr uint32_t kObject = 0x40C01000, kRecord = 0x40C01100, kTransform = 0x40C01200;
  constexpr uint32_t kCopy = 0x40C01400;
  PlantU32(kObject + 4, kRecord);
  PlantU32(kObject + 36, kCopy);
  PlantU32(kRecord, kTransform);
  // One saved entry: its first word is the object's address and the 84 bytes of the transform
  // follow.
  PlantU32(0x82B3CD94, 1);
  PlantU32(0x82B70000, kObject);
  PlantBytes(0x82B70000 + 4, std::vector<uint8_t>(84, 0x5A));
  RestoreLevelTransforms();
  // One byte more than the transform is read, and it must still be 0, so the copy ends at 84
  // bytes.
  EXPECT_EQ(ReadBytes(kTransform + 24, 85), [] {
    std::vector<uint8_t> v(84, 0x5A);
    v.push_back(0);
    return v;
  }());
  EXPECT_EQ(ReadBytes(kCopy, 84), std::vector<uint8_t>(84, 0x5A));
  // An object address outside guest memory is passed over.
  PlantU32(0x82B70000, 0x10000000);
  RestoreLevelTransforms();
}

// The words of a node used here are first child +8, last child +12, child count +16, next sibling
// +20, previous sibling +24 and parent +28. The new parent is the first argument, and the result
// is its new child count.
TEST_F(RoutinesTest, AppendChildNodeMovesTheOnlyChildAndCounts) {
  constexpr uint32_t kOld = 0x40C02000, kNew = 0x40C02100, kNode = 0x40C02200, kFirst = 0x40C02300;
  PlantU32(kOld + 8, kNode);
  PlantU32(kOld + 12, kNode);
  PlantU32(kOld + 16, 1);
  PlantU32(kNode + 28, kOld);
  PlantU32(kNew + 8, kFirst);
  PlantU32(kNew + 12, kFirst);
  PlantU32(kNew + 16, 1);
  PlantU32(kFirst + 28, kNew);
  EXPECT_EQ(AppendChildNode(vdk::GuestPtr<engine::scene::SceneNode>(kNew), vdk::GuestPtr<engine::scene::SceneNode>(kNode)), 2u);
  // The moved node was the old parent's only child, so both of its child links and its count must
  // go to 0.
  EXPECT_EQ(ReadU32(kOld + 8), 0u);
  EXPECT_EQ(ReadU32(kOld + 12), 0u);
  EXPECT_EQ(ReadU32(kOld + 16), 0u);
  EXPECT_EQ(ReadU32(kFirst + 20), kNode);
  EXPECT_EQ(ReadU32(kNode + 24), kFirst);
  EXPECT_EQ(ReadU32(kNode + 28), kNew);
  EXPECT_EQ(ReadU32(kNew + 12), kNode);
  // A node without a parent goes to the end of an empty parent's children.
  constexpr uint32_t kLone = 0x40C02400, kEmpty = 0x40C02500;
  EXPECT_EQ(AppendChildNode(vdk::GuestPtr<engine::scene::SceneNode>(kEmpty), vdk::GuestPtr<engine::scene::SceneNode>(kLone)), 1u);
  EXPECT_EQ(ReadU32(kEmpty + 8), kLone);
  EXPECT_EQ(ReadU32(kEmpty + 12), kLone);
  EXPECT_EQ(ReadU32(kLone + 24), 0u);
}

// Slot 1 answers as the snapshot slot, and slots 2 and 3 as level buffers 1 and 2. Each block is
// 16 bytes long and its end is exclusive: 0x4100010F is inside slot 1, 0x41000110 is not.
TEST_F(RoutinesTest, SlotQueriesAnswerBySlot) {
  for (uint32_t slot = 0; slot < 6; ++slot) {
    Bytes file;
    file.Fill(16, 0);
    PlantBlock(slot, 0x41000000 + 0x100 * slot, file);
  }
  struct Case {
    uint32_t address, snapshot, level_buffer;
  };
  const Case cases[] = {
      {0x41000100, 1, 0}, {0x4100010F, 1, 0}, {0x41000110, 0, 0}, {0x41000200, 0, 1},
      {0x41000300, 0, 2}, {0x41000500, 0, 0}, {0x41000000, 0, 0}, {0x50000000, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInSnapshotSlot(c.address), c.snapshot) << std::hex << c.address;
    EXPECT_EQ(GetLevelBufferIndex(c.address), c.level_buffer) << std::hex << c.address;
  }
}

// The routine runs only when the first word is set and the second is 0. Its double calls the
// runner again, so the count of 1 in the last case shows that the nested call did not run it a
// second time.
TEST_F(RoutinesTest, TheLoaderCallbackNeverEntersItself) {
  constexpr uint32_t kWords = 0x82B76800, kRoutine = 0x82500000;
  int calls = 0;
  RegisterDouble<void()>(kRoutine, [&] {
    ++calls;
    RunLoaderCallback();  // from inside: returns at once
  });
  PlantU32(kWords + 8, kRoutine);
  struct Case {
    uint32_t first, second;
    int calls;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{1, 0, 1}}) {
    calls = 0;
    // Both words are planted anew for each case, so no case depends on what an earlier run left in
    // them.
    PlantU32(kWords, c.first);
    PlantU32(kWords + 4, c.second);
    RunLoaderCallback();
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(RoutinesTest, RecordAccessors) {
  PlantU32(kDestination, 0x11223344);
  PlantU32(kDestination + 4, 0x55667788);
  EXPECT_EQ(ReadWordAt0(kDestination), 0x11223344u);
  EXPECT_EQ(ReadWordAt4(kDestination), 0x55667788u);
  WriteFloatAt72(kDestination, 2.5f);
  EXPECT_EQ(ReadFloat(kDestination + 72), 2.5f);
  LevelLoaderNoOp();
}

}  // namespace
}  // namespace tavo::resource::level::test
