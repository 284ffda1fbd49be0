// Error raising and recovery. Inner routines never return error codes: they fill the ParseError
// record and raise, which unwinds to the public operation that runs; every public operation runs
// its body inside a recovery context of its own (RunRecoverable), and only the outermost one
// returns, with its failure result. Warnings are reported and the parse goes on.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>
#include <type_traits>

#include <vdk/guest/jump.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// ---- Codes ---------------------------------------------------------------------------------

// Every code the parser raises or reports; each has its text in the message table.
enum ParseErrorCode : uint32_t {
  kParseNoError = 0,
  kCloseWithoutSection = 1,      // a section close with no open section
  kSectionNotClosed = 2,         // end of input inside a section (warning or error)
  kBadSectionHeader = 3,         // a section header's type word ends in a bad character
  kUnterminatedFormat = 4,       // a format header without its closing bracket
  kUnterminatedComment = 5,      // an inline comment without its closing semicolon
  kUnterminatedQuote = 6,        // a quoted text without its closing quote on the line
  kUnterminatedReference = 7,    // a text macro reference without its closing at sign
  kMissingCloseParenthesis = 8,  // an argument list without its closing parenthesis
  kHeaderWithoutArguments = 9,   // a header field with no argument list
  kEmptyDirectiveName = 10,      // a dollar sign with no directive name after it
  kUnexpectedLineText = 11,      // text after the end of a line's parts
  kSeekFailed = 12,              // a script file could not be repositioned
  kCannotOpenFile = 13,          // a file could not be found or opened
  kCloseFailed = 14,             // a file handle could not be closed
  kSectionNotFound = 17,         // a named section does not exist in its file
  kOutOfMemory = 18,             // a memory request of the parser failed
  kSectionTypeConflict = 19,     // a section type already registered with another handler
  kUnknownDirective = 20,        // a directive no keyword matches
  kUnknownTextMacro = 21,        // a reference to a text macro that does not exist
  kBadLineHeader = 22,           // a header field of an unknown kind
  kUnexpectedCharacter = 23,     // a line starting with a character no line kind has
  kOddFileList = 24,             // a file list without pairs of texts
  kBadFileListOption = 25,       // a file list option letter that is not f or n
  kScanFailed = 26,              // an argument the format converts nothing of
  kFormatCountMismatch = 27,     // as many formats as arguments are needed
  kBlockDirectiveRepeated =
      28,  // warning: a block directive opens an open block or closes a closed one
  kUnknownSectionType = 29,    // warning: a section of a type nobody registered is skipped
  kBadFileNameCharacter = 30,  // warning: a file name holds a character outside the allowed set

  // Refusals of input or requests the parser cannot honour safely.
  kRecoveryStackFull = 40,      // too many public operations open inside each other
  kParseLevelsExhausted = 41,   // parse levels nested beyond the level stack's bound
  kBadParseLevel = 42,          // a parse level below the outermost one was asked for
  kLinePartTooLong = 43,        // a word, qualifier, header or argument list too long for its field
  kSectionNameTooLong = 44,     // a section's full name too long for its field
  kReferenceTooLong = 45,       // a script reference or its name too long for its field
  kBadSettingIndex = 46,        // warning: a setting index outside the settings block
  kBadScanFormat = 47,          // a scan format that is not one conversion of bounded width
  kTooManyArguments = 48,       // more arguments than a handler call can take
  kBadBinaryLength = 49,        // a negative or oversized length in a binary script
  kBadDictionaryIndex = 50,     // a dictionary index past a binary script's dictionary
  kBadPackedRun = 51,           // a packed run reaching past its text
  kTruncatedBinaryFile = 52,    // a binary script ends inside a token or record
  kNestingTooDeep = 53,         // sections or analyses nested beyond the bound
  kIncludeCycle = 54,           // a file includes or refers to itself through other files
  kPathTooLong = 55,            // a path too long for its field
  kBadBucketNumber = 56,        // a named entry file with a bucket number past the buckets
  kUnterminatedEntryName = 57,  // a named entry file whose name has no end
  kBadNamedEntryFile = 58,      // a named entry file whose record counts or sizes are impossible
  kNulInArgument = 59,          // warning: a NUL character ends the argument it stands in
};

// The text of a code; a code without a text of its own gets the unknown code's text.
std::string_view ParseMessageText(uint32_t code);
bool HasParseMessage(uint32_t code);

// ---- Raising -------------------------------------------------------------------------------

// Rebuilds the message field from the record's other fields (cut to the field's size).
void FormatParseMessage();
// Writes the message field to the log file, when a log path is set and logging is not off.
void LogParseMessage();
// Reports the error in the record: the callback sees it, then the innermost open operation
// resumes with the error. Without a callback (or with no operation open) the message goes to the
// debug output and the program ends.
[[noreturn]] void RaiseParseError();
// A non-fatal finding: formatted, logged, then the record is cleared.
void ReportParseWarning();
// Public operation: sets the record's code to 0.
void ClearParseError();

void InitParseErrorState();
void ResetParseErrorState();  // nothing to do

// The log file's path (a guest text; 0, an empty text or one too long for the field turns the
// log off).
void SetParseLogPath(uint32_t path);

// A source line stated by the raising routine (in place of the raising statement's own line).
struct SourceLine {
  explicit constexpr SourceLine(uint32_t line) : value(line) {}
  uint32_t value;
};

// Fills the record (code, the raising source file and line, location and context cut to their
// fields) and raises.
[[noreturn]] void RaiseParse(uint32_t code, std::string_view location = {},
                             std::string_view context = {},
                             std::source_location where = std::source_location::current());
[[noreturn]] void RaiseParse(uint32_t code, SourceLine line, std::string_view location = {},
                             std::string_view context = {},
                             std::source_location where = std::source_location::current());
// The same for a warning: filled, then ReportParseWarning; the caller goes on.
void WarnParse(uint32_t code, std::string_view location = {}, std::string_view context = {},
               std::source_location where = std::source_location::current());
void WarnParse(uint32_t code, SourceLine line, std::string_view location = {},
               std::string_view context = {},
               std::source_location where = std::source_location::current());
// Fills the record without raising (for the raising routines above and for callers that log).
void FillParseError(uint32_t code, uint32_t source_line, std::string_view location,
                    std::string_view context, std::source_location where);

// ---- Recovery contexts ---------------------------------------------------------------------

// The level stack's count, which every context saves and an unwinding error puts back.
inline uint32_t ParseLevelCount() {
  return kParseLevelStack->count;
}

// Opens the next recovery context and returns its index; with every context in use it raises
// kRecoveryStackFull into the innermost open operation instead.
int32_t OpenRecoveryContext(std::source_location where = std::source_location::current());
// Closes the innermost context and resumes it with the error indication (the level count back
// at the value it saved). Returns only when no context is open.
void ResumeInnermostContext();

// Runs an operation's body inside a recovery context of its own. The body's result is returned;
// when an error was raised inside it, an enclosing open operation takes the error on, and the
// outermost one returns failure.
template <typename Result, typename Body>
Result RunRecoverable(Result failure, Body&& body,
                      std::source_location where = std::source_location::current()) {
  const int32_t depth = OpenRecoveryContext(where);
  const vdk::GuestPtr<RecoveryContext> context = kRecoveryStack + depth;
  return vdk::guest::Setjmp(context.Field(&RecoveryContext::jump), [&](int32_t raised) -> Result {
    if (raised == 0) {
      Result result = body();
      kParseErrorState->recovery_depth -= 1;
      return result;
    }
    // The raiser closed this context; an outer one takes it on.
    ResumeInnermostContext();
    return failure;
  });
}

// The same for an operation without a result.
template <typename Body>
void RunRecoverable(Body&& body, std::source_location where = std::source_location::current()) {
  const int32_t depth = OpenRecoveryContext(where);
  const vdk::GuestPtr<RecoveryContext> context = kRecoveryStack + depth;
  vdk::guest::Setjmp(context.Field(&RecoveryContext::jump), [&](int32_t raised) {
    if (raised == 0) {
      body();
      kParseErrorState->recovery_depth -= 1;
      return;
    }
    ResumeInnermostContext();
  });
}

}  // namespace tavo::script::parser
