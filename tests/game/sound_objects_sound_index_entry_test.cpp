// The sound index entry: default and full construction, copy and assignment field by field, and
// the stored form in format versions 1 and 2 (the related-id list only from 2 on), with the list's
// own operations as recording doubles.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound_streams_codec_fixture.h"

namespace tavo::sound::objects::test {
namespace {

namespace fw = framework;
using streams::test::Bytes;
using streams::test::kStream;

// Layout of the entry as the tests read it.
constexpr uint32_t kId = 0, kDataOffset = 8, kPreload = 12, kExtraFlag = 13, kDataSize = 16,
                   kList = 20, kName = 36, kExtra = 40;
// Planted with the id that the default-construction test expects a fresh entry to hold.
constexpr uint32_t kInvalidIdAddress = 0x828879A0;
// The read and the write format version are two separate words, so a test can raise one and leave
// the other at 1.
constexpr uint32_t kReadVersion = 0x8288AE64;
constexpr uint32_t kWriteVersion = 0x828379C8;
constexpr uint32_t kEntry = 0x82C02000;
// An entry spans 44 bytes (kExtra at 40 plus one word), so two entries 0x100 apart do not overlap.
constexpr uint32_t kOther = 0x82C02100;
constexpr uint32_t kText = 0x82C02200;

// Builds the expected stream bytes, most significant byte first: 0x00000100 becomes 00 00 01 00.
Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(w >> shift));
  return out;
}

// Runs the real entry code over doubles of the list's operations, so a test learns from calls_
// whether and where the entry used its list, while names and ids go through the real strings and
// stream.
class SoundObjectsIndexEntry : public streams::test::StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    PlantU64(kInvalidIdAddress, 0x00000000FFFFFFFFull);
    // Both versions start at 1, the form without a list; a test that wants the list plants a
    // higher version itself.
    PlantU32(kReadVersion, 1);
    PlantU32(kWriteVersion, 1);
    // The list as four words: its operations are recorded; copy and assignment move the words
    // (assignment clears the target first, as the list's own does).
    RegisterDouble(kSoundLocalizedIdListInit, [this](uint32_t list) {
      // The number is the list's offset from kEntry: 20 for kEntry's own list, but 276 for the
      // list of kOther, which lies 256 bytes further on.
      calls_.push_back("init " + std::to_string(list - kEntry));
      for (uint32_t k = 0; k < 16; k += 4)
        PlantU32(list + k, 0);
    });
    RegisterDouble(kSoundLocalizedIdListCopy, [this](uint32_t list, uint32_t source) {
      calls_.push_back("copy");
      PlantBytes(list, ReadBytes(source, 16));
      return list;
    });
    RegisterDouble(kSoundLocalizedIdListAssign, [this](uint32_t list, uint32_t source) {
      calls_.push_back("assign");
      // The target is zeroed before the source is read, so a list assigned to itself comes out as
      // zeros. The self-assignment test depends on this order.
      for (uint32_t k = 0; k < 16; k += 4)
        PlantU32(list + k, 0);
      PlantBytes(list, ReadBytes(source, 16));
      return list;
    });
    RegisterDouble(kSoundLocalizedIdListWrite, [this](uint32_t list, uint32_t stream) {
      calls_.push_back("write " + std::to_string(list - kEntry));
      EXPECT_EQ(stream, kStream);
    });
    RegisterDouble(kSoundLocalizedIdListRead, [this](uint32_t list, uint32_t stream) {
      calls_.push_back("read " + std::to_string(list - kEntry));
      EXPECT_EQ(stream, kStream);
    });
  }
  void TearDown() override {
    // A zero name word marks an entry that holds no strings. A test that has already released an
    // entry's strings, or used its memory for something else, must zero that word or they would be
    // released here.
    for (uint32_t entry : {kEntry, kOther}) {
      if (ReadU32(entry + kName) == 0) continue;
      fw::kSoundStringRelease(fw::SoundStringPtr(entry + kName));
      fw::kSoundStringRelease(fw::SoundStringPtr(entry + kExtra));
    }
    StreamCodecTest::TearDown();
  }

  // A default entry with the fields of the stored form set, its name built from the text.
  void Fill(uint32_t entry, const std::string& name, uint64_t id, uint32_t offset, uint32_t size,
            uint8_t preload) {
    // Construction comes first because the string assignment needs a valid string word to replace.
    // It does not look at what the memory held before, so an entry that still owns strings must
    // not be filled again.
    SoundIndexEntryInitForTest(entry);
    PlantString(kText, name);
    // The entry gets its own copy of the text, so kText can be planted again straight afterwards.
    fw::kSoundStringAssign(fw::SoundStringPtr(entry + kName), kText);
    PlantU64(entry + kId, id);
    PlantU32(entry + kDataOffset, offset);
    PlantU32(entry + kDataSize, size);
    PlantU8(entry + kPreload, preload);
  }
  void SoundIndexEntryInitForTest(uint32_t entry) { kSoundIndexEntryInit(entry); }
  // Takes the address of the string word inside the entry, not the address of the text.
  std::string Text(uint32_t string_word) { return ReadString(ReadU32(string_word)); }

  std::vector<std::string> calls_;
};

TEST_F(SoundObjectsIndexEntry, DefaultConstructionAllocatesNothing) {
  // The 0xEE fill makes any field that construction forgets to set show up as a wrong value.
  PlantBytes(kEntry, Bytes(44, 0xEE));
  kSoundIndexEntryInit(kEntry);
  EXPECT_EQ(ReadU64(kEntry + kId), 0x00000000FFFFFFFFull);
  for (uint32_t word : {kDataOffset, kDataSize})
    EXPECT_EQ(ReadU32(kEntry + word), 0u) << word;
  EXPECT_EQ(ReadU8(kEntry + kPreload), 0u);
  EXPECT_EQ(ReadU8(kEntry + kExtraFlag), 0u);
  EXPECT_EQ(ReadU32(kEntry + kName), streams::test::kEmptyBuffer);
  EXPECT_EQ(ReadU32(kEntry + kExtra), streams::test::kEmptyBuffer);
  EXPECT_EQ(calls_, std::vector<std::string>{"init 20"});
  // Both strings point at the shared empty buffer, which is why no block is needed.
  EXPECT_EQ(allocations_, 0);
}

TEST_F(SoundObjectsIndexEntry, ConstructionTakesTheIdTheNameAndTheWord) {
  PlantBytes(kEntry, Bytes(44, 0xEE));
  // The id is passed by address, and kOther merely lends its memory for it here.
  PlantU64(kOther, 0x0102030405060708ull);
  PlantString(kText, "rain");
  EXPECT_EQ(kSoundIndexEntryConstruct(kEntry, kOther, kText, 77), kEntry);
  EXPECT_EQ(ReadU64(kEntry + kId), 0x0102030405060708ull);
  EXPECT_EQ(ReadU32(kEntry + kDataOffset), 77u);
  EXPECT_EQ(ReadU8(kEntry + kPreload), 0u);
  EXPECT_EQ(ReadU8(kEntry + kExtraFlag), 0u);
  EXPECT_EQ(ReadU32(kEntry + kDataSize), 0u);
  EXPECT_EQ(Text(kEntry + kName), "rain");
  EXPECT_EQ(ReadU32(kEntry + kExtra), streams::test::kEmptyBuffer);
  // No entry was ever built at kOther; the zero name word makes TearDown pass over it.
  PlantU32(kOther + kName, 0);
}

TEST_F(SoundObjectsIndexEntry, VersionOneWritesSixWordsAndNoList) {
  // Gives each stored word its own place to check: name length 0, id halves 1 and 2, offset 3,
  // size 4, and the preload byte widened to a full word 1.
  Fill(kEntry, "", 0x0000000100000002ull, 3, 4, 1);
  calls_.clear();
  kSoundIndexEntryWrite(kEntry, kStream);
  EXPECT_EQ(TakeWritten(), Words({0, 1, 2, 3, 4, 1}));
  EXPECT_TRUE(calls_.empty());

  PlantU32(kWriteVersion, 2);
  kSoundIndexEntryWrite(kEntry, kStream);
  // The list's double writes nothing, so the bytes stay the same six words and the log alone shows
  // that version 2 reached the list.
  EXPECT_EQ(TakeWritten(), Words({0, 1, 2, 3, 4, 1}));
  EXPECT_EQ(calls_, std::vector<std::string>{"write 20"});
}

TEST_F(SoundObjectsIndexEntry, ReadsTheNameIdWordsAndAnyNonZeroFlagAsOne) {
  kSoundIndexEntryInit(kEntry);
  // The name is stored as its length and then its characters, with no terminator or padding, so
  // the id starts right after the "d".
  Bytes bytes = Words({4});
  for (char c : std::string("wind"))
    bytes.push_back(static_cast<uint8_t>(c));
  // The flag word 0x00000100 has a zero low byte: a read that kept just that byte would give 0,
  // while the test wants any non-zero word to become 1.
  const Bytes rest = Words({0xAABBCCDD, 0x11223344, 5, 6, 0x00000100});
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  SetStreamBytes(bytes);
  calls_.clear();
  kSoundIndexEntryRead(kEntry, kStream);
  EXPECT_FALSE(streams::StreamFailed(kStream));
  EXPECT_EQ(Text(kEntry + kName), "wind");
  EXPECT_EQ(ReadU64(kEntry + kId), 0xAABBCCDD11223344ull);
  EXPECT_EQ(ReadU32(kEntry + kDataOffset), 5u);
  EXPECT_EQ(ReadU32(kEntry + kDataSize), 6u);
  EXPECT_EQ(ReadU8(kEntry + kPreload), 1u);
  EXPECT_TRUE(calls_.empty()) << "version 1 carries no list";

  PlantU32(kReadVersion, 2);
  // The first read used up the stream, so the bytes are set again. The entry is not constructed
  // anew, so this read also replaces a name that is already there.
  SetStreamBytes(bytes);
  kSoundIndexEntryRead(kEntry, kStream);
  EXPECT_EQ(calls_, std::vector<std::string>{"read 20"});
}

TEST_F(SoundObjectsIndexEntry, AStreamThatEndsInsideTheEntryReadsNoList) {
  // Version 3 would allow a list, so its absence from the log can come from the failed stream
  // alone.
  PlantU32(kReadVersion, 3);
  kSoundIndexEntryInit(kEntry);
  // Holds the empty name's length, both id halves and the offset; the stream ends where the size
  // should come.
  SetStreamBytes(Words({0, 1, 2, 3}));
  calls_.clear();
  kSoundIndexEntryRead(kEntry, kStream);
  EXPECT_TRUE(streams::StreamFailed(kStream));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SoundObjectsIndexEntry, CopyAndAssignmentCarryTheFieldsTheStoredFormDoesNot) {
  Fill(kOther, "source", 0x0000000900000009ull, 11, 12, 1);
  // The extra flag and the extra string are not part of the stored form, so a write and read would
  // lose them; copy and assignment must carry them.
  PlantU8(kOther + kExtraFlag, 7);
  PlantString(kText, "path");
  fw::kSoundStringAssign(fw::SoundStringPtr(kOther + kExtra), kText);
  PlantU32(kOther + kList, 2);

  for (const bool assign : {false, true}) {
    SCOPED_TRACE(assign ? "assign" : "copy");
    calls_.clear();
    if (assign) {
      // Assignment needs a constructed target, while copy builds into raw memory. The strings from
      // the copy pass were released at the end of that pass, so constructing over them loses
      // nothing.
      kSoundIndexEntryInit(kEntry);
      EXPECT_EQ(kSoundIndexEntryAssign(kEntry, kOther), kEntry);
    } else {
      EXPECT_EQ(kSoundIndexEntryCopy(kEntry, kOther), kEntry);
    }
    EXPECT_EQ(ReadU64(kEntry + kId), 0x0000000900000009ull);
    EXPECT_EQ(ReadU32(kEntry + kDataOffset), 11u);
    EXPECT_EQ(ReadU32(kEntry + kDataSize), 12u);
    EXPECT_EQ(ReadU8(kEntry + kPreload), 1u);
    EXPECT_EQ(ReadU8(kEntry + kExtraFlag), 7u);
    EXPECT_EQ(ReadU32(kEntry + kList), 2u);
    EXPECT_EQ(Text(kEntry + kName), "source");
    EXPECT_EQ(Text(kEntry + kExtra), "path");
    // Own buffers: releasing the source's leaves the entry's texts.
    EXPECT_NE(ReadU32(kEntry + kName), ReadU32(kOther + kName));
    EXPECT_NE(ReadU32(kEntry + kExtra), ReadU32(kOther + kExtra));
    // The last call is compared because the assign pass also logs the "init 20" of its
    // construction.
    EXPECT_EQ(calls_.back(), assign ? "assign" : "copy");
    // Released in every pass, since the next one overwrites these words without looking at them.
    fw::kSoundStringRelease(fw::SoundStringPtr(kEntry + kName));
    fw::kSoundStringRelease(fw::SoundStringPtr(kEntry + kExtra));
  }
  // The loop has already released kEntry's strings, so TearDown must skip it; kOther still owns
  // its own and is left to TearDown.
  PlantU32(kEntry + kName, 0);
}

// The list's assignment clears before it copies: an entry assigned to itself keeps its list.
TEST_F(SoundObjectsIndexEntry, AssignmentToItselfKeepsEverything) {
  Fill(kEntry, "self", 0x0000000500000006ull, 1, 2, 1);
  PlantU32(kEntry + kList, 3);
  // Sets the list's last word, so that together with the first one both ends of its 16 bytes are
  // checked.
  PlantU32(kEntry + kList + 12, 0x82C03000);
  // If the entry passed its own list on as both target and source, the double would turn the 3
  // into 0 before reading it.
  kSoundIndexEntryAssign(kEntry, kEntry);
  EXPECT_EQ(ReadU32(kEntry + kList), 3u);
  EXPECT_EQ(ReadU32(kEntry + kList + 12), 0x82C03000u);
  EXPECT_EQ(Text(kEntry + kName), "self");
  EXPECT_EQ(ReadU64(kEntry + kId), 0x0000000500000006ull);
}

}  // namespace
}  // namespace tavo::sound::objects::test
