// The sound object root: its three words, its destructor steps and the report of new instances
// to the installed creation listener.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/sound_memory_api.h"
#include "sound/framework/sound_object_api.h"
#include "support/guest_test.h"

namespace {

namespace fw = tavo::sound::framework;

constexpr uint32_t kObject = 0x82C01400;
constexpr uint32_t kListener = 0x82C01480;
constexpr uint32_t kListenerTable = 0x82C014C0;
constexpr uint32_t kListenerSlot2 = 0x82100020;
constexpr uint32_t kListenerWord = 0x8288B0A8;
constexpr uint32_t kRootTable = 0x8200BDB8;

class SoundFrameworkSoundObjectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(fw::kSoundFree, [this](uint32_t block) { freed_.push_back(block); });
  }
  std::vector<uint32_t> freed_;
};

TEST_F(SoundFrameworkSoundObjectTest, ConstructionStoresTheRootTableTheDescriptorAndTheOwner) {
  PlantU32(kObject + 12, 0x12345678);
  fw::kSoundObjectConstruct(kObject, 0x82600000, 0x82887C70);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  EXPECT_EQ(ReadU32(kObject + 4), 0x82887C70u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x82600000u);
  EXPECT_EQ(ReadU32(kObject + 12), 0x12345678u) << "a derived class's fields are left alone";
  EXPECT_EQ(fw::kSoundObjectGetOwner(kObject), 0x82600000u);
  PlantU32(kObject, 0x8200BDC0);  // a derived class's table
  fw::kSoundObjectDestructBase(kObject);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  EXPECT_EQ(ReadU32(kObject + 8), 0x82600000u);
}

TEST_F(SoundFrameworkSoundObjectTest, DeleteFreesOnlyWhenBitZeroOfTheFlagsIsSet) {
  const struct {
    uint32_t flags;
    bool frees;
  } cases[] = {{0, false}, {2, false}, {1, true}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    freed_.clear();
    fw::kSoundObjectConstruct(kObject, 0, 0);
    PlantU32(kObject, 0x8200BDC0);
    EXPECT_EQ(fw::kSoundObjectDelete(kObject, c.flags), kObject);
    EXPECT_EQ(ReadU32(kObject), kRootTable);
    EXPECT_EQ(freed_, c.frees ? std::vector<uint32_t>{kObject} : std::vector<uint32_t>{});
  }
}

TEST_F(SoundFrameworkSoundObjectTest, NewInstancesAreReportedToTheListenerWhenOneIsInstalled) {
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> reports;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kListenerSlot2, [&](uint32_t listener, uint32_t creator, uint32_t created) {
        reports.emplace_back(listener, creator, created);
      });
  PlantU32(kListener, kListenerTable);
  PlantU32(kListenerTable + 8, kListenerSlot2);
  PlantU32(kListenerWord, 0);
  fw::kSoundObjectNotifyCreated(kObject, 0x82600040);
  EXPECT_TRUE(reports.empty());
  PlantU32(kListenerWord, kListener);
  fw::kSoundObjectNotifyCreated(kObject, 0x82600040);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_tuple(kListener, kObject, 0x82600040u));
}

TEST_F(SoundFrameworkSoundObjectTest, TheEmptyMethodsChangeNothing) {
  fw::kSoundObjectConstruct(kObject, 0x82600000, 0x82887C70);
  fw::kSoundObjectNoOpA(kObject);
  fw::kSoundObjectNoOpB(kObject);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  EXPECT_EQ(ReadU32(kObject + 4), 0x82887C70u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x82600000u);
}

}  // namespace
