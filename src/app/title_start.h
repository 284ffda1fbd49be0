// The game's start as its console entry routine runs it: the static initialisers of the image,
// in the image's order, then the game's main routine (its result ends the title).
#pragma once

#include <array>
#include <cstdint>

#include <vdkruntime/crt/title_start.h>

namespace tavo {

// The two initialisers of the ripple surfaces' lists (the surface list, then the draw queue):
// each empties its list and hands the list's destructor to the exit-time list.
inline constexpr std::array<uint32_t, 2> kGuestStaticInitialisers{0x82807130, 0x82807168};
// The game's main routine.
inline constexpr uint32_t kGameMainRoutine = 0x828064A0;

// The start without host-side initialisers; the executable adds the online framework's.
inline vdk::crt::TitleStart GameTitleStart() {
  return vdk::crt::TitleStart{.initialisers = kGuestStaticInitialisers, .main = kGameMainRoutine};
}

}  // namespace tavo
