// The instance table and the record copies on the real effect heap, with and without its moving
// mode: removal frees exactly the marked records' objects, forged or stale handles free nothing
// else, a record copied from inside the heap is read where the allocation moved it, and the
// start-up forgets every object.
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/classes/kinds/kind_forms.h"
#include "effects/classes/registry/registry_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;

constexpr uint32_t kTable = 0x82C08FC0;
constexpr uint32_t kCount = 0x8288D6B0;
constexpr uint32_t kKinds = 0x82C183C0;
constexpr uint32_t kVectors = 0x82400000;
constexpr uint32_t kHandles = 0x82C19180;
constexpr uint32_t kCopies = 0x8288D6B4;
constexpr uint32_t kCopySize = 6072;
constexpr uint32_t kSetup = 0x821A5E88, kDraw = 0x821A5ED0, kUpdate = 0x821A5EC8;

uint32_t Record(uint32_t i) { return kTable + 208 * i; }

class EffectsClassesInstancesHeapTest : public GuestTest,
                                        public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    moving_.emplace(GetParam());
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    fx::kResetEffectHeap();
    PlantU32(kCount, 0);
    PlantU32(kCopies, 0);
    for (uint32_t o = 0; o < 32; o += 4) PlantU32(kVectors + o, 0);
    const uint32_t words[7] = {kSetup, 0, kDraw, 0, kUpdate, 0, 0};
    for (uint32_t i = 0; i < 7; ++i) PlantU32(kKinds + 28 * 4 + 4 * i, words[i]);
    // The set-up keeps an object of count words in the heap, each word its index plus the
    // object's handle times 0x10000, as the kinds with element arrays do.
    RegisterDouble<fx::EffectKindSetupSignature>(
        kSetup, [this](uint32_t, uint32_t record, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t, uint32_t, uint32_t, float, float, float, float, uint32_t,
                       uint32_t count) -> uint32_t {
          const uint32_t handle = fx::kAllocEffectObject(4 * count);
          PlantU32(record + 0x70, handle);
          PlantU32(record + 0x74, count);
          Fill(handle, count);
          return handle != 0;
        });
    RegisterDouble<void(uint32_t)>(kUpdate, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(kDraw, [](uint32_t) {});
  }
  void TearDown() override {
    moving_.reset();
    GuestTest::TearDown();
  }

  void Fill(uint32_t handle, uint32_t count) {
    const uint32_t data = fx::kResolveEffectHandle(handle);
    if (data == 0) return;
    for (uint32_t i = 0; i < count; ++i) PlantU32(data + 4 * i, handle * 0x10000 + i);
  }
  // The object still holds what its set-up wrote.
  bool Holds(uint32_t handle, uint32_t count) {
    const uint32_t data = fx::kResolveEffectHandle(handle);
    if (data == 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
      if (ReadU32(data + 4 * i) != handle * 0x10000 + i) return false;
    }
    return true;
  }
  uint32_t Create(uint32_t count) {
    return fx::kCreateEffectInstance(4, kVectors, kVectors + 16, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f,
                                     0.0f, 0.0f, 0, count);
  }

  std::optional<fx::ScopedEffectHeapMoving> moving_;
};

TEST_P(EffectsClassesInstancesHeapTest, RemovalFreesTheMarkedRecordsObjectsOnly) {
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < 6; ++i) {
    ASSERT_EQ(Create(20 + 8 * i), Record(i));
    handles.push_back(ReadU32(Record(i) + 0x70));
    ASSERT_NE(handles.back(), 0u);
  }
  PlantU32(Record(1), 1);
  PlantU32(Record(4), 1);
  fx::kUpdateEffectInstances();
  ASSERT_EQ(ReadU32(kCount), 4u);
  EXPECT_EQ(fx::kResolveEffectHandle(handles[1]), 0u);
  EXPECT_EQ(fx::kResolveEffectHandle(handles[4]), 0u);
  const uint32_t kept[4] = {0, 2, 3, 5};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadU32(Record(i) + 0x70), handles[kept[i]]);
    EXPECT_TRUE(Holds(handles[kept[i]], 20 + 8 * kept[i])) << kept[i];
    EXPECT_EQ(fx::kResolveInstanceObject(Record(i)), fx::kResolveEffectHandle(handles[kept[i]]));
  }
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_P(EffectsClassesInstancesHeapTest, ForgedAndStaleHandlesFreeNothingElse) {
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(Create(16), Record(i));
  const uint32_t keep = ReadU32(Record(0) + 0x70);
  const uint32_t gone = ReadU32(Record(1) + 0x70);
  fx::kFreeEffectObject(gone);
  // Record 1 names a freed object, record 2 a handle never issued; records 3 and 4 (live by the
  // count) a wild word and one that looks like an address in the region.
  PlantU32(Record(2) + 0x70, 0xFFFFFFFF);
  PlantU32(Record(3) + 0x70, 0x828A3E18);
  PlantU32(Record(4) + 0x70, 0x7FFFFFFF);
  for (uint32_t i = 3; i < 5; ++i) {
    PlantU32(Record(i) + 4, 4);
    PlantU32(Record(i) + 0x18, kUpdate);
  }
  PlantU32(kCount, 5);
  for (uint32_t i = 1; i < 5; ++i) PlantU32(Record(i), 1);
  EXPECT_EQ(fx::kResolveInstanceObject(Record(1)), 0u);
  EXPECT_EQ(fx::kResolveInstanceObject(Record(2)), 0u);
  fx::kUpdateEffectInstances();
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_TRUE(Holds(keep, 16));
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_P(EffectsClassesInstancesHeapTest, AHeapThatRefusesTheObjectLeavesTheRecordOutside) {
  // One object takes the whole region: the set-up's allocation fails and it refuses.
  const uint32_t all = fx::kAllocEffectObject(0xFFFF0);
  ASSERT_NE(all, 0u);
  EXPECT_EQ(Create(8), Record(0));
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(Record(0) + 0x70), 0u);
  fx::kFreeEffectObject(all);
  EXPECT_EQ(Create(8), Record(0));
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_P(EffectsClassesInstancesHeapTest, StartUpForgetsEveryObjectAndRestartsTheHandles) {
  for (uint32_t i = 0; i < 3; ++i) Create(12);
  const uint32_t before = ReadU32(Record(2) + 0x70);
  fx::kInitEffectSystem();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(fx::kResolveEffectHandle(before), 0u);
  EXPECT_EQ(Create(12), Record(0));
  EXPECT_EQ(ReadU32(Record(0) + 0x70), 1u);
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_P(EffectsClassesInstancesHeapTest, ARecordInsideTheHeapIsCopiedAsItIsNow) {
  // Objects on both sides of the source, so that moves shift it; the records start 8 bytes into
  // the middle object's data, at its block's header and inside the header.
  const uint32_t below = fx::kAllocEffectObject(0x400);
  const uint32_t source = fx::kAllocEffectObject(kCopySize + 64);
  const uint32_t above = fx::kAllocEffectObject(0x200);
  ASSERT_NE(below * source * above, 0u);
  fx::kFreeEffectObject(below);  // a hole below the source: a compaction moves it
  const uint32_t data = fx::kResolveEffectHandle(source);
  for (uint32_t i = 0; i < kCopySize + 64; ++i) PlantU8(data + i, static_cast<uint8_t>(i * 5 + 1));
  const int32_t offsets[] = {8, -16, -4, 8};
  for (uint32_t n = 0; n < 4; ++n) {
    const uint32_t at = fx::kResolveEffectHandle(source) + offsets[n];
    const std::vector<uint8_t> record = ReadBytes(at, kCopySize);
    fx::kStoreEffectRecordCopy(at);
    ASSERT_EQ(ReadU32(kCopies), n + 1);
    const uint32_t copy = fx::kResolveEffectHandle(ReadU32(kHandles + 4 * n));
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(ReadBytes(copy, kCopySize), record) << offsets[n];
  }
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_P(EffectsClassesInstancesHeapTest, CopiesStopAtTenAndWhenTheHeapIsFull) {
  constexpr uint32_t kSource = 0x82480000;
  for (uint32_t i = 0; i < kCopySize; ++i) PlantU8(kSource + i, static_cast<uint8_t>(i));
  for (uint32_t i = 0; i < 11; ++i) fx::kStoreEffectRecordCopy(kSource);
  EXPECT_EQ(ReadU32(kCopies), 10u);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(ReadU32(kHandles + 4 * i), i + 1);
    EXPECT_EQ(ReadBytes(fx::kResolveEffectHandle(i + 1), kCopySize),
              ReadBytes(kSource, kCopySize));
  }
  EXPECT_EQ(fx::kResolveEffectHandle(11), 0u);  // the eleventh allocated nothing
  // A heap with less than a copy's room left: the entry is overwritten with 0.
  fx::kClearEffectRecordCopies();
  const uint32_t rest = fx::kAllocEffectObject(0xFFFF0 - 10 * 0x17D0 - 0x100);
  ASSERT_NE(rest, 0u);
  fx::kStoreEffectRecordCopy(kSource);
  EXPECT_EQ(ReadU32(kHandles), 0u);
  EXPECT_EQ(ReadU32(kCopies), 0u);
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

// Vectors that lie in heap objects move when the set-up allocates: the set-up is handed the
// record's copies (+0x38 and +0x48), which hold the same floats wherever the heap moves. Vectors
// outside the heap are handed over as they are.
TEST_P(EffectsClassesInstancesHeapTest, VectorsInsideTheHeapReachTheSetUpAsTheRecordsCopies) {
  const uint32_t vectors = fx::kAllocEffectObject(32);
  uint32_t data = fx::kResolveEffectHandle(vectors);
  ASSERT_NE(data, 0u);
  for (uint32_t i = 0; i < 8; ++i)
    PlantFloat(data + 4 * i, 1.5f + i);
  struct Seen {
    uint32_t position, direction;
    float p[4], d[4];
  } seen{};
  RegisterDouble<fx::EffectKindSetupSignature>(
      kSetup,
      [this, &seen](uint32_t, uint32_t, uint32_t position, uint32_t direction, uint32_t, uint32_t,
                    uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, float, uint32_t,
                    uint32_t) -> uint32_t {
        fx::kAllocEffectObject(48);  // moves every block in the moving mode
        seen.position = position;
        seen.direction = direction;
        for (uint32_t i = 0; i < 4; ++i) {
          seen.p[i] = ReadFloat(position + 4 * i);
          seen.d[i] = ReadFloat(direction + 4 * i);
        }
        return 1;
      });
  ASSERT_EQ(
      fx::kCreateEffectInstance(4, data, data + 16, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1),
      Record(0));
  EXPECT_EQ(seen.position, Record(0) + 0x38);
  EXPECT_EQ(seen.direction, Record(0) + 0x48);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen.p[i], 1.5f + i) << i;
    EXPECT_EQ(seen.d[i], 5.5f + i) << i;
  }
  // A position outside the heap and a direction in it.
  for (uint32_t i = 0; i < 4; ++i)
    PlantFloat(kVectors + 4 * i, -2.0f - i);
  data = fx::kResolveEffectHandle(vectors);
  ASSERT_EQ(fx::kCreateEffectInstance(4, kVectors, data + 16, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f,
                                      0.0f, 0, 1),
            Record(1));
  EXPECT_EQ(seen.position, kVectors);
  EXPECT_EQ(seen.direction, Record(1) + 0x48);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen.p[i], -2.0f - i) << i;
    EXPECT_EQ(seen.d[i], 5.5f + i) << i;
  }
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

INSTANTIATE_TEST_SUITE_P(EffectsClassesInstancesHeap, EffectsClassesInstancesHeapTest, ::testing::Bool());

}  // namespace
}  // namespace tavo::test
