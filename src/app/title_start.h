// The game's start as its console entry routine runs it: the static initialisers of the image,
// in the image's order, then the game's main routine (its result ends the title).
#pragma once

#include <array>
#include <cstdint>

#include <vdkruntime/crt/title_start.h>

namespace tavo {

// The image's static initialisers that have a function, in the image's order (ascending
// address): the sound instance slots' free-pool head, the alternative loaded wave's class record,
// the sound engine's null id record, then the ripple surfaces' two lists (the surface list, then
// the draw queue: each empties its list and hands its destructor to the exit-time list).
inline constexpr std::array<uint32_t, 5> kGuestStaticInitialisers{
    0x828069C8, 0x82806BD0, 0x82806DF0, 0x82807130, 0x82807168};
// The game's main routine.
inline constexpr uint32_t kGameMainRoutine = 0x828064A0;

// The start without host-side initialisers; the executable adds the online framework's objects
// and the sound classes' registrations, which are host code without a guest address.
inline vdk::crt::TitleStart GameTitleStart() {
  return vdk::crt::TitleStart{.initialisers = kGuestStaticInitialisers, .main = kGameMainRoutine};
}

}  // namespace tavo
