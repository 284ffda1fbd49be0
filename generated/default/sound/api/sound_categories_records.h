// The image's sound category table: what the script built-ins, the game objects and the level
// set-up play under. Kept apart from the API's entries so that the many headers needing only the
// table do not depend on them.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::api {

// The image's ten sound category words (0x828373E8 to 0x8283740C), filled by the sound set-up:
// the source ids of the five categories and their parameter numbers. The script built-ins play
// events under them, the game objects' attachment sounds and deactivation use them (the first
// word is also the state code a deactivated object's sound instance is sent).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundCategoryWords{0x828373E8};

}  // namespace tavo::sound::api
