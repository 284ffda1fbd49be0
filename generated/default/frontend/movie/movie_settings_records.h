// The movie settings: four values read from the configuration file at start-up and the playback
// level derived from them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::frontend::movie {

struct MovieSettings {
  vdk::be_u8 first_setting;   // +0 configuration default 32
  vdk::be_u8 minimum_level;   // +1 configuration default 0
  vdk::be_u8 level;           // +2 0..4, or minimum_level when that is higher
  vdk::be_u8 fourth_setting;  // +3 configuration default 1
  vdk::be_u32 level_flag;     // +4 0x80000000 when level is not 0
  vdk::be_u32 level_count;    // +8 level + 1
};
VDK_RECORD_OFFSET(MovieSettings, level_flag, 4);
VDK_RECORD_SIZE(MovieSettings, 12);
// The player's settings record (the option routine records its level here).
inline constexpr vdk::GuestPtr<MovieSettings> kMovieSettings{0x82B3C320};

inline constexpr uint8_t kMaxMovieLevel = 4;
inline constexpr uint32_t kMovieLevelFlag = 0x80000000;

// The configuration texts of the game image whose addresses are not known, chosen here: the
// section, the 18-character file path and the four keys, in the order they are read.
inline constexpr char kMovieSettingsSection[] = "Movie";
inline constexpr char kMovieSettingsFile[] = "game:\\settings.ini";
static_assert(sizeof(kMovieSettingsFile) == 19);
inline constexpr char kMinimumLevelKey[] = "MinimumLevel";
inline constexpr char kLevelKey[] = "Level";
inline constexpr char kFirstSettingKey[] = "FirstSetting";
inline constexpr char kFourthSettingKey[] = "FourthSetting";
inline constexpr uint32_t kDefaultMinimumLevel = 0;
inline constexpr uint32_t kDefaultLevel = 0;
inline constexpr uint32_t kDefaultFirstSetting = 32;
inline constexpr uint32_t kDefaultFourthSetting = 1;

}  // namespace tavo::frontend::movie
