/*
 * Lays out the control table as one zero-filled big-endian image. A cursor walks the bound
 * controls in order, giving each a program and name slot after the records, while the record goes
 * where its control number selects.
 */
#include "game_data/pad_controls.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tavo::test::game_data {

namespace {

void Put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}
void Put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  for (uint32_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

}  // namespace

std::vector<uint8_t> PadControlTableBytes() {
  std::vector<uint8_t> bytes(kControlTableBytes, 0);
  uint32_t program = kControlProgramsAt;
  for (const BoundControl& bound : kBoundControls) {
    const uint32_t record = bound.control * kControlRecordBytes;
    // Record 43, the fourth bound control, starts at 1204; its program is at 0x740 and its name at
    // 0x770, as each control before it took 64 bytes.
    const uint32_t name = program + kControlProgramBytes;
    Put32(bytes, record + 0, kPadAKind);
    Put32(bytes, record + 4, kControlTableAddress + program);
    Put32(bytes, record + 8, 0);  // no alternative name
    Put32(bytes, record + 12, kControlTableAddress + name);
    Put32(bytes, record + 16, static_cast<uint32_t>(kPadAResetState));
    Put32(bytes, record + 20, 0);  // the analog value: 0.0
    bytes[record + 24] = 1;
    Put16(bytes, program, kPadABindingTag);
    Put16(bytes, program + 12, kPadASlot);
    Put16(bytes, program + 24, bound.code);
    bytes[program + 24 + 9] = kPadAHoldLow;
    bytes[program + 24 + 10] = kPadAHoldHigh;
    const std::string_view text = bound.name;
    // The terminator is not copied but left by the zero fill, so a name has at most 15 characters.
    std::copy(text.begin(), text.end(), bytes.begin() + name);
    program = name + kControlNameBytes;
  }
  return bytes;
}

}  // namespace tavo::test::game_data
