// The game language from the console's language setting, chosen once at boot.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_config.h>

#include "engine/game/game_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {
namespace {

// Console languages and the game languages they select; every other console language gives
// English.
inline constexpr uint32_t kConsoleGerman = 3;
inline constexpr uint32_t kConsoleFrench = 4;
inline constexpr uint32_t kConsoleSpanish = 5;
inline constexpr uint32_t kConsoleItalian = 6;
inline constexpr uint8_t kGameFrench = 0;
inline constexpr uint8_t kGameEnglish = 1;
inline constexpr uint8_t kGameSpanish = 2;
inline constexpr uint8_t kGameItalian = 3;
inline constexpr uint8_t kGameGerman = 4;

uint8_t GameLanguageFor(uint32_t console_language) {
  switch (console_language) {
    case kConsoleGerman: return kGameGerman;
    case kConsoleFrench: return kGameFrench;
    case kConsoleSpanish: return kGameSpanish;
    case kConsoleItalian: return kGameItalian;
    default: return kGameEnglish;
  }
}

}  // namespace

void LanguageFromConsole() {
  vdk::guest::Enter<"LanguageFromConsole">();
  *engine::game::kTextLanguage = GameLanguageFor(vdk::kernel::XGetLanguage());
}

}  // namespace tavo::frontend::ui
