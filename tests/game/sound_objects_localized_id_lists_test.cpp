// Localised id lists: the sound language setting, copies, lookups and range keys, both stored
// forms in both byte orders, and hostile stored lists (counts past the stream, past the reader's
// scratch, past 32 bits, ranges past the total, short streams, refused memory).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_objects_asset_bytes.h"
#include "game/sound_streams_codec_fixture.h"
#include "sound/objects/objects_api.h"

namespace tavo::sound::objects::test {
namespace {

using streams::test::kStream;
using streams::test::StreamCodecTest;
using vdk::GuestPtr;

// Drives the localised id list code through fixed guest addresses: a test plants or reads a list
// at kList, calls one operation, then compares the four list words, the arrays behind them and the
// fixture's live block count. Stored lists go in through Read or the stream entries and come back
// out through the writer, so the same words serve as input and expected output. The tests share
// kRanges and kIds as source arrays, and kList is the list the fixture clears at the end, so it
// must hold either allocated arrays or zeros when a test finishes.
constexpr uint32_t kSetting = 0x82887F74;
constexpr uint32_t kSettingGuard = 0x82887F78;
constexpr uint32_t kScratchGuard = 0x8288AE60;
constexpr uint32_t kReadVersion = 0x8288AE64;
constexpr uint32_t kWriteVersion = 0x828379C8;
constexpr uint32_t kEnglish = 0x656E2020;  // "en  "
constexpr uint32_t kFrench = 0x66722020;   // "fr  "
constexpr uint32_t kGerman = 0x64652020;   // "de  "

// Lists and arrays the tests lay out: list +0 common count, +4 range count, +8 ranges, +12 ids.
constexpr uint32_t kList = 0x82C10000;
// A list takes 16 bytes, so 0x20 keeps the two apart. The areas below are just as tight: kRanges
// has room for 21 ranges of 12 bytes and kIds for 64 ids before a longer PlantList would run into
// the next area.
constexpr uint32_t kOther = 0x82C10020;
constexpr uint32_t kRanges = 0x82C10100;
constexpr uint32_t kIds = 0x82C10200;
constexpr uint32_t kKeys = 0x82C10400;
constexpr uint32_t kCount = 0x82C10480;

class LocalizedIdListTest : public StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    SetSettings(0, 0);
  }
  // The clear gives back whatever arrays the test left in kList. A test that plants test memory
  // there has to zero the list itself before it ends.
  void TearDown() override {
    kSoundLocalizedIdListClear(kList);  // kOther only ever holds the test's own arrays
    StreamCodecTest::TearDown();
  }

  // Plants a list whose arrays are test memory (never freed through the list).
  void PlantList(uint32_t list, uint32_t common, const std::vector<uint32_t>& range_words,
                 const std::vector<uint64_t>& ids) {
    // The list has no field for its total of ids: it is this common count plus the counts inside
    // the ranges, so the caller must pass as many ids as these add up to. A second PlantList
    // overwrites the arrays of the first, even for another list.
    PlantU32(list, common);
    // Each range is three words: language code, id count, and index of its first id. That index
    // counts from the start of the id array, common ids included, so {kFrench, 3, 2} covers ids 2
    // to 4.
    PlantU32(list + 4, static_cast<uint32_t>(range_words.size() / 3));
    PlantU32(list + 8, range_words.empty() ? 0 : kRanges);
    PlantU32(list + 12, ids.empty() ? 0 : kIds);
    for (size_t k = 0; k < range_words.size(); ++k)
      PlantU32(kRanges + 4 * static_cast<uint32_t>(k), range_words[k]);
    for (size_t k = 0; k < ids.size(); ++k)
      PlantU64(kIds + 8 * static_cast<uint32_t>(k), ids[k]);
  }
  // The count comes from the caller because the list holds no total; one that is too large would
  // read past the array.
  std::vector<uint64_t> IdsOf(uint32_t list, uint32_t count) {
    std::vector<uint64_t> ids;
    for (uint32_t k = 0; k < count; ++k)
      ids.push_back(ReadU64(ReadU32(list + 12) + 8 * k));
    return ids;
  }
  std::vector<uint32_t> RangesOf(uint32_t list) {
    std::vector<uint32_t> words;
    for (uint32_t k = 0; k < 3 * ReadU32(list + 4); ++k)
      words.push_back(ReadU32(ReadU32(list + 8) + 4 * k));
    return words;
  }
  bool Empty(uint32_t list) {
    return ReadU32(list) == 0 && ReadU32(list + 4) == 0 && ReadU32(list + 8) == 0 &&
           ReadU32(list + 12) == 0;
  }
  // Passes the version straight to the reader, so the stored form does not depend on the version
  // word at kReadVersion.
  SoundIdListReadStatus Read(const AssetBytes& bytes, uint32_t version) {
    SetStreamBytes(bytes);
    return ReadSoundLocalizedIdList(GuestPtr<SoundLocalizedIdList>(kList), kStream, version);
  }
};

// Two common ids and one range of three: the block of the stored-form examples.
const IdListFields kTwoAndThree{{0x11, 0x22}, {{kFrench, {0x33, 0x44, 0x55}}}};

TEST_F(LocalizedIdListTest, TheLanguageStartsAsEnglishOnFirstUseAndKeepsWhatIsSet) {
  // Bit 0 of the guard tells whether the setting was built. Clearing it and leaving junk in the
  // setting makes the next call a first use, so English can only come from that call.
  PlantU32(kSettingGuard, 0);
  PlantU32(kSetting, 0xDEADBEEF);
  EXPECT_EQ(kGetSoundLanguageSetting(), kSetting);
  EXPECT_EQ(ReadU32(kSettingGuard) & 1, 1u);
  EXPECT_EQ(kSoundLanguageSettingGet(kGetSoundLanguageSetting()), kEnglish);
  // The getter runs again after this with the guard bit set; if it ignored the bit, French would
  // turn back into English.
  kSoundLanguageSettingSet(kGetSoundLanguageSetting(), kFrench);
  EXPECT_EQ(kSoundLanguageSettingGet(kGetSoundLanguageSetting()), kFrench);  // not rebuilt
  EXPECT_EQ(CurrentSoundLanguage(), kFrench);
}

TEST_F(LocalizedIdListTest, CopiesAreDeepAndAnEmptyListAllocatesNothing) {
  PlantList(kOther, 0, {}, {});
  // Compared as a difference, so allocations made before the copy do not matter.
  const int before = allocations_;
  kSoundLocalizedIdListCopy(kList, kOther);
  EXPECT_TRUE(Empty(kList));
  EXPECT_EQ(allocations_, before);

  PlantList(kOther, 2, {kFrench, 3, 2}, {1, 2, 3, 4, 5});
  EXPECT_EQ(kSoundLocalizedIdListCopy(kList, kOther), kList);
  EXPECT_EQ(live_blocks_, 2);  // 12 bytes of ranges, 40 bytes of ids
  EXPECT_NE(ReadU32(kList + 8), kRanges);
  EXPECT_NE(ReadU32(kList + 12), kIds);
  EXPECT_EQ(ReadU32(kList), 2u);
  EXPECT_EQ(RangesOf(kList), (std::vector<uint32_t>{kFrench, 3, 2}));
  EXPECT_EQ(IdsOf(kList, 5), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  // Changes the source after the copy; a list that shared the id array would now show 99.
  PlantU64(kIds, 99);
  EXPECT_EQ(IdsOf(kList, 1), std::vector<uint64_t>{1});
}

TEST_F(LocalizedIdListTest, AssignReplacesTheArraysAndAListAssignedToItselfKeepsThem) {
  // No ranges here, so the copy owns a single block. The assign below has to free that one and
  // make two, which is why two remain and not three.
  PlantList(kOther, 1, {}, {7});
  kSoundLocalizedIdListCopy(kList, kOther);
  PlantList(kOther, 2, {kGerman, 1, 2}, {8, 9, 10});
  kSoundLocalizedIdListAssign(kList, kOther);
  EXPECT_EQ(live_blocks_, 2);  // the first copy's id array is gone
  EXPECT_EQ(IdsOf(kList, 3), (std::vector<uint64_t>{8, 9, 10}));
  // An assign that freed its target's arrays before reading the source would lose the values here,
  // since both are the same list.
  kSoundLocalizedIdListAssign(kList, kList);
  EXPECT_EQ(IdsOf(kList, 3), (std::vector<uint64_t>{8, 9, 10}));
  EXPECT_EQ(RangesOf(kList), (std::vector<uint32_t>{kGerman, 1, 2}));
}

TEST_F(LocalizedIdListTest, ACopyWithoutMemoryLeavesTheListEmpty) {
  PlantList(kOther, 2, {kFrench, 3, 2}, {1, 2, 3, 4, 5});
  // With every array refused, the counts must be zeroed too: a list with counts but null arrays
  // would send later readers to address 0.
  refuse_allocations_ = true;
  kSoundLocalizedIdListCopy(kList, kOther);
  EXPECT_TRUE(Empty(kList));
  refuse_allocations_ = false;
  // Counts whose id array would pass 32 bits are not copied either.
  PlantList(kOther, 0xFFFFFFF0u, {kFrench, 0x20, 0}, {1});
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, so a copy that trusted the wrapped sum would make
  // room for 16 ids under a common count of nearly 2^32.
  kSoundLocalizedIdListCopy(kList, kOther);
  EXPECT_TRUE(Empty(kList));
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(LocalizedIdListTest, SetFillsFromTheGivenArraysAndClearFreesThem) {
  PlantList(kOther, 0, {}, {});
  PlantU32(kRanges, kGerman);
  PlantU32(kRanges + 4, 2);
  PlantU32(kRanges + 8, 1);
  for (uint32_t k = 0; k < 3; ++k)
    PlantU64(kIds + 8 * k, 0x100 + k);
  // The arguments are common count, range count, ranges and ids. The number of ids is worked out
  // from the first three: 1 common + 2 in the range = 3.
  kSoundLocalizedIdListSet(kList, 1, 1, kRanges, kIds);
  EXPECT_EQ(ReadU32(kList), 1u);
  EXPECT_EQ(IdsOf(kList, 3), (std::vector<uint64_t>{0x100, 0x101, 0x102}));
  EXPECT_EQ(live_blocks_, 2);
  kClearSoundDataBlock(kList);
  EXPECT_TRUE(Empty(kList));
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(LocalizedIdListTest, FindGivesTheFirstRangeOfTheCodeAndNotTheCommonIds) {
  PlantList(kList, 2, {kFrench, 3, 2, kGerman, 1, 5, kFrench, 1, 5}, {1, 2, 3, 4, 5, 6});
  // Ids are 8 bytes, so start index 2 gives kIds + 16. The third range is French as well and would
  // give kIds + 40 with a count of 1 if the last match won.
  EXPECT_EQ(kSoundLocalizedIdListFind(kList, kFrench, kCount), kIds + 16);
  EXPECT_EQ(ReadU32(kCount), 3u);
  EXPECT_EQ(kSoundLocalizedIdListFind(kList, kGerman, kCount), kIds + 40);
  EXPECT_EQ(ReadU32(kCount), 1u);
  // The old 77 shows that a failed lookup writes a count of 0 instead of leaving the word alone.
  PlantU32(kCount, 77);
  EXPECT_EQ(kSoundLocalizedIdListFind(kList, kEnglish, kCount), 0u);
  EXPECT_EQ(ReadU32(kCount), 0u);

  const SoundLanguageIds ids = SoundLocalizedIdsFor(GuestPtr<SoundLocalizedIdList>(kList), kFrench);
  EXPECT_EQ(ids.common, kIds);
  EXPECT_EQ(ids.common_count, 2u);
  EXPECT_EQ(ids.language, kIds + 16);
  EXPECT_EQ(ids.language_count, 3u);
  // These arrays are test memory that the allocator did not hand out, so the list is zeroed before
  // the teardown's clear could free them.
  PlantList(kList, 0, {}, {});
}

TEST_F(LocalizedIdListTest, GroupKeysCopyAsManyAsFitAndReportEveryRange) {
  PlantList(kList, 0, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0}, {});
  // A marker just past the room for two keys, to catch a third one being written.
  PlantU32(kKeys + 8, 0xAAAAAAAA);
  // The count word works both ways: it goes in as the room in keys (2) and comes out as the number
  // of ranges (5), so a caller can tell that keys were left out.
  PlantU32(kCount, 2);
  SoundDataBlockGroupKeys(GuestPtr<SoundLocalizedIdList>(kList), kKeys, kCount);
  EXPECT_EQ(ReadU32(kKeys), 1u);
  EXPECT_EQ(ReadU32(kKeys + 4), 2u);
  EXPECT_EQ(ReadU32(kKeys + 8), 0xAAAAAAAAu);
  EXPECT_EQ(ReadU32(kCount), 5u);
  PlantList(kList, 0, {}, {});
}

// The stored forms of the two-and-three block, word by word (ids as two words).
const std::vector<uint32_t> kRepeatedWords = {2, 0, 0x11, 0, 0x22, 1, kFrench,
                                              3, 0, 0x33, 0, 0x44, 0, 0x55};
// The newer form puts the ids together: total 5, five ids, common count 2, range count 1, then
// code and count per range. No start index is stored; the reader adds up the counts, so the French
// range starts at 2.
const std::vector<uint32_t> kSharedWords = {5,    0, 0x11, 0, 0x22, 0,       0x33, 0,
                                            0x44, 0, 0x55, 2, 1,    kFrench, 3};

AssetBytes WordBytes(const std::vector<uint32_t>& words) {
  StoredBytes out;
  for (const uint32_t w : words)
    out.Word(w);
  return out.bytes;
}

struct FormCase {
  uint32_t version;
  const std::vector<uint32_t>* words;
};

// Versions 2 and 3 sit on either side of the change of form; 1 and 7 show that the choice is a
// comparison and not a match on single versions.
TEST_F(LocalizedIdListTest, BothStoredFormsReadInBothByteOrdersAndWriteBackByteForByte) {
  for (const FormCase form : {FormCase{1, &kRepeatedWords}, FormCase{2, &kRepeatedWords},
                              FormCase{3, &kSharedWords}, FormCase{7, &kSharedWords}}) {
    SCOPED_TRACE(form.version);
    // Checks the byte builder against the hand-written words first, since its output is the input
    // of the reads below.
    EXPECT_EQ(IdListBytes(kTwoAndThree, form.version), WordBytes(*form.words));
    for (const bool swapped : {false, true}) {
      SCOPED_TRACE(swapped);
      // Only the second setting changes, the one that governs reading; the list in memory must
      // come out the same for both orders.
      SetSettings(0, swapped ? 1 : 0);
      ASSERT_EQ(Read(IdListBytes(kTwoAndThree, form.version, swapped), form.version),
                SoundIdListReadStatus::kRead);
      // The read must end exactly at the last byte, 56 for the older form and 60 for the newer, or
      // whatever follows in a stream would be read from the wrong place.
      EXPECT_EQ(position_, data_.size());
      EXPECT_FALSE(streams::StreamFailed(kStream));
      EXPECT_EQ(ReadU32(kList), 2u);
      EXPECT_EQ(RangesOf(kList), (std::vector<uint32_t>{kFrench, 3, 2}));
      EXPECT_EQ(IdsOf(kList, 5), (std::vector<uint64_t>{0x11, 0x22, 0x33, 0x44, 0x55}));
    }
    SetSettings(0, 0);
    WriteSoundLocalizedIdList(GuestPtr<SoundLocalizedIdList>(kList), kStream, form.version);
    EXPECT_EQ(TakeWritten(), WordBytes(*form.words));
    kSoundLocalizedIdListClear(kList);
  }
}

// When the common count equals the total there is nothing left for ranges, and the range count
// itself is left out. Two common ids take total 2, two ids and common count 2, 24 bytes in all; a
// reader that still looked for a range count would run off the end.
TEST_F(LocalizedIdListTest, TheNewerFormStopsAfterATotalOfZeroAndSkipsAbsentRanges) {
  const IdListFields common_only{{0x1, 0x2}, {}};
  for (const IdListFields& fields : {IdListFields{}, common_only}) {
    const AssetBytes bytes = IdListBytes(fields, 3);
    ASSERT_EQ(Read(bytes, 3), SoundIdListReadStatus::kRead);
    EXPECT_EQ(position_, bytes.size());
    EXPECT_EQ(ReadU32(kList), fields.common.size());
    EXPECT_EQ(ReadU32(kList + 4), 0u);
    WriteSoundLocalizedIdList(GuestPtr<SoundLocalizedIdList>(kList), kStream, 3);
    EXPECT_EQ(TakeWritten(), bytes);
    kSoundLocalizedIdListClear(kList);
  }
  EXPECT_EQ(IdListBytes(IdListFields{}, 3), WordBytes({0}));
  EXPECT_EQ(IdListBytes(common_only, 3), WordBytes({2, 0, 1, 0, 2, 2}));
}

TEST_F(LocalizedIdListTest, TheEntriesTakeTheFormFromTheIndexVersions) {
  // The read and write versions are separate words, so a list read in the older form can be
  // written in the newer one, and the other way round further down.
  PlantU32(kReadVersion, 2);
  SetStreamBytes(WordBytes(kRepeatedWords));
  kSoundLocalizedIdListRead(kList, kStream);
  EXPECT_EQ(position_, data_.size());
  EXPECT_EQ(ReadU32(kList), 2u);
  PlantU32(kWriteVersion, 3);
  kSoundLocalizedIdListWrite(kList, kStream);
  EXPECT_EQ(TakeWritten(), WordBytes(kSharedWords));
  PlantU32(kReadVersion, 3);
  SetStreamBytes(WordBytes(kSharedWords));
  kSoundLocalizedIdListRead(kList, kStream);  // the old arrays are given back first
  EXPECT_EQ(position_, data_.size());
  EXPECT_EQ(live_blocks_, 2);
  PlantU32(kWriteVersion, 1);
  kSoundLocalizedIdListWrite(kList, kStream);
  EXPECT_EQ(TakeWritten(), WordBytes(kRepeatedWords));
}

TEST_F(LocalizedIdListTest, TheOlderFormGathersUpTo1500IdsInItsScratch) {
  // Clears the guard so that this read has to set up the scratch itself; bit 0 is checked
  // afterwards.
  PlantU32(kScratchGuard, 0);
  IdListFields full;
  // 1,000 common ids and 500 in the range fill the scratch to its last place. One more id is
  // refused, as the hostile cases show.
  for (uint64_t k = 0; k < 1000; ++k)
    full.common.push_back(k + 1);
  full.ranges.push_back({kGerman, {}});
  for (uint64_t k = 0; k < 500; ++k)
    full.ranges[0].ids.push_back(0x5000 + k);
  ASSERT_EQ(Read(IdListBytes(full, 2), 2), SoundIdListReadStatus::kRead);
  EXPECT_EQ(ReadU32(kScratchGuard) & 1, 1u);
  EXPECT_EQ(RangesOf(kList), (std::vector<uint32_t>{kGerman, 500, 1000}));
  EXPECT_EQ(IdsOf(kList, 1500).back(), 0x5000u + 499);
}

// `cut` differs from leaving words out: the stored words stay whole and agree with their counts,
// but the bytes stop coming, which is a short read and not a refusal.
struct HostileCase {
  const char* what;
  uint32_t version;
  std::vector<uint32_t> words;  // ids as two words
  uint32_t cut = 0xFFFFFFFF;    // reads deliver no byte past this one
  SoundIdListReadStatus status = SoundIdListReadStatus::kRefused;
};

// The words, then `ids` ids (1, 2, ...), then the tail.
std::vector<uint32_t> WithIds(std::vector<uint32_t> head, uint32_t ids,
                              const std::vector<uint32_t>& tail = {}) {
  for (uint32_t k = 0; k < ids; ++k) {
    head.push_back(0);
    head.push_back(k + 1);
  }
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(LocalizedIdListTest, HostileStoredListsAreRefusedWithNothingKept) {
  using S = SoundIdListReadStatus;
  // Several counts are picked so that a 32-bit product looks harmless: 0x15555556 ranges of 12
  // bytes and 0x20000001 ids of 8 bytes both wrap to 8, just the bytes left in those streams. In
  // the last case 1 + 0xFFFFFFFF wraps to 0, so a plain sum would slip under the total of 2.
  const HostileCase cases[] = {
      {"more than 1,500 common ids", 2, WithIds({1501}, 1501, {0})},
      {"more than 1,500 ids in all", 2, WithIds(WithIds({1000}, 1000, {1, kGerman, 501}), 501)},
      {"common ids past the stream", 2, WithIds({40}, 2, {0})},
      {"a range's ids past the stream", 2, WithIds({0, 1, kGerman, 9}, 2)},
      {"more ranges than the stream holds", 2, {0, 0x15555556, kGerman, 0}},
      {"a total whose ids wrap 32 bits", 3, WithIds({0x20000001}, 1)},
      {"a total past the stream", 3, WithIds({3}, 2, {3})},
      {"more common ids than the total", 3, WithIds({2}, 2, {3})},
      {"ranges summing past the total", 3, WithIds({3}, 3, {1, 2, kGerman, 1, kFrench, 2})},
      {"ranges summing short of the total", 3, WithIds({3}, 3, {0, 1, kGerman, 2})},
      {"ids after the common ones but no range", 3, WithIds({3}, 3, {1, 0})},
      {"the stream ends inside the ids", 3, WithIds({2}, 2, {2}), 12, S::kShortRead},
      {"the stream ends inside a range header", 2, {0, 1, kGerman, 5}, 12, S::kShortRead},
      {"a common count of 0xFFFFFFFF", 2, WithIds({0xFFFFFFFF}, 2, {0})},
      {"a range count of 0xFFFFFFFF", 2, {0, 0xFFFFFFFF, kGerman, 0}},
      {"a range's count of 0xFFFFFFFF", 2, WithIds({0, 1, kGerman, 0xFFFFFFFF}, 2)},
      {"a total of 0xFFFFFFFF", 3, WithIds({0xFFFFFFFF}, 2, {0})},
      {"a range count of 0xFFFFFFFF after the ids", 3, WithIds({2}, 2, {0, 0xFFFFFFFF, 1, 2})},
      {"a range's count of 0xFFFFFFFF after the ids", 3,
       WithIds({2}, 2, {0, 2, kGerman, 1, kFrench, 0xFFFFFFFF})},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetStreamBytes(WordBytes(c.words), c.cut);
    EXPECT_EQ(ReadSoundLocalizedIdList(GuestPtr<SoundLocalizedIdList>(kList), kStream, c.version),
              c.status);
    // The arrays made before a fault was found must be freed and the fields zeroed, whichever step
    // failed.
    EXPECT_TRUE(Empty(kList));
    EXPECT_TRUE(streams::StreamFailed(kStream));
    EXPECT_EQ(live_blocks_, 0);
    // A failure mark left standing would satisfy the next case's check without that case having
    // failed.
    streams::ClearStreamFailure(kStream);
  }
}

TEST_F(LocalizedIdListTest, ARefusedArrayIsAnOutOfMemoryFailureOfTheRead) {
  // The two forms gather their ids differently, so each is tried with memory refused.
  for (const uint32_t version : {2u, 3u}) {
    SCOPED_TRACE(version);
    refuse_allocations_ = true;
    EXPECT_EQ(Read(IdListBytes(kTwoAndThree, version), version),
              SoundIdListReadStatus::kOutOfMemory);
    EXPECT_TRUE(Empty(kList));
    EXPECT_TRUE(streams::StreamFailed(kStream));
    streams::ClearStreamFailure(kStream);
    refuse_allocations_ = false;
  }
  EXPECT_EQ(live_blocks_, 0);
}

// Both forms cut short at each byte: refused or short, the list empty, nothing kept or leaked;
// the same list then reads the whole form as written.
TEST_F(LocalizedIdListTest, EveryFormCutShortLeavesTheListEmpty) {
  for (const uint32_t version : {2u, 3u}) {
    const AssetBytes whole = IdListBytes(kTwoAndThree, version);
    // Starts at an empty stream and stops one byte short of the whole, so cuts fall inside words
    // as well as between them.
    for (size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE(std::to_string(version) + " cut at " + std::to_string(size));
      // Only success is ruled out, because the place of the cut decides whether a count is refused
      // or a read comes up short.
      EXPECT_NE(Read(AssetBytes(whole.begin(), whole.begin() + size), version),
                SoundIdListReadStatus::kRead);
      EXPECT_TRUE(Empty(kList));
      EXPECT_TRUE(streams::StreamFailed(kStream));
      EXPECT_EQ(live_blocks_, 0);
      streams::ClearStreamFailure(kStream);
    }
    ASSERT_EQ(Read(whole, version), SoundIdListReadStatus::kRead);
    EXPECT_EQ(IdsOf(kList, 5), (std::vector<uint64_t>{0x11, 0x22, 0x33, 0x44, 0x55}));
    kSoundLocalizedIdListClear(kList);
  }
}

}  // namespace
}  // namespace tavo::sound::objects::test
