// The data template: construction, buffers, references, instances, the header record, its stored
// form in both byte orders and by version, and hostile records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound_objects_template_fixture.h"

namespace tavo::sound::objects::test {
namespace {

// Template offsets.
constexpr uint32_t kName = 20;
// Nonzero once a record's data has been loaded; a failed load leaves it 0.
constexpr uint32_t kHasData = 24;
constexpr uint32_t kTable = 28;
// 24 words from +32 to +127. The data offset at +96 is word 16 of them and the data length at +100
// is word 17, which is why the samples set format[16] and format[17].
constexpr uint32_t kFormat = 32;
constexpr uint32_t kDataOffset = 96;
constexpr uint32_t kDataLength = 100;
constexpr uint32_t kTableCount = 128;
constexpr uint32_t kMapHead = 132;
constexpr uint32_t kMapCount = 140;
constexpr uint32_t kRefHead = 284;
constexpr uint32_t kRefCount = 288;
constexpr uint32_t kData = 292;
constexpr uint32_t kMode = 296;

class DataTemplateTest : public SoundTemplatesTest {
 protected:
  void TearDown() override {
    // The template goes before the base fixture is torn down. A test that deletes it must set
    // template_ to 0 or call Make again, or this would delete it twice.
    if (template_ != 0) DeleteObject(template_);
    SoundTemplatesTest::TearDown();
  }

  // Remembers one template at a time, so a second call without a delete in between loses the
  // first.
  uint32_t Make() { return template_ = NewDataTemplate(); }
  // The cut is the position at which the stream ends early; the default lies beyond any sample, so
  // the whole record is read.
  bool Read(const Bytes& bytes, uint32_t cut = 0xFFFFFFFF) {
    return ReadFrom<kSoundDataTemplateRead>(template_, bytes, cut);
  }
  Bytes Written() {
    kSoundDataTemplateWrite(template_, kStream);
    return TakeWritten();
  }
  // The ids of the references in list order.
  std::vector<uint64_t> RefIds() {
    std::vector<uint64_t> ids;
    const uint32_t head = ReadU32(template_ + kRefHead);
    // The list is a ring through its head: next at +0, previous at +4, and the id's record at +8
    // with the id at +4 inside it. The limit of 64 ends the walk if a broken list never returns to
    // the head.
    for (uint32_t node = ReadU32(head); node != head && ids.size() < 64; node = ReadU32(node)) {
      ids.push_back(ReadU64(ReadU32(node + 8) + 4));
    }
    return ids;
  }

  static DataTemplateFields Loaded() {
    DataTemplateFields f;
    f.id = 0xABCDEF0012345678ull;
    f.format[0] = 3;
    // Offset 2 plus length 4 gives the 6 bytes of data below, and table_count matches the three
    // 16-bit values. Change them together.
    f.format[1] = 5;
    f.format[16] = 2;
    f.format[17] = 4;
    f.format[23] = 0x77777777;
    f.mode_word = 0x00001234;
    f.table_count = 3;
    f.data = {1, 2, 3, 4, 5, 6};
    f.table = {0x0102, 0xA0B0, 0xFFFF};
    // The repeated id is deliberate: the list keeps duplicates and their order.
    f.refs = {0x5555, 0x6666, 0x5555};
    return f;
  }

  uint32_t template_ = 0;
};

TEST_F(DataTemplateTest, NewTemplateHoldsNothing) {
  const uint32_t t = Make();
  ASSERT_NE(t, 0u);
  EXPECT_EQ(ReadU32(t), kDataTable);
  EXPECT_EQ(ReadU8(t + kHasData), 0);
  EXPECT_EQ(ReadU32(t + kTable), 0u);
  // An offset of -1 stands for no data block, so a new template has a data size of 0.
  EXPECT_EQ(ReadU32(t + kDataOffset), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(t + kTableCount), 0u);
  EXPECT_NE(ReadU32(t + kMapHead), 0u);
  EXPECT_EQ(ReadU32(t + kMapCount), 0u);
  EXPECT_EQ(ReadU32(t + kRefCount), 0u);
  const uint32_t head = ReadU32(t + kRefHead);
  EXPECT_EQ(ReadU32(head), head);
  EXPECT_EQ(ReadU32(head + 4), head);
  EXPECT_EQ(ReadU32(t + kData), 0u);
  EXPECT_EQ(ReadU32(t + kMode), 0u);
  EXPECT_EQ(kSoundDataTemplateGetClassEntry(t), kDataRecord);
  EXPECT_EQ(kGetSoundDataTemplateClassEntry(), kDataRecord);
}

// One header and the sizes it must give: offset plus length for the data, or 0 when the offset is
// -1, and two bytes per table entry.
struct SizeCase {
  uint32_t offset, length, table_count;
  uint32_t data_size, table_bytes;
};

TEST_F(DataTemplateTest, BufferSizesFollowTheHeader) {
  const std::vector<SizeCase> cases = {
      {0xFFFFFFFF, 100, 0, 0, 0},  // no data block whatever the length says
      {16, 100, 0, 116, 0},
      {0xFFFFFFFF, 0, 0x80000001, 0, 0},  // twice the count wraps: no table
      {0, 8, 3, 8, 6},                    // the copies below use this one
  };
  Make();
  // Each round allocates over the one before. The third expects no data block after the second
  // made one of 116 bytes, so allocating must first drop the old buffers.
  for (const SizeCase& c : cases) {
    PlantU32(template_ + kDataOffset, c.offset);
    PlantU32(template_ + kDataLength, c.length);
    PlantU32(template_ + kTableCount, c.table_count);
    EXPECT_EQ(kSoundDataTemplateGetDataSize(template_), c.data_size);
    kSoundDataTemplateAllocBuffers(template_);
    EXPECT_EQ(ReadU32(template_ + kData) != 0, c.data_size != 0) << c.offset;
    EXPECT_EQ(ReadU32(template_ + kTable) != 0, c.table_bytes != 0) << c.offset;
  }
  // SetData and the two table copies move exactly the sizes the header gives.
  const uint32_t source = values::test::kScratch + 0x40;
  // Nine bytes for an 8-byte block, so the source holds more than a correct copy takes.
  PlantBytes(source, Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1});
  kSoundDataTemplateSetData(template_, source);
  EXPECT_EQ(ReadBytes(ReadU32(template_ + kData), 8), (Bytes{9, 8, 7, 6, 5, 4, 3, 2}));
  kSoundDataTemplateSetTable(template_, source);
  const uint32_t out = values::test::kScratch + 0x60;
  // Filled with 0xEE so that the last two bytes show whether the 6-byte table copy runs on too
  // far.
  PlantBytes(out, Bytes(8, 0xEE));
  SoundDataTemplateCopyTable(vdk::GuestPtr<SoundDataTemplate>{template_}, out);
  EXPECT_EQ(ReadBytes(out, 8), (Bytes{9, 8, 7, 6, 5, 4, 0xEE, 0xEE}));
  EXPECT_EQ(kSoundDataTemplateGetData(template_), ReadU32(template_ + kData));
  kSoundDataTemplateFreeBuffers(template_);
  EXPECT_EQ(ReadU32(template_ + kData), 0u);
  EXPECT_EQ(ReadU32(template_ + kTable), 0u);
}

TEST_F(DataTemplateTest, ModeReplacesTheLowThreeBitsAndClearsTheHighHalf) {
  Make();
  // The low half 0x5678 has its low three bits clear, so mode 5 gives 0x567D; the high half 0x1234
  // is dropped.
  PlantU32(template_ + kMode, 0x12345678);
  kSoundDataTemplateSetMode(template_, 5);
  EXPECT_EQ(ReadU32(template_ + kMode), 0x0000567Du);
}

TEST_F(DataTemplateTest, ReferencesKeepOrderAndDuplicatesAndRemoveTheFirstMatch) {
  Make();
  for (const uint64_t id : {0x10ull, 0x20ull, 0x10ull}) {
    kSoundDataTemplateAddRef(template_, IdCell(id));
  }
  EXPECT_EQ(RefIds(), (std::vector<uint64_t>{0x10, 0x20, 0x10}));
  // Both entries for 0x10 share one registry record, which counts them. Removing one must lower
  // the count to 1 and not release the record.
  EXPECT_EQ(RefCount(0x10), 2);
  // Removing an id that is not in the list changes nothing.
  kSoundDataTemplateRemoveRef(template_, IdCell(0x99));
  EXPECT_EQ(ReadU32(template_ + kRefCount), 3u);
  kSoundDataTemplateRemoveRef(template_, IdCell(0x10));
  EXPECT_EQ(RefIds(), (std::vector<uint64_t>{0x20, 0x10}));
  EXPECT_EQ(RefCount(0x10), 1);
  // With an object filed under 0x20 the list splits in two: loaded references come back as object
  // addresses, the others as ids.
  const uint32_t child = PlantChild(0, 0x20);
  const uint32_t objects = values::test::kScratch + 0x40;
  const uint32_t ids = values::test::kScratch + 0x60;
  const uint32_t caps = values::test::kScratch + 0x80;
  // The capacity cells work both ways: each goes in as the room available, 4, and comes out as the
  // number written, 1.
  PlantU32(caps, 4);
  PlantU32(caps + 4, 4);
  kSoundDataTemplateListRefs(template_, objects, caps, ids, caps + 4);
  EXPECT_EQ(ReadU32(caps), 1u);
  EXPECT_EQ(ReadU32(objects), child);
  EXPECT_EQ(ReadU32(caps + 4), 1u);
  EXPECT_EQ(ReadU64(ids), 0x10u);
  ForgetChild(child);
  kSoundDataTemplateClearRefs(template_);
  EXPECT_EQ(ReadU32(template_ + kRefCount), 0u);
  EXPECT_EQ(RefCount(0x20), 0);
}

TEST_F(DataTemplateTest, AnInstanceIsARootObjectOwnedByTheTemplate) {
  Make();
  const uint32_t instance = kSoundDataTemplateCreateInstance(template_);
  ASSERT_NE(instance, 0u);
  EXPECT_EQ(ReadU32(instance), kInstanceTable);
  EXPECT_EQ(ReadU32(instance + 4), kDescriptor1004);
  EXPECT_EQ(ReadU32(instance + 8), template_);
  // Freed directly, as the instance is a plain block that the template does not delete.
  framework::kSoundFree(instance);
  RefuseAllocation(1);
  EXPECT_EQ(kSoundDataTemplateCreateInstance(template_), 0u);
}

struct OrderCase {
  // Used as the test's name suffix, so letters and digits only.
  const char* what;
  bool swapped;
};
class DataTemplateRoundTripTest : public DataTemplateTest,
                                  public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DataTemplateRoundTripTest, ReadsEveryFieldAndWritesTheSameBytes) {
  const bool swapped = GetParam().swapped;
  SetSettings(swapped ? 1 : 0, swapped ? 1 : 0);
  Make();
  // The template gets a name first, so that the empty name after the read is shown to come from
  // the record and not from construction.
  PlantString(values::test::kName, "before");
  framework::kSoundStringAssign(framework::SoundStringPtr{template_ + kName}, values::test::kName);
  const DataTemplateFields f = Loaded();
  const Bytes bytes = DataTemplateBytes(f, swapped);
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(ReadU64(template_ + 4), f.id);
  EXPECT_EQ(ReadString(ReadU32(template_ + kName)), "");
  EXPECT_EQ(ReadU8(template_ + kHasData), 1);
  for (uint32_t w = 0; w < 24; ++w)
    EXPECT_EQ(ReadU32(template_ + kFormat + 4 * w), f.format[w]);
  EXPECT_EQ(ReadU32(template_ + kMode), f.mode_word);
  EXPECT_EQ(ReadU32(template_ + kTableCount), 3u);
  // Data is compared as raw bytes in both orders, while the table value below is compared as a
  // number, so table entries must be turned to native order.
  EXPECT_EQ(ReadBytes(ReadU32(template_ + kData), 6), f.data);
  EXPECT_EQ(ReadU16(ReadU32(template_ + kTable) + 2), 0xA0B0);
  EXPECT_EQ(RefIds(), f.refs);
  EXPECT_EQ(Written(), DataTemplateBytes(f, swapped, true));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, DataTemplateRoundTripTest,
                         ::testing::Values(OrderCase{"Native", false}, OrderCase{"Swapped", true}),
                         [](const auto& row) { return std::string(row.param.what); });

// Older versions field by field; a record without data reads back in step with its writer.
TEST_F(DataTemplateTest, OlderVersionsAndRecordsWithoutData) {
  Make();
  DataTemplateFields f = Loaded();
  // Fills the template first, since the older records are judged by what they leave unchanged.
  ASSERT_TRUE(Read(DataTemplateBytes(f, false)));
  const uint32_t data = ReadU32(template_ + kData);

  DataTemplateFields v5;
  v5.version = 5;
  EXPECT_TRUE(Read(DataTemplateBytes(v5, false)));
  EXPECT_EQ(ReadU8(template_ + kHasData), 0);
  EXPECT_EQ(ReadU32(template_ + kData), data) << "version 5 keeps the data";
  // The 2 is from the first read: version 5 changes neither the header's offset nor the data
  // block.
  EXPECT_EQ(ReadU32(template_ + kDataOffset), 2u);

  DataTemplateFields v7 = Loaded();
  v7.version = 7;
  v7.refs = {0x42};
  ASSERT_TRUE(Read(DataTemplateBytes(v7, false)));
  // Version 7 has no mode word, so the mode is reset to 0 while the table count keeps its old 3.
  EXPECT_EQ(ReadU32(template_ + kMode), 0u);
  EXPECT_EQ(ReadU32(template_ + kTableCount), 3u) << "left as it was";
  EXPECT_EQ(ReadU8(template_ + kHasData), 1);

  DataTemplateFields v8 = Loaded();
  v8.version = 8;
  v8.mode_word = 0x00000055;
  v8.refs = {};
  ASSERT_TRUE(Read(DataTemplateBytes(v8, false)));
  EXPECT_EQ(ReadU32(template_ + kMode), 0x55u) << "the mode word is stored from version 8";
  EXPECT_EQ(ReadU32(template_ + kTableCount), 3u) << "left as it was";

  DataTemplateFields none;
  none.id = 9;
  none.mode_word = 6;
  const Bytes bytes = DataTemplateBytes(none, false);
  // References from the reads above are dropped, so that the bytes written at the end can match a
  // record with none.
  kSoundDataTemplateClearRefs(template_);
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(ReadU8(template_ + kHasData), 0);
  EXPECT_EQ(ReadU32(template_ + kData), 0u);
  EXPECT_EQ(Written(), bytes);
}

// Sizes and counts from a hostile record: each refused before anything is allocated for it, the
// template left with no data and the stream marked failed.
TEST_F(DataTemplateTest, SizesAndCountsBeyondTheStreamAreRefused) {
  struct Case {
    const char* what;
    uint32_t offset, length, table_count, ref_count;
  };
  // 0x20 + 0xFFFFFFF0 wraps to 16, still more than the 8 bytes that follow the table count. Twice
  // 0x80000001 wraps to 2, and 0x20000001 ids of 8 bytes wrap to 8, so products taken in 32 bits
  // would look small.
  const std::vector<Case> cases = {
      {"data offset and length", 0x7FFFFFF0, 0x10, 0, 0},
      {"sum that wraps past the stream", 0x20, 0xFFFFFFF0, 0, 0},
      {"table count", 0, 4, 0x40000000, 0},
      {"table count without data", 0xFFFFFFFF, 0, 0x80000001, 0},
      {"reference count", 0, 4, 0, 0x20000001},
  };
  for (const Case& c : cases) {
    Make();
    // Built by hand because the counts must disagree with the contents: id, version 9, empty name,
    // 24 header words, mode, table count, four data bytes, reference count.
    StoredBytes out;
    out.Id(1);
    out.Word(9);
    out.Word(0);
    for (uint32_t w = 0; w < 24; ++w) {
      out.Word(w == 16 ? c.offset : w == 17 ? c.length : 0);
    }
    out.Word(0);
    out.Word(c.table_count);
    out.Raw({1, 2, 3, 4});
    out.Word(c.ref_count);
    WatchAllocationSizes();
    const int allocations = allocations_;
    EXPECT_FALSE(Read(out.bytes)) << c.what;
    // The id and the name take a few blocks; a hostile size takes none.
    EXPECT_LE(allocations_ - allocations, 8) << c.what << ": allocated for a hostile size";
    // (the id registry's own pool of records is the largest block a read may take)
    EXPECT_LE(largest_asked_, 0x1000u) << c.what << ": a block for a hostile size";
    // The reference count comes after the data, so in that case the data is already loaded and the
    // flag is not checked.
    if (c.ref_count == 0) { EXPECT_EQ(ReadU8(template_ + kHasData), 0) << c.what; }
    EXPECT_EQ(ReadU32(template_ + kRefCount), 0u) << c.what;
    DeleteObject(template_);
    template_ = 0;
  }
}

TEST_F(DataTemplateTest, AFailedAllocationLoadsNoDataAndWritesThroughNoNull) {
  DataTemplateFields f = Loaded();
  // The two sizes differ so that refusing one size hits exactly one of the buffers. In both rounds
  // neither buffer may remain, so the one that was granted has to be released.
  f.table_count = 5;  // a 10-byte table beside the 6-byte data block
  f.table = {1, 2, 3, 4, 5};
  const Bytes bytes = DataTemplateBytes(f, false);
  for (const uint32_t refused : {6u, 10u}) {
    Make();
    RefuseAllocationsOfSize(refused);
    EXPECT_FALSE(Read(bytes)) << refused;
    EXPECT_EQ(ReadU8(template_ + kHasData), 0) << refused;
    EXPECT_EQ(ReadU32(template_ + kData), 0u) << refused;
    EXPECT_EQ(ReadU32(template_ + kTable), 0u) << refused;
    DeleteObject(template_);
    template_ = 0;
  }
}

// A reference whose node cannot be had ends the read as out of memory; the data stays loaded.
TEST_F(DataTemplateTest, NoMemoryForAReferenceEndsTheRead) {
  DataTemplateFields f = Loaded();
  f.refs = {0x5555};
  const Bytes bytes = DataTemplateBytes(f, false);
  Make();
  RefuseAllocationsOfSize(12);  // a list node
  EXPECT_FALSE(Read(bytes));
  EXPECT_EQ(ReadU32(template_ + kRefCount), 0u);
  // References are read after the data, so failing on one does not undo the load.
  EXPECT_EQ(ReadU8(template_ + kHasData), 1);
}

// Ids equal in their low word only are different references.
TEST_F(DataTemplateTest, RemovingAReferenceComparesBothWordsOfTheId) {
  Make();
  for (const uint64_t id : {0x100000010ull, 0x10ull}) {
    kSoundDataTemplateAddRef(template_, IdCell(id));
  }
  // The first entry has the same low word, 0x10, but a high word of 1, so it has to be passed
  // over.
  kSoundDataTemplateRemoveRef(template_, IdCell(0x10));
  EXPECT_EQ(RefIds(), (std::vector<uint64_t>{0x100000010ull}));
  kSoundDataTemplateRemoveRef(template_, IdCell(0x200000010ull));
  EXPECT_EQ(RefIds(), (std::vector<uint64_t>{0x100000010ull}));
}

// A data block or table the header gives but the template lacks is written as absent (data
// offset -1; table count 0, also without data as no values follow): the record reads back in
// step and nothing is read from address 0.
TEST_F(DataTemplateTest, MissingBuffersAreWrittenAsAbsent) {
  Make();
  // The header is planted and no buffers are allocated, so it promises 6 bytes of data and two
  // table values that do not exist.
  PlantU32(template_ + kDataOffset, 0);
  PlantU32(template_ + kDataLength, 6);
  PlantU32(template_ + kTableCount, 2);
  DataTemplateFields no_data;
  no_data.id = ReadU64(template_ + 4);
  no_data.format[16] = 0xFFFFFFFF;
  // Only the offset is replaced when the data is written as absent; the length stays 6 as planted.
  no_data.format[17] = 6;
  const Bytes written = Written();
  EXPECT_EQ(written, DataTemplateBytes(no_data, false)) << "no data block";
  DeleteObject(template_);

  Make();
  PlantU32(template_ + kDataOffset, 0);
  PlantU32(template_ + kDataLength, 4);
  PlantU32(template_ + kTableCount, 3);
  // Three entries make 6 bytes. Called directly, the allocation keeps the 4-byte data block
  // although the table failed, which gives a template with data and no table.
  RefuseAllocationsOfSize(6);  // the table
  kSoundDataTemplateAllocBuffers(template_);
  ASSERT_NE(ReadU32(template_ + kData), 0u);
  ASSERT_EQ(ReadU32(template_ + kTable), 0u);
  const uint32_t source = values::test::kScratch + 0x40;
  PlantBytes(source, Bytes{1, 2, 3, 4});
  kSoundDataTemplateSetData(template_, source);
  DataTemplateFields no_table;
  no_table.id = ReadU64(template_ + 4);
  no_table.format[16] = 0;
  no_table.format[17] = 4;
  no_table.data = {1, 2, 3, 4};
  const Bytes bytes = Written();
  EXPECT_EQ(bytes, DataTemplateBytes(no_table, false)) << "no table";
  DeleteObject(template_);

  Make();
  // Both records go through one template in turn; the second must load its four bytes even after
  // one without data.
  EXPECT_TRUE(Read(written));
  EXPECT_TRUE(Read(bytes));
  EXPECT_EQ(ReadBytes(ReadU32(template_ + kData), 4), (Bytes{1, 2, 3, 4}));
}

// Versions past the class's own read as its newest layout; nothing beyond it is taken.
TEST_F(DataTemplateTest, UnknownNewerVersionsReadAsTheNewestLayout) {
  for (const uint32_t version : {10u, 0xFFFFFFFFu}) {
    DataTemplateFields f = Loaded();
    f.version = version;
    Bytes bytes = DataTemplateBytes(f, false);
    // The read must succeed with this byte left over.
    bytes.push_back(0xEE);  // a byte no layout holds
    Make();
    EXPECT_TRUE(Read(bytes)) << version;
    EXPECT_EQ(ReadU32(template_ + 16), version);
    EXPECT_EQ(ReadU32(template_ + kMode), f.mode_word) << version;
    EXPECT_EQ(RefIds(), f.refs) << version;
    // The object still holds the odd version at +16, but the writer stores the class's own 9.
    f.version = 9;
    EXPECT_EQ(Written(), DataTemplateBytes(f, false)) << version << ": written as version 9";
    DeleteObject(template_);
    template_ = 0;
  }
}

TEST_F(DataTemplateTest, AStreamCutAnywhereEndsTheReadCleanly) {
  const Bytes bytes = DataTemplateBytes(Loaded(), false);
  // The cut stays below the full size, so each round lacks at least one byte and has to fail.
  // Deleting the template afterwards also exercises the destructor on a half-read object.
  for (uint32_t cut = 0; cut < bytes.size(); ++cut) {
    Make();
    EXPECT_FALSE(Read(bytes, cut)) << "cut at " << cut;
    DeleteObject(template_);
    template_ = 0;
  }
}

TEST_F(DataTemplateTest, HeaderAndRegistration) {
  const uint32_t header = values::test::kScratch;
  // Filled with 0xCC so that the zeros found below must have been written by the constructor. The
  // header is the template's part from +32, so its +64, +96 and +100 are the template's +96, +128
  // and +132.
  PlantBytes(header, Bytes(112, 0xCC));
  kSoundDataHeaderConstruct(header);
  EXPECT_EQ(ReadU32(header + 64), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(header + 68), 0u);
  EXPECT_EQ(ReadU32(header + 96), 0u);
  EXPECT_NE(ReadU32(header + 100), 0u);
  EXPECT_EQ(ReadU32(header + 108), 0u);
  // The head pointer is cleared along with the count, so nothing is left pointing at the freed
  // node.
  kSoundDataHeaderDestroyMap(header);
  EXPECT_EQ(ReadU32(header + 100), 0u);
  EXPECT_EQ(ReadU32(header + 108), 0u);

  constexpr uint32_t kImageName = 0x8200B6C0;  // the class's name text in the image
  PlantString(kImageName, "DataTemplateClass");
  RegisterSoundDataTemplateClass();
  // The registered size is the whole object: the mode word at +296 plus its 4 bytes.
  EXPECT_EQ(ReadU32(kDataRecord), 300u);
  EXPECT_EQ(ReadU32(kDataRecord + 28), kImageName);
  EXPECT_EQ(ReadU32(kDataRecord + 32), 9u);
  EXPECT_EQ(ReadU32(kDataRecord + 36), 0x821693A0u);
  EXPECT_EQ(ReadU32(kDataRecord + 44), kStringObjectRecord);
}

}  // namespace
}  // namespace tavo::sound::objects::test
