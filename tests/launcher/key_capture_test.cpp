// Key names, action names and the key capture filter in the Settings window of this process (UI
// test mode): pressed keys found by scan code, the texts shown for stored names, the messages a
// capture consumes and the ones it lets through, and the swap rules that no script reaches.
#include "window/key_capture.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "window/input_bindings.h"
#include "window/key_names.h"
#include "window/pad_capture.h"
#include "window_test_support.h"

namespace tavo::launcher {
namespace {

using ::testing::Contains;
using ::testing::Not;

// lParam of a key message with a scan code (and the extended flag).
LPARAM KeyLparam(unsigned scan, bool extended = false, bool repeat = false) {
  // Bit 0 sets a repeat count of 1, bits 16 to 23 hold the scan code, bit 24 marks an extended key
  // and bit 30 says that the key was already down. KeyLparam(0x1D, true) gives 0x011D0001; with
  // `repeat` it is 0x411D0001.
  uint32_t bits = 1u | (scan << 16) | (extended ? 0x01000000u : 0u) | (repeat ? 0x40000000u : 0u);
  return static_cast<LPARAM>(bits);
}

int KeyRow(const std::wstring& id) {
  const auto& rows = g_app_state.model.keyInputs;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == id) return static_cast<int>(i);
  }
  // An unknown id fails the test, but 0 is returned so that the callers still have a row to index.
  ADD_FAILURE() << "no key row " << test::ToUtf8(id);
  return 0;
}

// Slot 0 is the action's first key button; any other value gives the second one.
HWND KeyButton(const std::wstring& id, int slot) {
  const KeyInputEntry& row = g_app_state.model.keyInputs[static_cast<size_t>(KeyRow(id))];
  return slot == 0 ? row.keyButton : row.secondKeyButton;
}

// Refers to the bindings being edited, so a read after a message shows that message's effect at
// once.
TextPair& Keys(const std::wstring& id) {
  return g_app_state.editKeyBindings[id];
}

using KeyNamesTest = test::SettingsWindowTest;

TEST_F(KeyNamesTest, PressedKeysAreFoundByScanCode) {
  // The first case sends the virtual key Q with the scan code of A and expects A: the position on
  // the keyboard decides, not the letter of the active layout. The extended flag alone separates
  // the two Ctrl keys. Pause carries the scan code of W here and must still find nothing.
  const struct {
    const char* name;
    WPARAM virtualKey;
    LPARAM lparam;
    const wchar_t* key;  // null: none
  } cases[] = {
      {"scan code of A", 'Q', KeyLparam(0x1E), L"A"},
      {"extended scan code", VK_RCONTROL, KeyLparam(0x1D, true), L"RightCtrl"},
      {"plain scan code", VK_LCONTROL, KeyLparam(0x1D), L"LeftCtrl"},
      {"no scan code: the system's mapping", 'A', 0, L"A"},
      {"Pause is never read", VK_PAUSE, KeyLparam(0x11), nullptr},
      {"a key the table does not list", VK_F1, KeyLparam(0x3B), nullptr},
  };
  for (const auto& c : cases) {
    const KeyNameEntry* key = FindKeyForVirtualKey(c.virtualKey, c.lparam);
    if (c.key == nullptr) {
      EXPECT_EQ(key, nullptr) << c.name;
    } else {
      // Ends the test before the null pointer would be used on the next line.
      ASSERT_NE(key, nullptr) << c.name;
      EXPECT_EQ(key->id, c.key) << c.name;
    }
  }
  // Scan-code texts match whatever their case.
  for (KeyNameEntry& key : g_app_state.model.keyNames) {
    // The e0 prefix is the written form of the extended flag. The first text is left empty, so the
    // search also has to go on to the second.
    if (key.id == L"RightCtrl") key.scanCodes = {L"", L"e01d"};
  }
  const KeyNameEntry* right = FindKeyForVirtualKey(VK_RCONTROL, KeyLparam(0x1D, true));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->id, L"RightCtrl");
}

TEST_F(KeyNamesTest, StoredNamesShowTheirKeyboardNameOrLabel) {
  wchar_t layout_name[64] = {};
  // The expected name is asked from Windows, since it depends on the keyboard layout of the
  // machine. The shift puts the scan code where a key message carries it.
  ASSERT_GT(GetKeyNameTextW(0x11 << 16, layout_name, 64), 0);
  EXPECT_EQ(KeyDisplayName(L""), L"-");
  // A name missing from the key table is shown as stored, so an unknown binding stays visible.
  EXPECT_EQ(KeyDisplayName(L"Nowhere"), L"Nowhere");
  EXPECT_EQ(KeyDisplayName(L"W"), layout_name);  // one character: the layout's own name
  EXPECT_EQ(KeyDisplayName(L"RightCtrl"), L"Right Ctrl");
  EXPECT_EQ(KeyDisplayName(L"LMB"), L"Left mouse button");
  g_ui_text_map[L"Left mouse button"] = L"Sol fare d\u00fc\u011fmesi";
  // The label is translated at each call; the same stored name gives a new text as soon as the map
  // has an entry.
  EXPECT_EQ(KeyDisplayName(L"LMB"), L"Sol fare d\u00fc\u011fmesi");
}

TEST(ActionDisplayNameTest, CutsTheLabelAndAddsTheContext) {
  const struct {
    const wchar_t* label;
    const wchar_t* context;
    const wchar_t* shown;
  } cases[] = {
      {L"Use;doors", L"on foot", L"Use (on foot)"},
      {L"Use.doors", L"on foot", L"Use (on foot)"},
      {L"Block: hold", L"on foot", L"Block: hold (on foot)"},
      {L".hidden", L"menu", L" (menu)"},
      {L"Jump", L"", L"Jump ()"},
  };
  for (const auto& c : cases) {
    KeyInputEntry row;
    row.label = c.label;
    row.text = c.context;
    EXPECT_EQ(ActionDisplayName(row), c.shown) << test::ToUtf8(c.label);
  }
}

class KeyCaptureTest : public test::SettingsWindowTest {
 protected:
  // Hands the message straight to the capture filter. True means that the filter consumed it,
  // false that the message loop would pass it on. Nothing is dispatched here, so a test must
  // itself send whatever a passed-on message would lead to.
  static bool Offer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const MSG msg = {window, message, wparam, lparam, 0, {}};
    return HandleCaptureMessage(msg);
  }
  // Counts exact entries in the event log. The current status text could not tell a message shown
  // once from the same message shown again for each repeat.
  static size_t StatusLines(const std::wstring& text) {
    const auto& log = g_app_state.uiTestEvents;
    return static_cast<size_t>(std::count(log.begin(), log.end(), L"status: " + text));
  }
};

TEST_F(KeyCaptureTest, HeldRefusedKeyIsRefusedOnceAndItsReleaseConsumed) {
  StartKeyCapture(KeyRow(L"special"), 0);
  HWND button = KeyButton(L"special", 0);
  const std::wstring refusal =
      L"Left Windows cannot be used: Windows keeps it for the Start menu. Press another key or "
      L"Esc.";
  EXPECT_TRUE(Offer(button, WM_KEYDOWN, VK_LWIN, KeyLparam(0x5B, true)));
  // The repeats Windows sends while a key is held are consumed without another message; the count
  // below would otherwise be 3.
  EXPECT_TRUE(Offer(button, WM_KEYDOWN, VK_LWIN, KeyLparam(0x5B, true, true)));
  EXPECT_TRUE(Offer(button, WM_KEYDOWN, VK_LWIN, KeyLparam(0x5B, true, true)));
  // The release has to be consumed too, or the focused window would get the end of a key press
  // whose beginning it never saw.
  EXPECT_TRUE(Offer(button, WM_KEYUP, VK_LWIN, KeyLparam(0x5B, true)));
  EXPECT_EQ(StatusLines(refusal), 1u);
  // A refusal leaves the capture open, so the user can press another key straight away.
  EXPECT_EQ(g_app_state.keyCaptureRow, KeyRow(L"special"));

  EXPECT_TRUE(Offer(button, WM_KEYDOWN, VK_PAUSE, KeyLparam(0x45)));
  EXPECT_EQ(StatusLines(L"The game cannot read that key. Press another key, or Esc to cancel."),
            1u);
  EXPECT_EQ(g_app_state.keyCaptureRow, KeyRow(L"special"));
  EXPECT_TRUE(g_app_state.window.statusIsError);
}

TEST_F(KeyCaptureTest, AssignedKeysReleaseIsConsumedAndLaterRepeatsAreNot) {
  StartKeyCapture(KeyRow(L"special"), 1);
  HWND button = KeyButton(L"special", 1);
  EXPECT_TRUE(Offer(button, WM_KEYDOWN, 'E', KeyLparam(0x12)));
  EXPECT_EQ(g_app_state.keyCaptureRow, -1);
  // The capture was started on slot 1, so Q stays in the first slot.
  EXPECT_EQ(Keys(L"special"), (TextPair{L"Q", L"E"}));
  // The capture is over, so a repeat of the same key is an ordinary message again.
  EXPECT_FALSE(Offer(button, WM_KEYDOWN, 'E', KeyLparam(0x12, false, true)));
  // The filter remembers the assigned key for one release only: the first is consumed, the next
  // one passes.
  EXPECT_TRUE(Offer(button, WM_KEYUP, 'E', KeyLparam(0x12)));
  EXPECT_FALSE(Offer(button, WM_KEYUP, 'E', KeyLparam(0x12)));
}

TEST_F(KeyCaptureTest, ClicksElsewhereEndTheCaptureAndStillArrive) {
  StartKeyCapture(KeyRow(L"jump"), 0);
  HWND captured = KeyButton(L"jump", 0);
  // An X button that is neither the first nor the second: consumed, nothing changes.
  EXPECT_TRUE(Offer(captured, WM_XBUTTONDOWN, MAKEWPARAM(0, 3), 0x00040004));
  EXPECT_EQ(g_app_state.keyCaptureRow, KeyRow(L"jump"));
  EXPECT_EQ(Keys(L"jump"), (TextPair{L"Space", L""}));
  // The wheel is let through and does not end the capture, so the list can still be scrolled.
  EXPECT_FALSE(Offer(captured, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0));

  // A window that is not the main window's: never consumed.
  HWND outside = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  EXPECT_FALSE(Offer(outside, WM_KEYDOWN, 'E', KeyLparam(0x12)));
  EXPECT_FALSE(Offer(outside, WM_LBUTTONDOWN, MK_LBUTTON, 0));
  DestroyWindow(outside);
  // Neither the key nor the click in the foreign window may assign anything or end the capture.
  EXPECT_EQ(g_app_state.keyCaptureRow, KeyRow(L"jump"));

  // False is the point here: the click ends the capture and still reaches Save, so the user need
  // not click twice.
  EXPECT_FALSE(Offer(g_app_state.window.saveButton, WM_LBUTTONDOWN, MK_LBUTTON, 0));
  EXPECT_EQ(g_app_state.keyCaptureRow, -1);
  EXPECT_EQ(StatusText(), L"Key not changed.");

  StartKeyCapture(KeyRow(L"jump"), 0);
  // A press on the title bar arrives as a non-client message and has to end the capture in the
  // same way.
  EXPECT_FALSE(Offer(main_window(), WM_NCLBUTTONDOWN, HTCAPTION, 0));
  EXPECT_EQ(g_app_state.keyCaptureRow, -1);
}

TEST_F(KeyCaptureTest, RightClickWithoutAnRmbKeyRemovesTheCapturedKey) {
  // Has to come before the capture: without this table entry a right click finds no key to assign.
  std::erase_if(g_app_state.model.keyNames,
                [](const KeyNameEntry& key) { return key.id == L"RMB"; });
  StartKeyCapture(KeyRow(L"block"), 0);
  HWND captured = KeyButton(L"block", 0);
  EXPECT_TRUE(Offer(captured, WM_RBUTTONDOWN, MK_RBUTTON, 0x00040004));
  EXPECT_EQ(g_app_state.keyCaptureRow, KeyRow(L"block"));
  // Only the press is consumed. If the release were as well, Windows would never produce the
  // context menu message that does the removal.
  EXPECT_FALSE(Offer(captured, WM_RBUTTONUP, 0, 0x00040004));
  // The release goes on to the button, whose context menu message removes the key.
  SendMessageW(main_window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(captured), 0);
  EXPECT_EQ(g_app_state.keyCaptureRow, -1);
  EXPECT_EQ(Keys(L"block"), (TextPair{}));
  // With its table entry gone, the key is named by its stored id, RMB, instead of a label.
  EXPECT_EQ(StatusText(), L"RMB removed from Block: hold to defend (on foot). Unsaved changes.");
}

TEST_F(KeyCaptureTest, DeleteRemovesOnlyFromKeyButtons) {
  // No capture is running in this test. Delete on a control that is not a key button must pass,
  // and so must Alt+Delete, which arrives as WM_SYSKEYDOWN.
  EXPECT_FALSE(Offer(g_app_state.window.saveButton, WM_KEYDOWN, VK_DELETE, KeyLparam(0x53, true)));
  HWND special = KeyButton(L"special", 0);
  EXPECT_FALSE(Offer(special, WM_SYSKEYDOWN, VK_DELETE, KeyLparam(0x53, true)));
  EXPECT_EQ(Keys(L"special"), (TextPair{L"Q", L""}));
  EXPECT_TRUE(Offer(special, WM_KEYDOWN, VK_DELETE, KeyLparam(0x53, true)));
  EXPECT_EQ(Keys(L"special"), (TextPair{}));
  EXPECT_TRUE(g_app_state.unsavedChanges);
}

TEST_F(KeyCaptureTest, ChangesWithoutAUsableInstallationKeepSaveDisabled) {
  // The edit is still recorded as unsaved, but the state of the installation decides whether Save
  // can be used.
  g_app_state.model.installState = L"damaged";
  StartKeyCapture(KeyRow(L"special"), 0);
  Offer(KeyButton(L"special", 0), WM_KEYDOWN, 'E', KeyLparam(0x12));
  EXPECT_TRUE(g_app_state.unsavedChanges);
  EXPECT_FALSE(IsWindowEnabled(g_app_state.window.saveButton));
}

TEST_F(KeyCaptureTest, ControllerCaptureKeepsKeysAndClicksAway) {
  // Set ahead of StartPadCapture, so the test needs no real controller.
  g_app_state.padCapture.simulatedPads = L"DualSense";
  HWND button = g_app_state.model.padActions[0].button;
  StartPadCapture(0);
  // While a controller button is awaited, key messages are consumed even without a key press
  // before them; the wheel is still let through.
  EXPECT_TRUE(Offer(button, WM_KEYUP, 'E', KeyLparam(0x12)));
  EXPECT_TRUE(Offer(button, WM_CHAR, 'e', KeyLparam(0x12)));
  EXPECT_FALSE(Offer(button, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0));
  // A click on the captured button itself only cancels. Passed on, it would press the button and
  // could start the capture again.
  EXPECT_TRUE(Offer(button, WM_LBUTTONDOWN, MK_LBUTTON, 0));  // on its own button: consumed
  EXPECT_EQ(g_app_state.padCaptureRow, -1);
  EXPECT_EQ(StatusText(), L"Controller not changed.");

  StartPadCapture(0);
  // A click on another control cancels as well, but that control still receives it.
  EXPECT_FALSE(Offer(g_app_state.window.saveButton, WM_LBUTTONDOWN, MK_LBUTTON, 0));
  EXPECT_EQ(g_app_state.padCaptureRow, -1);

  StartPadCapture(0);
  EXPECT_TRUE(Offer(button, WM_KEYDOWN, VK_ESCAPE, KeyLparam(0x01)));
  EXPECT_EQ(g_app_state.padCaptureRow, -1);
  EXPECT_TRUE(Offer(button, WM_KEYUP, VK_ESCAPE, KeyLparam(0x01)));  // its release too
  // Esc must end the controller capture alone; this line in the log would mean that the key
  // capture's cancel path had run too.
  EXPECT_THAT(g_app_state.uiTestEvents, Not(Contains(L"status: Key not changed.")));
}

TEST_F(KeyCaptureTest, ALayoutChangeEndsTheCapture) {
  StartKeyCapture(KeyRow(L"jump"), 0);
  ApplyKeyboardLayout(L"azerty", L"AZERTY keys are shown.");
  EXPECT_EQ(g_app_state.keyCaptureRow, -1);
  wchar_t caption[64] = {};
  GetWindowTextW(KeyButton(L"jump", 0), caption, 64);
  // The button shows the key's label again, not the text it had while waiting for a key.
  EXPECT_STREQ(caption, L"Space bar");
  // The layout change also rewrites the bindings themselves: forward moves from W to Z, which
  // makes the settings unsaved.
  EXPECT_EQ(Keys(L"forward"), (TextPair{L"Z", L""}));
  EXPECT_EQ(StatusText(), L"AZERTY keys are shown. Unsaved changes.");
}

// Swaps the scripts do not reach: the other action keeps what the captured slot held, a holder's
// second key moves to its first slot, and a conflict elsewhere blocks the swap.
TEST_F(KeyCaptureTest, SwapsGiveTheHolderTheCapturedSlotsKey) {
  // `before` changes only the actions it lists, and `after` names only those worth checking. In
  // the second case attack holds LMB and LeftCtrl; block takes LMB for its empty second slot,
  // attack gets that emptiness in return, and LeftCtrl moves up to the first slot. In the last
  // case both keys belong to one action, so they trade places and the status reports an
  // assignment, not a swap.
  const struct {
    const char* name;
    std::vector<std::pair<std::wstring, TextPair>> before;
    const wchar_t* row;
    int slot;
    const wchar_t* key;
    std::vector<std::pair<std::wstring, TextPair>> after;
    const wchar_t* status;
  } cases[] = {
      {"from an empty slot",
       {},
       L"special",
       1,
       L"A",
       {{L"special", {L"Q", L"A"}}, {L"left", {}}},
       L"Keys swapped: Strafe left (on foot) / Special move (on foot). Unsaved changes."},
      {"the holder's second key moves up",
       {},
       L"block",
       1,
       L"LMB",
       {{L"block", {L"RMB", L"LMB"}}, {L"attack", {L"LeftCtrl", L""}}},
       L"Keys swapped: Attack (on foot) / Block: hold to defend (on foot). Unsaved changes."},
      {"the captured slot's key goes to the holder",
       {},
       L"right",
       0,
       L"A",
       {{L"right", {L"A", L""}}, {L"left", {L"D", L""}}},
       L"Keys swapped: Strafe left (on foot) / Strafe right (on foot). Unsaved changes."},
      {"a conflict between two other actions",
       {{L"forward", {L"W", L"Z"}}, {L"back", {L"S", L"Z"}}},
       L"right",
       0,
       L"A",
       {{L"right", {L"D", L""}}, {L"left", {L"A", L""}}},
       L"This key is shared. Remove one assignment before swapping it."},
      {"the two slots of one action",
       {},
       L"attack",
       0,
       L"LeftCtrl",
       {{L"attack", {L"LeftCtrl", L"LMB"}}},
       L"Left Ctrl assigned to Attack (on foot). Unsaved changes."},
  };
  const auto saved = g_app_state.editKeyBindings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts again from the fixture's bindings; otherwise the swap of one case would be
    // the input of the next.
    g_app_state.editKeyBindings = saved;
    for (const auto& [id, keys] : c.before)
      g_app_state.editKeyBindings[id] = keys;
    // The capture is opened first so that the check after AssignKey means something: it has to be
    // closed even when a shared key blocks the swap.
    StartKeyCapture(KeyRow(c.row), c.slot);
    const KeyNameEntry* key = FindKeyName(c.key);
    ASSERT_NE(key, nullptr);
    AssignKey(KeyRow(c.row), c.slot, *key);
    EXPECT_EQ(g_app_state.keyCaptureRow, -1);
    for (const auto& [id, keys] : c.after)
      EXPECT_EQ(Keys(id), keys) << test::ToUtf8(id);
    EXPECT_EQ(StatusText(), c.status);
  }
}

}  // namespace
}  // namespace tavo::launcher
