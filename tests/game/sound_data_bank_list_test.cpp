// Bank list files: the listing's id fields and definitions line by line, loading a bank list's
// data file into memory for the global database, committing the collected ids to a bank, and
// the listings and paths the loader refuses.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_sound_api.h"
#include "sound/objects/objects_api.h"
#include "sound_bank_listing_writer.h"
#include "sound_data_bank_database_fixture.h"
#include "sound_objects_asset_bytes.h"
#include "sound_objects_selector_bytes.h"
#include "sound_objects_template_bytes.h"
#include "support/log_capture.h"

namespace tavo::sound::data::test {
namespace {

// The guest globals of the bank list loader.
constexpr uint32_t kIdSet = 0x82C88200;  // the id set's tree: head +0, count +8
constexpr uint32_t kDataBuffer = 0x82C88210;
constexpr uint32_t kDataStream = 0x82C88214;
// The global database (its attached stream at +92).
constexpr uint32_t kGlobalDatabase = 0x82C84600;
constexpr uint32_t kAttachedStream = kGlobalDatabase + 92;

constexpr uint64_t kIdA = 0x0000000A00000001ull;
constexpr uint64_t kIdB = 0x0000000B00000002ull;
constexpr uint64_t kIdC = 0x0000000C00000003ull;
constexpr uint64_t kIdD = 0x0000000D00000004ull;

using Definition = std::pair<std::string, int32_t>;
using Definitions = std::vector<Definition>;

class SoundDataBankListTest : public SoundBankDatabaseTest {
 protected:
  void SetUp() override {
    SoundBankDatabaseTest::SetUp();
    RegisterDouble(engine::objects::kRegisterSubtitleEntry, [this](uint32_t name, uint32_t value) {
      definitions_.emplace_back(ReadString(name, 1024), static_cast<int32_t>(value));
    });
    planter_.PlantDataPath();
  }

  void TearDown() override {
    // The in-memory data of a load lives until a commit.
    CommitSoundBankList(Text("teardown"));
    SoundBankDatabaseTest::TearDown();
  }

  // The ids of the set, in its order.
  std::vector<uint64_t> SetIds() {
    std::vector<uint64_t> ids;
    const uint32_t head = ReadU32(kIdSet);
    if (head == 0) return ids;
    uint32_t node = framework::SoundTreeBegin(vdk::GuestPtr<framework::SoundTree>(kIdSet));
    for (uint32_t k = 0; node != head && k < 10000; ++k) {
      ids.push_back(ReadU64(node + 16));
      node = framework::SoundTreeNext(node);
    }
    return ids;
  }
  uint32_t SetCount() { return ReadU32(kIdSet + 8); }

  // A data file of TestSound entries for the ids.
  Bytes DataFile(const std::vector<uint64_t>& ids, uint32_t word) {
    SoundDataFileWriter writer;
    writer.Version(3);
    for (const uint64_t id : ids)
      writer.Add(TestEntry(id, word, false, false));
    return writer.Build();
  }
  void PlantList(const std::string& name, const std::vector<uint64_t>& data_ids,
                 const BankListingWriter& listing, uint32_t word = 0x5EED) {
    planter_.WriteDataFile(name, DataFile(data_ids, word));
    planter_.WriteListing(name, listing.Text());
  }
  uint32_t Load(const std::string& name) { return LoadSoundBankList(Text(name)); }

  BankListPlanter planter_{tree_};
  Definitions definitions_;
};

// ---- Hex fields and the set's order

TEST(SoundDataBankListHex, DigitsOfEveryKindAndEverythingElseAsZero) {
  const std::vector<std::pair<uint8_t, uint32_t>> cases = {
      {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15}, {'G', 0}, {'g', 0},
      {' ', 0}, {'x', 0}, {'/', 0},  {':', 0},  {'@', 0},  {'`', 0},  {0, 0},   {0xFF, 0},
  };
  for (const auto& [character, value] : cases)
    EXPECT_EQ(SoundHexDigitValue(character), value) << "character " << int{character};
}

TEST(SoundDataBankListHex, EightCharactersMostSignificantFirst) {
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"0000001G", 16},  // a letter past F counts as the digit 0
      {"FFFFFFFF", 0xFFFFFFFF},
      {"deadBEEF", 0xDEADBEEF},
      {"12345678ABC", 0x12345678},  // only the first eight count
      {"00 000 1", 1},
      {"1", 0x10000000},  // missing characters count as 0
      {"", 0},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(ParseSoundListHex(text), value) << text;
}

class SoundDataBankListOrder : public GuestTest {};

TEST_F(SoundDataBankListOrder, TheSecondWordDecidesThenTheFirst) {
  struct Case {
    uint64_t first;
    uint64_t second;
    uint32_t less;
  };
  const std::vector<Case> cases = {
      {0xFFFFFFFF00000001ull, 0x0000000000000002ull, 1},  // second words 1 < 2
      {0x0000000000000002ull, 0xFFFFFFFF00000001ull, 0},
      {0x0000000100000005ull, 0x0000000200000005ull, 1},  // equal second words: the first
      {0x0000000200000005ull, 0x0000000100000005ull, 0},
      {0x0000000100000005ull, 0x0000000100000005ull, 0},  // equal ids
      {0x0000000080000000ull, 0x000000007FFFFFFFull, 0},  // unsigned
  };
  constexpr uint32_t kFirst = 0x82600000;
  constexpr uint32_t kSecond = 0x82600008;
  for (const Case& c : cases) {
    PlantU64(kFirst, c.first);
    PlantU64(kSecond, c.second);
    EXPECT_EQ(SoundListIdLess(vdk::GuestPtr<framework::SoundId>(kFirst),
                              vdk::GuestPtr<framework::SoundId>(kSecond)),
              c.less)
        << std::hex << c.first << " " << c.second;
  }
}

// ---- Listing lines

TEST_F(SoundDataBankListTest, IdLinesCollectEachIdOnceInTheSetsOrder) {
  for (const uint64_t id : std::vector<uint64_t>{kIdD, kIdB, 0xFFFFFFFF00000001ull, kIdB, kIdA})
    ParseSoundListLine(BankListingWriter::IdField(id));
  // Second words 1, 1, 2, 4; the two with second word 1 by their first words.
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdA, 0xFFFFFFFF00000001ull, kIdB, kIdD}));
  EXPECT_TRUE(definitions_.empty());
}

TEST_F(SoundDataBankListTest, TheIdFieldsLieAtFixedOffsetsWhateverSurroundsThem) {
  // Characters outside the two fields are free; a non-digit inside a field counts as 0.
  ParseSoundListLine("xxxxxxxxx0000000Azzzz0000000Bqq and more");
  ParseSoundListLine("         12 4567g    z0000001 ");
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{0x1204567000000001ull, 0x0000000A0000000Bull}));
}

TEST_F(SoundDataBankListTest, LinesTooShortForBothIdFieldsGiveNoId) {
  const std::string full = BankListingWriter::IdField(kIdC);
  ASSERT_EQ(full.size(), 29u);
  ParseSoundListLine(full.substr(0, 28));  // the last digit of the second field missing
  ParseSoundListLine(full.substr(0, 17));
  ParseSoundListLine("");
  EXPECT_EQ(SetCount(), 0u);
  ParseSoundListLine(full);
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdC}));
}

TEST_F(SoundDataBankListTest, DefinitionsOfOneValue) {
  struct Case {
    const char* what;
    std::string line;
    Definitions defined;
  };
  const std::string id = BankListingWriter::IdField(kIdA) + " ";
  const std::vector<Case> cases = {
      {"a hex value", id + "define LEVEL_MUSIC with value 0x0000002A", {{"LEVEL_MUSIC", 42}}},
      {"without 0x", id + "define N with value 7fffffff", {{"N", 0x7FFFFFFF}}},
      {"ended by a space", id + "define N with value 0x10 trailing", {{"N", 16}}},
      {"a negative value other than -1", id + "define N with value 0xFFFFFFFE", {{"N", -2}}},
      {"the value -1 defines nothing", id + "define N with value 0xFFFFFFFF", {}},
      {"an unreadable value counts as -1", id + "define N with value zz", {}},
      {"an empty value", id + "define N with value ", {}},
      {"no value marker", id + "define N", {}},
      {"no define marker", id + "with value 0x00000001", {}},
      {"the value marker before the define marker",
       id + "with value 0x00000003 define N",
       {{"N", 3}}},
  };
  for (const Case& c : cases) {
    definitions_.clear();
    ParseSoundListLine(c.line);
    EXPECT_EQ(definitions_, c.defined) << c.what;
  }
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdA}));  // every line still gave its id
}

TEST_F(SoundDataBankListTest, ArraysDefineOneNamePerElementWithCountedSuffixes) {
  BankListingWriter listing;
  listing.Array(kIdA, "STEPS", {5, 0xFFFFFFFF, 7, 8});
  ParseSoundListLine(listing.Text().substr(0, listing.Text().size() - 2));
  // The second element reads as -1: no definition, but its suffix is counted.
  EXPECT_EQ(definitions_,
            (Definitions{{"ARRAY_OF_STEPSA", 5}, {"ARRAY_OF_STEPSC", 7}, {"ARRAY_OF_STEPSD", 8}}));
}

TEST_F(SoundDataBankListTest, AnArrayEndsWhereTheElementPatternBreaks) {
  const std::string head =
      BankListingWriter::IdField(kIdA) + " define ARRAY_OF_X with value 0x00000001";
  struct Case {
    const char* what;
    std::string tail;
    Definitions defined;
  };
  const std::vector<Case> cases = {
      {"the line ends", "", {{"ARRAY_OF_XA", 1}}},
      {"no space in front", ",0x00000002", {{"ARRAY_OF_XA", 1}}},
      {"no 0x", " 1x00000002", {{"ARRAY_OF_XA", 1}}},
      {"a cut last element", " 0x0002", {{"ARRAY_OF_XA", 1}, {"ARRAY_OF_XB", 2}}},
  };
  for (const Case& c : cases) {
    definitions_.clear();
    ParseSoundListLine(head + c.tail);
    EXPECT_EQ(definitions_, c.defined) << c.what;
  }
}

TEST_F(SoundDataBankListTest, NamesAndValuesPastTheirBuffersDefineNothing) {
  const std::string id = BankListingWriter::IdField(kIdA) + " define ";
  const std::string name255(255, 'N');
  const std::string name256(256, 'N');
  const std::string value255 = "0x" + std::string(253, '0');
  const std::string value256 = "0x" + std::string(254, '0');
  struct Case {
    const char* what;
    std::string line;
    Definitions defined;
  };
  const std::vector<Case> cases = {
      {"a name of 255 characters", id + name255 + " with value 0x1", {{name255, 1}}},
      {"a name of 256", id + name256 + " with value 0x1", {}},
      {"a value of 255 characters", id + "V with value " + value255, {{"V", 0}}},
      {"a value of 256", id + "V with value " + value256, {}},
      // The array name and its suffix character share the 256-byte buffer with the terminator.
      {"an array name of 254",
       id + "ARRAY_OF_" + std::string(245, 'N') + " with value 0x1",
       {{"ARRAY_OF_" + std::string(245, 'N') + "A", 1}}},
      {"an array name of 255", id + "ARRAY_OF_" + std::string(246, 'N') + " with value 0x1", {}},
  };
  for (const Case& c : cases) {
    definitions_.clear();
    ParseSoundListLine(c.line);
    EXPECT_EQ(definitions_, c.defined) << c.what;
  }
}

TEST_F(SoundDataBankListTest, ArraySuffixesStopBeforeTheyWrapToTheTerminator) {
  std::string line = BankListingWriter::IdField(kIdA) + " define ARRAY_OF_W with value";
  for (int i = 0; i < 300; ++i)
    line += " 0x00000001";
  ParseSoundListLine(line);
  // 'A' (65) up to 255: 191 definitions, each name with its own suffix character.
  ASSERT_EQ(definitions_.size(), 191u);
  EXPECT_EQ(definitions_.back().first, std::string("ARRAY_OF_W") + '\xFF');
  for (const Definition& d : definitions_)
    EXPECT_EQ(d.first.size(), 11u);
}

// ---- Hostile listings

// Fields and markers where a forged line puts them: at its end, cut short, with zero bytes.
TEST_F(SoundDataBankListTest, ForgedLinesReadOnlyWhatTheyHold) {
  const std::string id = BankListingWriter::IdField(kIdA);
  ParseSoundListLine(id + " define NAME with value ");            // the value marker ends the line
  ParseSoundListLine(id + " define ARRAY_OF_X with value");       // no element
  ParseSoundListLine(id + " define ARRAY_OF_Y with value 0x12");  // an element cut short
  std::string zeros = id;
  zeros[16] = '\0';  // a zero byte in the first field counts as the digit 0
  ParseSoundListLine(zeros);
  EXPECT_EQ(definitions_, (Definitions{{"ARRAY_OF_YA", 0x12}}));
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{0x0000000000000001ull, kIdA}));
}

// A listing of 20,000 lines naming one id and a line of 100,000 characters: the set holds the ids
// once, the array stops at its last suffix character, and the commit acquires each id once.
TEST_F(SoundDataBankListTest, HugeListingsAreReadWhole) {
  BankListingWriter listing;
  for (int k = 0; k < 20000; ++k)
    listing.Id(kIdB);
  std::string line = BankListingWriter::IdField(kIdC) + " define ARRAY_OF_Z with value";
  while (line.size() < 100000)
    line += " 0x00000002";
  const std::string text = listing.Text() + line + "\n";
  planter_.WriteDataFile("huge", DataFile({kIdB, kIdC}, 1));
  planter_.WriteListing("huge", text);
  EXPECT_EQ(Load("huge"), 1u);
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdB, kIdC}));
  EXPECT_EQ(definitions_.size(), 191u);
  CommitSoundBankList(Text("huge"));
  EXPECT_EQ(SetCount(), 0u);
  EXPECT_EQ(reads_.size(), 2u);
}

// A list name with no terminator in its first 1,024 bytes is refused before any file is opened.
TEST_F(SoundDataBankListTest, AnUnterminatedListNameIsRefused) {
  const uint32_t name = Scratch(4096);
  PlantBytes(name, std::vector<uint8_t>(4096, 'n'));
  EXPECT_EQ(LoadSoundBankList(name), 0u);
  EXPECT_EQ(cache_opens_, 0);
  EXPECT_EQ(ReadU32(kDataBuffer), 0u);
}

// ---- Loading and committing

TEST_F(SoundDataBankListTest, ALoadAttachesTheDataInMemoryAndCollectsTheListing) {
  BankListingWriter listing;
  listing.Id(kIdA).Define(kIdB, "COUNT", "0x00000003").DefineWithoutValue(kIdC, "EMPTY");
  PlantList("level1", {kIdA, kIdB, kIdC}, listing);

  EXPECT_EQ(Load("level1"), 1u);
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdA, kIdB, kIdC}));
  EXPECT_EQ(definitions_, (Definitions{{"COUNT", 3}}));
  // The data file lies in one block of its length; the database reads the stream over it.
  const uint32_t buffer = ReadU32(kDataBuffer);
  const uint32_t stream = ReadU32(kDataStream);
  ASSERT_NE(buffer, 0u);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(ReadU32(kAttachedStream), stream);
  const Bytes file = DataFile({kIdA, kIdB, kIdC}, 0x5EED);
  EXPECT_EQ(ReadBytes(buffer, file.size()), file);
  EXPECT_EQ(ReadU32(stream + 12), file.size());  // the memory stream's size
  EXPECT_EQ(ReadU32(stream + 16), buffer);
  // The table of contents came from it.
  EXPECT_EQ(ReadU32(kGlobalDatabase + 4 + 8), 3u);
}

// A data file that delivers fewer bytes than its length gave (it shrank under the read): the
// memory stream covers only the bytes that arrived.
TEST_F(SoundDataBankListTest, TheMemoryStreamCoversOnlyTheBytesTheReadDelivered) {
  PlantList("short", {kIdA, kIdB}, BankListingWriter().Id(kIdA));
  const Bytes file = DataFile({kIdA, kIdB}, 0x5EED);
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x821604E8, [&](uint32_t, uint32_t destination, uint32_t size, uint32_t count) {
        const uint32_t delivered = static_cast<uint32_t>(size * count / 2);
        PlantBytes(destination, Bytes(file.begin(), file.begin() + delivered));
        return delivered / size;
      });
  Load("short");
  const uint32_t stream = ReadU32(kDataStream);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(ReadU32(stream + 12), file.size() / 2);  // the memory stream's size
  EXPECT_EQ(ReadU32(stream + 16), ReadU32(kDataBuffer));
}

TEST_F(SoundDataBankListTest, TwoLoadsBeforeOneCommitCollectBothAndKeepTheSecondsData) {
  PlantList("one", {kIdA}, BankListingWriter().Id(kIdA).Id(kIdB));
  PlantList("two", {kIdC, kIdD}, BankListingWriter().Id(kIdB).Id(kIdC).Id(kIdD));
  ASSERT_EQ(Load("one"), 1u);
  const uint32_t first_buffer = ReadU32(kDataBuffer);
  ASSERT_EQ(Load("two"), 1u);

  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdA, kIdB, kIdC, kIdD}));
  EXPECT_NE(std::find(freed_.begin(), freed_.end(), first_buffer), freed_.end());
  const Bytes second = DataFile({kIdC, kIdD}, 0x5EED);
  EXPECT_EQ(ReadBytes(ReadU32(kDataBuffer), second.size()), second);
  EXPECT_EQ(ReadU32(ReadU32(kDataStream) + 12), second.size());
  EXPECT_EQ(ReadU32(kAttachedStream), ReadU32(kDataStream));
}

TEST_F(SoundDataBankListTest, ACommitGivesTheIdsToTheBankAndReleasesTheData) {
  PlantList("level1", {kIdA, kIdB}, BankListingWriter().Id(kIdB).Id(kIdA).Id(kIdB));
  ASSERT_EQ(Load("level1"), 1u);
  const uint32_t buffer = ReadU32(kDataBuffer);
  const uint32_t stream = ReadU32(kDataStream);

  CommitSoundBankList(Text("bank1"));

  // Each id acquired once, in the set's order, each object read from the in-memory data.
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0].id, kIdA);
  EXPECT_EQ(reads_[1].id, kIdB);
  EXPECT_EQ(reads_[0].word, 0x5EEDu);
  const vdk::GuestPtr<SoundBank> bank =
      SoundBankRegistryGetOrCreate(GetSoundBankRegistry(), Text("bank1"));
  ASSERT_NE(bank.address(), 0u);
  EXPECT_EQ(ReadU32(bank.address() + 8), 2u);  // the bank's id set holds both
  EXPECT_EQ(SetCount(), 0u);
  EXPECT_EQ(ReadU32(kDataBuffer), 0u);
  EXPECT_EQ(ReadU32(kDataStream), 0u);
  EXPECT_EQ(ReadU32(kAttachedStream), 0u);
  EXPECT_EQ(live_blocks_.count(buffer), 0u);
  EXPECT_EQ(live_blocks_.count(stream), 0u);
}

TEST_F(SoundDataBankListTest, ACommitWarmsTheStreamFileHandlesFourEach) {
  for (const char* name : {"music.str", "voice.str", "effects.str"})
    tree_.Write(std::string("game/sound/") + name, "stream data");
  const int opens = cache_opens_;
  const int releases = cache_releases_;
  CommitSoundBankList(Text("bank1"));
  EXPECT_EQ(cache_opens_ - opens, 12);
  EXPECT_EQ(cache_releases_ - releases, 12);
  std::vector<std::string> kept;
  for (const uint32_t record : released_)
    kept.push_back(record_paths_[record]);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "game:\\sound\\music.str"), 4);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "game:\\sound\\effects.str"), 4);
}

TEST_F(SoundDataBankListTest, ACommitWhoseBankCannotBeHadKeepsTheIdsButReleasesTheData) {
  PlantList("level1", {kIdA}, BankListingWriter().Id(kIdA));
  ASSERT_EQ(Load("level1"), 1u);
  // The registry takes its head node; then every block is refused (the bank's among them).
  GetSoundBankRegistry();
  RegisterDouble(framework::kSoundAlloc, [](uint32_t) { return 0u; });
  CommitSoundBankList(Text("bank1"));
  EXPECT_EQ(SetIds(), (std::vector<uint64_t>{kIdA}));
  EXPECT_TRUE(reads_.empty());
  EXPECT_EQ(ReadU32(kDataBuffer), 0u);
  EXPECT_EQ(ReadU32(kAttachedStream), 0u);
  RegisterAllocatorDoubles();
}

TEST_F(SoundDataBankListTest, MissingFilesAndTheResult) {
  // No listing: the database is loaded, the result is 0.
  planter_.WriteDataFile("nolist", DataFile({kIdA}, 1));
  EXPECT_EQ(Load("nolist"), 0u);
  EXPECT_NE(ReadU32(kAttachedStream), 0u);
  EXPECT_EQ(SetCount(), 0u);

  // No data file: the previous attachment stays; with no data to read the table load fails and
  // the listing is not read.
  CommitSoundBankList(Text("bank1"));
  planter_.WriteListing("nodata", BankListingWriter().Id(kIdB).Text());
  EXPECT_EQ(Load("nodata"), 0u);
  EXPECT_EQ(ReadU32(kDataBuffer), 0u);
  EXPECT_EQ(SetCount(), 0u);

  // An empty listing gives no line.
  PlantList("empty", {kIdA}, BankListingWriter());
  EXPECT_EQ(Load("empty"), 0u);
}

TEST_F(SoundDataBankListTest, PathsThatDoNotFitTheirBuffersAreRefused) {
  tavo::test::LogCapture log;
  // The data path, the name and the longer suffix: 12 + 1007 + 4 = 1023 characters fit.
  const std::string fits(1007, 'n');
  const std::string too_long(1008, 'n');
  EXPECT_EQ(Load(too_long), 0u);
  EXPECT_EQ(cache_opens_, 0);
  EXPECT_EQ(ReadU32(kAttachedStream), 0u);
  // The one that fits is tried (and not found): once by the loader, once by the database.
  EXPECT_EQ(Load(fits), 0u);
  EXPECT_EQ(cache_opens_, 2);

  // A data path without a terminator in its buffer refuses every list.
  PlantBytes(0x82C88600, std::vector<uint8_t>(1024, 'p'));
  const int opens = cache_opens_;
  EXPECT_EQ(Load("level1"), 0u);
  EXPECT_EQ(cache_opens_, opens);
  CommitSoundBankList(Text("bank1"));  // no cache warming either
  EXPECT_EQ(cache_opens_, opens);
}

}  // namespace
}  // namespace tavo::sound::data::test

namespace tavo::sound::data::test {
namespace {

namespace so = tavo::sound::objects;

// A bank list whose data file holds an object of each stored class (keyed selector, random
// selector, target link, asset template, emitter template, data template), in either byte order:
// loaded and committed, each object is found under its id with the fields its bytes gave.
class SoundDataBankListObjectsTest : public SoundDataBankListTest,
                                     public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SoundDataBankListTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantDouble(0x820036A8, 1000.0);  // the random selector's weight scale
    PlantU32(0x8288B0A8, 0);          // no creation listener
    so::test::PlantSelectorClassTables();
    PlantString(0x8200BEA0, "KeyedSelector");
    PlantString(0x8200B748, "RandomSelector");
    PlantString(0x8200C878, "TargetLink");
    so::RegisterSoundKeyedSelectorClass();
    so::RegisterSoundRandomSelectorClass();
    so::RegisterSoundTargetLinkClass();
    // The asset template and its base (their image name texts), the emitter and data templates
    // (names of the test's own); the slots the image binds by table.
    PlantFloat(0x820056A8, 0.5f);
    PlantU32(0x82887F78, 1);           // the sound language chosen ...
    PlantU32(0x82887F74, 0x656E2020);  // ... English
    so::test::PlantAssetTemplateClassTables();
    PlantString(0x8200E068, "AssetBase");
    PlantString(0x8200C608, "AssetTemplate");
    so::RegisterSoundAssetTemplateClasses();
    PlantU32(0x82887C50, 0x41200000);  // the default distance curve: 10, 1, 0.5
    PlantU32(0x82887C54, 0x3F800000);
    PlantU32(0x82887C58, 0x3F000000);
    RegisterDouble<uint32_t()>(0x8215DF40, [] { return 0x82C0F000u; });  // parameter registry
    so::test::PlantTemplateClassWorld();
    BindRegisteredSlots();
  }

  static DataFileEntry Entry(const char* type, uint64_t id, std::vector<uint8_t> body) {
    DataFileEntry entry;
    entry.type_name = type;
    entry.id = id;
    entry.leading = "unused";
    entry.body = std::move(body);
    return entry;
  }
  // The bytes the object's write slot (table +12) gives, through a planted stream that only
  // takes writes: the complete object at kWriteStream, its base part at +16.
  Bytes WrittenBack(uint32_t object) {
    constexpr uint32_t kWriteStream = 0x82C02800;
    constexpr uint32_t kPrimary = 0x82C02820;
    constexpr uint32_t kOffsets = 0x82C02830;
    constexpr uint32_t kWriteCode = 0x82832480;
    PlantU32(kWriteStream, kPrimary);
    PlantU32(kWriteStream + 4, kOffsets);
    PlantU32(kOffsets + 4, 12);
    PlantU32(kWriteStream + 16, 0);
    PlantU32(kPrimary, kWriteCode);
    PlantU32(kPrimary + 4, 0);
    Bytes written;
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kWriteCode, [&](uint32_t, uint32_t source, uint32_t size, uint32_t count) {
          const std::vector<uint8_t> bytes = ReadBytes(source, size * count);
          written.insert(written.end(), bytes.begin(), bytes.end());
          return count;
        });
    vdk::guest::Call<void(uint32_t, uint32_t)>(ReadU32(ReadU32(object) + 12), object, kWriteStream);
    return written;
  }
  uint32_t ObjectOf(uint64_t id) {
    const uint32_t cell = Scratch(8);
    PlantU64(cell, id);
    return framework::SoundIdRegistryLookupObject(framework::kGetSoundIdRegistry(),
                                                  vdk::GuestPtr<framework::SoundId>(cell));
  }
  // The object the id registry holds under the id, checked for its method table and its id.
  uint32_t LoadedObject(uint64_t id, uint32_t table) {
    const uint32_t object = ObjectOf(id);
    if (object == 0) return 0;
    EXPECT_EQ(ReadU32(object), table) << std::hex << id;
    EXPECT_EQ(ReadU64(object + 4), id);
    return object;
  }
};

// The bytes a writer gives under mode word 1 for a record read swapped: the words as read, but
// each of an id's two words reversed as well (the readers take ids high word first, unreversed).
Bytes WithIdWordsReversed(Bytes bytes, std::initializer_list<size_t> id_offsets) {
  for (const size_t at : id_offsets) {
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
  }
  return bytes;
}

constexpr uint64_t kIdE = 0x0000000E00000005ull;
constexpr uint64_t kIdF = 0x0000000F00000006ull;
constexpr uint64_t kIdG = 0x0000001000000007ull;

TEST_P(SoundDataBankListObjectsTest, EveryStoredClassLoadsThroughTheBankList) {
  const bool swapped = GetParam();
  SetSwapped(swapped);
  so::test::KeyedSelectorFields keyed;
  keyed.id = kIdA;
  keyed.message_value = 2.5f;
  keyed.stored_word = 0x01020304;
  keyed.default_index = 1;
  keyed.entries = {{7, kIdC}, {9, kIdD}};
  so::test::RandomSelectorFields random;
  random.id = kIdB;
  random.message_value = 0.25f;
  random.stored_value = 4.0f;
  random.entries = {{1.0f, kIdC}, {3.0f, kIdD}};
  so::test::TargetLinkFields link;
  link.id = kIdC;
  link.name = "link";
  link.stored_word = 0x0A0B0C0D;
  link.target = kIdD;
  link.values[0] = 0.5f;
  link.values[3] = 8.0f;
  const so::test::AssetTemplateFields asset{kIdE, "door_creak",          -6.0f, 0.75f, 0.25f,
                                            0x1C, 0x0000000B00000001ull, {}};
  so::test::EmitterTemplateFields emitter;
  emitter.id = kIdF;
  emitter.name = "engine loop";
  emitter.children = {0x00000000CAFEF00Dull};
  emitter.far_distance = 40.0f;
  emitter.near_distance = 4.0f;
  emitter.far_value = 0.125f;
  emitter.flag_word = 0;
  so::test::DataTemplateFields data;
  data.id = kIdG;
  data.format[0] = 3;
  data.format[1] = 5;
  data.format[16] = 2;
  data.format[17] = 4;
  data.format[23] = 0x77777777;
  data.mode_word = 0x00001234;
  data.table_count = 3;
  data.data = {1, 2, 3, 4, 5, 6};
  data.table = {0x0102, 0xA0B0, 0xFFFF};
  data.refs = {0x5555, 0x6666};
  const Bytes asset_bytes = so::test::AssetTemplateBytes(asset, swapped);

  SoundDataFileWriter writer;
  writer.Version(3).Swapped(swapped);
  writer.Add(Entry("KeyedSelector", kIdA, so::test::KeyedSelectorBytes(keyed, swapped)));
  writer.Add(Entry("RandomSelector", kIdB, so::test::RandomSelectorBytes(random, swapped)));
  writer.Add(Entry("TargetLink", kIdC, so::test::TargetLinkBytes(link, swapped)));
  writer.Add(Entry("AssetTemplate", kIdE, asset_bytes));
  writer.Add(Entry(so::test::kEmitterTemplateClassText, kIdF,
                   so::test::EmitterTemplateBytes(emitter, swapped)));
  writer.Add(
      Entry(so::test::kDataTemplateClassText, kIdG, so::test::DataTemplateBytes(data, swapped)));
  planter_.WriteDataFile("objects", writer.Build());
  planter_.WriteListing(
      "objects", BankListingWriter().Id(kIdA).Id(kIdB).Id(kIdC).Id(kIdE).Id(kIdF).Id(kIdG).Text());

  ASSERT_EQ(Load("objects"), 1u);
  CommitSoundBankList(Text("objects"));

  const uint32_t keyed_object = LoadedObject(kIdA, 0x8200BDC0u);
  ASSERT_NE(keyed_object, 0u);
  EXPECT_EQ(ReadU32(keyed_object + 28), 0x01020304u);
  EXPECT_EQ(ReadU32(keyed_object + 32), 1u);
  EXPECT_EQ(ReadFloat(keyed_object + 36), 2.5f);

  const uint32_t random_object = LoadedObject(kIdB, 0x8200C62Cu);
  ASSERT_NE(random_object, 0u);
  EXPECT_EQ(ReadFloat(random_object + 28), 4.0f);
  EXPECT_EQ(ReadFloat(random_object + 32), 0.25f);

  const uint32_t link_object = LoadedObject(kIdC, 0x8200C758u);
  ASSERT_NE(link_object, 0u);
  EXPECT_EQ(ReadFloat(link_object + 24), 0.5f);
  EXPECT_EQ(ReadFloat(link_object + 36), 8.0f);
  EXPECT_EQ(ReadU32(link_object + 44), 0x0A0B0C0Du);

  // The asset template: its table, version, name, the level offset (stored negated), the second
  // and third values, the flags and the asset id with its registry record.
  const uint32_t asset_object = LoadedObject(kIdE, 0x8200C4F4u);
  ASSERT_NE(asset_object, 0u);
  EXPECT_EQ(ReadU32(asset_object + 16), 1u);
  EXPECT_EQ(ReadString(ReadU32(asset_object + 20)), "door_creak");
  EXPECT_EQ(ReadFloat(asset_object + 24), -6.0f);
  EXPECT_EQ(ReadFloat(asset_object + 28), 0.75f);
  EXPECT_EQ(ReadFloat(asset_object + 56), 0.25f);
  EXPECT_EQ(ReadU8(asset_object + 60), 0x1Cu);
  EXPECT_EQ(ReadU64(asset_object + 32), 0x0000000B00000001ull);
  EXPECT_EQ(ReadU64(ReadU32(asset_object + 64) + 4), 0x0000000B00000001ull);

  // The emitter template: version, name, its one child, no named values, the distance curve
  // (far, near, far value) and the 3D flag.
  const uint32_t emitter_object = LoadedObject(kIdF, 0x8200C918u);
  ASSERT_NE(emitter_object, 0u);
  EXPECT_EQ(ReadU32(emitter_object + 16), 2u);
  EXPECT_EQ(ReadString(ReadU32(emitter_object + 20)), "engine loop");
  EXPECT_EQ(ReadU8(emitter_object + 24), 0u);
  EXPECT_EQ(ReadU32(emitter_object + 36), 1u);
  EXPECT_EQ(ReadU32(emitter_object + 52), 0u);
  EXPECT_EQ(ReadFloat(emitter_object + 60), 40.0f);
  EXPECT_EQ(ReadFloat(emitter_object + 64), 4.0f);
  EXPECT_EQ(ReadFloat(emitter_object + 68), 0.125f);

  // The data template: the format words as stored, the mode word, the data and its table, the
  // references in stored order.
  const uint32_t data_object = LoadedObject(kIdG, 0x8200CB20u);
  ASSERT_NE(data_object, 0u);
  EXPECT_EQ(ReadU8(data_object + 24), 1u);
  for (uint32_t w = 0; w < 24; ++w)
    EXPECT_EQ(ReadU32(data_object + 32 + 4 * w), data.format[w]) << w;
  EXPECT_EQ(ReadU32(data_object + 296), 0x00001234u);
  EXPECT_EQ(ReadU32(data_object + 128), 3u);
  EXPECT_EQ(ReadBytes(ReadU32(data_object + 292), 6), data.data);
  const uint32_t table = ReadU32(data_object + 28);
  EXPECT_EQ(ReadU16(table), 0x0102u);
  EXPECT_EQ(ReadU16(table + 2), 0xA0B0u);
  EXPECT_EQ(ReadU16(table + 4), 0xFFFFu);
  EXPECT_EQ(ReadU32(data_object + 288), 2u);
  std::vector<uint64_t> refs;
  const uint32_t head = ReadU32(data_object + 284);
  for (uint32_t node = ReadU32(head); node != head && refs.size() < 8; node = ReadU32(node))
    refs.push_back(ReadU64(ReadU32(node + 8) + 4));
  EXPECT_EQ(refs, data.refs);

  if (!swapped) {
    // Each written back as the bytes it was read from.
    EXPECT_EQ(WrittenBack(keyed_object), so::test::KeyedSelectorBytes(keyed, false));
    EXPECT_EQ(WrittenBack(random_object), so::test::RandomSelectorBytes(random, false));
    EXPECT_EQ(WrittenBack(link_object), so::test::TargetLinkBytes(link, false));
    EXPECT_EQ(WrittenBack(asset_object), asset_bytes);
    EXPECT_EQ(WrittenBack(emitter_object), so::test::EmitterTemplateBytes(emitter, false));
    EXPECT_EQ(WrittenBack(data_object), so::test::DataTemplateBytes(data, false));
    return;
  }
  // The writers' byte order is the serial configuration's mode word, not the swap flag a load
  // reads under; under mode word 1 they reverse every word, the ids' two words included, which
  // the readers never reverse: the bytes read come back with each id's words reversed.
  PlantU32(kConfig + 24, 1);
  EXPECT_EQ(WrittenBack(asset_object),
            WithIdWordsReversed(asset_bytes, {0, asset_bytes.size() - 8}));
  EXPECT_EQ(WrittenBack(emitter_object), so::test::EmitterTemplateBytes(emitter, true, true));
  EXPECT_EQ(WrittenBack(data_object), so::test::DataTemplateBytes(data, true, true));
  PlantU32(kConfig + 24, 0);
}

// An object of each stored class whose data ends inside its id, created on request by the bank
// or preloaded with its file: none is kept under the fresh id its construction gave it (no bank
// asks for that id, so it would never be freed); the bank finds nothing under the listed ids.
TEST_P(SoundDataBankListObjectsTest, AnObjectCutBeforeItsIdIsNotKeptUnderAFreshId) {
  SetSwapped(GetParam());
  struct StoredClass {
    const char* name;
    uint32_t table;
  };
  const StoredClass classes[] = {
      {"KeyedSelector", 0x8200BDC0},
      {"RandomSelector", 0x8200C62C},
      {"TargetLink", 0x8200C758},
      {"AssetTemplate", 0x8200C4F4},
      {so::test::kEmitterTemplateClassText, 0x8200C918},
      {so::test::kDataTemplateClassText, 0x8200CB20},
  };
  for (const bool preload : {false, true}) {
    SCOPED_TRACE(preload ? "preloaded" : "on request");
    const std::string list = preload ? "cut_preloaded" : "cut";
    SoundDataFileWriter writer;
    writer.Version(3).Swapped(GetParam());
    BankListingWriter listing;
    std::vector<uint64_t> ids;
    for (const StoredClass& c : classes) {
      const uint64_t id = (preload ? 0x0000007700000000ull : 0x0000006600000000ull) + ids.size();
      DataFileEntry entry = Entry(c.name, id, {0x00, 0x00, 0x00, 0x66});  // half an id
      entry.preload = preload;
      writer.Add(entry);
      listing.Id(id);
      ids.push_back(id);
    }
    planter_.WriteDataFile(list, writer.Build());
    planter_.WriteListing(list, listing.Text());
    ASSERT_EQ(Load(list), 1u);
    CommitSoundBankList(Text(list));

    for (const uint64_t id : ids)
      EXPECT_EQ(ObjectOf(id), 0u) << std::hex << id;
    for (const uint32_t block : live_blocks_) {
      for (const StoredClass& c : classes)
        EXPECT_NE(ReadU32(block), c.table) << "a " << c.name << " is left at " << std::hex << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SoundDataBankListObjectsTest, ::testing::Bool());

}  // namespace
}  // namespace tavo::sound::data::test
