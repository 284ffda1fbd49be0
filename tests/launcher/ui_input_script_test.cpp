// Key and controller capture driven by UI test scripts through the real window: keys assigned,
// swapped, shared, refused and removed (typed, clicked with mouse buttons, Delete, right-click),
// controller inputs swapped and refused by kind, the capture's time-out, disconnection and loss of
// focus, and HID reports. Each outcome is checked in the dump's key and pad lines, the log, and the
// save command line that the settings script double recorded.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui_script_fixture.h"

namespace tavo::launcher {
namespace {

using test::Dump;
using test::UiScriptTest;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;

using UiScriptKeysTest = UiScriptTest;
using UiScriptPadTest = UiScriptTest;

// The arguments of a save from "--keyboard" up to "--expect-revision".
std::vector<std::wstring> BindingArguments(const std::vector<std::wstring>& save) {
  // If "--keyboard" is absent, first is end(), the second search covers an empty range, and the
  // result is an empty vector, so the caller's comparison fails with a readable message. Starting
  // the second search at first also keeps the range from running backwards.
  const auto first = std::find(save.begin(), save.end(), L"--keyboard");
  const auto last = std::find(first, save.end(), L"--expect-revision");
  return {first, last};
}

TEST_F(UiScriptKeysTest, CapturesAssignSwapShareRefuseAndRemoveKeys) {
  // The commands share one window, so each step starts from the bindings the earlier ones left.
  // For example, attack goes from LMB,LeftCtrl to LeftCtrl,LMB and finally to LMB. Moving or
  // dropping a step changes what the later dumps and the save hold.
  const Run run = RunScript(
      "page keys\n"
      "key console 0\n"  // a hidden row
      "key attack 0\ndump capturing\npress 01\n"
      "key right 0\npress 1E\ndump swapped\n"   // A, which left had
      "key forward 0\npress 11\n"               // W, already there
      "key attack 1\nmouse attack 1 left\n"     // the left button from the other slot
      "key pause 1\npress 39\ndump shared\n"    // Space, which jump and pause may share
      "key block 0\npress 39\ndump conflict\n"  // Space would stay on jump and pause
      "key back 1\npress 11\n"                  // W would leave forward without a key
      "key special 0\npress 3B\npress E05B\ndump refused\n"  // F1 unknown; the Windows key
      "mouse special 0 x2\nmouse special 0 middle\n"  // no MB5 in the key table; the middle one
      "key left 1\nmouse jump 0 left\ndump moved\n"   // a click on another key button
      "deactivate\n"
      "rclick block 0\nrclick forward 0\n"
      "focus key:attack\npress E053\ndump edited\n"  // Delete
      "click save\n");
  // Refused keys and the hidden console row are outcomes the script reports, not failed commands,
  // so they leave the exit code at 0.
  EXPECT_EQ(run.exitCode, 0u) << run.Log();

  // This dump is taken while attack waits for input: the first caption is the prompt, yet the
  // binding still reads LMB,LeftCtrl. Because nothing changes until a key is accepted, the Esc
  // that follows (scan code 01) has nothing to restore.
  const Dump capturing = ReadDump(L"capturing");
  EXPECT_EQ(capturing["key_capture"], "attack.0");
  EXPECT_EQ(capturing["key.attack"],
            "LMB,LeftCtrl caption=Press a key or mouse button...|Left Ctrl visible=1 "
            "action=Attack");
  EXPECT_EQ(capturing["key_rows"], "10");
  EXPECT_EQ(capturing["key_rows_shown"], "9");
  EXPECT_EQ(capturing["key.console"], "Grave, caption=Grave|- visible=0 action=Console");

  const Dump swapped = ReadDump(L"swapped");
  // One press changes two rows. Right had D and left had A; pressing A for right gives A to right
  // and hands D back to left, so neither action loses its key. The comma with nothing after it is
  // the empty second slot.
  EXPECT_EQ(swapped["key_capture"], "");
  EXPECT_EQ(swapped["key.right"], "A, caption=A|- visible=1 action=Strafe right");
  EXPECT_EQ(swapped["key.left"], "D, caption=D|- visible=1 action=Strafe left");
  EXPECT_EQ(swapped["status"],
            "Keys swapped: Strafe left (on foot) / Strafe right (on foot). Unsaved changes.");
  EXPECT_EQ(swapped["dirty"], "1");
  EXPECT_EQ(swapped["save_enabled"], "1");

  // Attack held LMB in slot 0 and LeftCtrl in slot 1. Clicking the left button for slot 1
  // exchanges the two slots, where a plain assignment would have listed LMB twice.
  const Dump shared = ReadDump(L"shared");
  EXPECT_EQ(shared["key.attack"],
            "LeftCtrl,LMB caption=Left Ctrl|Left mouse button visible=1 action=Attack");
  EXPECT_EQ(shared["key.pause"], "Escape,Space caption=Esc|Space bar visible=1 action=Pause");
  EXPECT_EQ(shared["key.jump"], "Space, caption=Space bar|- visible=1 action=Jump");

  // A swap needs one previous owner to receive the old key. Space has two here, jump and pause, so
  // block keeps RMB. This refusal ends the capture, unlike the unusable keys tested next.
  const Dump conflict = ReadDump(L"conflict");
  EXPECT_EQ(conflict["status"], "This key is shared. Remove one assignment before swapping it.");
  EXPECT_EQ(conflict["key_capture"], "");
  EXPECT_EQ(conflict["key.block"], "RMB, caption=Right mouse button|- visible=1 action=Block");
  EXPECT_EQ(conflict["key.jump"], shared["key.jump"]);

  // Also covers the attempt to put W on back: forward has no other key, so both rows must read as
  // they did before.
  const Dump refused = ReadDump(L"refused");
  EXPECT_EQ(refused["key_capture"], "special.0");  // a refused key leaves the capture running
  EXPECT_EQ(refused["status"],
            "Left Windows cannot be used: Windows keeps it for the Start menu. Press another key "
            "or Esc.");
  EXPECT_EQ(refused["key.back"], "S, caption=S|- visible=1 action=Move back");
  EXPECT_EQ(refused["key.forward"], "W, caption=W|- visible=1 action=Move forward");

  // During a capture, a left click on the button being captured assigns LMB, as attack showed. The
  // same click on another key button moves the capture there instead, so neither left nor jump
  // receives LMB.
  const Dump moved = ReadDump(L"moved");
  EXPECT_EQ(moved["key_capture"], "jump.0");
  EXPECT_EQ(moved["key.special"],
            "MMB, caption=Middle mouse button|- visible=1 action=Special move");

  // Block may end up with no key, while forward refuses to lose its last one. Delete takes
  // LeftCtrl out of attack's first slot, and LMB then moves up from the second slot, so no gap
  // stays in front.
  const Dump edited = ReadDump(L"edited");
  EXPECT_EQ(edited["key_capture"], "");
  EXPECT_EQ(edited["key.block"], ", caption=-|- visible=1 action=Block");
  EXPECT_EQ(edited["key.attack"], "LMB, caption=Left mouse button|- visible=1 action=Attack");
  EXPECT_EQ(edited["key.forward"], "W, caption=W|- visible=1 action=Move forward");
  EXPECT_EQ(edited["text_clipped"], "0");

  // The matcher ignores order and extra lines. It covers the steps that have no dump right after
  // them, such as pressing W for forward when forward already has it.
  EXPECT_THAT(
      run.log,
      IsSupersetOf(
          {"key button hidden: console", "status: Key not changed.",
           "status: W is already assigned here.",
           "status: Left mouse button assigned to Attack (on foot). Unsaved changes.",
           "status: Space bar assigned to Pause (in menus). Unsaved changes.",
           "status: Move forward (on foot) needs a key. Assign another key before moving W.",
           "status: The game cannot read that key. Press another key, or Esc to cancel.",
           "status: Middle mouse button assigned to Special move (on foot). Unsaved changes.",
           "status: Press a key for Jump (on foot). Esc cancels.",
           "status: Right mouse button removed from Block: hold to defend (on foot). Unsaved "
           "changes.",
           "status: Move forward (on foot) needs at least one key.",
           "status: Left Ctrl removed from Attack (on foot). Unsaved changes."}));

  // One click on Save must give exactly one run; the ASSERT also protects the saves[0] access
  // below.
  const auto saves = ScriptRuns(L"set-preset");
  ASSERT_EQ(saves.size(), 1u);
  // Only actions that differ from the start are passed, in a fixed order that is not the order of
  // editing. Forward, back and jump were captured but ended unchanged, so they are absent.
  // "block=" passes an empty key list, and nothing after "--pad" means no controller change.
  EXPECT_THAT(BindingArguments(saves[0]),
              ElementsAreArray<std::wstring>({L"--keyboard", L"qwerty", L"--key", L"left=D",
                                              L"right=A", L"attack=LMB", L"block=", L"special=MMB",
                                              L"pause=Escape,Space", L"--pad"}));
}

// A neutral DualShock 4 USB report, and one with the d-pad's up direction.
std::string Ds4Report(const char* hat) {
  // The length counts hex digits, two per byte: 2 + 8 + 2 = 12 at the start, then 58 rounds of
  // "00" reach 128, a report of 64 bytes. A hat text with an odd number of digits would overshoot
  // to 129.
  std::string report = std::string("01") + "80808080" + hat;
  while (report.size() < 128)
    report += "00";
  return report;
}

TEST_F(UiScriptPadTest, CapturesSwapRefuseByKindTimeOutAndEnd) {
  // The padin values after the button names are LT RT LX LY RX RY, and "-" stands for no button.
  // Each tested input follows an idle state from the same source, so it arrives as a change from
  // rest. The third number being 30000 is therefore a stick moved sideways, and the second being
  // 200 a pulled right trigger.
  const Run run = RunScript(
      "pad a\npage pad\npad a\n"  // hidden on the keyboard tab; then no controller
      "padsim xbox,ds4,bogus,,dualsense\ndump found\n"
      "pad a\ndump capturing\npadin 1 - 0 0 0 0 0 0\npadin 1 b 0 0 0 0 0 0\ndump swapped\n"
      "pad b\npadin 1 - 0 0 0 0 0 0\npadin 1 a 0 0 0 0 0 0\n"  // already there
      "pad left_trigger\npadin 2 - 0 0 0 0 0 0\npadin 2 x 0 0 0 0 0 0\n"
      "padin 2 - 0 0 30000 0 0 0\npadin 2 - 0 200 0 0 0 0\n"
      "pad x\npadin 3 - 0 0 0 0 0 0\npadin 3 - 200 0 0 0 0 0\npadin 3 - 0 0 0 32767 0 0\n"
      "padin 3 - 0 0 0 0 0 0 guide\npadin 3 y 0 0 0 0 0 0\n"
      "pad left_stick\npadin 4 - 0 0 0 0 0 0\npadin 4 a 0 0 0 0 0 0\n"
      "padtick 9999\ndump waiting\npadtick 1\n"
      "pad y\npress 01\n"
      "pad y\npadsim none\npadtick 300\n"
      "padsim ds4\npad start\nhid 5 ds4 " +
      Ds4Report("08") + "\nhid 5 ds4 0102\nhid 5 ds4 " + Ds4Report("00") +
      "\ndump hid\n"
      "pad back\ndeactivate\npad back\npad back\ndump end\n"
      "click save\n");
  EXPECT_EQ(run.exitCode, 0u) << run.Log();

  // The unknown name and the empty item in the padsim list add no controller, so five items give
  // three names.
  const Dump found = ReadDump(L"found");
  EXPECT_EQ(found["tab"], "controller");
  EXPECT_EQ(found["pad_status"], "Connected: Xbox-compatible controller, DualShock 4, DualSense");
  EXPECT_EQ(found["pad_rows_shown"], "12");
  EXPECT_EQ(found["key_rows_shown"], "0");

  const Dump capturing = ReadDump(L"capturing");
  EXPECT_EQ(capturing["pad_capture"], "a raw_registered=0");
  EXPECT_EQ(capturing["pad.a"], "a caption=Press a button... visible=1 action=Jump");

  // As with keys, the capture is a swap: the input's former action receives the input given up, so
  // both rows and both map entries change together.
  const Dump swapped = ReadDump(L"swapped");
  EXPECT_EQ(swapped["pad_capture"], " raw_registered=0");
  EXPECT_EQ(swapped["pad.a"], "b caption=B button visible=1 action=Jump");
  EXPECT_EQ(swapped["pad.b"], "a caption=A button visible=1 action=Attack");
  EXPECT_EQ(swapped["pad_map.a"], "b");
  EXPECT_EQ(swapped["pad_map.b"], "a");
  EXPECT_EQ(swapped["dirty"], "1");
  EXPECT_EQ(swapped["status"],
            "B button assigned to Jump. Attack moved to A button. Unsaved changes.");

  // The A press before the wait is refused because this row takes a stick, and the capture goes
  // on. After 9999 it is still running; one more tick makes 10000 and ends it.
  const Dump waiting = ReadDump(L"waiting");
  EXPECT_EQ(waiting["pad_capture"], "left_stick raw_registered=0");
  EXPECT_EQ(waiting["pad.left_stick"], "left_stick caption=Move a stick... visible=1 action=Move");

  // The two-byte report is rejected without ending the capture, so the full report after it can
  // still assign D-pad up. The trigger and X rows show that earlier swaps outlive a cancelled, a
  // timed-out and a disconnected capture.
  const Dump hid = ReadDump(L"hid");
  EXPECT_EQ(hid["pad.start"], "dpad_up caption=D-pad up visible=1 action=Pause");
  EXPECT_EQ(hid["pad_map.dpad_up"], "start");
  EXPECT_EQ(hid["pad.left_trigger"], "right_trigger caption=Right trigger visible=1 action=Aim");
  EXPECT_EQ(hid["pad.x"], "y caption=Y button visible=1 action=Special move");

  // Choosing back a second time while its capture runs cancels it, which is why the status reads
  // as a cancel and the row keeps its input.
  const Dump end = ReadDump(L"end");
  EXPECT_EQ(end["pad_capture"], " raw_registered=0");
  EXPECT_EQ(end["pad.back"], "back caption=Back visible=1 action=Map");
  EXPECT_EQ(end["status"], "Controller not changed.");
  ExpectSoundLayout(end, "end");

  EXPECT_THAT(
      run.log,
      IsSupersetOf(
          {"pad row hidden: a",
           "status: No controller found. Connect a controller, then choose the action again.",
           "status: A button is already assigned to Attack.",
           "status: Aim needs a trigger: pull LT / L2 or RT / R2, or press Esc to cancel.",
           "status: Right trigger assigned to Aim. Fire moved to Left trigger. Unsaved changes.",
           "status: Triggers keep their analog actions (Lock on, Photo mode). Press a button, or "
           "Esc to cancel.",
           "pad press left_stick",
           "status: The game does not use that button. Press another, or Esc to cancel.",
           "status: Y button assigned to Special move. Block moved to X button. Unsaved changes.",
           "status: Move needs a stick: move the left or the right stick, or press Esc to cancel.",
           "status: Controller not changed.",
           "status: The controller was disconnected. Nothing changed.", "hid report not parsed",
           "status: D-pad up assigned to Pause. Start now does what D-pad up did. Unsaved "
           "changes.",
           "status: Controller not changed: the window lost focus."}));
  // The time-out ends the capture before it says so.
  const auto timeout = std::find(run.log.begin(), run.log.end(),
                                 "status: No controller button was pressed. Nothing changed.");
  // std::find returns end() when the line is missing, and reading from there would be undefined,
  // so these checks must be ASSERTs that stop the test.
  ASSERT_NE(timeout, run.log.end());
  ASSERT_NE(timeout, run.log.begin());
  // The log echoes a command with "> " before its effects, so the expected run of lines is the
  // echo, the end of the capture, then the status.
  EXPECT_EQ(*(timeout - 1), "pad capture end");
  EXPECT_EQ(*(timeout - 2), "> padtick 1");

  const auto saves = ScriptRuns(L"set-preset");
  ASSERT_EQ(saves.size(), 1u);
  // Four swaps give eight pairs, since both sides of a swap differ from the start. The timed-out
  // left_stick is absent, and nothing stands between the layout and "--pad" because no key was
  // changed.
  EXPECT_THAT(
      BindingArguments(saves[0]),
      ElementsAreArray<std::wstring>(
          {L"--keyboard", L"qwerty", L"--pad", L"a=b", L"b=a", L"x=y", L"y=x", L"start=dpad_up",
           L"dpad_up=start", L"left_trigger=right_trigger", L"right_trigger=left_trigger"}));
}

}  // namespace
}  // namespace tavo::launcher
