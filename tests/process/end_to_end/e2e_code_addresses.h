// Code addresses of the end-to-end runs' console image: a stretch of the code range that no
// registered function lies in. The image's tables hold them where the game's functions have no
// entry address of their own; the binding of the image's slots puts the functions there.
#pragma once

#include <cstdint>

namespace tavo::test::e2e {

// The slots of tables whose functions register at their table and slot: one address each (or one
// for a run of slots one function serves), handed out upwards from here by the image writer.
inline constexpr uint32_t kSlotCodeStart = 0x82411000;
inline constexpr uint32_t kSlotCodeEnd = 0x82411800;

}  // namespace tavo::test::e2e
