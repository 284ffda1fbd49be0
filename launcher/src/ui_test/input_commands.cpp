/*
 * Plays one line of a UI test script as input to the main window. RunInputCommand looks up token 0
 * in a table of member functions, builds an InputCommand for that single call and hands the
 * handler's result back as the pump flag. The key and mouse commands find their target through
 * KeyButton, while the controller commands either click a row or fill a PadState for
 * ProcessPadState. Handlers act on the shared g_app_state, so the effect of one command is still
 * there for the next.
 */
#include "ui_test/input_commands.h"

#include <cwchar>
#include <map>

#include <windows.h>

#include "app_state.h"
#include "input/pad_state.h"
#include "localized_text.h"
#include "text_ops.h"
#include "window/key_capture.h"
#include "window/main_window.h"
#include "window/pad_capture.h"
#include "window/pad_devices.h"

namespace tavo::launcher {
namespace {

// The point (4, 4) of a key button, where the "mouse" command clicks.
constexpr LPARAM kClickPoint = 0x00040004;
// Arguments required after the command name; tokens beyond them are optional flags.
constexpr size_t kPadinArguments = 8;

// One command in progress. It keeps references to the caller's tokens and log, so both must
// outlive it.
class InputCommand {
 public:
  InputCommand(const std::vector<std::wstring>& tokens, UiTestLog& log)
      : tokens_(tokens), log_(log) {}

  // False when the pump after the command is skipped.
  using Handler = bool (InputCommand::*)();

  static const std::map<std::wstring, Handler>& Handlers() {
    static const std::map<std::wstring, Handler> handlers = {
        {L"key", &InputCommand::Key},         {L"rclick", &InputCommand::RightClick},
        {L"mouse", &InputCommand::Mouse},     {L"press", &InputCommand::Press},
        {L"pad", &InputCommand::Pad},         {L"padsim", &InputCommand::PadSim},
        {L"padin", &InputCommand::PadIn},     {L"hid", &InputCommand::Hid},
        {L"padtick", &InputCommand::PadTick}, {L"deactivate", &InputCommand::Deactivate},
    };
    return handlers;
  }

 private:
  // A missing token reads as empty text, so handlers can ask for any index without checking the
  // count.
  std::wstring Token(size_t index) const {
    return index < tokens_.size() ? tokens_[index] : std::wstring();
  }
  // A missing or non-numeric token gives 0, so a key command without a slot addresses slot 0.
  int Number(size_t index) const { return ParseLeadingInt32(Token(index)); }
  static HWND MainWindow() { return g_app_state.window.mainWindow; }

  // The key button of the last key row whose id is ACTION, slot SLOT; null (with `missing` logged
  // and counted) when there is none, or (with a line logged) when it is hidden.
  HWND KeyButton(const std::wstring& missing) {
    const KeyInputEntry* found = nullptr;
    for (const KeyInputEntry& row : g_app_state.model.keyInputs) {
      if (row.id == Token(1)) found = &row;
    }
    const int slot = Number(2);
    if (found == nullptr || (slot != 0 && slot != 1)) {
      log_.Fail(missing);
      return nullptr;
    }
    HWND button = slot == 0 ? found->keyButton : found->secondKeyButton;
    // This also fails when a parent of the button is hidden. A hidden button is only logged,
    // whereas a missing one counts as a failure.
    if (!IsWindowVisible(button)) {
      log_.Log(L"key button hidden: " + Token(1));
      return nullptr;
    }
    return button;
  }

  std::wstring NoKeyButton() const { return L"no key button " + Token(1) + L" " + Token(2); }

  bool Key() {
    if (HWND button = KeyButton(NoKeyButton())) SendMessageW(button, BM_CLICK, 0, 0);
    return true;
  }

  // The menu message goes straight to the main window with the button's handle as its source, and
  // the 0 in the last parameter stands for screen position (0, 0).
  bool RightClick() {
    if (HWND button = KeyButton(NoKeyButton()))
      SendMessageW(MainWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button), 0);
    return true;
  }

  // A press and a release on the key button, each first offered to the capture filter.
  bool Mouse() {
    struct Button {
      UINT down;
      UINT up;
      WORD downKeys;
      WORD xbutton;
    };
    static const std::map<std::wstring, Button> buttons = {
        {L"left", {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0}},
        {L"right", {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0}},
        {L"middle", {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0}},
        {L"x1", {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON1, XBUTTON1}},
        {L"x2", {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON2, XBUTTON2}},
    };
    // Includes the mouse button's name, so an unknown mouse button and an unknown key button are
    // reported with the same line.
    const std::wstring missing = L"no mouse target " + Token(1) + L" " + Token(2) + L" " + Token(3);
    const auto chosen = buttons.find(Token(3));
    if (chosen == buttons.end()) {
      log_.Fail(missing);
      return true;
    }
    HWND button = KeyButton(missing);
    if (button == nullptr) return true;
    const Button& b = chosen->second;
    // The press carries its own button flag and the release carries none, as that button is up by
    // then. The high word tells x1 from x2 and stays 0 for the other buttons.
    const MSG messages[2] = {
        {button, b.down, MAKEWPARAM(b.downKeys, b.xbutton), kClickPoint, 0, {}},
        {button, b.up, MAKEWPARAM(0, b.xbutton), kClickPoint, 0, {}},
    };
    for (const MSG& message : messages) {
      // A message the filter reports as handled must not reach the button as well, so it is sent
      // only when the filter declines it.
      if (!HandleCaptureMessage(message))
        SendMessageW(button, message.message, message.wParam, message.lParam);
    }
    return true;
  }

  // One key typed at the focused control: a scan code in hexadecimal, "E0" before it for an
  // extended key.
  bool Press() {
    const std::wstring code = Token(1);
    // The length alone decides: "E048" is extended with scan code 0x48, "48" is the plain key with
    // the same scan code.
    const bool extended = code.size() == 4;
    const std::wstring digits = extended ? code.substr(2) : code;
    const auto scan = static_cast<uint32_t>(std::wcstoul(digits.c_str(), nullptr, 16));
    UINT virtual_key = MapVirtualKeyW(extended ? scan + 0xE000 : scan, MAPVK_VSC_TO_VK_EX);
    if (code == L"01") virtual_key = VK_ESCAPE;
    HWND focus = GetFocus();
    // Focus counts only inside the main window; otherwise the main window itself gets the key. The
    // target is fixed here, so press and release go to the same window even if the focus moves
    // between them.
    HWND target = focus != nullptr && IsChild(MainWindow(), focus) ? focus : MainWindow();
    const bool system = virtual_key == VK_MENU || virtual_key == VK_F10;
    // Repeat count 1, the scan code from bit 16 and the extended flag in bit 24: "E048" gives
    // 0x01480001.
    const uint32_t lparam = 1u + scan * 65536u + (extended ? 0x01000000u : 0u);
    PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtual_key,
                 static_cast<LPARAM>(lparam));
    // Lets the key-down be handled before the key-up is queued. The key-up waits for the runner's
    // pump, which the true result asks for.
    PumpPendingMessages();
    // Bits 30 and 31 mark a key that was down and is now released, turning 0x01480001 into
    // 0xC1480001.
    PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, virtual_key,
                 static_cast<LPARAM>(lparam | 0xC0000000u));
    return true;
  }

  // Follows the same rules as KeyButton: the last row with the id wins, a missing row is a failure
  // and a hidden one is only logged.
  bool Pad() {
    const PadActionEntry* found = nullptr;
    for (const PadActionEntry& row : g_app_state.model.padActions) {
      if (row.id == Token(1)) found = &row;
    }
    if (found == nullptr) {
      log_.Fail(L"no pad row " + Token(1));
    } else if (!IsWindowVisible(found->button)) {
      log_.Log(L"pad row hidden: " + Token(1));
    } else {
      SendMessageW(found->button, BM_CLICK, 0, 0);
    }
    return true;
  }

  // Builds the list of controller names from a comma-separated token. Unknown names are skipped
  // without a log line, and "none" clears the list. The list is stored before detection runs, so
  // that detection starts from the new state.
  bool PadSim() {
    std::wstring pads;
    if (Token(1) != L"none") {
      for (const std::wstring& piece : SplitText(Token(1), L',')) {
        std::wstring name;
        if (piece == L"xbox") {
          name = LocalizeText(L"Xbox-compatible controller");
        } else if (piece == L"dualsense") {
          name = L"DualSense";
        } else if (piece == L"ds4") {
          name = L"DualShock 4";
        } else {
          continue;
        }
        pads += (pads.empty() ? L"" : L", ") + name;
      }
    }
    g_app_state.padCapture.simulatedPads = pads;
    DetectControllers();
    return true;
  }

  // Token 1 names the source, token 2 the buttons joined by "+" or "-" for none, and tokens 3 to 8
  // the triggers and sticks. Too few tokens is the one case in this class where a handler returns
  // false and the runner's pump is skipped.
  bool PadIn() {
    if (tokens_.size() < 1 + kPadinArguments) {
      log_.Fail(L"padin needs SOURCE BUTTONS LT RT LX LY RX RY");
      return false;
    }
    PadState state;
    if (Token(2) != L"-") {
      for (const std::wstring& name : SplitText(Token(2), L'+')) {
        if (name.empty()) continue;
        const uint16_t bit = PadButtonBit(name);
        if (bit == 0) {
          // An unknown button counts as a failure, but the reading is still delivered with the
          // buttons that were recognised.
          log_.Fail(L"no button " + name);
        } else {
          state.buttons |= bit;
        }
      }
    }
    // Only the low eight bits are kept, so 255 stays 255 and 256 becomes 0. The stick values below
    // are not masked.
    state.leftTrigger = static_cast<uint8_t>(Number(3) & 0xFF);
    state.rightTrigger = static_cast<uint8_t>(Number(4) & 0xFF);
    state.leftX = Number(5);
    state.leftY = Number(6);
    state.rightX = Number(7);
    state.rightY = Number(8);
    for (size_t i = 1 + kPadinArguments; i < tokens_.size(); ++i) {
      if (tokens_[i] == L"guide") state.guide = 1;
      if (tokens_[i] == L"touchpad") state.touchpad = 1;
    }
    // The "t" here and the "h" in Hid keep the sources apart when both commands use the same
    // number.
    ProcessPadState(L"t" + Token(1), state);
    return true;
  }

  // One HID report written as hexadecimal pairs; a last single digit is ignored.
  bool Hid() {
    const std::wstring family_name = Token(2);
    const PadFamily family = family_name == L"dualsense" ? PadFamily::kDualSense
                             : family_name == L"ds4"     ? PadFamily::kDualShock4
                                                         : PadFamily::kNone;
    const std::wstring hex = Token(3);
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      const std::wstring pair = hex.substr(i, 2);
      bytes.push_back(static_cast<uint8_t>(std::wcstoul(pair.c_str(), nullptr, 16)));
    }
    PadState state;
    // The family is tested first, so the parser is never called with kNone. A refused report is
    // logged without counting as a failure, which lets a script feed bad reports on purpose.
    if (family != PadFamily::kNone && ParsePadReport(family, bytes.data(), bytes.size(), state)) {
      ProcessPadState(L"h" + Token(1), state);
    } else {
      log_.Log(L"hid report not parsed");
    }
    return true;
  }

  // Moves the test clock before polling, so the poll runs at the new time. Zero or a negative
  // number polls without moving the clock, which therefore never runs backwards here.
  bool PadTick() {
    const int ms = Number(1);
    if (ms > 0) g_app_state.padCapture.uiTestClock += static_cast<uint64_t>(ms);
    PadCapturePoll();
    return true;
  }

  // Only tells the main window that it has become inactive; the real activation does not change.
  bool Deactivate() {
    SendMessageW(MainWindow(), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    return true;
  }

  const std::vector<std::wstring>& tokens_;
  UiTestLog& log_;
};

}  // namespace

// False means the line was not recognised, and pump is then left untouched. A command that ran but
// logged a failure still returns true.
bool RunInputCommand(const std::vector<std::wstring>& tokens, UiTestLog& log, bool& pump) {
  if (tokens.empty()) return false;
  const auto handler = InputCommand::Handlers().find(tokens[0]);
  if (handler == InputCommand::Handlers().end()) return false;
  InputCommand command(tokens, log);
  pump = (command.*handler->second)();
  return true;
}

}  // namespace tavo::launcher
