// The parser's error raising and recovery: nested public operations unwinding
// to the outermost, the level count put back, the assembled message, warnings,
// the log file, the program's end without a callback, and the bounds of the
// recovery stack and of the record's texts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// These tests raise errors and warnings inside and outside recoverable operations and check the
// results as well as the raw words of the error state. RunRecoverable opens a context that saves
// the level count; a raise fills the record, calls the callback and unwinds to the outermost
// operation, which puts its count back and returns its failure value. The depth is -1 with no
// operation open and 0 inside the outermost. The fixture gathers callback errors in errors_ and
// printed texts in debug_texts_, and the program's end arrives as a ProgramEnded exception.
constexpr uint32_t kFailed = 0xFA11;
// The record and the messages hold the bare file name without directories. The expected messages
// below spell it out as well, so renaming this file means changing them too.
constexpr char kThisFile[] = "script_parser_recovery_test.cpp";

class RecoveryTest : public ParserTest {};

// An operation that pushes a level and raises code inside it.
uint32_t FailingOperation(uint32_t code) {
  // The return type is stated because the lambda has no return statement to deduce it from:
  // RaiseParse does not come back. kFailed reaches the caller only when this is the outermost
  // operation; inside another one, the caller is unwound as well.
  return RunRecoverable(kFailed, [&]() -> uint32_t {
    PushParseLevel();
    RaiseParse(code, SourceLine(100), "inner", "");
  });
}

TEST_F(RecoveryTest, AnErrorInAnInnerOperationUnwindsToTheOutermost) {
  // This level makes the saved counts differ. Context 0 saves 1, two more levels make context 1
  // save 3, and the inner operation pushes a fourth. The unwinding must end at 1, not at 3 or 0.
  PushParseLevel();  // a level entered before the outer operation
  std::vector<std::string> reached;
  const uint32_t result = RunRecoverable(kFailed, [&]() -> uint32_t {
    PushParseLevel();
    PushParseLevel();
    reached.push_back("outer");
    const uint32_t inner = FailingOperation(kUnknownDirective);
    reached.push_back("after inner");  // never: the inner operation does not return
    return inner;
  });

  EXPECT_EQ(result, kFailed);
  EXPECT_EQ(reached, std::vector<std::string>{"outer"});
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(LevelCount(), 1u) << "the count the outer operation saved";
  // Contexts are 64 bytes apart and begin with the saved level count. Closing a context leaves
  // that word in place, so it can still be read here.
  EXPECT_EQ(ReadU32(kRecoveryStackAddress), 1u) << "context 0 saved the outer count";
  EXPECT_EQ(ReadU32(kRecoveryStackAddress + 64), 3u) << "context 1 saved the inner count";
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{20});
  EXPECT_EQ(ErrorCode(), 20u) << "the record keeps the error for the game";
}

TEST_F(RecoveryTest, AnOperationAfterAFailedOneOpensTheFirstContextAgain) {
  ASSERT_EQ(FailingOperation(kOutOfMemory), kFailed);
  // The failed operation put the count back to 0, so these two levels make 2. Had the failure left
  // its context open, the next operation would save the 2 in context 1 and the first word would
  // still be 0.
  PushParseLevel();
  PushParseLevel();

  EXPECT_EQ(RunRecoverable(kFailed, [] { return 5u; }), 5u);
  EXPECT_EQ(ReadU32(kRecoveryStackAddress), 2u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(RecoveryTest, NestedOperationsWithoutErrorsCloseTheirContexts) {
  const uint32_t result = RunRecoverable(kFailed, [] {
    EXPECT_EQ(static_cast<int32_t>(kParseErrorState->recovery_depth), 0);
    // The inner value 40 comes back to the outer lambda, which adds 2. A result of 42 therefore
    // shows that neither operation replaced a good value with kFailed.
    return RunRecoverable(kFailed,
                          [] {
                            EXPECT_EQ(static_cast<int32_t>(kParseErrorState->recovery_depth), 1);
                            return 40u;
                          }) +
           2u;
  });
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(RecoveryTest, AnOperationWithoutResultEndsEarlyOnAnError) {
  std::vector<int> steps;
  // This form takes no failure value and returns nothing, so the caller learns of the error only
  // through the callback or the record.
  RunRecoverable([&] {
    steps.push_back(1);
    RaiseParse(kSeekFailed);
    steps.push_back(2);
  });
  EXPECT_EQ(steps, std::vector<int>{1});
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(RecoveryTest, TheCallbackSeesTheFilledRecord) {
  RunRecoverable([] { RaiseParse(kCloseWithoutSection, SourceLine(1049), "loc", "ctx"); });
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], (RaisedError{1, kThisFile, 1049, "loc", "ctx",
                                     "parse error 1: section close without an open section -- "
                                     "script_parser_recovery_test.cpp(1049): locctx"}));
}

TEST_F(RecoveryTest, ARaiseWithoutAStatedLineRecordsTheRaisingStatement) {
  // The raise must stay on the very next line, or the expected number no longer matches.
  const uint32_t line = __LINE__ + 1;
  RunRecoverable([] { RaiseParse(kScanFailed); });
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].source_line, line);
  EXPECT_EQ(errors_[0].source_file, kThisFile);
}

struct MessageCase {
  const char* name;
  uint32_t code;
  uint32_t line;
  std::string location;
  std::string context;
  std::string message;
};

// A location brings its own ": " in front, while the context is appended bare. Without a location
// the context therefore follows the closing parenthesis directly, as in "(1823)Root^Door", and a
// caller who wants a space has to put it into the context, as " $Bogus" does.
TEST_F(RecoveryTest, TheMessageIsTheCodesTextTheSourceAndTheTexts) {
  const MessageCase cases[] = {
      {"both texts", 20, 779, "file \"a.txt\" line 3", " $Bogus",
       "parse error 20: unknown directive -- "
       "script_parser_recovery_test.cpp(779): "
       "file \"a.txt\" line 3 $Bogus"},
      {"no location: no second separator", 2, 1823, "", "Root^Door",
       "parse error 2: end of input inside a section -- "
       "script_parser_recovery_test.cpp(1823)Root^Door"},
      {"no texts", 18, 57, "", "",
       "parse error 18: out of memory -- script_parser_recovery_test.cpp(57)"},
      {"a warning's code", 28, 685, "x", "",
       "parse warning 28: block directive repeated -- "
       "script_parser_recovery_test.cpp(685): x"},
      {"a code without a text", 99, 1, "", "",
       "parse error: unknown code 99 -- script_parser_recovery_test.cpp(1)"},
      {"the refusal codes have texts", 40, 2, "", "",
       "parse error 40: too many parser operations open inside each other -- "
       "script_parser_recovery_test.cpp(2)"},
  };
  for (const MessageCase& c : cases) {
    // Filling and formatting are called directly, so nothing unwinds and warning codes or unknown
    // codes can be tried as well. The source location supplies the file name, but the line comes
    // from the separate argument.
    FillParseError(c.code, c.line, c.location, c.context, std::source_location::current());
    FormatParseMessage();
    EXPECT_EQ(ReadString(kErrorMessageAddress, 2048), c.message) << c.name;
  }
}

TEST_F(RecoveryTest, EveryCodeThePartsUseHasAText) {
  const uint32_t codes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 17, 18,
                            19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 40, 41, 42, 43,
                            44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
  for (const uint32_t code : codes) {
    EXPECT_TRUE(HasParseMessage(code)) << code;
    // The text itself carries its number, which helps to catch a text filed under another code.
    EXPECT_NE(ParseMessageText(code).find(std::to_string(code)), std::string_view::npos) << code;
  }
  // 15 lies in a gap between used codes, and 0xFFFFFFFF tests the lookup far beyond the last one.
  EXPECT_FALSE(HasParseMessage(15));
  EXPECT_FALSE(HasParseMessage(0xFFFFFFFF));
}

TEST_F(RecoveryTest, OverlongTextsAreCutToTheirFieldsAndTheMessageToItsOwn) {
  const std::string location(3000, 'L');
  const std::string context(3000, 'C');
  PlantU8(kErrorContextAddress + 1024,
          0x5A);  // the byte after the context field
  RunRecoverable([&] { RaiseParse(kLinePartTooLong, SourceLine(7), location, context); });

  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].location, std::string(1023, 'L'));
  EXPECT_EQ(errors_[0].context, std::string(1023, 'C'));
  const std::string head =
      "parse error 43: line part too long -- "
      "script_parser_recovery_test.cpp(7): ";
  // The cuts happen in two steps. Location and context are first cut to 1023 characters each; with
  // the head of 74 that makes 2120, and the message field holds 2047 plus the terminator, so the
  // context loses another 73 characters at the end.
  const std::string expected =
      (head + std::string(1023, 'L') + std::string(1023, 'C')).substr(0, 2047);
  EXPECT_EQ(ReadString(kErrorMessageAddress, 4096), expected);
  EXPECT_EQ(ReadU8(kErrorMessageAddress + 2047), 0u) << "terminated inside its field";
  EXPECT_EQ(ReadU8(kErrorContextAddress + 1024), 0x5A) << "nothing written past the record";
}

TEST_F(RecoveryTest, AWarningLeavesNoErrorAndTheCallerGoesOn) {
  std::vector<int> steps;
  const uint32_t result = RunRecoverable(kFailed, [&] {
    WarnParse(kBlockDirectiveRepeated, SourceLine(717), "here", " $Forc");
    steps.push_back(1);
    return 3u;
  });
  EXPECT_EQ(result, 3u);
  EXPECT_EQ(steps, std::vector<int>{1});
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_TRUE(errors_.empty()) << "warnings do not reach the callback";
  EXPECT_EQ(ReadString(kErrorMessageAddress, 2048),
            "parse warning 28: block directive repeated -- "
            "script_parser_recovery_test.cpp(717): here $Forc");
}

TEST_F(RecoveryTest, WarningsAreAppendedToTheLogFile) {
  SetParseLogPath(Str(UtilityPath("parse.log")));
  WarnParse(kBlockDirectiveRepeated, SourceLine(1), "", "a");
  WarnParse(kUnknownSectionType, SourceLine(2), "", "b");
  // Each entry ends in a line feed that the message in memory does not have. The file is read
  // without closing the log first, so a warning must be in the file by the time WarnParse returns.
  EXPECT_EQ(ReadUtilityFile("parse.log"),
            "parse warning 28: block directive repeated -- "
            "script_parser_recovery_test.cpp(1)a\n"
            "parse warning 29: section of an unknown type skipped -- "
            "script_parser_recovery_test.cpp(2)b\n");
}

TEST_F(RecoveryTest, TheLogIsOffWithFlagBit2WithoutAPathAndWhenItCannotBeOpened) {
  SetParseLogPath(Str(UtilityPath("parse.log")));
  // The flags are a 16-bit word four bytes into the error state. The value 2 turns the log off
  // although a path is set.
  PlantU16(kErrorStateAddress + 4, 0x0002);
  WarnParse(kBlockDirectiveRepeated, SourceLine(1), "", "");
  EXPECT_FALSE(UtilityFileExists("parse.log"));
  EXPECT_EQ(ReadString(kErrorMessageAddress, 2048),
            "parse warning 28: block directive repeated -- "
            "script_parser_recovery_test.cpp(1)")
      << "the message is still formatted";

  // The flag is cleared again so that the missing path alone keeps the log off in this step.
  PlantU16(kErrorStateAddress + 4, 0);
  SetParseLogPath(0);
  WarnParse(kBlockDirectiveRepeated);
  EXPECT_FALSE(UtilityFileExists("parse.log"));

  SetParseLogPath(Str(GamePath("read-only.log")));  // the game drive refuses writes
  WarnParse(kBlockDirectiveRepeated);
  EXPECT_EQ(ErrorCode(), 0u) << "nothing is reported";
}

TEST_F(RecoveryTest, ALogPathTooLongForItsFieldTurnsTheLogOff) {
  // A usable path is set first, so the empty field below shows that the overlong path removes the
  // old one and is not stored in a shortened form.
  SetParseLogPath(Str(UtilityPath("parse.log")));
  SetParseLogPath(Str(UtilityPath(std::string(300, 'p'))));
  EXPECT_EQ(ReadU8(kLogPathAddress), 0u);
  WarnParse(kBlockDirectiveRepeated);
  EXPECT_FALSE(UtilityFileExists("parse.log"));
}

TEST_F(RecoveryTest, WithoutACallbackARaisedErrorPrintsTheMessageAndEndsTheProgram) {
  // With no callback installed, the raise does not unwind to the operation around it: the
  // exception for the program's end has to pass through RunRecoverable instead of becoming a
  // failed result.
  InstallErrorCallback(false);
  std::vector<int> steps;
  try {
    RunRecoverable([&] {
      RaiseParse(kOutOfMemory, SourceLine(5));
      steps.push_back(1);
    });
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 1) << "the host sees a failure, not a clean end";
  }
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(debug_texts_, std::vector<std::string>{"parse error 18: out of memory -- "
                                                   "script_parser_recovery_test.cpp(5)"});
}

TEST_F(RecoveryTest, ARaiseOutsideEveryOperationEndsTheProgramAfterTheCallback) {
  try {
    // No context is open to unwind to, so the program ends even though a callback is installed.
    // The callback still gets code 12 first, and the message is printed once.
    RaiseParse(kSeekFailed, SourceLine(9));
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 1);
  }
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{12});
  EXPECT_EQ(debug_texts_.size(), 1u);
}

// Opens contexts inside each other until depth operations are open, then runs
// last.
uint32_t Nest(int depth, const std::function<uint32_t()>& last) {
  if (depth == 0) return last();
  // Each step opens one context and calls the next step inside it, so last runs with all the
  // requested contexts open.
  return RunRecoverable(kFailed, [&] { return Nest(depth - 1, last); });
}

TEST_F(RecoveryTest, TheLastOfTheStacksContextsCanBeUsed) {
  // 256 operations use the contexts 0 to 255. The last one starts at byte 255 * 64 = 16320 and
  // ends exactly where the stack does, at 16384.
  EXPECT_EQ(Nest(256, [] { return 7u; }), 7u);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(RecoveryTest, A257thContextFailsTheOperationsWithoutWritingPastTheStack) {
  // A context 256 would start at this address and save its level count in this very word. The
  // second planted word, 8 bytes further on, covers another part of the same context.
  PlantU32(kRecoveryStackAddress + 256 * 64,
           0xC0FFEE00);  // the word after the stack
  PlantU32(kRecoveryStackAddress + 256 * 64 + 8, 0xC0FFEE08);
  bool ran = false;
  // The 257th operation is refused with code 40 before its body runs. The error then unwinds the
  // 256 open ones together, which is why a single code is reported and the depth returns to -1.
  EXPECT_EQ(Nest(257,
                 [&] {
                   ran = true;
                   return 7u;
                 }),
            kFailed);
  EXPECT_FALSE(ran);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{40});
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(ReadU32(kRecoveryStackAddress + 256 * 64), 0xC0FFEE00u);
  EXPECT_EQ(ReadU32(kRecoveryStackAddress + 256 * 64 + 8), 0xC0FFEE08u);
}

TEST_F(RecoveryTest, ClearParseErrorSetsTheCodeTo0) {
  // The code outlives the failed operation, so a caller has to clear it before a later check can
  // tell a new error from this one.
  ASSERT_EQ(FailingOperation(kSeekFailed), kFailed);
  ASSERT_EQ(ErrorCode(), 12u);
  ClearParseError();
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(RecoveryTest, InitialisationEmptiesTheErrorState) {
  SetParseLogPath(Str(UtilityPath("parse.log")));
  // The fields are filled with other values first, so the initialisation has to write each of
  // them. Zeroing the state would not be enough: a depth of 0 means one open operation, and the
  // empty stack is -1.
  PlantU16(kErrorStateAddress + 4, 0xFFFF);
  PlantU32(kRecoveryDepthAddress, 17);
  PlantU32(kErrorCodeAddress, 9);
  InitParseErrorState();
  EXPECT_EQ(ReadU32(kErrorStateAddress), 0u) << "no callback";
  EXPECT_EQ(ReadU16(kErrorStateAddress + 4), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(ReadU8(kLogPathAddress), 0u);
  EXPECT_EQ(ErrorCode(), 0u);
}

}  // namespace
}  // namespace tavo::script::parser::test
