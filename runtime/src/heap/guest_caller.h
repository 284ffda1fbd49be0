// The guest return address of the typed core now running: the LR its guest caller set, when the
// calling host thread runs a guest thread.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>

namespace vdk::heap::detail {

inline uint32_t GuestCaller() {
  return guest::HasCurrentThread() ? static_cast<uint32_t>(guest::Ctx().lr) : 0;
}

}  // namespace vdk::heap::detail
