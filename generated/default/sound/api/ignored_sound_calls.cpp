// The sound calls of the script's sound built-ins that have no effect in this game: four entries
// whose bodies are empty (one of them the back end's) and a category query that answers 0,
// whatever they are given.
#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"

namespace tavo::sound::api {
namespace {

// One body at the four empty entries (their callers pass arguments it ignores).
inline constexpr vdk::guest::Entry<0x82143708, void()> kEmptySoundEntry;
inline constexpr vdk::guest::EntrySet<kEmptySoundEntry, 0x821436E0, 0x82143718, 0x82143778>
    kEmptySoundEntries;

}  // namespace

void EmptySoundEntry() {
  vdk::guest::Enter(kEmptySoundEntries);
}
VDK_GUEST_FUNCTION(kEmptySoundEntries, EmptySoundEntry);

uint32_t SoundZeroQuery(uint32_t /*category*/) {
  vdk::guest::Enter(kSoundZeroQuery);
  return 0;
}
VDK_GUEST_FUNCTION(kSoundZeroQuery, SoundZeroQuery);

}  // namespace tavo::sound::api
