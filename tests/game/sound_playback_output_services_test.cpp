// The platform services: the output settings (+0 configuration, +4 300, +8 600), the output's
// start with a copy of the first word, the per-frame update forwarded to the back end's hook,
// the clocks, the constant predicates and the optional components' switch.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/time.h>

#include "game/sound_memory_fixture.h"
#include "sound/backend/backend_hooks_api.h"
#include "sound/backend/output_start_api.h"
#include "sound/playback/output/output_services_api.h"

namespace {

namespace be = tavo::sound::backend;
namespace pb = tavo::sound::playback;
using vdk::GuestPtr;

// Scratch guest addresses, 0x100 bytes apart so that the 12 bytes of settings and the 8-byte
// counter cannot overlap.
constexpr uint32_t kSettings = 0x82650000;
constexpr uint32_t kCounter = 0x82650100;

using SoundOutputServicesTest = SoundMemoryTest;

TEST_F(SoundOutputServicesTest, SettingsDefaultToZero300And600) {
  // All-ones in each word beforehand make a skipped store show up, including the one that must
  // write zero.
  PlantU32(kSettings, 0xFFFFFFFF);
  PlantU32(kSettings + 4, 0xFFFFFFFF);
  PlantU32(kSettings + 8, 0xFFFFFFFF);
  pb::SoundOutputSettingsInit(GuestPtr<pb::SoundOutputSettings>(kSettings));
  EXPECT_EQ(ReadU32(kSettings + 0), 0u);
  EXPECT_EQ(ReadU32(kSettings + 4), 300u);
  EXPECT_EQ(ReadU32(kSettings + 8), 600u);
}

TEST_F(SoundOutputServicesTest, TheStartHandsACopyOfTheFirstWordOnlyAndPassesTheResultBack) {
  std::vector<uint32_t> seen;
  // The double reads the word while the call is still running, so the test does not rely on the
  // copy outliving it.
  RegisterDouble(be::kSoundStartOutput, [&](uint32_t settings) {
    EXPECT_NE(settings, kSettings);  // a copy, not the record
    seen.push_back(ReadU32(settings));
    return 0x5A5Au;
  });
  PlantU32(kSettings, 0x82700000);
  PlantU32(kSettings + 4, 200);
  PlantU32(kSettings + 8, 1000);
  EXPECT_EQ(pb::SoundOutputStart(GuestPtr<pb::SoundOutputSettings>(kSettings)), 0x5A5Au);
  // Comparing the whole vector also proves that the back end was started exactly once.
  EXPECT_EQ(seen, std::vector<uint32_t>{0x82700000});
}

TEST_F(SoundOutputServicesTest, TheUpdateRunsTheBackEndsUpdateHook) {
  int runs = 0;
  RegisterDouble(be::kSoundBackEndUpdateHook, [&]() { ++runs; });
  // Two calls must give two runs; a hook that fired only on first use would stop at 1.
  pb::kSoundOutputUpdate();
  pb::kSoundOutputUpdate();
  EXPECT_EQ(runs, 2);
}

TEST_F(SoundOutputServicesTest, ClocksAndPredicates) {
  const uint32_t before = vdk::kernel::TickCount();
  const uint32_t tick = pb::kSoundGetTickCount();
  const uint32_t after = vdk::kernel::TickCount();
  // Unsigned differences survive a wrap of the tick count: before 0xFFFFFFFE, tick 1 and after 3
  // compare as 3 <= 5. A tick earlier than "before" would become a huge difference and fail.
  EXPECT_LE(tick - before, after - before);
  EXPECT_EQ(pb::SoundQueryPerformanceCounter(GuestPtr<vdk::be_u64>(kCounter)), 1u);
  // The cast keeps the low 32 bits, so a value stored only in the upper half would not pass.
  EXPECT_NE(static_cast<uint32_t>(ReadU64(kCounter)), 0u);
  // The expected result is the upper word of the 64-bit frequency, which is 0 for any frequency
  // below 2^32.
  EXPECT_EQ(pb::SoundGetPerformanceFrequency(),
            static_cast<uint32_t>(vdk::kernel::PerformanceFrequency() >> 32));
  EXPECT_EQ(pb::kSoundReturnTrueA(), 1u);
  EXPECT_EQ(pb::SoundReturnTrueB(), 1u);
}

TEST_F(SoundOutputServicesTest, TheComponentSwitchIsClearedOnFirstUseAndCreatesNothing) {
  constexpr uint32_t kSwitchByte = 0x82C800F4;
  // The byte starts nonzero so that clearing it is visible. The call below has to be the first one
  // made, since a later call would leave the 5 in place.
  PlantU8(kSwitchByte, 5);
  const uint32_t address = pb::GetSoundComponentSwitch();
  EXPECT_EQ(address, kSwitchByte);
  EXPECT_EQ(ReadU8(kSwitchByte), 0);
  PlantU8(kSwitchByte, 3);
  EXPECT_EQ(pb::GetSoundComponentSwitch(), kSwitchByte);
  EXPECT_EQ(ReadU8(kSwitchByte), 3);  // only the first call clears it
  // Tried with the byte at 3 and then at 0: the result is 1 either way.
  EXPECT_EQ(pb::CreateOptionalSoundComponents(kSwitchByte), 1u);
  PlantU8(kSwitchByte, 0);
  EXPECT_EQ(pb::CreateOptionalSoundComponents(kSwitchByte), 1u);
}

}  // namespace
