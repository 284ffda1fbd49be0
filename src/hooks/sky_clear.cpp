/*
 * Decides on each clear whether the colour register keeps its value or takes the renderer's
 * background colour word. The mode comes from the environment; the alternate and levels modes then
 * ask a helper, and its refusal leaves the register untouched. The call count and the last logged
 * level and colour sit in unsynchronized globals, so calls must stay on one thread.
 */
#include "hooks/sky_clear.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "hooks/env_switch.h"
#include "hooks/guest_state.h"
#include <vdkglue/app_log.h>

namespace tavo::hooks {
namespace {

// The renderer's background colour word.
constexpr vdk::GuestPtr<vdk::be_u32> kBackgroundColour{0x829A471C};

enum class SkyMode : uint8_t { kOriginal, kBackground, kAlternate, kLevels };

// Calls of the alternate mode per phase of black or background colour.
constexpr uint64_t kAlternatePeriod = 120;

const char* ModeName(SkyMode mode) {
  switch (mode) {
    case SkyMode::kBackground:
      return "background";
    case SkyMode::kAlternate:
      return "alternate";
    case SkyMode::kLevels:
      return "levels";
    case SkyMode::kOriginal:
      break;
  }
  return "original";
}

// The TAVO_TEST_SKY_CLEAR modes win over TAVO_SKY_CLEAR; when NonIntrusive is false they are
// skipped and the levels mode can still apply.
constinit EnvSwitch<SkyMode> g_mode([] {
  SkyMode mode = SkyMode::kOriginal;
  if (NonIntrusive() && EnvEquals("TAVO_TEST_SKY_CLEAR", "background")) {
    mode = SkyMode::kBackground;
  } else if (NonIntrusive() && EnvEquals("TAVO_TEST_SKY_CLEAR", "alternate")) {
    mode = SkyMode::kAlternate;
  } else if (EnvEquals("TAVO_SKY_CLEAR", "background")) {
    mode = SkyMode::kLevels;
  }
  VDK_LOG_INFO(vdk::AppLog(), "SkyClearTest mode={}", ModeName(mode));
  return mode;
});

// Host state for the log lines and the blinking; the renderer's thread alone uses it.
uint64_t g_alternate_calls = 0;
// Room for 30 characters and the zero, because CurrentLevelName does not cut to 29 as
// CopyLevelName does.
std::array<char, kLevelNameField + 1> g_last_level{};  // zero-terminated
uint32_t g_last_colour = 0xFFFFFFFF;

bool AlternateShowsBackground() {
  const uint64_t call = g_alternate_calls++;
  // Calls 0 to 119 give 0 and stay black, 120 to 239 give 1 and show the background, and call 240
  // starts black again.
  const bool background = (call / kAlternatePeriod) % 2 == 1;
  if (call % kAlternatePeriod == 0) {
    VDK_LOG_INFO(vdk::AppLog(), "SkyClearTest alternate background={} call={}", background, call);
  }
  return background;
}

bool LevelShowsBackground() {
  const std::string level = LowerAscii(CurrentLevelName());
  const bool background = level == "wood_11" || level == "swamp_60";
  if (level != std::string_view(g_last_level.data())) {
    VDK_LOG_INFO(vdk::AppLog(), "SkyClearTest level={} background={}", level, background);
    std::memcpy(g_last_level.data(), level.c_str(), level.size() + 1);
  }
  return background;
}

}  // namespace

void SkyClearTest(vdk::PPCRegister& r7) {
  switch (g_mode.Get()) {
    case SkyMode::kOriginal:
      return;
    case SkyMode::kAlternate:
      if (!AlternateShowsBackground()) return;
      break;
    case SkyMode::kLevels:
      if (!LevelShowsBackground()) return;
      break;
    case SkyMode::kBackground:
      break;
  }
  // Read anew on each call that gets here, so a changed background colour takes effect at the next
  // clear.
  const uint32_t colour = *kBackgroundColour;
  if (colour != g_last_colour) {
    VDK_LOG_INFO(vdk::AppLog(), "SkyClearTest colour={:08X}", colour);
    g_last_colour = colour;
  }
  r7.u64 = colour;
}

void SkyClearTest(uint32_t& colour) {
  vdk::PPCRegister r7{};
  // Passing the colour through a register keeps one decision for both hooks; if nothing is
  // replaced, the same value comes back.
  r7.u64 = colour;
  SkyClearTest(r7);
  colour = static_cast<uint32_t>(r7.u64);
}

namespace testing {
void ResetSkyClear() {
  g_mode.Reset();
  g_alternate_calls = 0;
  g_last_level.fill(0);
  g_last_colour = 0xFFFFFFFF;
}
}  // namespace testing

}  // namespace tavo::hooks
