/*
 * Checks the script runner from its text helpers up to whole child processes. The first half
 * compares tables of inputs with expected values for quoting, decoding, number parsing and result
 * files. The second half runs the python.exe double through the runner: a test selects a scenario,
 * lets the run end by itself or at a deadline, then checks the output, the exit code or the
 * recorded arguments. Deadlines are either a number of milliseconds or a predicate that the runner
 * keeps asking, which lets a test tie the end of a run to an event instead of to the machine's
 * speed.
 */
#include "script_runner.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "scoped_handle.h"
#include "script_doubles.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

using test::DoublePath;
using test::ScriptDoubleTest;
using test::WriteWholeFile;

// ---- Quoting -----------------------------------------------------------------------------------

struct QuoteCase {
  const wchar_t* argument;
  const wchar_t* quoted;
};

class QuoteArgumentTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteArgumentTest, FollowsTheWindowsRules) {
  EXPECT_EQ(QuoteArgument(GetParam().argument), GetParam().quoted);
}

// Backslashes are special only in front of a quote: n of them become 2n, plus one more to escape
// an inner quote. So the single backslash in a\"b becomes three, and the two at the end of the x y
// case become four, because the closing quote follows them. Without surrounding quotes a trailing
// backslash stays single. Space, tab, a quote or an empty argument force quoting; a line feed does
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteArgumentTest,
    ::testing::Values(QuoteCase{L"", L"\"\""},                                // empty
                      QuoteCase{L"C:\\Tools\\run.py", L"C:\\Tools\\run.py"},  // nothing to quote
                      QuoteCase{L"C:\\Program Files\\py", L"\"C:\\Program Files\\py\""},
                      QuoteCase{L"a\tb", L"\"a\tb\""},
                      QuoteCase{L"say \"hi\"", L"\"say \\\"hi\\\"\""},
                      QuoteCase{L"a\"b", L"\"a\\\"b\""},        // a quote alone forces quoting
                      QuoteCase{L"a\\\"b", L"\"a\\\\\\\"b\""},  // backslash before inner quote
                      QuoteCase{L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},  // trailing backslash
                      QuoteCase{L"x y\\\\", L"\"x y\\\\\\\\\""},          // two trailing
                      QuoteCase{L"a\\b c", L"\"a\\b c\""},  // single backslash before a letter
                      QuoteCase{L"trail\\", L"trail\\"},    // unquoted: left as it is
                      QuoteCase{L"line\nbreak", L"line\nbreak"}));

TEST(JoinCommandLineTest, QuotesEachArgumentAndJoinsWithOneSpace) {
  EXPECT_EQ(JoinCommandLine({}), L"");
  // The empty argument has to appear as a pair of quotes; left out, it would vanish from the
  // child's argument list and shift whatever follows it.
  EXPECT_EQ(JoinCommandLine({L"-B", L"C:\\a b\\x.py", L""}), L"-B \"C:\\a b\\x.py\" \"\"");
}

// The system's own parser must give every argument back exactly.
TEST(JoinCommandLineTest, RoundTripsThroughTheSystemParser) {
  const std::vector<std::wstring> arguments = {L"plain",
                                               L"with space",
                                               L"quote\"inside",
                                               L"C:\\dir with space\\",
                                               L"",
                                               L"back\\\\\"slashes",
                                               L"tab\there",
                                               L"\\\\server\\share\\",
                                               L"\"",
                                               L"\\"};
  // The prog.exe in front is needed because SplitCommandLine drops the first argument, and because
  // CommandLineToArgvW parses the program name by simpler rules than the arguments after it.
  EXPECT_EQ(test::SplitCommandLine(L"prog.exe " + JoinCommandLine(arguments)), arguments);
}

// ---- Text operations ---------------------------------------------------------------------------

TEST(SplitTextTest, KeepsEmptyPiecesAndTheLastOne) {
  using Pieces = std::vector<std::wstring>;
  // The number of pieces is the number of separators plus one, so an empty text gives one empty
  // piece rather than none, and the two line feeds in a\nb\n give three pieces. A carriage return
  // stays in its piece; code that splits CRLF text into lines has to trim it.
  EXPECT_EQ(SplitText(L"", L'\n'), Pieces{L""});
  EXPECT_EQ(SplitText(L"whole", L'\n'), Pieces{L"whole"});
  EXPECT_EQ(SplitText(L"a\nb\n", L'\n'), (Pieces{L"a", L"b", L""}));
  EXPECT_EQ(SplitText(L"\t\tx", L'\t'), (Pieces{L"", L"", L"x"}));
  EXPECT_EQ(SplitText(L"a\r\nb", L'\n'), (Pieces{L"a\r", L"b"}));
}

TEST(TrimWhitespaceTest, RemovesSpaceTabCrLfAtBothEndsOnly) {
  EXPECT_EQ(TrimWhitespace(L" \t\r\n"), L"");
  EXPECT_EQ(TrimWhitespace(L"\r\n  a b\t\r"), L"a b");
  // The vertical tab stays although iswspace counts it as white space: the trimmed set is just the
  // four characters in the test's name.
  EXPECT_EQ(TrimWhitespace(L"\va\v"), L"\va\v");
}

TEST(DecodeTextTest, DecodesUtf8AndReplacesInvalidBytes) {
  EXPECT_EQ(DecodeText("", kUtf8CodePage), L"");
  EXPECT_EQ(DecodeText("A\xC3\xA7\xE2\x82\xAC", kUtf8CodePage), L"A\u00E7\u20AC");
  // The literal is in two parts because a hex escape takes every hex digit that follows, and b is
  // one.
  EXPECT_EQ(DecodeText("a\xFF"
                       "b",
                       kUtf8CodePage),
            L"a\uFFFDb");
}

struct Utf8Case {
  const char* bytes;
  const wchar_t* text;
};

class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// One U+FFFD for each maximal part of an ill-formed sequence; UTF-16 code units throughout.
TEST_P(DecodeUtf8Test, GivesUtf16AndOneReplacementPerMaximalPart) {
  // Both entry points must agree on each case, so a change to the decoder behind one of them shows
  // up here.
  EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().text);
  EXPECT_EQ(DecodeText(GetParam().bytes, kUtf8CodePage), GetParam().text);
}

// A maximal part is the longest run of bytes that could still have begun a valid sequence. E2 82
// before x is a cut-off but valid start and gives one replacement. C0 can start nothing, so C0 AF
// gives two. ED A0 80 would encode a surrogate and already fails at its second byte, which gives
// three. The last case divides into E1 80, E2, F0 91 92 and F1 BF: four replacements, after which
// the A is still decoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8Test,
    ::testing::Values(Utf8Case{"\x7F\xC2\x80\xDF\xBF", L"\x7F\x80\x7FF"},
                      Utf8Case{"\xEF\xBF\xBD\xF4\x8F\xBF\xBF", L"\xFFFD\xDBFF\xDFFF"},
                      Utf8Case{"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
                      Utf8Case{"\xE2\x82x", L"\xFFFDx"},
                      Utf8Case{"\xF0\x9F\x98", L"\xFFFD"},
                      Utf8Case{"\xC0\xAF", L"\xFFFD\xFFFD"},
                      Utf8Case{"\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},
                      Utf8Case{"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
                      Utf8Case{"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
                      Utf8Case{"\x80\xBF\xF8", L"\xFFFD\xFFFD\xFFFD"},
                      Utf8Case{"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF"
                               "A",
                               L"\xFFFD\xFFFD\xFFFD\xFFFD"
                               L"A"}));

struct NumberCase {
  const wchar_t* text;
  int32_t value;
};

class ParseLeadingInt32Test : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseLeadingInt32Test, ReadsLikeTheCLibraryButSaturates) {
  EXPECT_EQ(ParseLeadingInt32(GetParam().text), GetParam().value);
}

// Parsing skips leading white space, takes one sign and stops at the first character that is not a
// digit, so - 5 gives 0. Values out of range are clamped instead of wrapped: 0004294967297 is 2^32
// + 1 and would come out as 1 if the sum were cut to 32 bits. It also shows that leading zeros do
// no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLeadingInt32Test,
    ::testing::Values(NumberCase{L"", 0}, NumberCase{L"abc", 0}, NumberCase{L" 12abc", 12},
                      NumberCase{L"\t\r\n 5", 5}, NumberCase{L"-3", -3}, NumberCase{L"+7", 7},
                      NumberCase{L"- 5", 0}, NumberCase{L"2147483647", 2147483647},
                      NumberCase{L"-2147483648", std::numeric_limits<int32_t>::min()},
                      NumberCase{L"2147483648", std::numeric_limits<int32_t>::max()},
                      NumberCase{L"-2147483649", std::numeric_limits<int32_t>::min()},
                      NumberCase{L"99999999999999999999999999", 2147483647},
                      NumberCase{L"-99999999999999999999999999", -2147483647 - 1},
                      NumberCase{L"0004294967297", 2147483647}));

TEST(ReadWholeFileTest, ReadsEveryChunkAndGivesNothingForAMissingFile) {
  EXPECT_EQ(ReadWholeFile(L"Z:\\no\\such\\file.txt"), "");
  const std::wstring path = CreateResultFile();
  ASSERT_FALSE(path.empty());
  // Since 7 is odd, i * 7 runs through all 256 byte values in every 256 bytes. The data thus holds
  // NUL, CR, LF and 0x1A, and a reader that stopped at NUL or translated line ends would fail the
  // comparison.
  std::string bytes(10000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  EXPECT_EQ(ReadWholeFile(path), bytes);
  DeleteFileW(path.c_str());
}

// ---- Result files ------------------------------------------------------------------------------

struct ResultCase {
  // Becomes the suffix of the test's name through the lambda at the end of the table, so it must
  // be unique there and made of letters and digits.
  const char* name;
  const char* bytes;
  const wchar_t* message;
  bool stale;
};

class ResultFileTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultFileTest, ReadsTheLastMessageAndTheStaleMark) {
  const ResultFileContent content = ParseResultFile(GetParam().bytes);
  EXPECT_EQ(content.message, GetParam().message);
  EXPECT_EQ(content.stale, GetParam().stale);
}

// The two keys are matched differently. MESSAGE= must start its line exactly, so an indented one
// is ignored and only its value is trimmed. The stale mark is compared after trimming the whole
// line, so it may be indented, but CODE=STALE2 does not count. A later empty MESSAGE= replaces an
// earlier text, and a byte order mark is dropped only at the very start of the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultFileTest,
    ::testing::Values(
        ResultCase{"Empty", "", L"", false},
        ResultCase{"BomAndCrLf", "\xEF\xBB\xBFMESSAGE=  Saved  \r\nOTHER=1\r\n", L"Saved", false},
        ResultCase{"LastMessageWins", "MESSAGE=first\nMESSAGE=second\nMESSAGE=third\n", L"third",
                   false},
        ResultCase{"EmptyMessage", "MESSAGE=x\nMESSAGE=", L"", false},
        ResultCase{"MessageKeyIsExact", "message=lower\n MESSAGE=indented\n", L"", false},
        ResultCase{"StaleWithCr", "CODE=STALE\r\n", L"", true},
        ResultCase{"StaleTrimmed", "MESSAGE=Refused\n \tCODE=STALE \n", L"Refused", true},
        ResultCase{"OtherCode", "CODE=STALE2\nCODE=OTHER\n", L"", false},
        ResultCase{"BomOnlyAtStart", "MESSAGE=a\xEF\xBB\xBF\n", L"a\uFEFF", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ResultFileLifecycleTest, IsCreatedWithThePrefixAndDeletedAfterReading) {
  const std::wstring path = CreateResultFile();
  ASSERT_FALSE(path.empty());
  const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  EXPECT_EQ(name.substr(0, 3), L"tav");
  EXPECT_TRUE(test::FileExists(path));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const char text[] = "MESSAGE=done\n";
  DWORD written = 0;
  // The size minus 1 keeps the literal's terminating NUL out of the file.
  WriteFile(file, text, sizeof(text) - 1, &written, nullptr);
  CloseHandle(file);
  EXPECT_EQ(ReadResultFile(path).message, L"done");
  EXPECT_FALSE(test::FileExists(path));
  // Reading removed the file, so a second read finds nothing and gives an empty message instead of
  // the old one. A caller has to keep the first result.
  EXPECT_EQ(ReadResultFile(path).message, L"");
}

// The search is case-sensitive and needs the complete marker, but neither a line of its own nor a
// line end after it.
TEST(OutputReportsStaleTest, LooksForTheMarkerAnywhere) {
  EXPECT_TRUE(OutputReportsStale("error: REFUSED STALE revision\n"));
  EXPECT_TRUE(OutputReportsStale("REFUSED STALE"));
  EXPECT_FALSE(OutputReportsStale("REFUSED STAL"));
  EXPECT_FALSE(OutputReportsStale("refused stale, but in lower case"));
}

// ---- Argument lists ----------------------------------------------------------------------------

TEST(SettingsScriptArgumentsTest, AddsReleasesOnlyWhenSet) {
  using Args = std::vector<std::wstring>;
  // An empty releases folder drops the --releases flag together with its value. The order is
  // fixed: -B and the script path for Python, then the command, then the options.
  EXPECT_EQ(SettingsScriptArguments(L"C:\\t", L"C:\\h", L"", L"launcher-model"),
            (Args{L"-B", L"C:\\t\\tavo_installer.py", L"launcher-model", L"--home", L"C:\\h"}));
  EXPECT_EQ(SettingsScriptArguments(L"C:\\t", L"C:\\h", L"D:\\r", L"set-option"),
            (Args{L"-B", L"C:\\t\\tavo_installer.py", L"set-option", L"--home", L"C:\\h",
                  L"--releases", L"D:\\r"}));
}

// ---- Captured runs -----------------------------------------------------------------------------

class CapturedRunTest : public ScriptDoubleTest {
 protected:
  struct Run {
    bool started = false;
    std::string output;
    // Starts as a failure because the runner leaves it alone when the program does not start; a 0
    // can then only come from the run.
    uint32_t exit_code = 1;
  };

  Run RunScenario(const std::wstring& scenario, uint32_t timeout_ms, bool pump = false,
                  size_t limit = kMaxCapturedOutputBytes) {
    UseScenario(scenario);
    Run run;
    run.started = RunCapturedProgram(DoublePath(L"python.exe"), {L"script.py"}, run.output,
                                     run.exit_code, timeout_ms, pump, limit);
    return run;
  }

  // A run whose deadline the test decides, so that none depends on how fast the double starts:
  // it passes once `happened` returns true for the output so far (asked before every read and
  // between polls), or, should that never come, a minute after the run started.
  Run RunScenarioUntil(const std::wstring& scenario,
                       const std::function<bool(const std::string& output)>& happened,
                       bool pump = false) {
    UseScenario(scenario);
    Run run;
    uint64_t give_up = 0;
    // Holds `run` by reference: the runner appends to run.output while it works, so the predicate
    // sees the output read so far.
    const auto expired = [&] {
      const uint64_t now = GetTickCount64();
      // The minute is counted from the first question, not from the creation of the lambda; 0
      // marks that no question was asked yet.
      if (give_up == 0) give_up = now + kGiveUpMs;
      // `happened` comes first so that it is asked on every pass, including the one that gives up.
      // Predicates that count or record something depend on this.
      return happened(run.output) || now >= give_up;
    };
    run.started = RunCapturedProgram(DoublePath(L"python.exe"), {L"script.py"}, run.output,
                                     run.exit_code, expired, pump);
    return run;
  }

  // A `happened` for RunScenarioUntil that holds from its `polls`-th question on: the runner then
  // went through that many passes of its loop.
  static std::function<bool(const std::string&)> AfterPolls(int polls) {
    // The count lives in the closure, hence `mutable`, and each call of AfterPolls starts a new
    // one. With `polls` at 3 the answers are false, false, true.
    return [polls, asked = 0](const std::string&) mutable { return ++asked >= polls; };
  }

  static constexpr uint64_t kGiveUpMs = 60000;
};

TEST_F(CapturedRunTest, PassesOutputAndExitCodeThrough) {
  const Run run = RunScenario(L"runner\\exit_code.scenario", 30000);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.output, "hello from the script\n");
  // 7 differs both from the initial 1 and from the 0 of a plain run, so it must have come from the
  // child.
  EXPECT_EQ(run.exit_code, 7u);
}

TEST_F(CapturedRunTest, ArgumentsReachTheChildExactly) {
  const std::vector<std::wstring> arguments = {
      L"-B", L"C:\\dir with space\\", L"say \"hi\"", L"", L"a\\\\\"b", L"C:\\plain\\path"};
  std::string output;
  uint32_t exit_code = 1;
  // No program path is passed here: the recorded run shows that the python.exe set in the app
  // state by SetUp was used. The empty scenario from SetUp also applies, which explains the exit
  // code 0.
  ASSERT_TRUE(RunCapturedProcess(arguments, output, exit_code, 30000, false));
  EXPECT_EQ(exit_code, 0u);
  const auto runs = RecordedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], arguments);
}

TEST_F(CapturedRunTest, LargeOutputArrivesWholeAndInOrder) {
  const Run run = RunScenario(L"runner\\large_output.scenario", 30000);
  ASSERT_EQ(run.output.size(), 200000u);
  for (size_t i = 0; i < run.output.size(); ++i) {
    // Each line is 63 letters and a line feed, and the row number shifts the letters. Byte 0 is a,
    // byte 63 is the line feed, and byte 64 is letter (1 + 64) % 26 = 13, an n. ASSERT stops at
    // the first wrong byte; EXPECT could report thousands.
    const char expected = i % 64 == 63 ? '\n' : static_cast<char>('a' + (i / 64 + i) % 26);
    ASSERT_EQ(run.output[i], expected) << "at byte " << i;
  }
  EXPECT_EQ(run.exit_code, 0u);
}

TEST_F(CapturedRunTest, SilentChildIsStoppedAtTheDeadline) {
  const Run run = RunScenario(L"runner\\hang_silent.scenario", 1000);
  // A run that is cut off still counts as started; only the exit code tells the caller that it
  // failed.
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_code, 1u);
}

// The deadline passes once the first output was read, while the child goes on printing.
TEST_F(CapturedRunTest, ChildThatNeverStopsPrintingIsStillStoppedAtTheDeadline) {
  // The runner has to look at the deadline between reads as well. A loop that went on for as long
  // as data was available would never return from this scenario.
  const Run run = RunScenarioUntil(L"runner\\spam_forever.scenario",
                                   [](const std::string& output) { return !output.empty(); });
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.output.substr(0, 5), "spam ");
  EXPECT_NE(run.exit_code, 0u);
}

TEST_F(CapturedRunTest, OutputIsBoundedWhileTheChildIsDrained) {
  // The last argument lowers the capture limit from kMaxCapturedOutputBytes to 4096. Output past
  // the limit must still be read and thrown away.
  const Run run = RunScenario(L"runner\\spam_then_exit.scenario", 60000, false, 4096);
  EXPECT_EQ(run.output.size(), 4096u);
  EXPECT_EQ(run.output.substr(0, 5), "spam ");
  // The child was never blocked on a full pipe: it ended by itself.
  EXPECT_EQ(run.exit_code, 0u);
}

TEST_F(CapturedRunTest, CaptureLastsWhileAGrandchildHoldsThePipe) {
  // The end of the parent does not end the capture: reading goes on until the last process holding
  // the pipe's write end closes it. The exit code is still the parent's.
  const Run run = RunScenario(L"runner\\grandchild.scenario", 60000);
  EXPECT_EQ(run.output, "parent\ngrandchild-late\n");
  EXPECT_EQ(run.exit_code, 0u);
}

// The script prints its process id and ends with 0; its grandchild holds the pipe until the test
// releases it. The deadline passes only once the script has ended.
TEST_F(CapturedRunTest, GrandchildHoldingThePipePastTheDeadlineMakesTheRunFail) {
  std::optional<ScopedHandle> script;
  DWORD script_id = 0;
  bool script_ended = false;
  const Run run =
      RunScenarioUntil(L"runner\\grandchild_stuck.scenario", [&](const std::string& output) {
        const size_t at = output.find("PID ");
        // Waits for the line feed after the number, since a read may end in the middle of it: PID
        // 12 could be the start of PID 1234, and the wrong process would be opened. Testing
        // `script` first makes sure the process is opened only once.
        if (!script && at != std::string::npos && output.find('\n', at) != std::string::npos) {
          script_id = static_cast<DWORD>(std::strtoul(output.c_str() + at + 4, nullptr, 10));
          // The runner holds the script's handle, so its id stays its own until the run returns.
          script.emplace(OpenProcess(SYNCHRONIZE, FALSE, script_id));
        }
        // The wait has a timeout of 0, so it only asks and does not hold up the runner's loop. If
        // OpenProcess failed, this stays false, the run ends after a minute, and the assertion
        // below reports it.
        script_ended =
            script && script->valid() && WaitForSingleObject(script->get(), 0) == WAIT_OBJECT_0;
        return script_ended;
      });
  // Releases the grandchild before any ASSERT can leave the test, or it would go on waiting for
  // the mark. It must not be written earlier, because the pipe has to stay held until the run was
  // cut.
  WriteWholeFile(folder().Child(L"released.mark"), "");
  EXPECT_TRUE(run.started);
  ASSERT_TRUE(script_ended) << "the script did not end; it printed: " << run.output;
  EXPECT_EQ(run.output, "parent\nPID " + std::to_string(script_id) + "\n");
  // The script itself ended with 0, but the run was cut at its deadline.
  EXPECT_NE(run.exit_code, 0u);
}

TEST_F(CapturedRunTest, MissingProgramIsNotStartedAndLeavesTheOutcomeAlone) {
  std::string output = "kept";
  uint32_t exit_code = 1;
  EXPECT_FALSE(
      RunCapturedProgram(L"Z:\\no\\such\\python.exe", {L"x"}, output, exit_code, 1000, false));
  EXPECT_EQ(output, "kept");
  EXPECT_EQ(exit_code, 1u);
}

// A message-only window that counts the messages dispatched to it.
class CountingWindow {
 public:
  CountingWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TavoRunnerTestWindow";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"TavoRunnerTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, nullptr);
    // The count is static because a window procedure is a plain function without an object.
    // Resetting it here gives each new window a count from zero, but two windows at once would
    // share it.
    count_ = 0;
  }
  ~CountingWindow() { DestroyWindow(window_); }
  HWND handle() const { return window_; }
  static int count() { return count_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP) {
      ++count_;
      return 0;
    }
    // Everything but WM_APP, such as the messages sent while the window is created, goes to the
    // default procedure uncounted.
    return DefWindowProcW(window, message, w, l);
  }
  static inline int count_ = 0;
  HWND window_;
};

// The child prints nothing and never ends; the deadline passes after passes of the runner's loop
// (or, with the pump, once the message was dispatched), whatever the child's speed.
TEST_F(CapturedRunTest, PumpDispatchesWindowMessagesOnlyWhenAsked) {
  CountingWindow window;
  ASSERT_NE(window.handle(), nullptr);
  PostMessageW(window.handle(), WM_APP, 0, 0);
  // This run must come first. Without the pump the posted message stays in the thread's queue,
  // where the second run finds it; a final count of 1 shows that it was neither lost nor
  // dispatched twice.
  RunScenarioUntil(L"runner\\hang_silent.scenario", AfterPolls(10), false);
  EXPECT_EQ(CountingWindow::count(), 0);
  RunScenarioUntil(
      L"runner\\hang_silent.scenario",
      [](const std::string&) { return CountingWindow::count() > 0; }, true);
  EXPECT_EQ(CountingWindow::count(), 1);
}

TEST_F(CapturedRunTest, PumpPostsQuitAgainForTheMainLoop) {
  // Leaves a pending quit request for the runner's pump to meet. If the pump took WM_QUIT and kept
  // it, the app's main loop would never learn that it should end.
  PostQuitMessage(5);
  RunScenarioUntil(L"runner\\hang_silent.scenario", AfterPolls(10), true);
  MSG message{};
  // PM_REMOVE also takes the request out of the queue, so that it cannot reach a later test on
  // this thread. The 5 checked below shows that the exit code survived being posted again.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 5u);
}

}  // namespace
}  // namespace tavo::launcher
