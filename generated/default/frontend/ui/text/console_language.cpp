// The game language from the console's language setting, chosen once at boot.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_config.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {
namespace {

// Console languages that select a game language of their own; every other one gives English.
inline constexpr uint32_t kConsoleGerman = 3;
inline constexpr uint32_t kConsoleFrench = 4;
inline constexpr uint32_t kConsoleSpanish = 5;
inline constexpr uint32_t kConsoleItalian = 6;

}  // namespace

uint8_t GameLanguageForConsole(uint32_t console_language) {
  switch (console_language) {
    case kConsoleGerman: return kGameGerman;
    case kConsoleFrench: return kGameFrench;
    case kConsoleSpanish: return kGameSpanish;
    case kConsoleItalian: return kGameItalian;
    default: return kGameEnglish;
  }
}

void LanguageFromConsole() {
  vdk::guest::Enter<"LanguageFromConsole">();
  *engine::game::kTextLanguage = GameLanguageForConsole(vdk::kernel::XGetLanguage());
}

}  // namespace tavo::frontend::ui
