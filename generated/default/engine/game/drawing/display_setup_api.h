// The display set-up's accessors: the display size and flag, the main view and its view group,
// and the extra present. (SetUpDisplay itself is in level_loop_api.h.)
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

inline constexpr vdk::guest::Entry<0x82806760, uint32_t()> kGetDisplayFlag;
inline constexpr vdk::guest::Entry<0x82806770, void(uint32_t value)> kSetDisplayFlag;
inline constexpr vdk::guest::Entry<0x82806780, uint32_t()> kGetDisplayHeight;
inline constexpr vdk::guest::Entry<0x82806790, uint32_t()> kGetDisplayWidth;
inline constexpr vdk::guest::Entry<0x828067A0, void(uint32_t width, uint32_t height)>
    kSetDisplaySize;
// The main view's id (view group x 16 + slot) and the address of its 16-bit word.
inline constexpr vdk::guest::Entry<0x828067D8, uint16_t()> kGetMainViewId;
inline constexpr vdk::guest::Entry<0x828067E8, uint32_t()> kGetMainViewIdAddress;
// The main view group's number (the argument register is not read) and its word's address.
inline constexpr vdk::guest::Entry<0x828067F8, uint16_t()> kGetMainViewGroup;
inline constexpr vdk::guest::Entry<0x82806808, uint32_t()> kGetMainViewGroupAddress;
// The renderer's group clear for the main view group, then the end of frame with its present;
// the latter's result.
inline constexpr vdk::guest::Entry<0x82806158, uint32_t()> kPresentExtraFrame;

}  // namespace tavo::engine::game
