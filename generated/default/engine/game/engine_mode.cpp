// The engine mode setter, the one store of the mode byte with its host observer, and the engine
// flag-word rule.
#include <atomic>

#include <vdk/guest/guest.h>

#include "engine/game/engine_errors_internal.h"
#include "engine/game/engine_mode_internal.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_records.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::game {
namespace {

inline constexpr auto kEngineMode =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, engine_mode));
inline constexpr uint16_t kErrorModeBeforeInit = 49;
inline constexpr uint16_t kErrorModeOutOfRange = 19;
// Modes 1 to 11 are the engine's; 0 and 12 up are reported.
inline constexpr uint8_t kLastEngineMode = 11;

std::atomic<EngineModeObserver> g_mode_observer{nullptr};

}  // namespace

void SetEngineModeObserver(EngineModeObserver observer) {
  g_mode_observer.store(observer, std::memory_order_release);
}

void StoreEngineMode(uint8_t mode) {
  const uint8_t old_mode = *kEngineMode;
  *kEngineMode = mode;
  if (const EngineModeObserver observer = g_mode_observer.load(std::memory_order_acquire)) {
    observer(old_mode, mode);
  }
}

// The mode is stored in every case, after a report where one is due.
void SetEngineMode(uint8_t mode) {
  vdk::guest::Enter(kSetEngineMode);
  if (*kEngineMode == 0) ReportEngineError(kErrorModeBeforeInit);
  if (mode == 0 || mode > kLastEngineMode) {
    script::errors::kClearError(0);
    ReportEngineError(kErrorModeOutOfRange);
  }
  StoreEngineMode(mode);
}
VDK_GUEST_FUNCTION(kSetEngineMode, SetEngineMode);

void SetFlagInWord(uint32_t word, uint32_t index, uint8_t value) {
  vdk::guest::Enter(kSetFlagInWord);
  struct Rule {
    uint32_t bit;
    uint8_t set_when;  // the value that sets the bit; any other clears it
  };
  static constexpr Rule kRules[] = {
      {0xFFFFFFFFu, 1}, {0x00000002u, 1}, {0x00000001u, 1}, {0x00008000u, 0},
      {0x00001000u, 1}, {0x00000004u, 0}, {0x00400000u, 0},
  };
  if (index >= std::size(kRules)) return;
  auto& flags = vdk::guest::At<vdk::be_u32>(word);
  const Rule rule = kRules[index];
  const uint32_t old = flags;
  flags = value == rule.set_when ? (old | rule.bit) : (old & ~rule.bit);
}
VDK_GUEST_FUNCTION(kSetFlagInWord, SetFlagInWord);

}  // namespace tavo::engine::game
