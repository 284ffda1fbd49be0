/*
 * Turns guest memory into host values: bounded strings for level names, checked reads for words
 * that may not be committed.
 */
#include "hooks/guest_state.h"

#include <vdk/guest/strings.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/guest_memory.h>

namespace tavo::hooks {

LevelName CopyLevelName(uint32_t address) {
  // Reading up to 30 characters, one more than fits, exposes an overlong name: 29 give fits true,
  // 30 give false and are cut to 29.
  std::string text = vdk::guest::ReadString(address, kLevelNameField);
  const bool fits = text.size() < kLevelNameField;
  if (!fits) text.resize(kLevelNameField - 1);
  return LevelName{std::move(text), fits};
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string CurrentLevelName() {
  return vdk::guest::ReadString(kCurrentLevelName, kLevelNameField);
}

uint32_t ReadUntrustedU32(uint32_t address) {
  uint32_t value = 0;
  if (!vdk::memory::TryReadGuest(vdk::guest::Base(), address, &value, sizeof value)) return 0;
  // On a little-endian host, guest bytes 00 00 01 02 load as 0x02010000 and become 0x00000102.
  return vdk::mem::ByteSwap(value);
}

uint8_t ReadUntrustedU8(uint32_t address) {
  uint8_t value = 0;
  if (!vdk::memory::TryReadGuest(vdk::guest::Base(), address, &value, sizeof value)) return 0;
  return value;
}

}  // namespace tavo::hooks
