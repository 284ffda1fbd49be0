// The text store: the record the game data copies over it (the addresses of the language
// directory and of the common text array), the directory's entries, the default text and the
// front end's table of text ids.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::ui {

// Text ids: 0 to 19,999 name texts of the current language, 20,000 and up the common texts; -1
// names the default text.
inline constexpr int32_t kDefaultTextId = -1;
inline constexpr int32_t kFirstCommonTextId = 20000;
// Game languages (the engine state block's language byte) and how many the directory has.
inline constexpr uint8_t kGameFrench = 0;
inline constexpr uint8_t kGameEnglish = 1;
inline constexpr uint8_t kGameSpanish = 2;
inline constexpr uint8_t kGameItalian = 3;
inline constexpr uint8_t kGameGerman = 4;
inline constexpr uint32_t kGameLanguageCount = 5;

// The text store (20 bytes, naturally aligned as the console's compiler lays out its fields: the
// 16-bit field is followed by two bytes of padding). The game data's record of type 200 is copied
// over it as stored; the start-up reset clears it and gives it a module id. The object layer's
// start-up record at the same address (engine/objects, SoundSupportRecord) is this record; its
// reset is the text store's reset.
struct TextStore {
  vdk::be_u32 word_0;              // +0 not read by the lookup
  vdk::be_u32 module_id;           // +4
  vdk::be_u16 half_8;              // +8 not read by the lookup
  vdk::Pad<2> pad_a;
  vdk::be_u32 language_directory;  // +12 LanguageDirectoryEntry array, one entry a game language
  vdk::be_u32 common_text_array;   // +16 text addresses of ids 20,000 and up
};
VDK_RECORD_SIZE(TextStore, 20);
VDK_RECORD_OFFSET(TextStore, half_8, 8);
VDK_RECORD_OFFSET(TextStore, language_directory, 12);
VDK_RECORD_OFFSET(TextStore, common_text_array, 16);
inline constexpr vdk::GuestPtr<TextStore> kTextStore{0x82BCE1A0};

// An entry of the language directory: the language's text array (a text address per id) and a
// word the lookup does not read.
struct LanguageDirectoryEntry {
  vdk::be_u32 text_array;
  vdk::be_u32 word_4;
};
VDK_RECORD_SIZE(LanguageDirectoryEntry, 8);

// ---- The text store's block (its own choice of place: the image holds these, tests plant them)

// The default text (id -1, and every id that names no text): a string of the image.
inline constexpr uint32_t kDefaultTextBytes = 0x40;
inline constexpr vdk::GuestPtr<vdk::be_u8> kDefaultText{placed::kTextStoreGlobals.first};
// The front end's text ids: entry k names the text of the k-th front-end use.
inline constexpr uint32_t kFrontEndTextIdOffset = 0x100;
inline constexpr uint32_t kFrontEndTextIdCount = 448;
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndTextIdTable{placed::kTextStoreGlobals.first +
                                                                  kFrontEndTextIdOffset};
static_assert(kDefaultTextBytes <= kFrontEndTextIdOffset);
static_assert(placed::kTextStoreGlobals.Holds(kFrontEndTextIdTable.address(),
                                              4 * kFrontEndTextIdCount));

}  // namespace tavo::frontend::ui
