// The third level's sounds: the sound engine's start-up file and the level's bank list, a pair
// of files below the sound data folder (`data/sound/`): the bank data file `level/quarry.bnk`
// (the table of contents and the resources: a loaded wave of a short tone and an asset template
// over it) and its listing `level/quarry.lst` (one line per id). The level load reads the list
// `level\<level name>` first and commits its ids at once to the level-data set's bank, which
// also lets go of the list's data; the level script plays the template's event record on a pad
// press.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavo::test::game_data {

// The files, relative to the game data root.
inline constexpr const char kSoundFolder[] = "data/sound";
inline constexpr const char kSoundStartupFile[] = "data/sound/startup.bnk";
// The folder of the level bank lists below the sound data folder (the level load's list stem).
inline constexpr const char kLevelBankListFolder[] = "level";
std::string ThirdLevelBankFile();     // data/sound/level/quarry.bnk
std::string ThirdLevelListingFile();  // data/sound/level/quarry.lst

// The resources' ids. The level's sound references are 32-bit numbers the load looks up as the
// id (1, number), so the template the event plays has the first word 1.
inline constexpr uint64_t kToneWaveId = 0x0000000100000A01;
inline constexpr uint64_t kToneTemplateId = 0x0000000100000A02;
inline constexpr uint64_t kStartupObjectIdA = 0x0000000100000001;
inline constexpr uint64_t kStartupObjectIdB = 0x0000000100000002;

// The tone: 16-bit mono PCM at the output's rate, a sine of 1 kHz at half scale for half a
// second.
inline constexpr uint32_t kToneRate = 48000;
inline constexpr uint32_t kToneHz = 1000;
inline constexpr uint32_t kToneFrames = kToneRate / 2;
inline constexpr double kToneAmplitude = 0.5;
std::vector<int16_t> ToneSamples();

// A bank data file and where its table's words lie (for the hostile variants).
struct SoundBankFile {
  std::vector<uint8_t> bytes;
  size_t entry_count_word = 0;           // the table's entry count
  std::vector<size_t> entry_offset_words;  // each entry's data offset; its size word follows
};
SoundBankFile BuildThirdLevelBank();
SoundBankFile BuildStartupObjects();
// The listing: one id line for each resource of the bank.
std::string BuildThirdLevelListing();

// The control record the level script plays the event on: the pad's B (the menus' back, bound
// in the control table; nothing else in the level reads it).
inline constexpr uint32_t kSoundPlayControlRecord = 54;

// The event record the level script plays (52 bytes) and the sound reference it names (16 bytes,
// right after it), for placing at `address`: the event has no name, no spread and no limit group
// (-1), kind 0 (a start), its target the reference; the reference (a count of 1, the template's
// id) holds the template's number where its object goes: the level's one sound reference, which
// the level load replaces by the template object.
inline constexpr size_t kSoundEventBytes = 52;
inline constexpr size_t kSoundEventRecordsBytes = kSoundEventBytes + 16;
inline constexpr size_t kSoundEventReferenceWord = kSoundEventBytes + 12;
std::vector<uint8_t> ThirdLevelSoundEvent(uint32_t address);

// Writes the start-up file and the level's bank list under root.
bool WriteThirdLevelSound(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
