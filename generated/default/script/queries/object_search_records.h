// The constants of the object searches: the image's starting best score and default view cone
// cosine (the other constants the searches read are shared ones, image_constants.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

inline constexpr vdk::GuestPtr<vdk::be_f32> kSearchScoreStart{0x82015030};
inline constexpr vdk::GuestPtr<vdk::be_f32> kDefaultConeCosine{0x82015034};

// The descriptor's search byte: bit 0 keeps the object out of every search.
inline constexpr uint8_t kNeverSearchedBit = 0x01;

}  // namespace tavo::script::queries
