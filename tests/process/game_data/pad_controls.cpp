#include "game_data/pad_controls.h"

#include <algorithm>
#include <iterator>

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
  const uint32_t record = kPadAControl - kControlTableAddress;
  Put32(bytes, record + 0, kPadAKind);
  Put32(bytes, record + 4, kPadAProgram);
  Put32(bytes, record + 8, 0);  // no alternative name
  Put32(bytes, record + 12, kPadAName);
  Put32(bytes, record + 16, static_cast<uint32_t>(kPadAResetState));
  Put32(bytes, record + 20, 0);  // the analog value: 0.0
  bytes[record + 24] = 1;
  const uint32_t program = kPadAProgram - kControlTableAddress;
  Put16(bytes, program, kPadABindingTag);
  Put16(bytes, program + 12, kPadASlot);
  Put16(bytes, program + 24, kPadACode);
  bytes[program + 24 + 9] = kPadAHoldLow;
  bytes[program + 24 + 10] = kPadAHoldHigh;
  const uint32_t name = kPadAName - kControlTableAddress;
  std::copy(std::begin(kPadANameText), std::end(kPadANameText), bytes.begin() + name);
  return bytes;
}

}  // namespace tavo::test::game_data
