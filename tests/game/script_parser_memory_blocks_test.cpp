// The parser's memory blocks: selection, allocation in a block's pool or the
// general allocator, the byte counters, error 18 with the memory manager's own
// report withdrawn, block set-up, the module number and the heap's life, and
// the record and named-entry block settings.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kCurrentPool = kMemoryStateAddress + 3;
constexpr uint32_t kRequestedBlock = kMemoryStateAddress + 4;
constexpr uint32_t kRecordBlock = kMemoryStateAddress + 5;
constexpr uint32_t kNamedEntryBlock = kMemoryStateAddress + 6;
constexpr uint32_t BlockSize(uint32_t b) {
  return kMemoryStateAddress + 8 + 4 * b;
}
constexpr uint32_t Counter(uint32_t b) {
  return kMemoryStateAddress + 44 + 4 * b;
}
// The error records' table (8-byte slots: code, module, spare, context).
constexpr uint32_t kErrorTable = 0x82C8C760;

class MemoryBlocksTest : public ParserTest {
 protected:
  // The pool record of block b of the parser's heap: start (0xFFFFFFFF unused)
  // and last byte.
  std::pair<uint32_t, uint32_t> Pool(uint32_t b) const {
    const uint32_t records = engine::memory::HeapRecords(kParserModuleNumber).address();
    return {ReadU32(records + 16 * b), ReadU32(records + 16 * b + 4)};
  }
  bool InPool(uint32_t b, uint32_t address) const {
    const auto [start, last] = Pool(b);
    return start != 0xFFFFFFFF && address >= start && address <= last;
  }
  uint32_t Alloc(uint32_t size) {
    return RunRecoverable(0u, [&] { return ParserAlloc(size); });
  }
};

TEST_F(MemoryBlocksTest, SelectionNamesAPoolOnlyForABlockThatIsSetUp) {
  SetUpBlocks({0, 0x1000, 0, 0, 0, 0, 0, 0, 0x800});
  struct Case {
    uint8_t block;
    uint8_t pool;
  };
  for (const Case c :
       {Case{1, 1}, Case{8, 8}, Case{0, 255}, Case{2, 255}, Case{9, 255}, Case{255, 255}}) {
    SelectMemoryBlock(c.block);
    EXPECT_EQ(ReadU8(kCurrentPool), c.pool) << int{c.block};
    EXPECT_EQ(ReadU8(kRequestedBlock), c.block);
  }
}

TEST_F(MemoryBlocksTest, AllocationsComeFromTheBlocksPoolOrTheGeneralAllocator) {
  SetUpBlocks({0, 0x1000, 0, 0, 0, 0, 0, 0, 0});
  SelectMemoryBlock(1);
  const uint32_t pooled = Alloc(40);
  SelectMemoryBlock(2);
  const uint32_t general = Alloc(40);
  EXPECT_TRUE(InPool(1, pooled));
  EXPECT_NE(general, 0u);
  EXPECT_FALSE(InPool(1, general));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(MemoryBlocksTest, BytesAreCountedUnderTheRequestedBlockNumber) {
  const struct {
    uint8_t block;
    uint32_t size;
  } allocations[] = {{0, 100}, {0, 20}, {3, 7}, {9, 11}, {255, 13}};
  for (const auto& a : allocations) {
    SelectMemoryBlock(a.block);
    Alloc(a.size);
  }
  EXPECT_EQ(ReadU32(Counter(0)), 120u);
  EXPECT_EQ(ReadU32(Counter(3)), 7u);
  EXPECT_EQ(ReadU32(Counter(9)), 11u);
  EXPECT_EQ(ReadU32(Counter(255)), 13u);
  EXPECT_EQ(GetMemoryBlockBytes(0, 3), 127u);
  EXPECT_EQ(GetMemoryBlockBytes(0, 255), 151u);
  EXPECT_EQ(GetMemoryBlockBytes(4, 8), 0u);
  EXPECT_EQ(GetMemoryBlockBytes(2, 1), 0u);
  EXPECT_EQ(GetMemoryBlockBytes(250, 100000), 13u) << "the counters end at block 255";
}

TEST_F(MemoryBlocksTest, ReallocationKeepsTheContentsAndCountsTheGrowth) {
  SelectMemoryBlock(4);
  const uint32_t block = Alloc(8);
  PlantU32(block, 0x11223344);
  PlantU32(block + 4, 0x55667788);
  const uint32_t grown = RunRecoverable(0u, [&] { return ParserRealloc(block, 808, 800); });
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(ReadU32(grown), 0x11223344u);
  EXPECT_EQ(ReadU32(grown + 4), 0x55667788u);
  EXPECT_EQ(ReadU32(Counter(4)), 808u);
}

TEST_F(MemoryBlocksTest, AFreedBlockGoesBackToItsPool) {
  SetUpBlocks({0, 0, 64, 0, 0, 0, 0, 0, 0});
  SelectMemoryBlock(2);
  const uint32_t first = Alloc(40);
  ASSERT_TRUE(InPool(2, first));
  SelectMemoryBlock(2);
  ParserFree(first);
  SelectMemoryBlock(2);
  EXPECT_EQ(Alloc(40), first) << "the pool had room for one block only";
  EXPECT_TRUE(errors_.empty());
}

TEST_F(MemoryBlocksTest, AnExhaustedPoolRaisesError18AndOnlyTheParsersErrorRemains) {
  SetUpBlocks({0, 0, 64, 0, 0, 0, 0, 0, 0});
  SelectMemoryBlock(2);
  uint32_t line = 0;
  const uint32_t result = RunRecoverable(0xBADu, [&] {
    line = __LINE__ + 1;
    return ParserAlloc(1000);
  });
  EXPECT_EQ(result, 0xBADu);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].code, 18u);
  EXPECT_EQ(errors_[0].source_file, "script_parser_memory_blocks_test.cpp");
  EXPECT_EQ(errors_[0].source_line, line) << "the allocating statement's line";
  EXPECT_EQ(errors_[0].location, "");
  EXPECT_EQ(errors_[0].context, "");
  EXPECT_EQ(ReadU16(kErrorTable), 0u) << "the memory manager's report was withdrawn";
}

TEST_F(MemoryBlocksTest, TheFailureSwitchFailsTheNthAttemptOnly) {
  const uint64_t before = AllocationAttempts();
  FailAllocation(3);
  std::vector<uint32_t> results;
  for (int i = 0; i < 5; ++i)
    results.push_back(RunRecoverable(0xBADu, [] { return ParserAlloc(16) != 0 ? 1u : 0u; }));
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 0xBAD, 1, 1}));
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(AllocationAttempts() - before, 5u);
}

TEST_F(MemoryBlocksTest, AFailedReallocationKeepsTheBlock) {
  SelectMemoryBlock(0);
  const uint32_t block = Alloc(8);
  PlantU32(block, 0xCAFEF00D);
  FailAllocation(1);
  EXPECT_EQ(RunRecoverable(0xBADu, [&] { return ParserRealloc(block, 4000, 3992); }), 0xBADu);
  EXPECT_EQ(ReadU32(block), 0xCAFEF00Du);
  SelectMemoryBlock(0);
  ParserFree(block);  // still a valid block of the general allocator
}

TEST_F(MemoryBlocksTest, SetupLeavesZeroSizedBlocksForLaterAndKeepsBlocksSetUp) {
  SetUpBlocks({0x400, 0, 0x800, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadU32(BlockSize(0)), 0x400u);
  EXPECT_EQ(ReadU32(BlockSize(1)), 0u);
  EXPECT_EQ(Pool(1).first, 0xFFFFFFFFu);
  const auto pool0 = Pool(0);
  EXPECT_EQ(pool0.second - pool0.first + 1, 0x400u);

  SetUpBlocks({0x2000, 0x100, 0x2000, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadU32(BlockSize(0)), 0x400u) << "a block set up keeps its size";
  EXPECT_EQ(Pool(0), pool0) << "and its pool";
  EXPECT_EQ(ReadU32(BlockSize(1)), 0x100u) << "a block not set up is set up now";
  EXPECT_NE(Pool(1).first, 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(BlockSize(2)), 0x800u);
}

TEST_F(MemoryBlocksTest, InitialisationObtainsTheModuleNumberOnceAndCreatesTheHeap) {
  EXPECT_EQ(ParserHeap(), kParserModuleNumber);
  EXPECT_EQ(ReadU8(kMemoryStateAddress), 1u) << "a number is set";
  EXPECT_EQ(ReadU8(kMemoryStateAddress + 1), kParserModuleNumber);
  EXPECT_EQ(ReadU8(kMemoryStateAddress + 2), 1u) << "registration done";
  EXPECT_EQ(engine::memory::HeapPoolCount(kParserModuleNumber), 9u);
  EXPECT_EQ(ReadU8(kCurrentPool), 255u);
  EXPECT_EQ(ReadU8(kRecordBlock), 0u);
  EXPECT_EQ(ReadU8(kNamedEntryBlock), 0u);

  ResetParser();
  EXPECT_FALSE(engine::memory::HeapRecords(kParserModuleNumber));
  InitParser();
  EXPECT_EQ(ParserHeap(), kParserModuleNumber) << "the same number is reused";
  EXPECT_TRUE(engine::memory::HeapRecords(kParserModuleNumber)) << "the heap is created anew";
  EXPECT_EQ(ReadU16(kErrorTable), 0u) << "nothing reported";
}

TEST_F(MemoryBlocksTest, APendingRegistrationWithANumberPresentIsReportedAndKeepsTheNumber) {
  ResetParser();
  PlantU8(kMemoryStateAddress + 1, 6);  // a number present
  PlantU8(kMemoryStateAddress + 2, 0);  // registration pending
  InitParserMemory();
  EXPECT_EQ(ParserHeap(), 6u);
  EXPECT_EQ(ReadU16(kErrorTable), 4u) << "code 4";
  EXPECT_EQ(ReadU8(kErrorTable + 2), kEngineModuleNumber) << "under the engine's module";
  EXPECT_EQ(ReadU32(kErrorTable + 4), 0u) << "context 0";
  EXPECT_EQ(ReadU8(kMemoryStateAddress + 2), 1u);
}

TEST_F(MemoryBlocksTest, InitialisationClearsTheBlocksButNotTheCountersAbove8) {
  SetUpBlocks({0, 0x100, 0, 0, 0, 0, 0, 0, 0});
  SelectMemoryBlock(3);
  Alloc(5);
  SelectMemoryBlock(200);
  Alloc(6);
  SetRecordMemoryBlock(4);
  ResetParser();
  InitParser();
  EXPECT_EQ(ReadU32(BlockSize(1)), 0u);
  EXPECT_EQ(ReadU32(Counter(3)), 0u);
  EXPECT_EQ(ReadU32(Counter(200)), 6u);
  EXPECT_EQ(ReadU8(kRecordBlock), 0u);
}

TEST_F(MemoryBlocksTest, TheBlockSettersStoreTheLowByte) {
  SetRecordMemoryBlock(0x1203);
  SetNamedEntryMemoryBlock(0xFF07);
  EXPECT_EQ(ReadU8(kRecordBlock), 3u);
  EXPECT_EQ(ReadU8(kNamedEntryBlock), 7u);
  EXPECT_EQ(GetRecordMemoryBlock(), 3u);
  EXPECT_EQ(GetNamedEntryMemoryBlock(), 7u);
}

TEST_F(MemoryBlocksTest, HeapStatisticsPrintALinePerPool) {
  SetUpBlocks({0, 0x100, 0, 0, 0, 0, 0, 0, 0});
  DumpParserHeapStats();
  ASSERT_EQ(debug_texts_.size(), 9u);
  EXPECT_EQ(debug_texts_[0], "heap 2 pool 0: unused");
  const auto [start, last] = Pool(1);
  EXPECT_EQ(debug_texts_[1],
            fmt::format("heap 2 pool 1: {:08X}-{:08X}, 256 bytes free", start, last));
}

}  // namespace
}  // namespace tavo::script::parser::test

// ---- Releases across the tables ----------------------------------------------------------------

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kTableSize = 1220;

class BlockReleaseTest : public MemoryBlocksTest {
 protected:
  void SetUp() override {
    MemoryBlocksTest::SetUp();
    table_ = Scratch(kTableSize);
    RegisterNamedEntryTable(Table());
  }
  vdk::GuestPtr<NamedEntryTable> Table() const { return vdk::GuestPtr<NamedEntryTable>(table_); }
  // An entry named name made in block.
  uint32_t Make(std::string_view name, uint8_t block) {
    SetNamedEntryMemoryBlock(block);
    return CreateNamedEntry(Table(), Str(name), 0x100, 1).address();
  }
  uint32_t Find(std::string_view name) { return FindNamedEntry(Table(), Str(name)).address(); }
  uint32_t EntryCount() const { return ReadU32(table_ + 8 + 4); }
  uint32_t EntryCapacity() const { return ReadU32(table_ + 8 + 8); }

  uint32_t table_ = 0;
};

TEST_F(BlockReleaseTest, ReleasingAPooledBlockForgetsItsItemsAndDestroysThePool) {
  SetUpBlocks({0, 0, 0, 0x4000, 0, 0, 0, 0, 0});
  Make("a", 3);
  const uint32_t kept = Make("kept", 0);
  Make("b", 3);
  ASSERT_TRUE(InPool(3, Find("a")));

  ReleaseMemoryBlocks(3, 3);

  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadU32(BlockSize(3)), 0u);
  EXPECT_EQ(Pool(3).first, 0xFFFFFFFFu) << "the pool is destroyed";
  EXPECT_EQ(Find("a"), 0u);
  EXPECT_EQ(Find("b"), 0u);
  EXPECT_EQ(Find("kept"), kept);
  EXPECT_EQ(EntryCount(), 1u) << "compacted";
  EXPECT_EQ(EntryCapacity(), 1u);
  EXPECT_EQ(ReadU32(kept), 0u) << "renumbered";
}

TEST_F(BlockReleaseTest, ReleasingABlockWithoutAPoolFreesItsItemsOneByOne) {
  Make("a", 3);
  const uint32_t kept = Make("kept", 5);
  ReleaseMemoryBlocks(3, 4);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Find("a"), 0u);
  EXPECT_EQ(Find("kept"), kept);
  EXPECT_EQ(EntryCount(), 1u);
  // The freed entries went back to the general allocator: the checking heap (TearDown) and a
  // reset that frees everything else find no block freed twice.
  ResetParser();
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BlockReleaseTest, ARangeEndingBelowItsStartOnlyCompacts) {
  SetUpBlocks({0, 0, 0, 0x4000, 0, 0, 0, 0, 0});
  const uint32_t a = Make("a", 3);
  const uint32_t b = Make("b", 3);
  DeleteNamedEntry(Table(), vdk::GuestPtr<NamedEntry>(a));
  ReleaseMemoryBlocks(5, 2);
  EXPECT_EQ(ReadU32(BlockSize(3)), 0x4000u) << "nothing released";
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_EQ(Find("b"), b);
  EXPECT_EQ(ReadU32(b), 0u);
}

TEST_F(BlockReleaseTest, TheWholeResetThenInitialisationReusesTheModuleWithAFreshHeap) {
  SetUpBlocks({0x1000, 0x1000, 0, 0, 0, 0, 0, 0, 0});
  Make("a", 1);
  ResetParser();
  EXPECT_FALSE(engine::memory::HeapRecords(kParserModuleNumber));
  EXPECT_EQ(ReadBytes(kTableRegistryAddress, 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(ReadBytes(table_ + 8, kTableSize - 8), std::vector<uint8_t>(kTableSize - 8, 0));
  InitParser();
  EXPECT_EQ(ParserHeap(), kParserModuleNumber);
  EXPECT_EQ(Pool(0).first, 0xFFFFFFFFu) << "a fresh heap without pools";
  EXPECT_EQ(ReadU32(BlockSize(0)), 0u);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BlockReleaseTest, ABlockWhosePoolCouldNotBeCreatedUsesTheGeneralAllocator) {
  SetUpBlocks({0, 0, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0});  // more than the C runtime's heap holds
  EXPECT_EQ(ReadU32(BlockSize(2)), 0x7FFFFFF0u) << "the size stays set";
  EXPECT_EQ(Pool(2).first, 0xFFFFFFFFu);
  SelectMemoryBlock(2);
  EXPECT_EQ(ReadU8(kCurrentPool), 255u);
  Make("a", 2);
  EXPECT_NE(Find("a"), 0u);
  ReleaseMemoryBlocks(2, 2);
  EXPECT_EQ(Find("a"), 0u);
  EXPECT_EQ(ReadU32(BlockSize(2)), 0u);
  EXPECT_TRUE(errors_.empty());
  // The entry and its name were freed one by one: the checking heap finds nothing (TearDown).
}

TEST_F(BlockReleaseTest, AFailureInsideAReleaseEndsItEarly) {
  SetUpBlocks({0, 0, 0, 0x4000, 0, 0, 0, 0, 0});
  Make("a", 3);
  Make("b", 0);
  FailAllocation(1);  // the first shrink of the compaction
  ReleaseMemoryBlocks(3, 3);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(ReadU32(BlockSize(3)), 0u) << "the pools went before the compaction";
  EXPECT_NE(Find("b"), 0u);
}

}  // namespace
}  // namespace tavo::script::parser::test
