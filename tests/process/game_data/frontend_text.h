// The front end's localized texts and font of the data set. The game data's text store (its
// type-200 record) names a language directory that the game-data file carries after its stream
// (the texts arrive with the game data and stay loaded with it): its French and English text
// arrays hold a text for every id up to the front end's last; the image's front-end text id table
// gives entry k the id kFirstFrontEndTextId + k. The texts of the entries the title's menus, the
// options page, the pause menu and the name-entry page show are words of each language; every
// other id has an empty text. The font: one font record of the first font table, every printable
// character a glyph of one page, whose texture record the game-data file also carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test::game_data {

// Entry k of the front-end text id table names id kFirstFrontEndTextId + k: ids apart from the
// entries (a text reached by its entry number alone is not the entry's), and few, so that the
// language arrays stay short.
inline constexpr uint32_t kFirstFrontEndTextId = 100;
inline constexpr uint32_t kFrontEndTextEntries = 448;
// The game languages (the engine's language byte): 0 French, 1 English, 2 Spanish, 3 Italian,
// 4 German; the last three take the English texts.
inline constexpr uint32_t kGameLanguages = 5;
inline constexpr uint8_t kLanguageFrench = 0;
inline constexpr uint8_t kLanguageEnglish = 1;

struct FrontEndText {
  uint32_t entry;  // of the front-end text id table
  const char* english;
  const char* french;
};
// Entry 39 is the name-entry keyboard's keys: ten a row, four rows, the last key deletes.
inline constexpr FrontEndText kFrontEndTexts[] = {
    {0, "WORLD ONE", "MONDE UN"},          {31, "LOAD GAME", "CHARGER"},
    {37, "SAVED GAMES", "PARTIES"},        {39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.!<", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.!<"},
    {40, "NAME", "NOM"},                   {46, "SAVE SLOTS", "EMPLACEMENTS"},
    {52, "OPTIONS", "REGLAGES"},           {53, "CONTROLLER", "MANETTE"},
    {54, "ACHIEVEMENTS", "SUCCES"},        {56, "LEADERBOARD", "CLASSEMENT"},
    {58, "VOLUME", "SON"},                 {60, "MAIN MENU", "MENU PRINCIPAL"},
    {61, "CONTINUE", "CONTINUER"},         {62, "QUIT", "QUITTER"},
    {64, "DONE", "FINI"},                  {78, "SAVE GAME", "SAUVEGARDER"},
    {87, "START A NEW GAME?", "NOUVELLE PARTIE ?"}, {113, "SAVE", "ENREGISTRER"},
    {116, "TEXTS", "TEXTES"},              {117, "NEW GAME", "NOUVELLE PARTIE"},
    // The storage worker's boxes: titles, texts and buttons.
    {172, "NO STORAGE DEVICE", "AUCUN PERIPHERIQUE"},
    {173, "No storage device is chosen: progress cannot be saved.",
     "Aucun peripherique choisi : la progression ne peut pas etre sauvegardee."},
    {174, "CHOOSE A DEVICE", "CHOISIR"},
    {175, "GO ON WITHOUT SAVING", "CONTINUER SANS SAUVEGARDER"},
    {176, "STORAGE DEVICE REMOVED", "PERIPHERIQUE RETIRE"},
    {177, "The storage device was removed: the game was not saved.",
     "Le peripherique a ete retire : la partie n'a pas ete sauvegardee."},
    {181, "OVERWRITE?", "REMPLACER ?"},
    {182, "A save of this name exists: replace it?",
     "Une sauvegarde de ce nom existe : la remplacer ?"},
    {183, "OVERWRITE", "REMPLACER"},       {184, "DEVICE FULL", "PERIPHERIQUE PLEIN"},
    {185, "The storage device has no room for a save.", "Le peripherique n'a plus de place."},
};

// The text of a front-end entry in a game language ("" for an entry without one).
std::string FrontEndTextOf(uint32_t entry, uint8_t language);

struct TextStoreData {
  std::vector<uint8_t> record;  // the text store record (20 bytes)
  std::vector<uint8_t> tables;  // the directory, the common array, the two arrays, the texts
};
// The tables made for their place (guest address `tables_at`) and the record naming them.
TextStoreData BuildTextStore(uint32_t tables_at);

// ---- The font

// A font record (the level data's 4,836 bytes): a 50-byte head, 256 glyph entries of 14 bytes,
// 200 kerning pairs of 6 bytes and the pair count.
inline constexpr size_t kFontRecordBytes = 4836;
inline constexpr size_t kGlyphEntriesAt = 50;
inline constexpr size_t kGlyphEntryBytes = 14;
// The font's page: one texture of 16 columns and 6 rows of 8 x 16 texel cells, one a printable
// character (codes 32 to 127, row (code - 32) / 16, column (code - 32) % 16).
inline constexpr uint32_t kFontCellWidth = 8;
inline constexpr uint32_t kFontCellHeight = 16;
inline constexpr uint32_t kFontPageWidth = 128;
inline constexpr uint32_t kFontPageHeight = 128;
inline constexpr uint8_t kFirstFontCode = 32;
inline constexpr uint8_t kLastFontCode = 127;
// The page's texture file (in the data folder's fonts folder) and the guest name its texture
// record holds: the path below the texture directory (game_data_layout.h kTextureDirectory), which
// the renderer's start-up builds before the first level loads the listed textures.
inline constexpr std::string_view kFontPageFile = "data/fonts/font0.dds";
inline constexpr std::string_view kFontPageName = "\\fonts\\font0.dds";
// Every texel of the page (32-bit colour with alpha): opaque white.
inline constexpr uint32_t kFontPageTexel = 0xFFFFFFFF;
// The render allocation channel the game-data file lists the page's record under: channel 0,
// whose textures no level's unload releases (the page serves every level).
inline constexpr uint32_t kFontPageChannel = 0;

// The page's texture record (336 bytes) as the listed textures' load reads it: the format word
// 8888, the DDS file flag 0x1000, its current and full sizes, one mip level asked for and the
// name; not loaded yet.
inline constexpr size_t kFontPageRecordBytes = 336;
std::vector<uint8_t> BuildFontPageRecord();

// The font record: each printable character present on page 0 at its cell, the cell's height and
// width as its height and advance, kerning reference width 256, no vertical offset, no kerning
// pairs; every other code absent.
std::vector<uint8_t> BuildFontRecord();

}  // namespace tavo::test::game_data
