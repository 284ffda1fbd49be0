// The Settings app's decoding of controller HID input reports: the first byte picks the family,
// the rest is the report, in a block of exactly its size. A report that is not decoded leaves the
// reading as it was; a decoded one holds only XInput's buttons, flags of 0 or 1 and sticks within
// their range. A stick is never both near its centre and pushed out, and a button name's bit is
// one of XInput's.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_target.h"
#include "input/pad_state.h"

namespace {

namespace launcher = tavo::launcher;
using tavo::fuzz::FuzzCheck;

bool InRange(int32_t axis) {
  return axis >= -32768 && axis <= 32768;
}

void CheckStick(int32_t x, int32_t y) {
  FuzzCheck(InRange(x) && InRange(y), "a stick within its range");
  FuzzCheck(!(launcher::StickNearCentre(x, y) && launcher::StickPushedOut(x, y)),
            "a stick is not both near its centre and pushed out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto family = static_cast<launcher::PadFamily>(data[0] % 3);
  const size_t length = size - 1;
  const std::unique_ptr<uint8_t[]> report(new uint8_t[length == 0 ? 1 : length]);
  std::memcpy(report.get(), data + 1, length);

  launcher::PadState before;
  before.buttons = 0x0C00;
  before.leftX = 1 << 20;
  before.guide = 7;
  launcher::PadState state = before;
  FuzzCheck(!launcher::ParsePadReport(family, nullptr, length, state) && state == before,
            "no report, no reading");
  const bool decoded = launcher::ParsePadReport(family, report.get(), length, state);
  if (!decoded) {
    FuzzCheck(state == before, "a report not decoded leaves the reading");
  } else {
    FuzzCheck(family != launcher::PadFamily::kNone, "only a known family's reports");
    FuzzCheck((state.buttons & ~launcher::kXInputButtonMask) == 0, "only XInput's buttons");
    FuzzCheck(state.guide <= 1 && state.touchpad <= 1, "flags of 0 or 1");
    CheckStick(state.leftX, state.leftY);
    CheckStick(state.rightX, state.rightY);
  }

  std::wstring name;
  for (size_t i = 1; i < size && i <= 32; ++i)
    name.push_back(static_cast<wchar_t>(data[i]));
  const uint16_t bit = launcher::PadButtonBit(name);
  FuzzCheck(bit == 0 || (std::has_single_bit(bit) && (bit & launcher::kXInputButtonMask) == bit),
            "a button name's bit is one of XInput's");
  return 0;
}
