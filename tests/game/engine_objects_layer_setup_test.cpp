// The object layer's start-up services: pool-set activation, the one-load accessors of the
// callback tables, the variant record and filter, the sound-support record, the error module,
// the scratch shapes and the level-release hooks.
//   Pool-set records 0x82BD0680 (260 bytes per set, 13 entries of 20 bytes, +8 count).
//   Variant record 0x82BFE508 (u16 bit, two code bytes) x 2; codes 0x82009964, 0x82009960;
//   prefix 0x82009968 (13 characters); mask 0x82875DF4. Support record 0x82BCE1A0; error module
//   byte 0x82837410; shape words 0x82C06070, 0x82C06090.
//   Callees: count default 0x82129BD8, arrays 0x82129878, select 0x82129738, random stream
//   0x8223AAB8, error records 0x82296290, shape 0x8228AD00, parts 0x82289D30 and 0x82289FD0,
//   finish 0x8228BE90, channel pair 0x82189090 and 0x82188EE8, render release 0x821C0B20, saved
//   values 0x822194A8, loader 0x822A6A70 and 0x822A6AF0, loading byte 0x821034F8.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_sound_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::engine::objects {
namespace {

constexpr uint32_t kPoolSets = 0x82BD0680;
constexpr uint32_t kRecord = 0x82A80000;

class LayerSetup : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  void Log(const std::string& what) { log_.push_back(what); }
  std::vector<std::string> log_;
};

TEST_F(LayerSetup, APoolSetWithoutCountsTakesTheDefaultsAndIsSelected) {
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> defaults;
  std::vector<uint32_t> allocated, selected;
  RegisterDouble<void(uint32_t, uint16_t, uint32_t)>(
      0x82129BD8, [&](uint32_t set, uint16_t kind, uint32_t count) {
        defaults.push_back({set, kind, count});
      });
  RegisterDouble<void(uint8_t)>(0x82129878, [&](uint8_t set) { allocated.push_back(set); });
  RegisterDouble<void(uint32_t)>(0x82129738, [&](uint32_t set) { selected.push_back(set); });
  for (uint32_t k = 0; k < 13; ++k) PlantU32(kPoolSets + 20 * k + 8, 100 + k);
  kActivatePoolSet(0x103);  // set 3 (low 8 bits), no counts yet
  ASSERT_EQ(defaults.size(), 13u);
  for (uint32_t k = 0; k < 13; ++k)
    EXPECT_EQ(defaults[k], (std::tuple<uint32_t, uint32_t, uint32_t>{3, k, 100 + k}));
  EXPECT_EQ(allocated, (std::vector<uint32_t>{3}));
  PlantU32(kPoolSets + 260 * 3 + 8, 5);  // counted now: only selected
  kActivatePoolSet(3);
  EXPECT_EQ(defaults.size(), 13u);
  EXPECT_EQ(allocated.size(), 1u);
  EXPECT_EQ(selected, (std::vector<uint32_t>{3, 3}));
}

TEST_F(LayerSetup, AccessorEntriesLoadTheirWords) {
  PlantU32(kRecord, 0xA0);
  PlantU32(kRecord + 4, kRecord + 0x100);
  PlantU32(kRecord + 0x100 + 56, 0x56);
  PlantU32(kRecord + 0x100 + 60, 0x60);
  PlantU32(kRecord + 0x100 + 68, 0x68);
  struct Case {
    uint32_t entry, result;
  };
  for (const Case& c : {Case{0x8212A4D0, kRecord + 0x100}, Case{0x8212C620, kRecord + 0x100},
                        Case{0x8212C658, kRecord + 0x100}, Case{0x8212C688, kRecord + 0x100},
                        Case{0x8212C630, 0xA0}, Case{0x8212C638, 0xA0}, Case{0x8212C640, 0xA0},
                        Case{0x8212C690, 0x56}, Case{0x8212C678, 0x60}, Case{0x8212C6A0, 0x68}})
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(c.entry, kRecord), c.result) << std::hex
                                                                                << c.entry;
  kStoreFloatAt72(kRecord, 2.5);
  EXPECT_EQ(ReadFloat(kRecord + 72), 2.5f);
  kEmptyCallbackA();
}

TEST_F(LayerSetup, VariantCodesFilterNamesByTheMask) {
  PlantString(0x82009964, "EU");
  PlantString(0x82009960, "US");
  PlantString(0x82009968, "level_variant");
  kInitVariantRecord();
  EXPECT_EQ(ReadU16(0x82BFE508), 1);
  EXPECT_EQ(ReadU8(0x82BFE50A), 'E');
  EXPECT_EQ(ReadU16(0x82BFE50C), 2);
  EXPECT_EQ(ReadU8(0x82BFE50E), 'U');
  struct Case {
    uint16_t mask;
    const char* name;
    uint32_t result;
  };
  for (const Case& c : {Case{0, "anything", 1}, Case{2, "level_variantEx", 0},
                        Case{2, "level_variantUx", 1}, Case{1, "level_variantE", 1},
                        Case{1, "level_variantEE", 0},  // the bits add up: 2
                        Case{3, "level_variant", 0}}) {
    PlantU16(0x82875DF4, c.mask);
    PlantString(0x82A81000, c.name);
    EXPECT_EQ(kMatchesVariantCode(0x82A81000), c.result) << c.name;
  }
  // A name without the prefix is an assertion; a name shorter than it has nothing after it.
  test::LogCapture log;
  PlantU16(0x82875DF4, 1);
  PlantString(0x82A81000, "EE");
  EXPECT_EQ(kMatchesVariantCode(0x82A81000), 0u);
  EXPECT_TRUE(log.Contains("tw/td trap hit (type 22)"));
  EXPECT_EQ(kHasVariantPrefix(0x82A81000), 0u);
}

TEST_F(LayerSetup, StartUpRecordsAndReleaseHooksCallInOrder) {
  RegisterDouble<uint32_t()>(0x8223AAB8, [&] { Log("random"); return 7u; });
  RegisterDouble<uint8_t()>(0x82296290, [&] { Log("errors"); return uint8_t{12}; });
  for (uint32_t i = 0; i < 5; ++i) PlantU32(0x82BCE1A0 + 4 * i, 0xFFFFFFFF);
  kResetSoundSupportRecord();
  EXPECT_EQ(ReadU32(0x82BCE1A0), 0u);
  EXPECT_EQ(ReadU32(0x82BCE1A4), 7u);
  EXPECT_EQ(ReadU16(0x82BCE1A8), 0u);
  EXPECT_EQ(ReadU16(0x82BCE1AA), 0xFFFFu);
  EXPECT_EQ(ReadU32(0x82BCE1AC), 0u);
  EXPECT_EQ(ReadU32(0x82BCE1B0), 0u);
  PlantU8(0x82837410, 0xFF);
  kRegisterObjectErrorRecords();
  kRegisterObjectErrorRecords();
  EXPECT_EQ(ReadU8(0x82837410), 12);

  RegisterDouble<uint32_t()>(0x82189090, [&] { Log("pair1"); return 2u; });
  RegisterDouble<void(uint32_t)>(0x821C0B20, [&](uint32_t c) { Log("render " + std::to_string(c)); });
  RegisterDouble<void()>(0x822194A8, [&] { Log("saved"); });
  RegisterDouble<void()>(0x822A6A70, [&] { Log("loader"); });
  RegisterDouble<void()>(0x822A6AF0, [&] { Log("resources"); });
  RegisterDouble<void(uint32_t)>(0x821034F8, [&](uint32_t v) { Log("loading " + std::to_string(v)); });
  RegisterDouble<void()>(0x82188EE8, [&] { Log("pair0"); });
  log_.clear();
  kReleaseLevelChannelPair1();
  kReleaseLevelLoadState();
  EXPECT_EQ(log_, (std::vector<std::string>{"pair1", "render 2", "saved", "loader", "pair0",
                                            "resources", "loading 0", "pair0"}));

  RegisterDouble<void(uint32_t, int16_t, int16_t)>(0x8228AD00, [&](uint32_t cell, int16_t n, int16_t k) {
    PlantU32(cell, cell + 0x1000);
    Log("shape " + std::to_string(n) + " " + std::to_string(k));
  });
  RegisterDouble<void(uint32_t, uint32_t, int16_t)>(0x82289D30, [&](uint32_t shape, uint32_t, int16_t n) {
    Log("a " + std::to_string(shape - 0x82C06070) + " " + std::to_string(n));
  });
  RegisterDouble<void(uint32_t, uint32_t, int16_t)>(0x82289FD0, [&](uint32_t shape, uint32_t, int16_t n) {
    Log("b " + std::to_string(shape - 0x82C06070) + " " + std::to_string(n));
  });
  RegisterDouble<void(uint32_t)>(0x8228BE90, [&](uint32_t shape) {
    Log("finish " + std::to_string(shape - 0x82C06070));
  });
  log_.clear();
  kCreateScratchShapes();
  EXPECT_EQ(log_, (std::vector<std::string>{"shape 30 4", "a 4096 10", "b 4096 10", "finish 4096",
                                            "shape 30 4", "a 4128 10", "b 4128 10",
                                            "finish 4128"}));
}

}  // namespace
}  // namespace tavo::engine::objects
