// Parameter overrides held by playing sounds (active list 0x828879DC, free records 0x828879E0,
// free entries 0x828879E4; records: key, saved value, next, previous, entries; entries: next,
// previous, slot key, instance, serial) with the scale word 0x828377B8. The named-parameter
// setter (0x82144C40) and getter (0x82144CA8) are doubles over a host table that route every
// set and get through the two filters, as the sound API does; the play status (0x82143618)
// answers from a host table by serial.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/playback/parameters/parameter_overrides_api.h"

namespace {

namespace pb = tavo::sound::playback;

constexpr uint32_t kActive = 0x828879DC;
constexpr uint32_t kFreeRecords = 0x828879E0;
constexpr uint32_t kFreeEntries = 0x828879E4;
constexpr uint32_t kScale = 0x828377B8;
constexpr uint32_t kSetByName = 0x82144C40;
constexpr uint32_t kGetByName = 0x82144CA8;
constexpr uint32_t kPlayStatus = 0x82143618;
// Two parameter names; keys are their addresses.
constexpr uint32_t kVolume = 0x82670000;
constexpr uint32_t kPitch = 0x82670100;
constexpr int32_t kGone = 3;  // the status of a sound whose instance is gone

class SoundParamOverridesTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    PlantFloat(kScale, 0.5f);
    RegisterDouble<void(uint32_t, int32_t)>(kSetByName, [this](uint32_t key, int32_t value) {
      applied_[key] = pb::kSoundParamOverrideFilterSet(value, key);
      sets_.push_back(value);
    });
    RegisterDouble<int32_t(uint32_t)>(kGetByName, [this](uint32_t key) {
      return pb::kSoundParamOverrideFilterGet(applied_[key], key);
    });
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kPlayStatus, [this](uint32_t, uint32_t, uint32_t serial) {
          polled_.push_back(serial);
          return status_[serial];
        });
  }
  void TearDown() override {
    pb::kSoundParamOverrideReleaseAll();
    EXPECT_EQ(live_blocks_, 0);
    SoundAllocTest::TearDown();
  }

  void Set(uint32_t key, int32_t value) {
    vdk::guest::Call<void(uint32_t, int32_t)>(kSetByName, key, value);
  }
  int32_t Get(uint32_t key) { return vdk::guest::Call<int32_t(uint32_t)>(kGetByName, key); }
  // A sound (serial) starts holding the key.
  void Hold(uint32_t key, uint32_t serial) {
    pb::kSoundParamOverrideStart(0x10 + serial, 0x20 + serial, serial, key);
  }
  uint32_t Entries(uint32_t key) {
    const uint32_t record = pb::kSoundParamOverrideFind(key).address();
    uint32_t count = 0;
    if (record == 0) return 0;
    for (uint32_t e = ReadU32(record + 16); e != 0 && count < 64; e = ReadU32(e))
      ++count;
    return count;
  }

  std::map<uint32_t, int32_t> applied_;  // the value each parameter has, by key
  std::vector<int32_t> sets_;            // every value the setter was asked to set
  std::map<uint32_t, int32_t> status_;   // by serial; 0 (playing) for the rest
  std::vector<uint32_t> polled_;
};

TEST_F(SoundParamOverridesTest, AHeldParameterIsScaledRecordedAndRestored) {
  Set(kVolume, 100);
  Hold(kVolume, 1);
  EXPECT_EQ(applied_[kVolume], 50);  // applied scaled at once
  Set(kVolume, 80);
  EXPECT_EQ(applied_[kVolume], 40);
  EXPECT_EQ(Get(kVolume), 80);  // the recorded value
  const uint32_t record = ReadU32(kActive);
  EXPECT_EQ(ReadU32(record + 0), kVolume);
  EXPECT_EQ(ReadU32(record + 4), 80u);
  const uint32_t entry = ReadU32(record + 16);
  EXPECT_EQ(ReadU32(entry + 8), 0x11u);
  EXPECT_EQ(ReadU32(entry + 12), 0x21u);
  EXPECT_EQ(ReadU32(entry + 16), 1u);

  pb::kSoundParamOverrideUpdate();  // still playing
  EXPECT_EQ(applied_[kVolume], 40);
  status_[1] = kGone;
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(applied_[kVolume], 80);  // unscaled again
  EXPECT_EQ(ReadU32(kActive), 0u);
  EXPECT_EQ(ReadU32(kFreeRecords), record);
  EXPECT_EQ(ReadU32(kFreeEntries), entry);
  EXPECT_EQ(Get(kVolume), 80);
}

TEST_F(SoundParamOverridesTest, StatusesOfOneOrLessKeepTheHold) {
  Hold(kVolume, 1);
  for (int32_t status : {0, 1, -1}) {
    status_[1] = status;
    pb::kSoundParamOverrideUpdate();
    EXPECT_EQ(Entries(kVolume), 1u) << status;
  }
  status_[1] = 2;
  pb::kSoundParamOverrideUpdate();
  EXPECT_FALSE(pb::kSoundParamOverrideFind(kVolume));
}

TEST_F(SoundParamOverridesTest, TwoSoundsOnOneKeyShareARecordAndTheNewerIsPolledFirst) {
  Set(kVolume, 60);
  Hold(kVolume, 1);
  Hold(kVolume, 2);
  EXPECT_EQ(Entries(kVolume), 2u);
  EXPECT_EQ(applied_[kVolume], 30);
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(polled_, std::vector<uint32_t>{2});
  status_[1] = kGone;  // the older one ends first: the newer still holds the key
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(polled_.back(), 2u);
  EXPECT_EQ(Entries(kVolume), 2u);
  status_[2] = kGone;
  pb::kSoundParamOverrideUpdate();  // the newer goes; the older is polled next time
  EXPECT_EQ(Entries(kVolume), 1u);
  EXPECT_EQ(applied_[kVolume], 30);
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(polled_.back(), 1u);
  EXPECT_FALSE(pb::kSoundParamOverrideFind(kVolume));
  EXPECT_EQ(applied_[kVolume], 60);
}

TEST_F(SoundParamOverridesTest, TwoKeysEndIndependentlyInOnePass) {
  Set(kVolume, 10);
  Set(kPitch, 20);
  Hold(kVolume, 1);
  Hold(kPitch, 2);
  status_[1] = kGone;
  status_[2] = kGone;
  sets_.clear();
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(sets_, (std::vector<int32_t>{20, 10}));  // newest record first
  EXPECT_EQ(ReadU32(kActive), 0u);
  EXPECT_EQ(applied_[kVolume], 10);
  EXPECT_EQ(applied_[kPitch], 20);
}

TEST_F(SoundParamOverridesTest, TheFilterKeepsTheLowEightBitsOfTheTruncatedScaledValue) {
  struct Case {
    int32_t value;
    float scale;
    int32_t applied;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{100, 0.5f, 50}, Case{600, 0.5f, 44}, Case{7, 0.99f, 6},
                        Case{-3, 1.0f, 0xFD}, Case{-1, 0.5f, 0}, Case{1, nan, 0},
                        Case{1, 1e30f, 0xFF}, Case{1, -1e30f, 0}, Case{16777217, 1.0f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.value << " x " << c.scale);
    PlantFloat(kScale, c.scale);
    Hold(kVolume, 1);
    Set(kVolume, c.value);
    EXPECT_EQ(applied_[kVolume], c.applied);
    EXPECT_EQ(Get(kVolume), c.value);
    pb::kSoundParamOverrideReleaseAll();
  }
  // A key nobody holds passes unchanged.
  EXPECT_EQ(pb::kSoundParamOverrideFilterSet(-77, kPitch), -77);
  EXPECT_EQ(pb::kSoundParamOverrideFilterGet(-77, kPitch), -77);
}

TEST_F(SoundParamOverridesTest, RecordsAndEntriesComeBackFromTheirPools) {
  Hold(kVolume, 1);
  Hold(kPitch, 2);
  const int made = live_blocks_;
  status_[1] = kGone;
  status_[2] = kGone;
  pb::kSoundParamOverrideUpdate();
  status_.clear();
  Hold(kPitch, 3);
  Hold(kVolume, 4);
  EXPECT_EQ(live_blocks_, made);
  EXPECT_EQ(Entries(kPitch), 1u);
  EXPECT_EQ(ReadU32(kFreeRecords), 0u);
  EXPECT_EQ(ReadU32(kFreeEntries), 0u);
}

TEST_F(SoundParamOverridesTest, WithoutMemoryForARecordNothingIsHeld) {
  Set(kVolume, 100);
  RefuseAllocationsAfter(0);
  Hold(kVolume, 1);
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(ReadU32(kActive), 0u);
  EXPECT_EQ(applied_[kVolume], 100);
}

TEST_F(SoundParamOverridesTest, WithoutMemoryForAnEntryTheNextUpdateRestores) {
  Set(kVolume, 100);
  RefuseAllocationsAfter(1);
  Hold(kVolume, 1);
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(Entries(kVolume), 0u);
  EXPECT_EQ(applied_[kVolume], 50);
  pb::kSoundParamOverrideUpdate();
  EXPECT_EQ(ReadU32(kActive), 0u);
  EXPECT_EQ(applied_[kVolume], 100);
}

TEST_F(SoundParamOverridesTest, ReleaseAllEndsEveryHoldWithoutRestoringAndFreesThePools) {
  Set(kVolume, 100);
  Hold(kVolume, 1);
  Hold(kVolume, 2);
  Hold(kPitch, 3);
  sets_.clear();
  pb::kSoundParamOverrideReleaseAll();
  EXPECT_TRUE(sets_.empty());
  EXPECT_EQ(ReadU32(kActive), 0u);
  EXPECT_EQ(ReadU32(kFreeRecords), 0u);
  EXPECT_EQ(ReadU32(kFreeEntries), 0u);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundParamOverridesTest, TheListOperationsKeepBothLinksOfEveryRecordAndEntry) {
  Hold(kVolume, 1);
  Hold(kPitch, 2);
  Hold(kVolume, 3);
  const pb::OverridePtr pitch = pb::kSoundParamOverrideFind(kPitch);
  const pb::OverridePtr volume = pb::kSoundParamOverrideFind(kVolume);
  EXPECT_EQ(ReadU32(kActive), pitch.address());  // newest first
  EXPECT_EQ(ReadU32(pitch.address() + 8), volume.address());
  EXPECT_EQ(ReadU32(volume.address() + 12), pitch.address());
  const uint32_t newer = ReadU32(volume.address() + 16);
  const uint32_t older = ReadU32(newer);
  EXPECT_EQ(ReadU32(older + 4), newer);
  EXPECT_EQ(ReadU32(newer + 16), 3u);

  pb::kSoundParamOverrideRemoveEntry(volume, pb::OverrideEntryPtr(newer));
  EXPECT_EQ(ReadU32(volume.address() + 16), older);
  EXPECT_EQ(ReadU32(kFreeEntries), newer);

  pb::kSoundParamOverrideRemoveRecord(pitch);  // the head: the next becomes the head
  EXPECT_EQ(ReadU32(kActive), volume.address());
  EXPECT_EQ(ReadU32(volume.address() + 12), 0u);
  EXPECT_EQ(ReadU32(kFreeRecords), pitch.address());

  const pb::OverrideEntryPtr loose = pb::kSoundParamOverrideAllocEntry(20);
  pb::kSoundParamOverrideInitEntry(loose, 7, 8, 9);
  EXPECT_EQ(ReadU32(loose.address() + 0), 0u);
  EXPECT_EQ(ReadU32(loose.address() + 16), 9u);
  pb::kSoundParamOverridePushEntry(volume, loose);
  EXPECT_EQ(ReadU32(older + 4), loose.address());
  EXPECT_EQ(pb::kSoundParamOverrideDeleteRecord(volume, 0), volume);  // entries pooled only
  EXPECT_EQ(ReadU32(volume.address() + 16), 0u);
  EXPECT_EQ(ReadU32(kActive), volume.address());
}

// A status query or the restoring set may end records the update is walking (the polled one or
// the next): no record or entry goes back to its pool twice, no other hold is lost, and later
// updates end the rest.
TEST_F(SoundParamOverridesTest, RecordsEndedFromInsideTheUpdateArePooledOnce) {
  struct Case {
    const char* name;
    bool from_query;  // else from the set that restores the first record
  };
  for (const Case& c : {Case{"the query ends the polled record", true},
                        Case{"the restoring set ends the next record", false}}) {
    SCOPED_TRACE(c.name);
    Set(kVolume, 10);
    Set(kPitch, 20);
    Hold(kVolume, 1);
    Hold(kPitch, 2);  // newest record: polled first
    status_[1] = kGone;
    status_[2] = kGone;
    bool ended = false;
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kPlayStatus, [&](uint32_t, uint32_t, uint32_t serial) {
          polled_.push_back(serial);
          if (c.from_query && !ended) {
            ended = true;
            pb::kSoundParamOverrideRemoveRecord(pb::kSoundParamOverrideFind(kPitch));
          }
          return status_[serial];
        });
    RegisterDouble<void(uint32_t, int32_t)>(kSetByName, [&](uint32_t key, int32_t value) {
      applied_[key] = pb::kSoundParamOverrideFilterSet(value, key);
      if (!c.from_query && !ended && key == kPitch) {
        ended = true;
        pb::kSoundParamOverrideRemoveRecord(pb::kSoundParamOverrideFind(kVolume));
      }
    });
    for (int update = 0; update < 3; ++update)
      pb::kSoundParamOverrideUpdate();
    EXPECT_EQ(ReadU32(kActive), 0u);
    // Each pool lists each block once.
    for (const uint32_t pool : {kFreeRecords, kFreeEntries}) {
      std::vector<uint32_t> seen;
      for (uint32_t b = ReadU32(pool); b != 0 && seen.size() < 16;
           b = ReadU32(b + (pool == kFreeRecords ? 8 : 0))) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), b), 0) << std::hex << b;
        seen.push_back(b);
      }
      EXPECT_EQ(seen.size(), 2u);
    }
    pb::kSoundParamOverrideReleaseAll();
  }
}

}  // namespace
