// Localized text: the text of an id in the game's language (registered at its entry,
// kGetLocalizedText in ui_api.h), the front end's texts by table entry, and the game language a
// console language selects.
#pragma once

#include <cstdint>

#include "frontend/ui/text/text_store_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// The address of the text of the id: -1, every other negative id and every id whose text the
// store does not hold (no data loaded, a language past the directory, an entry or text outside
// guest memory, a null entry) give the default text.
uint32_t GetLocalizedText(uint32_t id);
// The text of entry k of the front end's text id table (the default text past its end).
uint32_t GetFrontEndText(uint32_t entry);
// The game language a console language selects (German 3: 4, French 4: 0, Spanish 5: 2,
// Italian 6: 3, every other value English, 1).
uint8_t GameLanguageForConsole(uint32_t console_language);

}  // namespace tavo::frontend::ui
