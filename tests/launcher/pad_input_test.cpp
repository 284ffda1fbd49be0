// Controller input in the Settings window of this process, outside UI test mode: Xbox-compatible
// controllers through the real XInput poll (the xinput1_4.dll double that wine-setup.sh installs),
// DualSense and DualShock 4 reports through WM_INPUT (the raw input double standing in for the
// system's calls), input that cannot be used, and how readings become inputs in UI test mode.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xinput.h>

#include "input/hid_pads.h"
#include "raw_input_double.h"
#include "window/pad_capture.h"
#include "window/pad_devices.h"
#include "window_test_support.h"

namespace tavo::launcher {
namespace {

using ::testing::ElementsAre;

constexpr DWORD kSony = 0x054C;
constexpr DWORD kDualSense = 0x0CE6;
constexpr DWORD kDualShock4 = 0x09CC;
// Arbitrary values. The tests use them only as keys that connect a device or an input block to
// what the raw input double hands out.
const HANDLE kPadDevice = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x4242));
const HRAWINPUT kInput = reinterpret_cast<HRAWINPUT>(static_cast<uintptr_t>(0x77));

// StartPadCapture takes a row index, not an id. The -1 for an unknown id is also what
// padCaptureRow holds when no capture runs, so the recorded failure is what keeps a mistyped id
// from passing a comparison.
int PadRow(const std::wstring& key) {
  const auto& rows = g_app_state.model.padActions;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == key) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no pad row " << test::ToUtf8(key);
  return -1;
}

// The XInput double's control, found in the module the app loaded.
class XInputDouble {
 public:
  XInputDouble() {
    // The module is never freed, so the function pointers taken from it stay valid for the
    // object's whole life.
    HMODULE module = LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr) {
      // GetProcAddress returns a generic function pointer; the step through void (*)() avoids
      // compiler warnings about casts between unlike function types.
      set_state_ = reinterpret_cast<SetState>(
          reinterpret_cast<void (*)()>(GetProcAddress(module, "TavoXInputDoubleSetState")));
      reads_ = reinterpret_cast<Reads>(
          reinterpret_cast<void (*)()>(GetProcAddress(module, "TavoXInputDoubleReads")));
    }
  }
  // The pads' state lives in the DLL and outlasts this object, so every slot is emptied here.
  // Otherwise the next test would find a controller still plugged in. The installed() check in the
  // loop keeps a failed load from calling a null pointer.
  ~XInputDouble() {
    for (DWORD slot = 0; installed() && slot < XUSER_MAX_COUNT; ++slot)
      set_state_(slot, nullptr);
  }
  XInputDouble(const XInputDouble&) = delete;
  XInputDouble& operator=(const XInputDouble&) = delete;

  // Set, Unplug and reads call through these pointers unchecked, so SetUp asserts this before a
  // test uses them.
  bool installed() const { return set_state_ != nullptr && reads_ != nullptr; }
  void Set(DWORD slot, const XINPUT_GAMEPAD& pad) {
    XINPUT_STATE state = {};
    // In XInput an unchanged packet number means an unchanged state, so each new state needs a new
    // number or a reader may skip it.
    state.dwPacketNumber = ++packet_;
    state.Gamepad = pad;
    set_state_(slot, &state);
  }
  void Unplug(DWORD slot) { set_state_(slot, nullptr); }
  LONG reads() const { return reads_(); }

 private:
  using SetState = void (*)(DWORD, const XINPUT_STATE*);
  using Reads = LONG (*)();
  SetState set_state_ = nullptr;
  Reads reads_ = nullptr;
  DWORD packet_ = 0;
};

class PadInputTest : public test::SettingsWindowTest {
 protected:
  void SetUp() override {
    // The window has to be in front, because a capture ends as soon as input arrives while another
    // window has the focus.
    SetUpWindow(Mode::kInFront);
    ASSERT_TRUE(xinput_.installed())
        << "the xinput1_4.dll double is not loaded: run the tests through scripts/wine-setup.sh";
  }
  void TearDown() override {
    // A failed assertion can leave a capture running; it is ended here before the base class tears
    // down the window.
    EndPadCapture(L"", false);
    SettingsWindowTest::TearDown();
  }

  // Both doubles are members, so they exist before SetUp opens the window and last until after
  // TearDown.
  XInputDouble xinput_;
  test::RawInputDouble raw_input_;
};

// Two XInput slots and two DualSense products still give one name each, since the list names
// kinds, not devices.
TEST_F(PadInputTest, DetectionListsEachKindOfControllerOnce) {
  DetectControllers();
  EXPECT_EQ(g_app_state.padCapture.connectedPads, L"");
  xinput_.Set(0, {});
  xinput_.Set(3, {});
  raw_input_.AddDevice(kPadDevice, test::HidDeviceInfo(kSony, kDualSense));
  raw_input_.AddDevice(reinterpret_cast<HANDLE>(1), test::HidDeviceInfo(kSony, 0x0DF2));
  raw_input_.AddDevice(reinterpret_cast<HANDLE>(2), test::HidDeviceInfo(kSony, 0x05C4));
  // Not counted: another vendor, another product, a keyboard usage, another usage page.
  raw_input_.AddDevice(reinterpret_cast<HANDLE>(3), test::HidDeviceInfo(0x045E, 0x028E));
  raw_input_.AddDevice(reinterpret_cast<HANDLE>(4), test::HidDeviceInfo(kSony, 0x0268));
  raw_input_.AddDevice(reinterpret_cast<HANDLE>(5), test::HidDeviceInfo(kSony, kDualSense, 6));
  raw_input_.AddDevice(reinterpret_cast<HANDLE>(6), test::HidDeviceInfo(kSony, kDualShock4, 5, 12));
  DetectControllers();
  EXPECT_EQ(g_app_state.padCapture.connectedPads,
            L"Xbox-compatible controller, DualSense, DualShock 4");
  wchar_t status[256] = {};
  GetWindowTextW(g_app_state.window.padStatus, status, 256);
  EXPECT_STREQ(status, L"Connected: Xbox-compatible controller, DualSense, DualShock 4");
}

TEST_F(PadInputTest, XInputPressSwapsTheBindingAndEndsTheCapture) {
  XINPUT_GAMEPAD pad = {};
  pad.wButtons = XINPUT_GAMEPAD_A;  // held when the capture starts: only a baseline
  xinput_.Set(1, pad);
  // The first reading after the start only records what is already held, so the poll below must
  // leave the capture running although A is down.
  StartPadCapture(PadRow(L"a"));
  ASSERT_EQ(g_app_state.padCaptureRow, PadRow(L"a"));
  EXPECT_TRUE(g_app_state.padCapture.rawInputRegistered);
  PadCapturePoll();
  ASSERT_EQ(g_app_state.padCaptureRow, PadRow(L"a"));

  // A stays down and B is new, so B is the press. Since b already belonged to another action, the
  // two bindings swap: a gets b, and b gets a.
  pad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_B | 0x0400;  // 0x0400: guide, never reported
  xinput_.Set(1, pad);
  // The counter shows that the poll reads the double, so the press comes from the XInput call and
  // not from another source.
  const LONG reads = xinput_.reads();
  PadCapturePoll();
  EXPECT_GT(xinput_.reads(), reads);
  EXPECT_EQ(g_app_state.padCaptureRow, -1);
  EXPECT_FALSE(g_app_state.padCapture.rawInputRegistered);
  EXPECT_EQ(g_app_state.editPadBindings[L"a"], L"b");
  EXPECT_EQ(g_app_state.editPadBindings[L"b"], L"a");
  EXPECT_TRUE(g_app_state.unsavedChanges);
  EXPECT_EQ(StatusText(), L"B button assigned to Jump. Attack moved to A button. Unsaved changes.");

  const auto& registrations = raw_input_.registrations();
  // Two entries come from the start of the capture and two from its end, for gamepads (usage 5)
  // and joysticks (usage 4). Flags of 0 ask for input only while the window is in front. Windows
  // accepts RIDEV_REMOVE only with a null target window.
  ASSERT_EQ(registrations.size(), 4u);
  EXPECT_EQ(registrations[0].usage, 5);
  EXPECT_EQ(registrations[1].usage, 4);
  EXPECT_EQ(registrations[0].target, main_window());
  EXPECT_EQ(registrations[0].flags, 0u);
  EXPECT_EQ(registrations[2].flags, static_cast<DWORD>(RIDEV_REMOVE));
  EXPECT_EQ(registrations[3].target, nullptr);
}

// A trigger row takes a trigger and a stick row takes a stick. The values lie past the firing
// points: 200 against 128 for a trigger, and 30000 or 20000 against half of full deflection for a
// stick, in either direction and on either axis.
TEST_F(PadInputTest, XInputTriggersAndSticksServeTheirKinds) {
  const struct {
    const wchar_t* row;
    XINPUT_GAMEPAD pressed;
    const wchar_t* input;
  } cases[] = {
      // wButtons, bLeftTrigger, bRightTrigger, sThumbLX, sThumbLY, sThumbRX, sThumbRY
      {L"left_trigger", {0, 0, 200, 0, 0, 0, 0}, L"right_trigger"},
      {L"right_stick", {0, 0, 0, -30000, 0, 0, 0}, L"left_stick"},
      {L"left_stick", {0, 0, 0, 0, 0, 0, 20000}, L"right_stick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::ToUtf8(c.row));
    // The case before has swapped two bindings; starting again from the model's keeps the cases
    // independent of their order.
    g_app_state.editPadBindings = g_app_state.model.padBindings;
    // The neutral state has to come first: it makes a controller present, without which no capture
    // starts, and gives the first poll its baseline.
    xinput_.Set(0, {});
    StartPadCapture(PadRow(c.row));
    PadCapturePoll();
    xinput_.Set(0, c.pressed);
    PadCapturePoll();
    EXPECT_EQ(g_app_state.padCaptureRow, -1);
    EXPECT_EQ(g_app_state.editPadBindings[c.row], c.input);
    EXPECT_EQ(g_app_state.editPadBindings[c.input], c.row);
  }
}

// Expects the capture to be refused before raw input is registered, so there is nothing to
// unregister afterwards.
TEST_F(PadInputTest, NoControllerMeansNoCapture) {
  StartPadCapture(PadRow(L"a"));
  EXPECT_EQ(g_app_state.padCaptureRow, -1);
  EXPECT_FALSE(g_app_state.padCapture.rawInputRegistered);
  EXPECT_EQ(StatusText(),
            L"No controller found. Connect a controller, then choose the action again.");
}

// One pressed report of each layout: circle (b) pressed after a neutral report.
struct HidCase {
  const char* name;
  DWORD product;
  uint8_t reportId;
  size_t length;
  size_t buttons;  // offset of b0
  size_t sticks;
};

class PadInputHidTest : public PadInputTest, public ::testing::WithParamInterface<HidCase> {};

// Builds a report with centred sticks, 0x80 on each axis, and the given b0. The low half of b0 is
// the hat, where 8 means no direction, and 0x40 is circle: 0x08 is neutral and 0x48 is circle
// pressed. A report too short for its offsets comes back as zeros, so no write goes past its end.
std::vector<uint8_t> Report(const HidCase& c, uint8_t b0) {
  std::vector<uint8_t> report(c.length, 0);
  if (report.size() < c.buttons + 1 || report.size() < c.sticks + 4) return report;
  report[0] = c.reportId;
  for (size_t i = 0; i < 4; ++i)
    report[c.sticks + i] = 0x80;
  report[c.buttons] = b0;
  return report;
}

TEST_P(PadInputHidTest, ReportsReachTheCaptureThroughWmInput) {
  const HidCase& c = GetParam();
  raw_input_.AddDevice(kPadDevice, test::HidDeviceInfo(kSony, c.product));
  StartPadCapture(PadRow(L"a"));
  ASSERT_EQ(g_app_state.padCaptureRow, PadRow(L"a"));
  // Both reports travel in one input block, the neutral one as baseline and then the press. The
  // handler has to step through all of them by the report size; reading only the first would leave
  // the capture waiting.
  raw_input_.SetInput(kInput, test::HidInputBlock(kPadDevice, static_cast<DWORD>(c.length), 2,
                                                  {Report(c, 0x08), Report(c, 0x48)}));
  // SendMessageW returns after the window has handled the message, so the checks can follow at
  // once.
  SendMessageW(main_window(), WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(kInput));
  EXPECT_EQ(g_app_state.padCaptureRow, -1);
  EXPECT_EQ(g_app_state.editPadBindings[L"a"], L"b");
  EXPECT_EQ(g_app_state.editPadBindings[L"b"], L"a");
}

// The offsets move with the connection. For the DualSense, b0 goes from byte 8 to 9 and the sticks
// from 1 to 2 over Bluetooth; for the DualShock 4 both move by two, from 5 to 7 and from 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PadInputHidTest,
    ::testing::Values(HidCase{"DualSenseUsb", kDualSense, 0x01, 64, 8, 1},
                      HidCase{"DualSenseBluetooth", kDualSense, 0x31, 78, 9, 2},
                      HidCase{"DualShock4Usb", kDualShock4, 0x01, 64, 5, 1},
                      HidCase{"DualShock4Bluetooth", kDualShock4, 0x11, 78, 7, 3}),
    [](const ::testing::TestParamInfo<HidCase>& case_info) { return case_info.param.name; });

// Nearly every bad block still carries a neutral and a circle report, so wrongly accepting one
// would bind b and end the capture. The valid block at the end shows that the same capture was
// still listening.
TEST_F(PadInputTest, UnusableRawInputIsIgnored) {
  const HidCase usb{"", kDualSense, 0x01, 64, 8, 1};
  const std::vector<uint8_t> neutral = Report(usb, 0x08);
  const std::vector<uint8_t> circle = Report(usb, 0x48);
  raw_input_.AddDevice(kPadDevice, test::HidDeviceInfo(kSony, kDualSense));
  const HANDLE keyboard = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x99));
  raw_input_.AddDevice(keyboard, test::HidDeviceInfo(kSony, kDualSense, 6));

  std::vector<uint8_t> mouse = test::HidInputBlock(kPadDevice, 64, 2, {neutral, circle});
  // The type is the first field of the raw input header, so its lowest byte is enough to turn the
  // block into mouse input; the HID data behind it stays the same.
  mouse[0] = RIM_TYPEMOUSE;
  // The sizes contradict each other on purpose. Three reports of 64 bytes need 192 where the block
  // holds 128, two of 100 need 200, and 64 times 0xFFFFFFFF does not fit in 32 bits. The 20 zero
  // bytes end inside the 24-byte header of a 64-bit build.
  const struct {
    const char* name;
    std::vector<uint8_t> block;
    UINT claimedSize;
  } cases[] = {
      {"more reports than the block holds",
       test::HidInputBlock(kPadDevice, 64, 3, {neutral, circle}), 0},
      {"a count that overflows", test::HidInputBlock(kPadDevice, 64, 0xFFFFFFFF, {neutral, circle}),
       0},
      {"reports of size 0", test::HidInputBlock(kPadDevice, 0, 2, {neutral, circle}), 0},
      {"a size that does not divide the block",
       test::HidInputBlock(kPadDevice, 100, 2, {neutral, circle}), 0},
      {"a block shorter than its header", std::vector<uint8_t>(20, 0), 0},
      {"a size beyond the limit", test::HidInputBlock(kPadDevice, 64, 2, {neutral, circle}),
       kMaximumRawInputBytes + 1},
      {"a size smaller than the block", test::HidInputBlock(kPadDevice, 64, 2, {neutral, circle}),
       64},
      {"mouse input", mouse, 0},
      {"an unknown device",
       test::HidInputBlock(reinterpret_cast<HANDLE>(7), 64, 2, {neutral, circle}), 0},
      {"another usage", test::HidInputBlock(keyboard, 64, 2, {neutral, circle}), 0},
      {"reports of no layout",
       test::HidInputBlock(kPadDevice, 63, 2,
                           {std::vector<uint8_t>(63, 1), std::vector<uint8_t>(63, 0x48)}),
       0},
  };
  // One capture runs through all the cases, so each also checks that the blocks before it did no
  // harm.
  StartPadCapture(PadRow(L"a"));
  for (const auto& c : cases) {
    raw_input_.SetInput(kInput, c.block, c.claimedSize);
    SendMessageW(main_window(), WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(kInput));
    EXPECT_EQ(g_app_state.padCaptureRow, PadRow(L"a")) << c.name;
    EXPECT_EQ(g_app_state.editPadBindings[L"a"], L"a") << c.name;
  }
  // A handle the system does not know.
  SendMessageW(main_window(), WM_INPUT, RIM_INPUT, 12345);
  EXPECT_EQ(g_app_state.padCaptureRow, PadRow(L"a"));

  raw_input_.SetInput(kInput, test::HidInputBlock(kPadDevice, 64, 2, {neutral, circle}));
  SendMessageW(main_window(), WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(kInput));
  EXPECT_EQ(g_app_state.editPadBindings[L"a"], L"b");
}

// The message is sent straight to the window, so the handler itself has to look at which window is
// in front, and it must do so before it applies the reports: the block holds a valid press, yet
// the binding stays.
TEST_F(PadInputTest, InputWhileAnotherWindowIsInFrontEndsTheCapture) {
  raw_input_.AddDevice(kPadDevice, test::HidDeviceInfo(kSony, kDualSense));
  StartPadCapture(PadRow(L"a"));
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  // Without the focus change the press would simply be accepted, so the test stops here if the
  // other window did not come to the front.
  ASSERT_EQ(GetForegroundWindow(), other);
  const HidCase usb{"", kDualSense, 0x01, 64, 8, 1};
  raw_input_.SetInput(
      kInput, test::HidInputBlock(kPadDevice, 64, 2, {Report(usb, 0x08), Report(usb, 0x48)}));
  SendMessageW(main_window(), WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(kInput));
  EXPECT_EQ(g_app_state.padCaptureRow, -1);
  EXPECT_EQ(g_app_state.editPadBindings[L"a"], L"a");
  EXPECT_EQ(StatusText(), L"Controller not changed: the window lost focus.");
  DestroyWindow(other);
}

// Readings fed to ProcessPadState during a capture in UI test mode; the log names each input that
// reached the capture ("pad press ...").
class PadReadingTest : public test::SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    // A capture needs a connected controller to start, and this supplies one without a device or
    // the XInput double.
    g_app_state.padCapture.simulatedPads = L"DualSense";
  }

  // The inputs that reached the capture of `row` from the readings, in order.
  std::vector<std::wstring> Presses(const std::wstring& row,
                                    const std::vector<PadState>& readings) {
    // Drops the lines of earlier captures, so the result holds only what these readings cause.
    g_app_state.uiTestEvents.clear();
    StartPadCapture(PadRow(row));
    for (const PadState& reading : readings)
      ProcessPadState(L"t1", reading);
    std::vector<std::wstring> presses;
    for (const std::wstring& line : g_app_state.uiTestEvents) {
      // rfind from position 0 tests for a prefix, and 10 is the length of "pad press ", which
      // leaves the input's name.
      if (line.rfind(L"pad press ", 0) == 0) presses.push_back(line.substr(10));
    }
    // A capture that got no fitting input is still running here. The empty text leaves the status
    // line as it is, which the guide and touchpad test reads after this call.
    EndPadCapture(L"", false);
    return presses;
  }

  static PadState LeftStick(int32_t x, int32_t y) {
    PadState state;
    state.leftX = x;
    state.leftY = y;
    return state;
  }
  static PadState Buttons(uint16_t buttons) {
    PadState state;
    state.buttons = buttons;
    return state;
  }
  static PadState LeftTrigger(uint8_t value) {
    PadState state;
    state.leftTrigger = value;
    return state;
  }
};

// The first reading of each list is the baseline. The log names the input pressed, not the action
// bound to it, so swaps made by an earlier capture do not change what is expected.
TEST_F(PadReadingTest, OnlyTransitionsCount) {
  // b held from the start is a baseline; released and pressed again it counts.
  EXPECT_THAT(Presses(L"y", {Buttons(0x2000), Buttons(0x2000), Buttons(0), Buttons(0x2000)}),
              ElementsAre(L"b"));
  // Two buttons in one reading: the first in the model's order wins, the other is dropped.
  EXPECT_THAT(Presses(L"y", {Buttons(0), Buttons(0x1000 | 0x2000)}), ElementsAre(L"a"));
  // A trigger fires when it reaches 128, once.
  EXPECT_THAT(Presses(L"right_trigger",
                      {LeftTrigger(0), LeftTrigger(127), LeftTrigger(128), LeftTrigger(255)}),
              ElementsAre(L"left_trigger"));
}

// In the first list, 30000 is past the firing point but the stick has not been centred yet, and
// 10000 is still above a quarter of 32767, about 8192. Only 8000 counts as centred, so the next
// push, -20000 on the other axis, is the one that fires.
TEST_F(PadReadingTest, SticksFireOncePerPushFromTheCentre) {
  // Resting at 60 % when the capture starts: nothing until it came back under 25 %.
  EXPECT_THAT(
      Presses(L"right_stick", {LeftStick(19660, 0), LeftStick(30000, 0), LeftStick(10000, 0),
                               LeftStick(30000, 0), LeftStick(8000, 0), LeftStick(0, -20000)}),
      ElementsAre(L"left_stick"));
  // A stick moved on a button row reaches the capture but changes nothing and keeps it running.
  EXPECT_THAT(Presses(L"a", {LeftStick(0, 0), LeftStick(32767, 0), Buttons(0x8000)}),
              ElementsAre(L"left_stick", L"y"));
}

// Guide held over two readings is reported once. Neither input can be bound, so the capture keeps
// running after guide and still sees the touchpad.
TEST_F(PadReadingTest, GuideAndTouchpadAreOnlyReportedWhenPressed) {
  PadState guide;
  guide.guide = 1;
  PadState touchpad;
  touchpad.touchpad = 1;
  EXPECT_THAT(Presses(L"a", {PadState(), guide, guide, touchpad}),
              ElementsAre(L"guide", L"touchpad"));
  EXPECT_EQ(StatusText(), L"The game does not use that button. Press another, or Esc to cancel.");
}

}  // namespace
}  // namespace tavo::launcher
