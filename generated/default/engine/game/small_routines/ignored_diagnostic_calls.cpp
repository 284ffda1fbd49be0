// The game module's diagnostic report, which a script built-in calls with two texts and a
// language entry, and the five other entries that share its empty body: each returns at once,
// whatever it is given, so what they are passed is ignored.
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"

namespace tavo::engine::game {
namespace {

// One body at the six entries (a script built-in calls the second with arguments it ignores).
inline constexpr vdk::guest::Entry<0x82102338, void()> kEmptyEntry;
inline constexpr vdk::guest::EntrySet<kEmptyEntry, 0x82102340, 0x821026C8, 0x8210340C, 0x821037A0,
                                      0x82103ADC>
    kEmptyEntries;

}  // namespace

void EmptyEntry() {
  vdk::guest::Enter(kEmptyEntries);
}
VDK_GUEST_FUNCTION(kEmptyEntries, EmptyEntry);

}  // namespace tavo::engine::game
