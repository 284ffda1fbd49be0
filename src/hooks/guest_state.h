// What the hooks read of the game's guest memory beyond their own addresses: the engine state
// block's level name and game time, level names copied into host buffers, and words of the guest
// heap, which the hooks read at fixed addresses that need not be committed.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/be.h>

namespace tavo::hooks {

// The engine state block (guest 0x82C06220): the current level name at +0x001, the frame clock's
// game time in milliseconds at +0x06C.
inline constexpr uint32_t kCurrentLevelName = 0x82C06221;
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameTimeMs{0x82C0628C};

// A level name occupies a 30-byte field: at most 29 characters and a terminating zero.
inline constexpr size_t kLevelNameField = 30;

// A guest name as copied into a 30-byte host buffer: at most 29 characters. `fits` is false when
// the guest text has 30 or more characters; the text then holds the first 29.
struct LevelName {
  std::string text;
  bool fits = false;
};
LevelName CopyLevelName(uint32_t address);

// The text with A to Z lower-cased (other bytes unchanged).
std::string LowerAscii(std::string text);

// The current level name as stored (up to 30 characters).
std::string CurrentLevelName();

// A big-endian word or byte of guest memory read without faulting: 0 when the address is not
// readable (a heap page the game has not committed yet).
uint32_t ReadUntrustedU32(uint32_t address);
uint8_t ReadUntrustedU8(uint32_t address);

}  // namespace tavo::hooks
