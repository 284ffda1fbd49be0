// Literal offsets of the online glue's fields, as its cases plant and read them.
#pragma once

#include <cstdint>

namespace glue_offsets {

inline constexpr uint32_t kServerName = 4;
inline constexpr uint32_t kServiceName = 8;
inline constexpr uint32_t kConnection = 12;
inline constexpr uint32_t kConnectStarted = 88;
inline constexpr uint32_t kStarted = 100;
inline constexpr uint32_t kConnectCall = 116;

}  // namespace glue_offsets
