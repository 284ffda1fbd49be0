// The front end's localized texts of the data set: the game data's text store (its type-200
// record) names a language directory, in a stretch of the image's read-only data no known datum
// lies in (kTextTablesAddress), whose French and English text arrays hold a text for every id up
// to the front end's last; the image's front-end text id table gives entry k the id
// kFirstFrontEndTextId + k. The texts of the entries the title's menus, the options page, the
// pause menu and the name-entry page show are words of each language; every other id has an
// empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::test::game_data {

inline constexpr uint32_t kFirstFrontEndTextId = 1000;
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

inline constexpr uint32_t kTextTablesAddress = 0x82072000;
inline constexpr uint32_t kTextTablesLimit = 0x8207A000;

struct TextStoreData {
  std::vector<uint8_t> record;  // the text store record (20 bytes)
  std::vector<uint8_t> tables;  // from kTextTablesAddress: the directory, the arrays, the texts
};
TextStoreData BuildTextStore();

}  // namespace tavo::test::game_data
