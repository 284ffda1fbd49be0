// The localized text lookup: an id's text from the language directory's array of the game
// language, or from the common array for ids of 20,000 and up. The store, the directory and the
// arrays are game data and carry no lengths, so every word is read only where guest memory holds
// it, and a text the store cannot name is the default text.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "frontend/ui/text/text_store_api.h"

namespace tavo::frontend::ui {
namespace {

using vdk::guest::At;
using vdk::guest::HoldsBytes;

// The word at entry index of the word array at array, or 0 when it lies outside guest memory
// (or past the end of the address space).
uint32_t ArrayWord(uint32_t array, uint32_t index) {
  const uint64_t address = uint64_t{array} + 4 * uint64_t{index};
  if (array == 0 || address > UINT32_MAX - 3) return 0;
  if (!HoldsBytes(static_cast<uint32_t>(address), 4)) return 0;
  return At<vdk::be_u32>(static_cast<uint32_t>(address));
}

// The text array of the game language: 0 before the game data are loaded or for a language the
// directory does not have.
uint32_t LanguageTextArray() {
  const uint8_t language = *engine::game::kTextLanguage;
  if (language >= kGameLanguageCount) return 0;
  const uint32_t directory = kTextStore->language_directory;
  return ArrayWord(directory, 2 * uint32_t{language});
}

}  // namespace

uint32_t GetLocalizedText(uint32_t id_word) {
  vdk::guest::Enter(kGetLocalizedText);
  const auto id = static_cast<int32_t>(id_word);
  const uint32_t fallback = kDefaultText.address();
  if (id < 0) return fallback;
  const uint32_t text = id >= kFirstCommonTextId
                            ? ArrayWord(kTextStore->common_text_array,
                                        static_cast<uint32_t>(id - kFirstCommonTextId))
                            : ArrayWord(LanguageTextArray(), static_cast<uint32_t>(id));
  return HoldsBytes(text, 1) ? text : fallback;
}
VDK_GUEST_FUNCTION(kGetLocalizedText, GetLocalizedText);

uint32_t GetFrontEndText(uint32_t entry) {
  if (entry >= kFrontEndTextIdCount) return kDefaultText.address();
  return kGetLocalizedText(kFrontEndTextIdTable[static_cast<int32_t>(entry)]);
}

}  // namespace tavo::frontend::ui
