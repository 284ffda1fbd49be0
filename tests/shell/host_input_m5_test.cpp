// M5HostInput on a window: what the environment starts, schedule replay through the UI thread,
// and the bounded run that closes the window.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <support/log_capture.h>
#include <support/ui_test_support.h>

#include "host_input/m5_host_input.h"
#include "platform/files_temp_tree.h"
#include "runtime/scoped_env.h"

namespace {

using tavo::host_input::M5HostInput;
using tavo::test::ScopedEnv;
using vdk::ui::KeyEvent;
using vdk::ui::Window;

// SDL names the key from its scancode, 44 being Space and 4 being A, so a test can compare
// direction, key and order in one list of strings.
class KeyRecorder : public vdk::ui::WindowInputListener {
 public:
  void OnKeyDown(KeyEvent& e) override { keys.push_back(std::string("down ") + Name(e)); }
  void OnKeyUp(KeyEvent& e) override { keys.push_back(std::string("up ") + Name(e)); }
  std::vector<std::string> keys;

 private:
  static const char* Name(const KeyEvent& e) { return SDL_GetScancodeName(e.scancode()); }
};

class CloseRecorder : public vdk::ui::WindowListener {
 public:
  void OnClosing(vdk::ui::UIEvent&) override { closed = true; }
  bool closed = false;
};

class M5HostInputTest : public tavo::test::SdlContextTest {
 protected:
  // A fatal failure here keeps the test body from running without a window. TearDown still runs
  // then, and copes with a null window_.
  void SetUp() override {
    SdlContextTest::SetUp();
    window_ = Window::Create(context_, "game", 64, 64);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->Open());
    // The window gets plain pointers to members declared after window_, which would be destroyed
    // before it. TearDown therefore resets the window while both listeners are still alive.
    window_->AddInputListener(&keys_, 0);
    window_->AddListener(&close_);
  }
  void TearDown() override {
    // The order matters: stop the input first so that it posts nothing more, then run what is
    // already queued while the window still exists, and only then destroy the window.
    input_.Stop();
    context_.ExecutePendingFunctionsFromUIThread();
    window_.reset();
  }

  std::string SchedulePath() const { return (temp_ / "keys.txt").string(); }
  void Append(const std::string& text) const {
    std::ofstream(SchedulePath(), std::ios::binary | std::ios::app) << text;
  }

  // Runs the UI thread's queue until the condition holds; false after a generous time without.
  bool PumpUntil(const std::function<bool()>& condition) {
    // The test's own thread stands in for the UI thread, so key events and the close request
    // arrive only while this loop runs the queue. A steady clock keeps the deadline independent of
    // changes to the system time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      context_.ExecutePendingFunctionsFromUIThread();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool PumpUntilKeys(size_t count) {
    // This waits for at least count keys, so a test that must rule out extra ones has to compare
    // the whole list afterwards.
    return PumpUntil([&] { return keys_.keys.size() >= count; });
  }

  // Captured "M5"/"M6" messages with their level, without the category.
  std::vector<std::string> HostInputLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : capture_.Lines()) {
      // The bracket in the search text ties the match to the start of the message, so a line that
      // merely mentions M5 or M6 further on is left out.
      if (line.find("] M5 ") == std::string::npos && line.find("] M6 ") == std::string::npos) {
        continue;
      }
      // The first "] " closes the category, so the text after it starts with the level, as in
      // "[info] M6 bounded_exit request_close=true".
      lines.push_back(line.substr(line.find("] ") + 2));
    }
    return lines;
  }

  tavo::test::TempTree temp_;
  std::unique_ptr<Window> window_;
  KeyRecorder keys_;
  CloseRecorder close_;
  const vdk::LogCategoryId core_ = vdk::RegisterLogCategory("core");
  // This initializer uses core_, so core_ has to stay declared above it. Without the info level
  // the tests could miss the [info] lines they compare.
  tavo::test::ScopedLogLevel level_{core_, spdlog::level::info};
  tavo::test::LogCapture capture_;
  // These four unset the variables for the length of a test, so settings in the shell that runs
  // the tests cannot start a replay or a bounded run. A test then sets what it needs with a
  // ScopedEnv of its own.
  ScopedEnv nonintrusive_{"TAVO_NONINTRUSIVE", std::nullopt};
  ScopedEnv seconds_{"TAVO_TEST_SECONDS", std::nullopt};
  ScopedEnv schedule_{"TAVO_INPUT_SCHEDULE", std::nullopt};
  ScopedEnv follow_{"TAVO_INPUT_FOLLOW", std::nullopt};
  // Declared last and so destroyed first, while the log capture, the environment guards and the
  // temporary directory still exist.
  M5HostInput input_;
};

TEST_F(M5HostInputTest, NothingAskedForStartsNothing) {
  input_.Start(window_.get());
  EXPECT_FALSE(input_.active());
  EXPECT_TRUE(HostInputLines().empty());
}

// The file holds a key that is due at once, so the null window is the only thing that prevents the
// replay.
TEST_F(M5HostInputTest, ScheduleWithoutAWindowIsReportedAndStartsNothing) {
  ScopedEnv schedule("TAVO_INPUT_SCHEDULE", SchedulePath());
  Append("0 44 1\n");
  input_.Start(nullptr);
  EXPECT_FALSE(input_.active());
  EXPECT_EQ(HostInputLines(), (std::vector<std::string>{"[error] M5 schedule no_window"}));
}

// File order wins over planned time: the release at 10 ms is not moved ahead of the press at 30
// ms. The unreadable line produces neither a key nor a log line, which is why three lines are
// expected. Any down value other than 0 tested here is a press, and the log shows the raw 7.
TEST_F(M5HostInputTest, ScheduleReplaysKeysInFileOrderWithTheirTimes) {
  ScopedEnv schedule("TAVO_INPUT_SCHEDULE", SchedulePath());
  // Out of order: the release is already due when the press has been sent.
  Append("30 44 1\n10 44 0\nnot a key\n40 4 7\n");
  input_.Start(window_.get());
  ASSERT_TRUE(input_.active());
  ASSERT_TRUE(PumpUntilKeys(3));
  EXPECT_EQ(keys_.keys, (std::vector<std::string>{"down Space", "up Space", "down A"}));

  const std::vector<std::string> lines = HostInputLines();
  ASSERT_EQ(lines.size(), 3u);
  // The actual time differs from run to run, so each line is checked only by the text before and
  // after that number.
  const char* expected[] = {
      "planned_ms=30 actual_ms=", "planned_ms=10 actual_ms=", "planned_ms=40 actual_ms="};
  const char* tails[] = {" scancode=44 down=1 dispatched=true",
                         " scancode=44 down=0 dispatched=true",
                         " scancode=4 down=7 dispatched=true"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(std::string("[info] M5 schedule ") + expected[i])) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(tails[i])) << lines[i];
  }
}

// The first field is an offset from the schedule's start, not a gap after the line before: three
// keys all planned at 1000 ms fire together, where gaps would put the last one at 3000 ms.
TEST_F(M5HostInputTest, PlannedTimesCountFromTheStartOfTheSchedule) {
  ScopedEnv schedule("TAVO_INPUT_SCHEDULE", SchedulePath());
  Append("1000 44 1\n1000 44 0\n1000 4 1\n");
  input_.Start(window_.get());
  ASSERT_TRUE(PumpUntilKeys(3));
  std::vector<int64_t> actual;
  for (const std::string& line : HostInputLines()) {
    const size_t at = line.find(" actual_ms=");
    ASSERT_NE(at, std::string::npos) << line;
    // The offset 11 is the length of " actual_ms=", and stoll stops by itself at the blank after
    // the number.
    actual.push_back(std::stoll(line.substr(at + 11)));
  }
  ASSERT_EQ(actual.size(), 3u);
  for (int64_t ms : actual)
    EXPECT_GE(ms, 1000) << "no key before its planned time";
  // The limit leaves a full second for a slow machine and still lies well below the 3000 ms that
  // gaps would give.
  EXPECT_LT(actual[2], 2000) << "the later keys waited after the earlier ones";
}

TEST_F(M5HostInputTest, FollowModeWaitsForTheFileAndForEachLineFeed) {
  ScopedEnv schedule("TAVO_INPUT_SCHEDULE", SchedulePath());
  ScopedEnv follow("TAVO_INPUT_FOLLOW", "");
  input_.Start(window_.get());  // the file does not exist yet
  ASSERT_TRUE(input_.active());
  // The second line is cut in the middle of its scancode. Taken too early, "0 4" would be refused
  // for having two numbers, and the "4 0" that follows would be lost as well.
  Append("0 4 1\n0 4");
  ASSERT_TRUE(PumpUntilKeys(1));
  Append("4 0\n");  // completes "0 44 0"
  ASSERT_TRUE(PumpUntilKeys(2));
  EXPECT_EQ(keys_.keys, (std::vector<std::string>{"down A", "up Space"}));
  input_.Stop();
  EXPECT_FALSE(input_.active());
}

// The key planned at 0 ms would be sent at once if the schedule were read, so an empty key list at
// the end shows that the bounded run takes precedence.
TEST_F(M5HostInputTest, BoundedRunClosesTheWindow) {
  ScopedEnv nonintrusive("TAVO_NONINTRUSIVE", "");
  ScopedEnv seconds("TAVO_TEST_SECONDS", "1");
  ScopedEnv schedule("TAVO_INPUT_SCHEDULE", SchedulePath());  // not read in a bounded run
  Append("0 44 1\n");
  input_.Start(window_.get());
  ASSERT_TRUE(input_.active());
  // The close request needs the UI thread's queue, so merely sleeping for the second would never
  // see the window close.
  ASSERT_TRUE(PumpUntil([&] { return close_.closed; }));
  EXPECT_FALSE(window_->IsOpen());
  EXPECT_TRUE(keys_.keys.empty());
  EXPECT_EQ(HostInputLines(),
            (std::vector<std::string>{"[info] M6 input source=XAM_schedule desktop_events=false",
                                      "[info] M6 bounded_exit request_close=true"}));
}

// "12abc" counts as 12 seconds, so Stop comes long before the run is over. The queue is run
// afterwards to show that no close request was left in it, and the log has no bounded_exit line.
TEST_F(M5HostInputTest, StoppedBoundedRunRequestsNothing) {
  ScopedEnv nonintrusive("TAVO_NONINTRUSIVE", "1");
  ScopedEnv seconds("TAVO_TEST_SECONDS", "12abc");
  input_.Start(window_.get());
  ASSERT_TRUE(input_.active());
  input_.Stop();
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_TRUE(window_->IsOpen());
  EXPECT_EQ(HostInputLines(),
            (std::vector<std::string>{"[info] M6 input source=XAM_schedule desktop_events=false"}));
}

TEST_F(M5HostInputTest, NonIntrusiveRunWithoutAValidLengthStartsNothingSilently) {
  ScopedEnv nonintrusive("TAVO_NONINTRUSIVE", "");
  ScopedEnv schedule("TAVO_INPUT_SCHEDULE", SchedulePath());
  Append("0 44 1\n");
  // The null entry stands for an unset variable. It needs the cast because a bare nullptr has a
  // type of its own, and the loop could not deduce one element type for the list.
  for (const char* seconds : {"0", "1501", "-3", "abc", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(seconds != nullptr ? seconds : "unset");
    ScopedEnv length("TAVO_TEST_SECONDS",
                     seconds != nullptr ? std::optional<std::string_view>(seconds) : std::nullopt);
    // A refused length does not fall back to the schedule, although one is set and holds a key due
    // at once. The same object is started again on each pass without a Stop between.
    input_.Start(window_.get());
    EXPECT_FALSE(input_.active());
  }
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_TRUE(HostInputLines().empty());
  EXPECT_TRUE(keys_.keys.empty());
}

// The M6 input line is logged even though there is no window, and unlike the schedule case no
// error line follows it.
TEST_F(M5HostInputTest, BoundedRunWithoutAWindowStartsNoThread) {
  ScopedEnv nonintrusive("TAVO_NONINTRUSIVE", "");
  ScopedEnv seconds("TAVO_TEST_SECONDS", "5");
  input_.Start(nullptr);
  EXPECT_FALSE(input_.active());
  EXPECT_EQ(HostInputLines(),
            (std::vector<std::string>{"[info] M6 input source=XAM_schedule desktop_events=false"}));
}

}  // namespace
