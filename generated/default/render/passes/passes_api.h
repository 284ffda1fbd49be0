// Scene render passes: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::passes {

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x821EC950, void(uint32_t vector)> kEmptyPassHookA;
inline constexpr vdk::guest::Entry<0x821EC960, void(int32_t a, int32_t b)> kEmptyPassHookB;
inline constexpr vdk::guest::Entry<0x821EC968, void(uint32_t vector, float f, int32_t n)>
    kEmptyPassHookC;

}  // namespace tavo::render::passes
