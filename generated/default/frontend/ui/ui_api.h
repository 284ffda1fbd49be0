// UI pages, localized text and fonts: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::frontend::ui {

// The address of the localized text of an id (id -1 gives a fixed default text).
inline constexpr vdk::guest::Entry<0x82133348, uint32_t(uint32_t id)> kGetLocalizedText;

}  // namespace tavo::frontend::ui
