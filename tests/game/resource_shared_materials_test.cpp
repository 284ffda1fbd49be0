// Surface material references through their callbacks, material records, accessors, flag tests
// and the unset-pointer pattern.
#include <bit>

#include "engine/memory/memory_api.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

namespace tavo::resource::shared::test {
namespace {

// Runs the shared material functions on planted guest memory, with doubles in place of the
// allocator, the free entry and the error entries so that their arguments can be checked. A
// reference is two words, a signed number and a material address, and it is created, copied and
// freed through callbacks that do nothing until kInstallMaterialRefCallbacks has run. A material
// record takes 24 bytes: number at +0, flags at +2, vector at +4, value at +16 and a further
// halfword at +20. The flag tests reach a record either directly or through a reference's second
// word.
constexpr uint32_t kCreateSlot = 0x82B3C730;
constexpr uint32_t kModule = 0x82839515;
constexpr uint32_t kBlocks = 0x82C70000;

class MaterialsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocs_.push_back({size, use_second});
      if (fail_) return 0u;
      const uint32_t block = kBlocks + next_;
      // Blocks lie 32 bytes apart whatever the size, so the 8 and 24 byte requests made here stay
      // disjoint; a larger one than 32 would run into its neighbour.
      next_ += 32;
      // The 0xAB fill makes a field that creation leaves unwritten differ from both 0 and 0xFFFF.
      for (uint32_t i = 0; i < size; ++i)
        PlantU8(block + i, 0xAB);  // not cleared here
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t use_second) {
                     // The double gets the address of a cell holding the block, so the block must
                     // be noted before the cell is zeroed.
                     frees_.push_back({ref->get(), use_second});
                     *ref = 0;
                   });
    RegisterDouble(script::errors::kInitErrorRecords, [] { return uint8_t{21}; });
  }
  std::vector<std::pair<uint32_t, uint32_t>> allocs_, frees_;
  uint32_t next_ = 0;
  bool fail_ = false;
};

TEST_F(MaterialsTest, BeforeTheCallbacksAreInstalledNothingIsCreatedFreedOrCopied) {
  EXPECT_EQ(CreateMaterialRef(), 0u);
  FreeMaterialRef(kBlocks);
  CopyMaterialRef(kBlocks, kBlocks + 8);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(frees_.empty());
}

TEST_F(MaterialsTest, TheDefaultCallbacksCreateFreeAndCopyReferences) {
  // Planting 0xFF first means the 21 read back below must have been written by the install.
  PlantU8(kModule, 0xFF);
  kInstallMaterialRefCallbacks();
  EXPECT_EQ(ReadU8(kModule), 21);
  EXPECT_NE(ReadU32(kCreateSlot), 0u);
  const uint32_t ref = CreateMaterialRef();
  ASSERT_NE(ref, 0u);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{8, 0}}));
  EXPECT_EQ(ReadU32(ref), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(ref + 4), 0xFFFFFFFFu);
  // The new reference's material word is 0xFFFFFFFF, which counts as no material: both tests
  // answer 0 instead of reading flags there.
  EXPECT_EQ(MaterialHasFlag(MaterialRefPtr(ref), 0), 0u);
  EXPECT_EQ(kMaterialHasAllFlags(MaterialRefPtr(ref), 1), 0u);
  const uint32_t other = CreateMaterialRef();
  PlantU32(other, 5);
  PlantU32(other + 4, 0x82001234);
  CopyMaterialRef(ref, other);
  EXPECT_EQ(ReadU32(ref), 5u);
  EXPECT_EQ(ReadU32(ref + 4), 0x82001234u);
  FreeMaterialRef(ref);
  EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{ref, 0}}));
  // With the allocator returning 0, creation must hand back 0 and not write its two words through
  // a null block.
  fail_ = true;
  EXPECT_EQ(CreateMaterialRef(), 0u);
}

TEST_F(MaterialsTest, ANewSurfaceMaterialHasNumberFFFFAndZeroes) {
  const uint32_t m = CreateSurfaceMaterial();
  ASSERT_NE(m, 0u);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 0}}));
  EXPECT_EQ(ReadU16(m), 0xFFFF);
  EXPECT_EQ(ReadU16(m + 2), 0);
  for (uint32_t at = 4; at < 20; at += 4)
    EXPECT_EQ(ReadU32(m + at), 0u) << at;
  EXPECT_EQ(ReadU16(m + 20), 0);
  fail_ = true;
  EXPECT_EQ(CreateSurfaceMaterial(), 0u);
}

TEST_F(MaterialsTest, AccessorsReadAndWriteTheirFields) {
  const MaterialRefPtr ref(kBlocks + 0x100);
  const MaterialPtr m(kBlocks + 0x200);
  SetMaterialRefNumber(ref, -7);
  // The number is a signed 32-bit word: -7 is stored as 0xFFFFFFF9.
  EXPECT_EQ(ReadU32(ref.address()), 0xFFFFFFF9u);
  EXPECT_EQ(kGetMaterialRefNumber(ref), -7);
  SetMaterialOf(ref, m.address());
  EXPECT_EQ(kGetMaterialOf(ref), m.address());
  SetMaterialNumber(m, 0x1234);
  EXPECT_EQ(ReadU16(m.address()), 0x1234);
  ClearMaterialWord(m);
  EXPECT_EQ(ReadU16(m.address()), 0);
  SetMaterialFlags(m, 0x8001);
  EXPECT_EQ(ReadU16(m.address() + 2), 0x8001);
  EXPECT_EQ(kGetMaterialFlags(m), 0x8001);
  const uint32_t v = kBlocks + 0x300;
  PlantU32(v, 0x7FA00001);  // a signalling NaN keeps its bits
  PlantFloat(v + 4, 2.0f);
  PlantFloat(v + 8, -3.0f);
  SetMaterialVector(m, Floats(v));
  // Bytes are compared because a NaN is unequal to itself as a float.
  EXPECT_EQ(ReadBytes(m.address() + 4, 12), ReadBytes(v, 12));
  EXPECT_EQ(GetMaterialVector(m), m.address() + 4);
  SetMaterialValue(m, 1.25f);
  EXPECT_EQ(ReadU32(m.address() + 16), std::bit_cast<uint32_t>(1.25f));
  EXPECT_EQ(GetMaterialValue(m), 1.25f);
  SetMaterialExtra(m, 0xBEEF);
  EXPECT_EQ(ReadU16(m.address() + 20), 0xBEEF);
  EXPECT_EQ(GetMaterialExtra(m), 0xBEEF);
}

TEST_F(MaterialsTest, FlagTestsTakeTheBitModuloSixtyFourAndWholeMasks) {
  const MaterialPtr m(kBlocks + 0x200);
  PlantU16(m.address() + 2, 0x0008);
  EXPECT_EQ(TestFlagBit(m, 3), 1u);
  // 35 mod 64 stays 35, beyond the 16-bit flags, while 67 mod 64 is 3; a modulo of 32 would
  // wrongly find bit 3 for 35 as well.
  EXPECT_EQ(TestFlagBit(m, 35), 0u);
  EXPECT_EQ(TestFlagBit(m, 67), 1u);
  EXPECT_EQ(TestFlagBit(m, 2), 0u);
  EXPECT_EQ(TestFlagMask(m, 0x0008), 1u);
  // Every bit of the mask must be set: 0x0018 lacks bit 4, and 0x10008 asks for bit 16, which a
  // halfword cannot hold.
  EXPECT_EQ(TestFlagMask(m, 0x0018), 0u);
  EXPECT_EQ(TestFlagMask(m, 0x10008), 0u);
  const MaterialRefPtr ref(kBlocks + 0x100);
  PlantU32(ref.address() + 4, m.address());
  EXPECT_EQ(MaterialHasFlag(ref, 3), 1u);
  EXPECT_EQ(kMaterialHasAllFlags(ref, 0x10000), 1u);  // no low bits: 1
  // Once a low bit is asked for, bit 16 counts too and fails the test, unlike the mask 0x10000
  // above.
  EXPECT_EQ(kMaterialHasAllFlags(ref, 0x10008), 0u);
  EXPECT_EQ(kMaterialHasAllFlags(ref, 0x0008), 1u);
  // Without a material an empty mask still holds, but a flag asked for does not.
  PlantU32(ref.address() + 4, 0);
  EXPECT_EQ(kMaterialHasAllFlags(ref, 0), 1u);
  EXPECT_EQ(kMaterialHasAllFlags(ref, 8), 0u);
  EXPECT_EQ(MaterialHasFlag(ref, 3), 0u);
}

TEST_F(MaterialsTest, FlagNamesAreThoseOfSingleFlagValues) {
  const std::pair<uint16_t, uint32_t> names[] = {{1, 0x82014E24},  {2, 0x82014E30},
                                                 {4, 0x82014E3C},  {8, 0x82014E18},
                                                 {16, 0x82014E04}, {32, 0x82014E10}};
  for (const auto& [flag, name] : names)
    EXPECT_EQ(GetMaterialFlagName(flag), name) << flag;
  // Zero, the combination 3 (1 | 2) and single bits above 32 have no name and give address 0.
  for (uint16_t flag : {0, 3, 64, 0x8000})
    EXPECT_EQ(GetMaterialFlagName(flag), 0u) << flag;
}

TEST_F(MaterialsTest, TheUnsetPatternCountsAsNoPointer) {
  EXPECT_EQ(kIsPointerSet(0xCDCDCDCD), 0u);
  EXPECT_EQ(kIsPointerSet(0), 0u);
  EXPECT_EQ(kIsPointerSet(0x82000000), 1u);
  MarkPointerUnset(vdk::GuestPtr<vdk::be_u32>(kBlocks + 0x400));
  EXPECT_EQ(ReadU32(kBlocks + 0x400), 0xCDCDCDCDu);
}

TEST_F(MaterialsTest, TheMaterialErrorIsFatal) {
  // This module number must come back as the second argument of the raised error, whose code 1
  // lies below the fatal bound 5.
  PlantU8(kModule, 9);
  std::vector<std::array<uint32_t, 8>> raised;
  RegisterDouble(script::errors::kRaiseError,
                 [&](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                     uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                   raised.push_back({fatal_below, module, context, code, a, b, c, extra});
                 });
  RaiseMaterialError();
  EXPECT_EQ(raised, (std::vector<std::array<uint32_t, 8>>{{5, 9, 0, 1, 0xFFFFFFFFu, 255, 255, 0}}));
}

}  // namespace
}  // namespace tavo::resource::shared::test
