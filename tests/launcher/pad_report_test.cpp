// Decoding of DualSense and DualShock 4 HID input reports, USB and Bluetooth layouts, into one
// controller reading in XInput's layout; refused reports; the XInput button names and the stick
// thresholds of the controller capture. Every report is placed right before an inaccessible page,
// so a read past its end crashes the test.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "input/pad_state.h"

namespace tavo::launcher {
namespace {

// A report copied to the end of a readable page that an inaccessible page follows.
class GuardedReport {
 public:
  // With 4096-byte pages, a 64-byte report starts at offset 4032 and its byte 64 would be the
  // first on the locked page. An empty report points at the locked page itself, so even reading
  // its first byte faults. The report has to fit in one page.
  explicit GuardedReport(const std::vector<uint8_t>& bytes) {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    data_ = base_ + page_ - bytes.size();
    // An empty vector may give a null pointer, which memcpy does not accept even for a length of
    // 0.
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }
  // MEM_RELEASE requires a size of 0 and frees both pages together.
  ~GuardedReport() { VirtualFree(base_, 0, MEM_RELEASE); }
  // A copy would release the same pages a second time.
  GuardedReport(const GuardedReport&) = delete;
  GuardedReport& operator=(const GuardedReport&) = delete;

  const uint8_t* data() const { return data_; }

 private:
  size_t page_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

// The pages are gone when this returns, so the parser has to copy values into state and keep no
// pointer into the report.
bool Parse(PadFamily family, const std::vector<uint8_t>& bytes, PadState& state) {
  const GuardedReport report(bytes);
  return ParsePadReport(family, report.data(), bytes.size(), state);
}

// Where one layout keeps its fields.
struct LayoutCase {
  const char* name;
  PadFamily family;
  uint8_t reportId;
  size_t length;
  // Offset of four bytes in a row: left X, left Y, right X, right Y.
  size_t sticks;
  // Offset of b0; b1 and b2 are the two bytes after it.
  size_t buttons;
  size_t leftTrigger;
  size_t rightTrigger;
};

class PadReportLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PadReportLayoutTest, DecodesEveryField) {
  const LayoutCase& c = GetParam();
  std::vector<uint8_t> bytes(c.length, 0);
  bytes[0] = c.reportId;
  // A byte v becomes (v - 128) * 256, so 0x00 gives -32768 and 0xFF gives 127 * 256 = 32512, a
  // little short of full deflection. Y is turned round, because XInput counts upwards as positive:
  // 0x40 gives (128 - 64) * 256 = 16384.
  const uint8_t sticks[4] = {0x00, 0x80, 0xFF, 0x40};
  std::memcpy(&bytes[c.sticks], sticks, 4);
  bytes[c.buttons] = 0x12;      // hat 2 (right) and square
  bytes[c.buttons + 1] = 0xFF;  // every b1 bit; bits 2 and 3 mean nothing
  bytes[c.buttons + 2] = 0xFF;  // guide, touchpad; bits 2 to 7 mean nothing
  bytes[c.leftTrigger] = 0x11;
  bytes[c.rightTrigger] = 0xEE;

  PadState state;
  ASSERT_TRUE(Parse(c.family, bytes, state));
  EXPECT_EQ(state.leftX, -32768);
  EXPECT_EQ(state.leftY, 0);
  EXPECT_EQ(state.rightX, 32512);
  EXPECT_EQ(state.rightY, 16384);
  // dpad_right, x, both shoulders, back, start and both stick presses.
  EXPECT_EQ(state.buttons, 0x0008 | 0x4000 | 0x0100 | 0x0200 | 0x0020 | 0x0010 | 0x0040 | 0x0080);
  EXPECT_EQ(state.leftTrigger, 0x11);
  EXPECT_EQ(state.rightTrigger, 0xEE);
  EXPECT_EQ(state.guide, 1);
  EXPECT_EQ(state.touchpad, 1);
}

// The report id alone does not settle the DualSense layout. With id 0x01, 10 and 78 bytes use the
// DualShock 4 offsets, with buttons at 5 and triggers at 8 and 9, while 64 bytes put the triggers
// at 5 and 6 and the buttons at 8.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PadReportLayoutTest,
    ::testing::Values(LayoutCase{"Ds4Usb10", PadFamily::kDualShock4, 0x01, 10, 1, 5, 8, 9},
                      LayoutCase{"Ds4Usb64", PadFamily::kDualShock4, 0x01, 64, 1, 5, 8, 9},
                      LayoutCase{"Ds4Usb78", PadFamily::kDualShock4, 0x01, 78, 1, 5, 8, 9},
                      LayoutCase{"Ds4Bluetooth", PadFamily::kDualShock4, 0x11, 78, 3, 7, 10, 11},
                      LayoutCase{"DualSenseUsb10", PadFamily::kDualSense, 0x01, 10, 1, 5, 8, 9},
                      LayoutCase{"DualSenseUsb78", PadFamily::kDualSense, 0x01, 78, 1, 5, 8, 9},
                      LayoutCase{"DualSenseUsb64", PadFamily::kDualSense, 0x01, 64, 1, 8, 5, 6},
                      LayoutCase{"DualSenseBluetooth", PadFamily::kDualSense, 0x31, 78, 2, 9, 6,
                                 7}),
    [](const ::testing::TestParamInfo<LayoutCase>& case_info) { return case_info.param.name; });

// The hat runs clockwise from up in eighths, so odd values join two directions: 1 is up and right,
// 0x1 | 0x8 = 0x9, and 7 is left and up, 0x4 | 0x1 = 0x5. Values from 8 on mean no direction and
// must not index past a table of eight.
TEST(PadReportTest, HatGivesTheDpadDirections) {
  const uint16_t expected[16] = {0x1, 0x9, 0x8, 0xA, 0x2, 0x6, 0x4, 0x5, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint8_t hat = 0; hat < 16; ++hat) {
    std::vector<uint8_t> bytes(64, 0);
    bytes[0] = 0x01;
    bytes[5] = hat;
    PadState state;
    ASSERT_TRUE(Parse(PadFamily::kDualShock4, bytes, state));
    EXPECT_EQ(state.buttons, expected[hat]) << "hat " << int{hat};
  }
}

TEST(PadReportTest, CrossWithoutDirectionIsTheAButton) {
  std::vector<uint8_t> bytes(64, 0);
  bytes[0] = 0x01;
  bytes[5] = 0x28;  // hat 8 (none) and cross
  PadState state;
  ASSERT_TRUE(Parse(PadFamily::kDualShock4, bytes, state));
  EXPECT_EQ(state.buttons, 0x1000);
}

// The same bytes are read twice. Bytes 5 to 9 start as 80, 96, 112, 128 and 144, and byte 8 is
// then set to 8. At 64 bytes the triggers are bytes 5 and 6, giving 80 and 96; cut to 10 bytes
// they are bytes 8 and 9, giving 8 and 144.
TEST(PadReportTest, DualSenseTriggersMoveWithTheReportLength) {
  std::vector<uint8_t> bytes(64, 0);
  bytes[0] = 0x01;
  for (size_t i = 5; i <= 9; ++i)
    bytes[i] = static_cast<uint8_t>(i * 16);
  bytes[8] = 0x08;  // the 64-byte layout's b0 with hat 8, no buttons
  PadState usb64;
  ASSERT_TRUE(Parse(PadFamily::kDualSense, bytes, usb64));
  EXPECT_EQ(usb64.leftTrigger, 5 * 16);
  EXPECT_EQ(usb64.rightTrigger, 6 * 16);

  bytes.resize(10);
  PadState usb10;
  ASSERT_TRUE(Parse(PadFamily::kDualSense, bytes, usb10));
  EXPECT_EQ(usb10.leftTrigger, 0x08);
  EXPECT_EQ(usb10.rightTrigger, 9 * 16);
}

TEST(PadReportTest, RefusesReportsOfNoKnownLayout) {
  // Family, id and length have to fit together: several rows pair an id with a length that is
  // valid only for another one. The last row casts a number that no enumerator shown here has, so
  // the parser needs a refusal for families it does not know.
  const struct {
    const char* name;
    PadFamily family;
    uint8_t reportId;
    size_t length;
  } cases[] = {
      {"ds4 bluetooth id at usb length", PadFamily::kDualShock4, 0x11, 64},
      {"ds4 short", PadFamily::kDualShock4, 0x01, 9},
      {"dualsense short", PadFamily::kDualSense, 0x01, 9},
      {"one byte", PadFamily::kDualSense, 0x01, 1},
      {"empty", PadFamily::kDualShock4, 0x01, 0},
      {"ds4 odd length", PadFamily::kDualShock4, 0x01, 63},
      {"ds4 long", PadFamily::kDualShock4, 0x11, 79},
      {"dualsense bluetooth at usb length", PadFamily::kDualSense, 0x31, 64},
      {"dualsense with the ds4 bluetooth id", PadFamily::kDualSense, 0x11, 78},
      {"unknown report id", PadFamily::kDualShock4, 0x05, 64},
      {"unknown family", PadFamily::kNone, 0x01, 64},
      {"family out of range", static_cast<PadFamily>(7), 0x01, 64},
  };
  for (const auto& c : cases) {
    // Filled with 0xFF, a report that was accepted by mistake would change the buttons, and the
    // 0x1234 set below would be lost.
    std::vector<uint8_t> bytes(c.length, 0xFF);
    if (!bytes.empty()) bytes[0] = c.reportId;
    PadState state;
    state.buttons = 0x1234;
    EXPECT_FALSE(Parse(c.family, bytes, state)) << c.name;
    EXPECT_EQ(state.buttons, 0x1234) << c.name << ": a refused report changes nothing";
  }
  PadState state;
  // Parse always passes a real pointer, so the null case calls the parser directly, with a length
  // that is valid for this family.
  EXPECT_FALSE(ParsePadReport(PadFamily::kDualSense, nullptr, 78, state));
}

// A result of 0 means the name has no bit in the button word. That covers triggers, sticks, guide
// and touchpad, which PadState keeps in fields of their own, as well as unknown names; letter case
// counts.
TEST(PadButtonBitTest, NamesTheFourteenDigitalInputs) {
  const struct {
    const wchar_t* name;
    uint16_t bit;
  } cases[] = {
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
      {L"guide", 0},
      {L"touchpad", 0},
      {L"left_trigger", 0},
      {L"left_stick", 0},
      {L"A", 0},
      {L"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PadButtonBit(c.name), c.bit) << static_cast<int>(c.name[0]);
}

// The limits are 32767 / 4 = 8191.75 and 32767 / 2 = 16383.5, measured on the distance from the
// centre and not on each axis: (-5792, 5792) is about 8191.1 away. Between them a stick is neither
// centred nor pushed out, which keeps one wavering near a limit from firing again and again.
TEST(StickThresholdTest, CentreIsAQuarterAndFiringHalfOfFullDeflection) {
  EXPECT_TRUE(StickNearCentre(8191, 0));
  EXPECT_FALSE(StickNearCentre(8192, 0));
  EXPECT_TRUE(StickNearCentre(-5792, 5792));  // radius just under 8191.75
  EXPECT_FALSE(StickPushedOut(16383, 0));
  EXPECT_TRUE(StickPushedOut(16384, 0));
  // 32768 does not fit in int16_t, and the squares of these two values add up to 2147483648, one
  // more than int32_t holds, so a squared distance needs a wider type.
  EXPECT_TRUE(StickPushedOut(-32768, 32768));
}

}  // namespace
}  // namespace tavo::launcher
