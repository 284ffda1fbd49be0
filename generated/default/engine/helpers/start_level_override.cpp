// The start-level override read from the start-up settings file: when its switch is on, the level
// the game starts in (the engine state block's level name) and the override's option.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"

namespace tavo::engine::helpers {

namespace {

using vdk::guest::At;
using vdk::guest::Entry;

// Strings of the image.
inline constexpr uint32_t kPathPrefix = 0x8209DD40;  // three bytes
inline constexpr uint32_t kPathFormat = 0x8209DD30;
inline constexpr uint32_t kPathFormatArgument = 0x8209DD34;
inline constexpr uint32_t kOverrideSection = 0x8209DD28;
inline constexpr uint32_t kOptionKey = 0x8209DD18;
inline constexpr uint32_t kLevelKey = 0x8209DD10;
inline constexpr uint32_t kEnableKey = 0x8209DD04;
inline constexpr uint32_t kDefaultValue = 0x8202F998;
inline constexpr uint32_t kSwitchOnValue = 0x8209DD00;

// The values read (16-byte buffers) and the switches set.
inline constexpr uint32_t kValueSize = 16;
inline constexpr uint32_t kOverrideOptionValue = 0x82BC9680;
inline constexpr uint32_t kOverrideLevelValue = 0x82BC9670;
inline constexpr uint32_t kOverrideEnableValue = 0x82BC9660;
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartOverrideActive{0x82BC9654};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartOverrideOption{0x82875AD4};
// The engine state block's level name.
inline constexpr uint32_t kEngineStateLevelName =
    engine::game::EngineStateField<vdk::be_u8>(
        offsetof(engine::game::EngineStateBlock, start_level_name))
        .address();

inline constexpr uint32_t kPathBufferSize = 256;

inline constexpr Entry<0x827CC438, uint32_t()> kReadStartLevelOverride;

}  // namespace

// 1 when the override is off, 0 when it is on (the level name replaced).
uint32_t ReadStartLevelOverride() {
  vdk::guest::Enter(kReadStartLevelOverride);
  const vdk::guest::StackFrame frame(kPathBufferSize);
  const uint32_t path = frame.locals();
  vdk::crt::Memcpy(path, kPathPrefix, 3);
  At<vdk::be_u8>(path + 3) = 0;  // the prefix is read as a string of at most three bytes
  const uint32_t prefix_length = vdk::crt::Strlen(path);
  vdk::crt::Snprintf(path + prefix_length, kPathBufferSize - 1 - prefix_length, kPathFormat,
                     {kPathFormatArgument});
  At<vdk::be_u8>(path + kPathBufferSize - 1) = 0;

  game::kGetProfileString(kOverrideSection, kOptionKey, 0, kOverrideOptionValue, kValueSize, path);
  game::kGetProfileString(kOverrideSection, kLevelKey, kDefaultValue, kOverrideLevelValue,
                          kValueSize, path);
  game::kGetProfileString(kOverrideSection, kEnableKey, kDefaultValue, kOverrideEnableValue,
                          kValueSize, path);
  vdk::crt::Strlwr(kOverrideOptionValue);
  vdk::crt::Strlwr(kOverrideEnableValue);

  const bool active = vdk::crt::Strcmp(kOverrideEnableValue, kSwitchOnValue) == 0;
  *kStartOverrideActive = active ? 1u : 0u;
  if (!active) return 1;
  vdk::crt::Strcpy(kEngineStateLevelName, kOverrideLevelValue);
  *kStartOverrideOption = vdk::crt::Strcmp(kOverrideOptionValue, kSwitchOnValue) == 0 ? 1u : 0u;
  return 0;
}
VDK_GUEST_FUNCTION(kReadStartLevelOverride, ReadStartLevelOverride);

}  // namespace tavo::engine::helpers
