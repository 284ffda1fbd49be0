// The effect kinds' registration (the kind table it writes) and the effect record copies.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/registry.h>
#include <vdkruntime/function_table.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/kind_forms.h"
#include "effects/classes/registry/registry_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;

// The table has 50 entries of 28 bytes, seven routine words each, so it covers 1400 bytes and kind
// k starts at kKinds + 28 * k.
constexpr uint32_t kKinds = 0x82C183C0;
constexpr uint32_t kCount = 0x8288D6B0;

// Runs the real registration with the heap reset replaced by a counter, so a test can see that the
// reset was requested without needing a heap.
class EffectsClassesRegistryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(fx::kResetEffectHeap, [this] { ++resets; });
  }
  int resets = 0;
};

// The routines of kinds 1 to 19 at their guest addresses: Setup, BeginDraw, Draw, EndDraw,
// Update1, Update2, Update3.
constexpr uint32_t kBegin = 0x821D3758, kEnd = 0x821D38A0;
// Indexed directly by kind, hence the empty row 0. A zero means the kind has no routine for that
// column. Kinds may share routines: 4 and 5 differ only in Draw, 2 and 19 only in Update1.
constexpr uint32_t kExpected[20][7] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0x821A58E8, 0, 0x821A5820, 0, 0x821A5888, 0x821A58F0, 0x821A5A08},
    {0x821A5F20, kBegin, 0x821A67C0, kEnd, 0x821A61D0, 0, 0},
    {0x821A5E88, 0, 0x821A5ED0, 0, 0x821A5EC8, 0, 0},
    {0x821A5A60, kBegin, 0x821A5D18, kEnd, 0x821A5C08, 0x821A5D90, 0},
    {0x821A5A60, kBegin, 0x821A5D78, kEnd, 0x821A5C08, 0x821A5D90, 0},
    {0x821A6828, kBegin, 0x821A5D18, kEnd, 0x821A6B40, 0, 0},
    {0x821A6EC0, kBegin, 0x821A7C28, kEnd, 0x821A7488, 0, 0},
    {0x821A7C88, 0, 0x821A82B8, 0, 0x821A7FC0, 0, 0},
    {0x821A8320, kBegin, 0x821A5D18, kEnd, 0x821A8518, 0x821A8618, 0x821A8710},
    {0x821A8768, 0, 0x821A88F0, 0, 0x821A8760, 0, 0},
    {0x821A8D98, 0, 0x821A8DC0, 0, 0x821A8760, 0, 0},
    {0x821A8D98, 0, 0x821A9220, 0, 0x821A8760, 0, 0},
    {0x821A8768, 0, 0x821A8B58, 0, 0x821A8760, 0, 0},
    {0x821A9700, 0, 0x821AA2F0, 0, 0x821A9EE8, 0, 0},
    {0x821AA8F8, 0, 0x821AA210, 0, 0x821AAC88, 0, 0},
    {0x821AA3B8, 0, 0x821AA5F0, 0, 0x821AA3C8, 0, 0},
    {0x821AAE98, 0, 0x821AAEB8, 0, 0x821AAEA8, 0, 0},
    {0x821AAE98, 0, 0x821AB190, 0, 0x821AAEA8, 0, 0},
    {0x821A5F20, kBegin, 0x821A67C0, kEnd, 0x821A64C8, 0, 0},
};

TEST_F(EffectsClassesRegistryTest, RegistrationFillsKindsOneToNineteenAndEmptiesTheRest) {
  // The table is filled with a nonzero pattern first, so an entry that registration merely skipped
  // would not pass for one it had emptied.
  for (uint32_t o = 0; o < 50 * 28; o += 4) PlantU32(kKinds + o, 0xCDCDCDCD);
  PlantU32(kKinds + 50 * 28, 0x12345678);  // the word after the table stays
  PlantU32(kCount, 9);
  fx::kRegisterEffectKinds();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(ReadU32(kCount), 0u);
  for (uint32_t kind = 0; kind < 50; ++kind) {
    for (uint32_t w = 0; w < 7; ++w) {
      const uint32_t want = kind < 20 ? kExpected[kind][w] : 0;
      EXPECT_EQ(ReadU32(kKinds + 28 * kind + 4 * w), want) << "kind " << kind << " word " << w;
    }
  }
  EXPECT_EQ(ReadU32(kKinds + 50 * 28), 0x12345678u);
  // Both names must stand for the same guest address; a mismatch stops the build rather than
  // failing at run time.
  static_assert(fx::kInitEffectClasses.kAddress == fx::kRegisterEffectKinds.kAddress);
}

// Every routine the table names is a function of the game, registered with the form its column is
// called with: Setup the kind form's set-up, Draw and the updates the instance; BeginDraw and
// EndDraw the renderer's batch routines, which read no argument; kind 5's Draw the object
// resolver, whose result the drawing pass ignores.
TEST_F(EffectsClassesRegistryTest, EveryRoutineOfTheTableIsRegisteredWithItsColumnsForm) {
  fx::kRegisterEffectKinds();
  using vdk::runtime::TypedTableFunction;
  int checked = 0;
  for (uint32_t kind = 0; kind < 50; ++kind) {
    for (uint32_t w = 0; w < 7; ++w) {
      const uint32_t address = ReadU32(kKinds + 28 * kind + 4 * w);
      // An empty slot is legal and is not counted, so the total at the end also catches a routine
      // that has gone missing from the table.
      if (address == 0) continue;
      SCOPED_TRACE(testing::Message() << "kind " << kind << " word " << w << std::hex << " 0x"
                                      << address);
      EXPECT_NE(vdk::guest::Registry::Global().Find(address), nullptr);
      bool typed = false;
      if (w == 0) {
        typed = TypedTableFunction<fx::EffectKindSetupSignature>(address) != nullptr;
      } else if (w == 1 || w == 3) {
        typed = TypedTableFunction<void()>(address) != nullptr;
      } else if (kind == 5 && w == 2) {
        typed = TypedTableFunction<uint32_t(uint32_t)>(address) != nullptr;
      } else {
        typed = TypedTableFunction<fx::EffectKindRoutineSignature>(address) != nullptr;
      }
      EXPECT_TRUE(typed);
      ++checked;
    }
  }
  // By column: 19 set-ups, 7 kinds with both BeginDraw and EndDraw, 19 draws, 19 first updates, 4
  // second and 2 third updates, 77 in all. Giving a kind another routine changes this sum as well
  // as kExpected.
  EXPECT_EQ(checked, 19 + 7 * 2 + 19 + 19 + 4 + 2);
}

TEST_F(EffectsClassesRegistryTest, KindsZeroAndTwentyOnAreRefusedAfterRegistration) {
  fx::kRegisterEffectKinds();
  // The edges of the range: 0 is the empty first entry, 20 the first after the filled ones, 49 the
  // last in the table and 50 the first beyond its end.
  for (const uint32_t kind : {0u, 20u, 35u, 49u, 50u}) {
    EXPECT_EQ(fx::kCreateEffectInstance(kind, 0x82400000, 0x82400010, 0, 0, 0, 0, 0, 0, 0.0f,
                                        0.0f, 0.0f, 0.0f, 0, 0),
              0u)
        << kind;
  }
  EXPECT_EQ(ReadU32(kCount), 0u);
}

// The record copies against a heap double: handles from 0x40 on, objects 0x2000 bytes apart.
constexpr uint32_t kHandles = 0x82C19180;
constexpr uint32_t kCopies = 0x8288D6B4;
constexpr uint32_t kSource = 0x82480000;
constexpr uint32_t kSize = 6072;
constexpr uint32_t kObjects = 0x82600000;

// Adds a predictable heap. Allocations hand out 0x40, 0x41 and so on, and each handle resolves to
// its own 0x2000-byte stretch, wide enough for a 6072-byte record, so copies cannot overlap. A
// failing allocation returns 0 and does not use up a handle.
class EffectsClassesRegistryCopiesTest : public EffectsClassesRegistryTest {
 protected:
  void SetUp() override {
    EffectsClassesRegistryTest::SetUp();
    Commit(kObjects, 0x40000);
    RegisterDouble(fx::kAllocEffectObject, [this](uint32_t size) -> uint32_t {
      sizes.push_back(size);
      return fail ? 0 : next++;
    });
    RegisterDouble(fx::kResolveEffectHandle, [](uint32_t h) -> uint32_t {
      return h >= 0x40 ? kObjects + 0x2000 * (h - 0x40) : 0;
    });
    // The byte pattern repeats only every 256 bytes, so a copy shifted by a few bytes would not
    // compare equal.
    for (uint32_t i = 0; i < kSize; ++i) PlantU8(kSource + i, static_cast<uint8_t>(i * 7));
    PlantU32(kCopies, 0);
  }
  std::vector<uint32_t> sizes;
  uint32_t next = 0x40;
  bool fail = false;
};

TEST_F(EffectsClassesRegistryCopiesTest, TenCopiesAreStoredByHandleAndTheEleventhIsNot) {
  for (uint32_t i = 0; i < 11; ++i) fx::kStoreEffectRecordCopy(kSource);
  // Eleven stores lead to ten allocations: with the list full, the store gives up before asking
  // the heap, so no object is left without an entry.
  EXPECT_EQ(sizes, std::vector<uint32_t>(10, kSize));
  EXPECT_EQ(ReadU32(kCopies), 10u);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(ReadU32(kHandles + 4 * i), 0x40 + i);
    EXPECT_EQ(ReadBytes(kObjects + 0x2000 * i, kSize), ReadBytes(kSource, kSize)) << i;
  }
  fx::kClearEffectRecordCopies();
  EXPECT_EQ(ReadU32(kCopies), 0u);
  fx::kStoreEffectRecordCopy(kSource);
  // Clearing resets only the count. Handles 0x40 to 0x49 are used up, so the next store puts 0x4A
  // into entry 0 while entry 1 keeps its old 0x41. Entries at or past the count are stale and must
  // not be read as live.
  EXPECT_EQ(ReadU32(kHandles), 0x4Au);
  EXPECT_EQ(ReadU32(kHandles + 4), 0x41u);  // the old entries stay
  EXPECT_EQ(ReadU32(kCopies), 1u);
}

TEST_F(EffectsClassesRegistryCopiesTest, AFailedAllocationOverwritesTheEntryAndKeepsTheCount) {
  fx::kStoreEffectRecordCopy(kSource);
  // A recognisable old value in the next free entry shows that the failed store really writes 0
  // there. Because the count stays at 1, the following successful store reuses the same entry.
  PlantU32(kHandles + 4, 0x99);
  fail = true;
  fx::kStoreEffectRecordCopy(kSource);
  EXPECT_EQ(ReadU32(kHandles + 4), 0u);
  EXPECT_EQ(ReadU32(kCopies), 1u);
  fail = false;
  fx::kStoreEffectRecordCopy(kSource);
  EXPECT_EQ(ReadU32(kHandles + 4), 0x41u);
  EXPECT_EQ(ReadU32(kCopies), 2u);
}

TEST_F(EffectsClassesRegistryCopiesTest, AHostileCountOrRecordStoresNothing) {
  // As a signed number this count is -16, which would pass a signed "less than ten" test and index
  // in front of the handle list.
  PlantU32(kCopies, 0xFFFFFFF0);
  fx::kStoreEffectRecordCopy(kSource);
  // The count is made valid again so that the next two stores can be refused only on account of
  // the record address.
  PlantU32(kCopies, 0);
  fx::kStoreEffectRecordCopy(0xFFFFF000);  // not in committed memory
  fx::kStoreEffectRecordCopy(0);
  EXPECT_TRUE(sizes.empty());
  EXPECT_EQ(ReadU32(kCopies), 0u);
}

TEST_F(EffectsClassesRegistryCopiesTest, ARecordInTheHeapIsCopiedFromWhereTheAllocationMovedIt) {
  // Object 7's block at kOld, 8 bytes into its data the record; the allocation moves the block
  // to kNew and poisons the old place, as a compaction may.
  constexpr uint32_t kOld = 0x828A3E18, kNew = 0x828A8E18, kBlockSize = 0x1800;
  Commit(kOld, 0x10000);
  // Three words describe the block: handle 7, its size and its current address. They let the store
  // recognise that the record address lies inside a heap object.
  PlantU32(0x82890598, 7);
  PlantU32(0x82890598 + 4, kBlockSize);
  PlantU32(0x82890598 + 8, kOld);
  PlantU32(0x829A3E18, 1);
  for (uint32_t i = 0; i < kSize; ++i) PlantU8(kOld + 24 + i, static_cast<uint8_t>(i * 3));
  // The expected bytes are saved before the store, because the allocation double overwrites the
  // old block.
  const std::vector<uint8_t> record = ReadBytes(kOld + 24, kSize);
  // Captured by reference in both doubles: handle 7 resolves to the old block before the
  // allocation and to the new one after it.
  uint32_t where = kOld;
  RegisterDouble(fx::kAllocEffectObject, [&](uint32_t) -> uint32_t {
    PlantBytes(kNew, ReadBytes(kOld, kBlockSize));
    for (uint32_t o = 0; o < kBlockSize; o += 4) PlantU32(kOld + o, 0xDEADBEEF);
    where = kNew;
    return 0x40;
  });
  RegisterDouble(fx::kResolveEffectHandle, [&](uint32_t h) -> uint32_t {
    return h == 7 ? where + 16 : h == 0x40 ? kObjects : 0;
  });
  // The record is 24 bytes into the block: the resolver's 16 plus 8 bytes of data. To pass, the
  // store has to remember handle 7 and offset 8 across the allocation and then read from kNew +
  // 24; reading through the address passed in would copy 0xDEADBEEF words.
  fx::kStoreEffectRecordCopy(kOld + 24);
  EXPECT_EQ(ReadU32(kCopies), 1u);
  EXPECT_EQ(ReadBytes(kObjects, kSize), record);
}

}  // namespace
}  // namespace tavo::test
