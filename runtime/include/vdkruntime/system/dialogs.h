// System dialogs over the game: the message box and the gamer card.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

}  // namespace vdk::system
