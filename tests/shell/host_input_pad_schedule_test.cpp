// Pad presses by frame: the strict text form, the buttons held at each frame, and the scripted pad
// the game reads through the input system.
#include "host_input/pad_schedule.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/input/input_system.h>

#include "support/log_capture.h"

namespace {

namespace hi = tavo::host_input;
namespace in = vdk::input;

// An entry carries a button, a storage change or a key scancode, and the fields it does not use
// keep their neutral values. Frames may repeat but not go back, and entries that share a frame
// stay separate in the order of the text, as with 50:storage_out and 50:b.
TEST(PadScheduleParse, AcceptsEntriesInFrameOrder) {
  struct Case {
    const char* text;
    std::vector<hi::PadPress> expected;
  };
  const Case cases[] = {
      {"1:a", {{1, in::kA}}},
      {"120:start", {{120, in::kStart}}},
      {"30:a,30:b,300:y", {{30, in::kA}, {30, in::kB}, {300, in::kY}}},
      {"5:up,6:down,7:left,8:right", {{5, in::kDpadUp}, {6, in::kDpadDown}, {7, in::kDpadLeft},
                                      {8, in::kDpadRight}}},
      {"9:x,9:back,9:lb,9:rb,9:ls,9:rs", {{9, in::kX}, {9, in::kBack}, {9, in::kLeftShoulder},
                                          {9, in::kRightShoulder}, {9, in::kLeftThumb},
                                          {9, in::kRightThumb}}},
      {"10000000:a", {{10000000, in::kA}}},
      {"40:a,50:storage_out,50:b,90:storage_in,95:storage_full",
       {{40, in::kA},
        {50, 0, hi::StorageChange::kPullOut},
        {50, in::kB},
        {90, 0, hi::StorageChange::kPutBack},
        {95, 0, hi::StorageChange::kFill}}},
      // Function keys by SDL scancode: F1 is 58, F7 64, F12 69.
      {"30:f7,30:a,40:f1,50:f12",
       {{30, 0, hi::StorageChange::kNone, 64},
        {30, in::kA},
        {40, 0, hi::StorageChange::kNone, 58},
        {50, 0, hi::StorageChange::kNone, 69}}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto presses = hi::ParsePadSchedule(c.text, &error);
    // The reason is printed on failure, and the test has to end here because *presses is read
    // next.
    ASSERT_TRUE(presses.has_value()) << c.text << ": " << error;
    EXPECT_EQ(*presses, c.expected) << c.text;
  }
}

// An entry the reason quotes shows a byte outside the printable ones (a line break that would
// start a log line of its own) as \xNN and a backslash as \x5C, and no more than its first 64
// bytes.
TEST(PadScheduleParse, AReasonQuotesAnEntryOnOneLineAndCutShort) {
  // With "30:" in front the entry is 103 bytes long. The quote keeps 64 of them, the 3 of the
  // prefix and 61 of the name, and then adds "...".
  const std::string long_name(100, 'z');
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"30:a\nTAVO pad_schedule frame=1",
       "entry 1 \"30:a\\x0ATAVO pad_schedule frame=1\": unknown button"},
      {std::string("30:\x01\xFF\\"), "entry 1 \"30:\\x01\\xFF\\x5C\": unknown button"},
      {"30:" + long_name, "entry 1 \"30:" + long_name.substr(0, 61) + "...\": unknown button"},
      {"40:a,\t30:b", "entry 2 \"\\x0930:b\": bad frame number"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(hi::ParsePadSchedule(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error, c.reason);
  }
}

// An entry is split at its first colon, so "7:a:b" has the button name "a:b". Button names are
// matched exactly, in lower case and without padding, and a frame number is plain digits with no
// sign, blank or leading zero. A comma at the end starts one more, empty entry, which is refused
// as entry 2.
TEST(PadScheduleParse, RejectsEveryMalformedTextWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Two different reasons cover frames that are too large. 10000001 fits 32 bits and is reported
  // as out of range, while 4294967297 does not fit and is a bad number. Wrapped to 32 bits it
  // would be 1, a valid frame.
  const Case cases[] = {
      {"", "empty schedule"},
      {"30", "entry 1 \"30\": no ':'"},
      {"30:", "entry 1 \"30:\": unknown button"},
      {"30:A", "entry 1 \"30:A\": unknown button"},
      {"30:a ", "entry 1 \"30:a \": unknown button"},
      {"30:jump", "entry 1 \"30:jump\": unknown button"},
      {"30:storage", "entry 1 \"30:storage\": unknown button"},
      {"30:storage_OUT", "entry 1 \"30:storage_OUT\": unknown button"},
      {"30:f0", "entry 1 \"30:f0\": unknown button"},
      {"30:f13", "entry 1 \"30:f13\": unknown button"},
      {"30:f07", "entry 1 \"30:f07\": unknown button"},
      {"30:F7", "entry 1 \"30:F7\": unknown button"},
      {"30:f", "entry 1 \"30:f\": unknown button"},
      {":a", "entry 1 \":a\": bad frame number"},
      {"0:a", "entry 1 \"0:a\": frame outside 1..10000000"},
      {"007:a", "entry 1 \"007:a\": bad frame number"},
      {"+7:a", "entry 1 \"+7:a\": bad frame number"},
      {"-7:a", "entry 1 \"-7:a\": bad frame number"},
      {" 7:a", "entry 1 \" 7:a\": bad frame number"},
      {"10000001:a", "entry 1 \"10000001:a\": frame outside 1..10000000"},
      {"99999999999:a", "entry 1 \"99999999999:a\": bad frame number"},
      {"4294967297:a", "entry 1 \"4294967297:a\": bad frame number"},
      {"7:a,", "entry 2 \"\": no ':'"},
      {"7:a,,8:b", "entry 2 \"\": no ':'"},
      {"7:a;8:b", "entry 1 \"7:a;8:b\": unknown button"},
      {"8:a,7:b", "entry 2 \"7:b\": frame before the previous entry's"},
      {"7:a:b", "entry 1 \"7:a:b\": unknown button"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(hi::ParsePadSchedule(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error, c.reason) << c.text;
  }
  // The error pointer may be left out, and a failing entry, here the second, must then still be
  // refused without writing a reason.
  EXPECT_FALSE(hi::ParsePadSchedule("1:a,2:").has_value());  // no error text asked for
}

TEST(PadScheduleParse, BoundsTheNumberOfEntries) {
  std::string text;
  // Builds "1:a,2:a,3:a" and so on up to the limit, with a comma before each entry but the first.
  for (size_t i = 0; i < hi::kMaxPadPresses; ++i) text += (i ? "," : "") + std::to_string(i + 1) + ":a";
  const auto most = hi::ParsePadSchedule(text);
  ASSERT_TRUE(most.has_value());
  EXPECT_EQ(most->size(), hi::kMaxPadPresses);
  std::string error;
  // The extra entry is valid by itself, since frame 100000 is in range and later than the last
  // one, so only the count can refuse it.
  EXPECT_FALSE(hi::ParsePadSchedule(text + ",100000:b", &error).has_value());
  EXPECT_EQ(error, "more than 256 entries");
}

// The first character alone decides, before any parsing. "9x" counts as a schedule here although
// ParsePadSchedule would refuse it for having no colon, while a leading blank already rules a text
// out.
TEST(PadScheduleParse, OnlyTextsStartingWithADigitAreSchedules) {
  EXPECT_TRUE(hi::IsPadScheduleText("30:a"));
  EXPECT_TRUE(hi::IsPadScheduleText("0"));
  EXPECT_TRUE(hi::IsPadScheduleText("9x"));
  EXPECT_FALSE(hi::IsPadScheduleText(""));
  EXPECT_FALSE(hi::IsPadScheduleText("/tmp/keys.txt"));
  EXPECT_FALSE(hi::IsPadScheduleText("keys.txt"));
  EXPECT_FALSE(hi::IsPadScheduleText(" 30:a"));
}

// A press at frame n is held from n to n + 3. A at 10 covers 10 to 13 and B at 12 covers 12 to 15,
// so both bits are set at 12 and 13 and only B remains at 14.
TEST(PadScheduleButtons, EachPressHoldsForItsFramesAndOverlapsCombine) {
  const std::vector<hi::PadPress> presses{{10, in::kA}, {12, in::kB}, {40, in::kStart}};
  struct Case {
    uint32_t frame;
    uint16_t buttons;
  };
  // The rows sit on both sides of each edge. The last one uses the largest 32-bit frame, where
  // wrapped arithmetic could make an old press appear held again.
  const Case cases[] = {
      {0, 0},       {9, 0},
      {10, in::kA}, {11, in::kA},
      {12, in::kA | in::kB}, {13, in::kA | in::kB},
      {14, in::kB}, {15, in::kB},
      {16, 0},      {39, 0},
      {40, in::kStart}, {43, in::kStart},
      {44, 0},      {0xFFFFFFFFu, 0},
  };
  // The table is worked out for a hold of four frames. A different hold stops the build here
  // instead of failing row by row.
  static_assert(hi::kPadPressFrames == 4);
  for (const Case& c : cases) EXPECT_EQ(hi::PadButtonsAt(presses, c.frame), c.buttons) << c.frame;
  EXPECT_EQ(hi::PadButtonsAt({}, 10), 0);
}

TEST(PadScheduleDriverTest, ScriptsPadZeroFrameByFrameAndHandsItBack) {
  tavo::test::LogCapture log;
  // With SDL controllers off, a pad plugged into the test machine cannot answer for pad 0, so the
  // state is absent until the driver supplies one.
  in::InputSystem input(in::InputOptions{.sdl_controllers = false});
  in::GamepadState state;
  EXPECT_FALSE(input.GetState(0, &state));
  {
    // The inner block limits the driver's life, because it is the destructor that hands pad 0
    // back. The input system is declared outside it and outlives the driver.
    hi::PadScheduleDriver driver({{3, in::kA}, {20, in::kStart}}, input);
    ASSERT_TRUE(input.GetState(0, &state));  // connected and neutral from the start
    EXPECT_EQ(state, in::GamepadState{});
    EXPECT_TRUE(log.Contains("TAVO pad_schedule presses=2 user=0"));
    driver.OnFrame(1);
    ASSERT_TRUE(input.GetState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    driver.OnFrame(3);
    ASSERT_TRUE(input.GetState(0, &state));
    EXPECT_EQ(state.buttons, in::kA);
    // The mask is logged as four hexadecimal digits, 1000 for kA.
    EXPECT_TRUE(log.Contains("TAVO pad_schedule frame=3 buttons=1000"));
    // The press at 3 covers frames 3 to 6, so 7 is the first frame with the button up again.
    driver.OnFrame(7);
    ASSERT_TRUE(input.GetState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    EXPECT_TRUE(log.Contains("TAVO pad_schedule frame=7 buttons=0000"));
    // Frame 20 itself is never reported, but 21 lies within the hold from 20 to 23.
    driver.OnFrame(21);  // a frame skipped over still finds the press it falls in
    ASSERT_TRUE(input.GetState(0, &state));
    EXPECT_EQ(state.buttons, in::kStart);
    EXPECT_FALSE(input.GetState(1, &state));  // other pads untouched
  }
  EXPECT_FALSE(input.GetState(0, &state));  // back to the (absent) devices
}

// The device is pulled out and put back at the entries' frames, each change once and in order,
// a frame skipped over included; the changes press no button.
TEST(PadScheduleDriverTest, MakesEachStorageChangeOnceAtItsFrame) {
  tavo::test::LogCapture log;
  in::InputSystem input(in::InputOptions{.sdl_controllers = false});
  using Change = hi::StorageChange;
  std::vector<Change> changes;
  // The callback writes to changes by reference, so that vector is declared before the driver and
  // outlives it.
  hi::PadScheduleDriver driver(
      {{10, 0, Change::kPullOut}, {12, in::kA}, {30, 0, Change::kPutBack}, {31, 0, Change::kFill}},
      input, 0, [&](Change change) { changes.push_back(change); });
  in::GamepadState state;
  driver.OnFrame(9);
  EXPECT_TRUE(changes.empty());
  driver.OnFrame(10);
  EXPECT_EQ(changes, std::vector<Change>{Change::kPullOut});
  ASSERT_TRUE(input.GetState(0, &state));
  EXPECT_EQ(state.buttons, 0);
  EXPECT_TRUE(log.Contains("TAVO pad_schedule frame=10 storage=out"));
  // Reporting the same frame again must not pull the device out twice, as a change is used up once
  // it has been made.
  driver.OnFrame(10);
  driver.OnFrame(12);
  EXPECT_EQ(changes, std::vector<Change>{Change::kPullOut});
  ASSERT_TRUE(input.GetState(0, &state));
  EXPECT_EQ(state.buttons, in::kA);
  // Frames 30 and 31 were both passed over, so this one call has to make two changes. Their log
  // lines carry the reported frame 40, not the frames of the entries.
  driver.OnFrame(40);  // both later changes, in their order
  EXPECT_EQ(changes, (std::vector<Change>{Change::kPullOut, Change::kPutBack, Change::kFill}));
  EXPECT_TRUE(log.Contains("TAVO pad_schedule frame=40 storage=in"));
  EXPECT_TRUE(log.Contains("TAVO pad_schedule frame=40 storage=full"));
  driver.OnFrame(41);
  EXPECT_EQ(changes.size(), 3u);
}

// A key goes down at its entry's frame and up the hold's frames later, each once, a frame skipped
// over included; a key presses no pad button.
TEST(PadScheduleDriverTest, PressesEachKeyOnceForTheHoldsFrames) {
  tavo::test::LogCapture log;
  in::InputSystem input(in::InputOptions{.sdl_controllers = false});
  std::vector<std::pair<uint16_t, bool>> keys;
  // The storage callback is left empty because no entry in this schedule changes the storage. The
  // last argument receives each key's scancode and whether it goes down.
  hi::PadScheduleDriver driver(
      {{10, 0, hi::StorageChange::kNone, 64}, {30, 0, hi::StorageChange::kNone, 58}}, input, 0, {},
      [&](uint16_t scancode, bool down) { keys.emplace_back(scancode, down); });
  using Keys = std::vector<std::pair<uint16_t, bool>>;
  driver.OnFrame(9);
  EXPECT_TRUE(keys.empty());
  driver.OnFrame(10);
  EXPECT_EQ(keys, (Keys{{64, true}}));
  in::GamepadState state;
  ASSERT_TRUE(input.GetState(0, &state));
  EXPECT_EQ(state.buttons, 0);
  EXPECT_TRUE(log.Contains("TAVO pad_schedule frame=10 key=64 down=1"));
  // The key is held for frames 10 to 13, so nothing happens at 13 and the release comes at 14.
  driver.OnFrame(13);
  EXPECT_EQ(keys.size(), 1u);
  driver.OnFrame(14);
  EXPECT_EQ(keys, (Keys{{64, true}, {64, false}}));
  driver.OnFrame(15);
  // The hold from 30 to 33 was passed over completely. Both events are still sent, the press
  // first, so that no press is lost and no key stays down.
  driver.OnFrame(40);  // down and up at once
  EXPECT_EQ(keys, (Keys{{64, true}, {64, false}, {58, true}, {58, false}}));
  // With both keys released the schedule is used up, and later frames send nothing more.
  driver.OnFrame(50);
  EXPECT_EQ(keys.size(), 4u);
}

}  // namespace
