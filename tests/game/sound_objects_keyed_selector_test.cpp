// The keyed selector: the stored form in both byte orders written back byte for byte, the
// references its entries keep, instances by key with the default entry and the message and
// listener that follow, the collection of its targets, and hostile stored forms (counts past the
// stream, no memory, a stream cut at every byte, a second read, a default index past the entries).
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "sound/objects/keyed_selector_api.h"
#include "sound_objects_selector_bytes.h"
#include "sound_objects_selector_fixture.h"

namespace tavo::sound::objects::test {
namespace {

using streams::test::kStream;

constexpr uint32_t kCount = 24, kStoredWord = 28, kDefault = 32, kValue = 36, kEntries = 40;
constexpr uint32_t kTargets = 0x82C05000, kTargetRoom = 0x82C05100, kIds = 0x82C05200,
                   kIdRoom = 0x82C05300;
constexpr uint64_t kIdA = 0x000000A1000000A2ull, kIdB = 0x000000B1000000B2ull,
                   kIdC = 0x000000C1000000C2ull;

class SoundObjectsKeyedSelector : public SelectorTest {
 protected:
  uint32_t ReadSelector(const Bytes& bytes) {
    return ReadNew(
        +[] { return kSoundKeyedSelectorCreate(); }, kSoundKeyedSelectorRead.kAddress, bytes);
  }
  // Keys 10, 20, 10 naming A, B, C; the default is entry 1 (B).
  KeyedSelectorFields Three() const {
    return {.id = 0x0000000100000001ull,
            .message_value = 0.75f,
            .stored_word = 0xCAFE,
            .default_index = 1,
            .entries = {{10, kIdA}, {20, kIdB}, {10, kIdC}}};
  }
};

TEST_F(SoundObjectsKeyedSelector, ReadsBothByteOrdersAndWritesTheSameBytesBack) {
  KeyedSelectorFields f = Three();
  f.message_value = std::bit_cast<float>(0x7FC01234u);  // a NaN survives bit for bit
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    SetSettings(swapped ? 1 : 0, swapped ? 1 : 0);
    const uint32_t s = ReadSelector(KeyedSelectorBytes(f, swapped));
    EXPECT_FALSE(streams::StreamFailed(kStream));
    EXPECT_EQ(ReadU32(s + 16), 1u);
    EXPECT_EQ(ReadU32(s + kValue), 0x7FC01234u);
    EXPECT_EQ(ReadU32(s + kStoredWord), 0xCAFEu);
    EXPECT_EQ(ReadU32(s + kDefault), 1u);
    ASSERT_EQ(ReadU32(s + kCount), 3u);
    const uint32_t entries = ReadU32(s + kEntries);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadU32(entries + 8 * i + 4), f.entries[i].first);
      EXPECT_EQ(ReadU64(ReadU32(entries + 8 * i) + 4), f.entries[i].second);
      EXPECT_EQ(References(f.entries[i].second), 1);
    }
    // With the mode word set the writer reverses every word, ids included, per word.
    Bytes expected = KeyedSelectorBytes(f, swapped);
    if (swapped)
      for (size_t at : {0u, 4u, 32u, 36u, 44u, 48u, 56u, 60u})
        std::reverse(expected.begin() + at, expected.begin() + at + 4);
    EXPECT_EQ(WriteOut(s), expected);
    Delete(s);
    EXPECT_EQ(References(kIdA), 0);
  }
}

TEST_F(SoundObjectsKeyedSelector, PicksTheFirstKeyedLoadedTargetElseTheDefault) {
  InstallListener();
  const uint32_t a = LoadTemplate(kIdA);
  const uint32_t b = LoadTemplate(kIdB);
  const uint32_t s = ReadSelector(KeyedSelectorBytes(Three()));
  struct Case {
    uint32_t key;
    uint32_t maker;
  };
  // Key 10: A (the first of two). Key 20: B. Key 99: none, the default B.
  for (const Case& c : {Case{10, a}, Case{20, b}, Case{99, b}}) {
    made_by_.clear();
    messages_.clear();
    created_.clear();
    const uint32_t instance = kSoundKeyedSelectorCreateInstance(s, c.key);
    ASSERT_NE(instance, 0u) << c.key;
    EXPECT_EQ(made_by_, std::vector<uint32_t>{c.maker});
    EXPECT_EQ(messages_, (std::vector<Message>{{instance, 6, std::bit_cast<uint32_t>(0.75f)}}));
    EXPECT_EQ(created_, (std::vector<Created>{{s, instance}}));
  }
  Delete(s);
}

TEST_F(SoundObjectsKeyedSelector, AnUnloadedOrUnmakingTargetFallsBackOrGivesNothing) {
  const uint32_t b = LoadTemplate(kIdB);
  const uint32_t s = ReadSelector(KeyedSelectorBytes(Three()));
  // Key 10 names A, which is not loaded: the default B makes the instance.
  EXPECT_NE(kSoundKeyedSelectorCreateInstance(s, 10), 0u);
  EXPECT_EQ(made_by_, std::vector<uint32_t>{b});
  refuse_instances_ = true;
  messages_.clear();
  EXPECT_EQ(kSoundKeyedSelectorCreateInstance(s, 20), 0u);
  EXPECT_TRUE(messages_.empty());
  Delete(s);
  // Nothing loaded at all: no instance.
  KeyedSelectorFields f = Three();
  f.entries = {{10, kIdA}, {10, kIdC}};
  f.default_index = 0;
  const uint32_t none = ReadSelector(KeyedSelectorBytes(f));
  made_by_.clear();
  EXPECT_EQ(kSoundKeyedSelectorCreateInstance(none, 10), 0u);
  EXPECT_TRUE(made_by_.empty());
  Delete(none);
}

// The default index comes from data: one past the entries names no entry.
TEST_F(SoundObjectsKeyedSelector, ADefaultIndexPastTheEntriesGivesNoDefault) {
  LoadTemplate(kIdB);
  KeyedSelectorFields f = Three();
  for (uint32_t index : {3u, 0x20000000u, 0xFFFFFFFFu}) {
    f.default_index = index;
    const uint32_t s = ReadSelector(KeyedSelectorBytes(f));
    made_by_.clear();
    EXPECT_EQ(kSoundKeyedSelectorCreateInstance(s, 99), 0u) << index;
    EXPECT_TRUE(made_by_.empty());
    Delete(s);
  }
}

TEST_F(SoundObjectsKeyedSelector, CollectsLoadedTargetsAndMissingIdsWithTheirTotals) {
  const uint32_t b = LoadTemplate(kIdB);
  const uint32_t s = ReadSelector(KeyedSelectorBytes(Three()));
  PlantU32(kTargetRoom, 0);
  PlantU32(kIdRoom, 0);
  kSoundKeyedSelectorCollect(s, kTargets, kTargetRoom, kIds, kIdRoom);
  EXPECT_EQ(ReadU32(kTargetRoom), 1u);
  EXPECT_EQ(ReadU32(kIdRoom), 2u);
  PlantU32(kTargetRoom, 4);
  PlantU32(kIdRoom, 1);
  kSoundKeyedSelectorCollect(s, kTargets, kTargetRoom, kIds, kIdRoom);
  EXPECT_EQ(ReadU32(kTargets), b);
  EXPECT_EQ(ReadU64(kIds), kIdA);
  EXPECT_EQ(ReadU64(kIds + 8), 0u) << "no room for the second id";
  EXPECT_EQ(ReadU32(kIdRoom), 2u);
  Delete(s);
}

TEST_F(SoundObjectsKeyedSelector, CountsTheStreamCannotHoldAreRefusedBeforeAllocating) {
  KeyedSelectorFields f = Three();
  Bytes bytes = KeyedSelectorBytes(f);
  // 4 needs 48 bytes where 36 are left; the others wrap 32 bits when multiplied by 8 or 12.
  for (uint32_t count : {4u, 0x15555556u, 0x20000001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    for (int k = 0; k < 4; ++k)
      bytes[24 + k] = static_cast<uint8_t>(count >> (24 - 8 * k));
    sizes_.clear();
    const uint32_t s = ReadSelector(bytes);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    for (uint32_t size : sizes_)
      EXPECT_TRUE(size == 44 || size < 0x1000) << size;
    EXPECT_EQ(ReadU32(s + kCount), 0u);
    EXPECT_EQ(ReadU32(s + kEntries), 0u);
    Delete(s);
  }
}

TEST_F(SoundObjectsKeyedSelector, NoMemoryForTheEntriesFailsTheRead) {
  const uint32_t s = kSoundKeyedSelectorCreate();
  refuse_allocations_ = true;
  SetStreamBytes(KeyedSelectorBytes(Three()));
  kSoundKeyedSelectorRead(s, kStream);
  refuse_allocations_ = false;
  EXPECT_TRUE(streams::StreamFailed(kStream));
  EXPECT_EQ(ReadU32(s + kCount), 0u);
  EXPECT_EQ(ReadU32(s + kEntries), 0u);
  EXPECT_EQ(References(kIdA), 0);
  Delete(s);
}

TEST_F(SoundObjectsKeyedSelector, AStreamCutAtEveryByteKeepsTheWholeEntriesRead) {
  const Bytes bytes = KeyedSelectorBytes(Three());
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    SetStreamBytes(bytes, static_cast<uint32_t>(cut));
    const uint32_t s = kSoundKeyedSelectorCreate();
    kSoundKeyedSelectorRead(s, kStream);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    streams::ClearStreamFailure(kStream);
    const uint32_t whole = cut < 28 ? 0 : static_cast<uint32_t>((cut - 28) / 12);
    EXPECT_EQ(ReadU32(s + kCount), whole);
    EXPECT_EQ(References(kIdA), whole >= 1 ? 1 : 0);
    Delete(s);
  }
}

// A second read replaces the entries: the first read's array and references are given back.
TEST_F(SoundObjectsKeyedSelector, ASecondReadReleasesTheFirstEntries) {
  const uint32_t s = ReadSelector(KeyedSelectorBytes(Three()));
  const int live = live_blocks_;
  KeyedSelectorFields other = Three();
  other.entries = {{5, kIdC}};
  SetStreamBytes(KeyedSelectorBytes(other));
  kSoundKeyedSelectorRead(s, kStream);
  EXPECT_EQ(References(kIdA), 0);
  EXPECT_EQ(References(kIdB), 0);
  EXPECT_EQ(References(kIdC), 1);
  EXPECT_LE(live_blocks_, live);
  Delete(s);
}

}  // namespace
}  // namespace tavo::sound::objects::test
