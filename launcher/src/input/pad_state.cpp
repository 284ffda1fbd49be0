#include "input/pad_state.h"

#include <map>

namespace tavo::launcher {
namespace {

// A stick is near its centre below a radius of 8191.75 and pushed out from 16383.5.
constexpr double kCentreRadiusSquared = 67104768.0625;
constexpr double kFireRadiusSquared = 268419072.25;

double RadiusSquared(int32_t x, int32_t y) {
  const double dx = x;
  const double dy = y;
  return dx * dx + dy * dy;
}

// Where the fields of one report layout sit, as byte offsets from the report id.
struct ReportLayout {
  PadFamily family;
  uint8_t reportId;
  size_t length;
  size_t sticks;   // LX, LY, RX, RY in four consecutive bytes
  size_t buttons;  // b0, b1, b2 in three consecutive bytes
  size_t leftTrigger;
  size_t rightTrigger;
};

// USB reports (id 0x01) and Bluetooth reports (DualShock 4 0x11, DualSense 0x31). Every offset
// lies inside its layout's length.
constexpr ReportLayout kLayouts[] = {
    {PadFamily::kDualShock4, 0x01, 10, 1, 5, 8, 9},
    {PadFamily::kDualShock4, 0x01, 64, 1, 5, 8, 9},
    {PadFamily::kDualShock4, 0x01, 78, 1, 5, 8, 9},
    {PadFamily::kDualShock4, 0x11, 78, 3, 7, 10, 11},
    {PadFamily::kDualSense, 0x01, 10, 1, 5, 8, 9},
    {PadFamily::kDualSense, 0x01, 78, 1, 5, 8, 9},
    {PadFamily::kDualSense, 0x01, 64, 1, 8, 5, 6},
    {PadFamily::kDualSense, 0x31, 78, 2, 9, 6, 7},
};
constexpr size_t kShortestReport = 10;

const ReportLayout* FindLayout(PadFamily family, uint8_t report_id, size_t length) {
  for (const ReportLayout& layout : kLayouts) {
    if (layout.family == family && layout.reportId == report_id && layout.length == length)
      return &layout;
  }
  return nullptr;
}

int32_t Axis(uint8_t value) {
  return static_cast<int32_t>(value) * 256 - 32768;
}

// The d-pad bits of the hat value in the low four bits of b0; 8 to 15 mean no direction.
uint16_t HatButtons(uint8_t hat) {
  constexpr uint16_t up = 0x0001, down = 0x0002, left = 0x0004, right = 0x0008;
  constexpr uint16_t directions[8] = {up,   up | right,  right, down | right,
                                      down, down | left, left,  up | left};
  return hat < 8 ? directions[hat] : 0;
}

}  // namespace

uint16_t PadButtonBit(const std::wstring& name) {
  static const std::map<std::wstring, uint16_t> bits = {
      {L"dpad_up", 0x0001},
      {L"dpad_down", 0x0002},
      {L"dpad_left", 0x0004},
      {L"dpad_right", 0x0008},
      {L"start", 0x0010},
      {L"back", 0x0020},
      {L"lstick_press", 0x0040},
      {L"rstick_press", 0x0080},
      {L"left_shoulder", 0x0100},
      {L"right_shoulder", 0x0200},
      {L"a", 0x1000},
      {L"b", 0x2000},
      {L"x", 0x4000},
      {L"y", 0x8000},
  };
  const auto found = bits.find(name);
  return found == bits.end() ? 0 : found->second;
}

bool StickNearCentre(int32_t x, int32_t y) {
  return RadiusSquared(x, y) < kCentreRadiusSquared;
}

bool StickPushedOut(int32_t x, int32_t y) {
  return RadiusSquared(x, y) >= kFireRadiusSquared;
}

bool ParsePadReport(PadFamily family, const uint8_t* bytes, size_t length, PadState& state) {
  if (bytes == nullptr || length < kShortestReport) return false;
  const ReportLayout* layout = FindLayout(family, bytes[0], length);
  if (layout == nullptr) return false;
  const uint8_t* sticks = bytes + layout->sticks;
  state.leftX = Axis(sticks[0]);
  state.leftY = -Axis(sticks[1]);
  state.rightX = Axis(sticks[2]);
  state.rightY = -Axis(sticks[3]);
  state.leftTrigger = bytes[layout->leftTrigger];
  state.rightTrigger = bytes[layout->rightTrigger];

  const uint8_t b0 = bytes[layout->buttons];
  const uint8_t b1 = bytes[layout->buttons + 1];
  const uint8_t b2 = bytes[layout->buttons + 2];
  uint16_t buttons = HatButtons(b0 & 0x0F);
  if (b0 & 0x10) buttons |= 0x4000;  // x (square)
  if (b0 & 0x20) buttons |= 0x1000;  // a (cross)
  if (b0 & 0x40) buttons |= 0x2000;  // b (circle)
  if (b0 & 0x80) buttons |= 0x8000;  // y (triangle)
  if (b1 & 0x01) buttons |= 0x0100;  // left shoulder
  if (b1 & 0x02) buttons |= 0x0200;  // right shoulder
  if (b1 & 0x10) buttons |= 0x0020;  // back (share / create)
  if (b1 & 0x20) buttons |= 0x0010;  // start (options)
  if (b1 & 0x40) buttons |= 0x0040;  // left stick press
  if (b1 & 0x80) buttons |= 0x0080;  // right stick press
  state.buttons = buttons;
  state.guide = (b2 & 0x01) != 0 ? 1 : 0;
  state.touchpad = (b2 & 0x02) != 0 ? 1 : 0;
  return true;
}

}  // namespace tavo::launcher
