// The movie settings: four values read from the game's configuration file at start-up, and the
// playback level a script command and the player set.
#include <string_view>

#include <vdk/guest/guest.h>

#include "engine/game/settings/settings_file_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"

namespace tavo::frontend::movie {
namespace {

// A configuration text in a guest stack buffer, for the reader that takes guest texts.
class GuestText {
 public:
  // The extra byte is for the terminating zero. The text lives in this object's own stack frame,
  // so the address it hands out must not be used after the object is gone.
  explicit GuestText(std::string_view text) : frame_(static_cast<uint32_t>(text.size()) + 1) {
    vdk::guest::WriteString(frame_.locals(), text, text.size() + 1);
  }
  uint32_t address() const { return frame_.locals(); }

 private:
  vdk::guest::StackFrame frame_;
};

}  // namespace

void InitMovieSettings() {
  vdk::guest::Enter<"InitMovieSettings">();
  ReadMovieSettings();
  const MovieSettings& settings = *kMovieSettings;
  // The minimum level goes in as the requested level, so the level just read from the file is
  // replaced: with Level 3 and MinimumLevel 1 the record ends at level 1, count 2.
  SetMoviePlaybackOption(settings.first_setting, settings.minimum_level);
}

void ReadMovieSettings() {
  vdk::guest::Enter<"ReadMovieSettings">();
  const GuestText section(kMovieSettingsSection);
  const GuestText file(kMovieSettingsFile);
  const auto read = [&](std::string_view key, uint32_t default_value) {
    const GuestText key_text(key);
    // The settings are one byte each, so only the low eight bits of the integer are kept: a
    // configured 300 is stored as 44.
    return static_cast<uint8_t>(engine::game::kGetProfileInt(section.address(), key_text.address(),
                                                             static_cast<int32_t>(default_value),
                                                             file.address()));
  };
  MovieSettings& settings = *kMovieSettings;
  settings.minimum_level = read(kMinimumLevelKey, kDefaultMinimumLevel);
  settings.level = read(kLevelKey, kDefaultLevel);
  settings.first_setting = read(kFirstSettingKey, kDefaultFirstSetting);
  settings.fourth_setting = read(kFourthSettingKey, kDefaultFourthSetting);
}

void SetMoviePlaybackOption(uint8_t first, uint8_t requested) {
  vdk::guest::Enter(kSetMoviePlaybackOption);
  MovieSettings& settings = *kMovieSettings;
  settings.first_setting = first;
  // The cap comes before the minimum, so the minimum wins when they conflict. With minimum 0, a
  // request of 9 gives level 4 and count 5; with minimum 6, a request of 2 gives level 6 and count
  // 7.
  uint8_t level = requested <= kMaxMovieLevel ? requested : kMaxMovieLevel;
  if (level < settings.minimum_level) level = settings.minimum_level;
  settings.level = level;
  settings.level_count = uint32_t{level} + 1;
  settings.level_flag = level != 0 ? kMovieLevelFlag : 0;
}
VDK_GUEST_FUNCTION(kSetMoviePlaybackOption, SetMoviePlaybackOption);

}  // namespace tavo::frontend::movie
