// Hostile stored forms for the selectors, the target link and the index entry: name lengths up to
// the top of the 32-bit range, stored versions the classes do not know, and an index entry whose
// related-id list claims more ids than the stream holds. Nothing may be allocated for what the
// stream cannot hold, and every object must stay whole and be given back cleanly.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/keyed_selector_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/objects/target_link_api.h"
#include "sound_objects_selector_bytes.h"
#include "sound_objects_selector_fixture.h"

namespace tavo::sound::objects::test {
namespace {

using streams::test::kStream;

constexpr uint32_t kVersion = 16, kKeyedCount = 24, kRandomCount = 24, kLinkWord = 44,
                   kLinkTarget = 48;
constexpr uint32_t kEntry = 0x82C06000;
constexpr uint64_t kIdA = 0x0000000A0000000Aull, kIdB = 0x0000000B0000000Bull;
// Allocation sizes the stream's few bytes could justify; anything larger was made from a count.
constexpr uint32_t kSmallAllocation = 0x1000;

Bytes WithWordAt(Bytes bytes, size_t at, uint32_t word) {
  for (int k = 0; k < 4; ++k)
    bytes[at + k] = static_cast<uint8_t>(word >> (24 - 8 * k));
  return bytes;
}

class SoundObjectsSelectorHostile : public SelectorTest {
 protected:
  void ExpectOnlySmallAllocations() {
    for (uint32_t size : sizes_)
      EXPECT_LT(size, kSmallAllocation) << size;
  }
};

// The link's name length sits after the 12-byte header; 31 bytes follow it.
TEST_F(SoundObjectsSelectorHostile, NameLengthsPastTheStreamFailTheLinkAndKeepItWhole) {
  const Bytes bytes = TargetLinkBytes({.id = 5, .name = "abc", .stored_word = 9, .target = kIdA});
  for (uint32_t length : {32u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    const uint32_t link = kSoundTargetLinkCreate();
    sizes_.clear();
    SetStreamBytes(WithWordAt(bytes, 12, length));
    streams::ClearStreamFailure(kStream);
    kSoundTargetLinkRead(link, kStream);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    ExpectOnlySmallAllocations();
    EXPECT_EQ(ReadU32(link + kLinkWord), 0u);
    EXPECT_EQ(ReadU32(link + kLinkTarget), kNullRecordAddress);
    EXPECT_EQ(References(kIdA), 0);
    Delete(link);
  }
}

// Versions are stored as read; only the link's name depends on one (2 and up carry it).
TEST_F(SoundObjectsSelectorHostile, StoredVersionsTheClassesDoNotKnowReadAsTheirOwn) {
  for (uint32_t version : {0u, 2u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(version);
    const Bytes keyed =
        KeyedSelectorBytes({.id = 1, .default_index = 1, .entries = {{1, kIdA}, {2, kIdB}}});
    const uint32_t k = ReadNew(
        +[] { return kSoundKeyedSelectorCreate(); }, kSoundKeyedSelectorRead.kAddress,
        WithWordAt(keyed, 8, version));
    EXPECT_FALSE(streams::StreamFailed(kStream));
    EXPECT_EQ(ReadU32(k + kVersion), version);
    EXPECT_EQ(ReadU32(k + kKeyedCount), 2u);

    const Bytes random = RandomSelectorBytes({.id = 2, .entries = {{0.5f, kIdA}}});
    const uint32_t r = ReadNew(
        +[] { return kSoundRandomSelectorCreate(); }, kSoundRandomSelectorRead.kAddress,
        WithWordAt(random, 8, version));
    EXPECT_FALSE(streams::StreamFailed(kStream));
    EXPECT_EQ(ReadU32(r + kRandomCount), 1u);

    const bool named = version >= 2;
    const Bytes link = TargetLinkBytes(
        {.id = 3, .version = named ? 2u : 1u, .name = "n", .stored_word = 4, .target = kIdB});
    const uint32_t l = ReadNew(
        +[] { return kSoundTargetLinkCreate(); }, kSoundTargetLinkRead.kAddress,
        WithWordAt(link, 8, version));
    EXPECT_FALSE(streams::StreamFailed(kStream));
    EXPECT_EQ(ReadU32(l + kLinkWord), 4u);
    EXPECT_EQ(ReadString(ReadU32(l + 20)), named ? "n" : "");
    EXPECT_EQ(References(kIdA), 2);
    EXPECT_EQ(References(kIdB), 2);
    Delete(k);
    Delete(r);
    Delete(l);
    EXPECT_EQ(References(kIdA), 0);
  }
}

// Name, id, two words, the flag word, then (read version 2) the list: its count first.
TEST_F(SoundObjectsSelectorHostile, AnIndexEntryWithHugeLengthsAndCountsAllocatesNothingForThem) {
  PlantU32(kSoundIndexReadVersion.address(), 2);
  struct Case {
    uint32_t name_length;
    uint32_t list_count;
  };
  const Case cases[] = {{0xFFFFFFFFu, 0}, {0x80000000u, 0}, {29u, 0},
                        {0, 0xFFFFFFFFu}, {0, 0x20000001u}, {0, 0x40000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_length);
    SCOPED_TRACE(c.list_count);
    Bytes bytes;
    for (uint32_t word : {c.name_length, 0u, 1u, 2u, 3u, 1u, c.list_count, 0u, 0u})
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
    kSoundIndexEntryInit(kEntry);
    sizes_.clear();
    SetStreamBytes(bytes);
    streams::ClearStreamFailure(kStream);
    kSoundIndexEntryRead(kEntry, kStream);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    ExpectOnlySmallAllocations();
    kSoundLocalizedIdListClear(kEntry + 20);
    framework::kSoundStringRelease(framework::SoundStringPtr(kEntry + 36));
    framework::kSoundStringRelease(framework::SoundStringPtr(kEntry + 40));
  }
}

// Selectors may name selectors; data that names a selector inside itself (directly or through
// another) must not make instances forever: the pick gives up and yields no instance.
TEST_F(SoundObjectsSelectorHostile, SelectorsThatNameThemselvesYieldNoInstance) {
  constexpr uint64_t kSelf = 0x0000005000000050ull, kOther = 0x0000006000000060ull;
  const uint32_t keyed = ReadNew(
      +[] { return kSoundKeyedSelectorCreate(); }, kSoundKeyedSelectorRead.kAddress,
      KeyedSelectorBytes({.id = kSelf, .entries = {{1, kSelf}}}));
  ASSERT_FALSE(streams::StreamFailed(kStream));
  EXPECT_EQ(kSoundKeyedSelectorCreateInstance(keyed, 1), 0u);
  EXPECT_EQ(kSoundKeyedSelectorCreateInstance(keyed, 2), 0u);

  const uint32_t first = ReadNew(
      +[] { return kSoundRandomSelectorCreate(); }, kSoundRandomSelectorRead.kAddress,
      RandomSelectorBytes({.id = kOther, .entries = {{1.0f, kSelf + 1}}}));
  const uint32_t second = ReadNew(
      +[] { return kSoundRandomSelectorCreate(); }, kSoundRandomSelectorRead.kAddress,
      RandomSelectorBytes({.id = kSelf + 1, .entries = {{1.0f, kOther}}}));
  EXPECT_EQ(kSoundRandomSelectorCreateInstance(first), 0u);
  EXPECT_EQ(kSoundRandomSelectorCreateInstance(second), 0u);

  // A selector of a selector of a template still makes the template's instance.
  const uint32_t made = LoadTemplate(kIdA);
  const uint32_t inner = ReadNew(
      +[] { return kSoundRandomSelectorCreate(); }, kSoundRandomSelectorRead.kAddress,
      RandomSelectorBytes({.id = kIdB, .entries = {{1.0f, kIdA}}}));
  const uint32_t outer = ReadNew(
      +[] { return kSoundKeyedSelectorCreate(); }, kSoundKeyedSelectorRead.kAddress,
      KeyedSelectorBytes({.id = 0x77, .entries = {{3, kIdB}}}));
  made_by_.clear();
  EXPECT_NE(kSoundKeyedSelectorCreateInstance(outer, 3), 0u);
  EXPECT_EQ(made_by_, std::vector<uint32_t>{made});
  for (uint32_t object : {keyed, first, second, inner, outer})
    Delete(object);
}

}  // namespace
}  // namespace tavo::sound::objects::test
