// The parser's message texts, one for every code it raises or reports.
#include <array>
#include <string_view>

#include "script/parser/recovery/errors.h"

namespace tavo::script::parser {

namespace {

// One row of the table. The text is a view of a string literal, which lives as long as the
// program, so a row owns nothing and its view can be handed out freely.
struct ParseMessage {
  uint32_t code;
  std::string_view text;
};

// Rows are found by their code, not by their position: the numbers in the texts leave out 15, 16
// and 31 to 39, so the text numbered 17 stands at index 15 and the one numbered 40 at index 29.
// The array takes its size from the rows, so adding one needs no count to be changed. A text's
// wording tells errors from warnings: 28, 29, 30, 46 and 59 read as warnings.
constexpr auto kParseMessageTable = std::to_array<ParseMessage>({
    {kParseNoError, "parse error 0: no error"},
    {kCloseWithoutSection, "parse error 1: section close without an open section"},
    {kSectionNotClosed, "parse error 2: end of input inside a section"},
    {kBadSectionHeader, "parse error 3: bad character in a section header"},
    {kUnterminatedFormat, "parse error 4: format header without its closing bracket"},
    {kUnterminatedComment, "parse error 5: inline comment without its closing semicolon"},
    {kUnterminatedQuote, "parse error 6: quoted text without its closing quote"},
    {kUnterminatedReference, "parse error 7: text macro reference without its closing at sign"},
    {kMissingCloseParenthesis, "parse error 8: argument list without its closing parenthesis"},
    {kHeaderWithoutArguments, "parse error 9: header field without an argument list"},
    {kEmptyDirectiveName, "parse error 10: directive without a name"},
    {kUnexpectedLineText, "parse error 11: unexpected text at the end of a line"},
    {kSeekFailed, "parse error 12: script file cannot be repositioned"},
    {kCannotOpenFile, "parse error 13: file cannot be found or opened"},
    {kCloseFailed, "parse error 14: file cannot be closed"},
    {kSectionNotFound, "parse error 17: section not found"},
    {kOutOfMemory, "parse error 18: out of memory"},
    {kSectionTypeConflict, "parse error 19: section type registered with another handler"},
    {kUnknownDirective, "parse error 20: unknown directive"},
    {kUnknownTextMacro, "parse error 21: unknown text macro"},
    {kBadLineHeader, "parse error 22: bad header field"},
    {kUnexpectedCharacter, "parse error 23: unexpected character at the start of a line"},
    {kOddFileList, "parse error 24: file list without pairs of texts"},
    {kBadFileListOption, "parse error 25: bad file list option"},
    {kScanFailed, "parse error 26: argument does not match its format"},
    {kFormatCountMismatch, "parse error 27: formats and arguments differ in number"},
    {kBlockDirectiveRepeated, "parse warning 28: block directive repeated"},
    {kUnknownSectionType, "parse warning 29: section of an unknown type skipped"},
    {kBadFileNameCharacter, "parse warning 30: bad character in a file name"},
    {kRecoveryStackFull, "parse error 40: too many parser operations open inside each other"},
    {kParseLevelsExhausted, "parse error 41: parse levels nested too deep"},
    {kBadParseLevel, "parse error 42: parse level below the outermost one"},
    {kLinePartTooLong, "parse error 43: line part too long"},
    {kSectionNameTooLong, "parse error 44: section name too long"},
    {kReferenceTooLong, "parse error 45: script reference too long"},
    {kBadSettingIndex, "parse warning 46: setting index out of range, nothing set"},
    {kBadScanFormat, "parse error 47: scan format not one bounded conversion"},
    {kTooManyArguments, "parse error 48: too many arguments"},
    {kBadBinaryLength, "parse error 49: bad length in a binary script"},
    {kBadDictionaryIndex, "parse error 50: dictionary index out of range"},
    {kBadPackedRun, "parse error 51: packed run past its text"},
    {kTruncatedBinaryFile, "parse error 52: binary script ends early"},
    {kNestingTooDeep, "parse error 53: nesting too deep"},
    {kIncludeCycle, "parse error 54: file includes itself"},
    {kPathTooLong, "parse error 55: path too long"},
    {kBadBucketNumber, "parse error 56: bad bucket number in a named entry file"},
    {kUnterminatedEntryName, "parse error 57: unterminated name in a named entry file"},
    {kBadNamedEntryFile, "parse error 58: bad named entry file"},
    {kNulInArgument, "parse warning 59: NUL character ends its argument"},
});

// Carries no number, unlike the texts in the table, so a message built from it does not pass for
// one of the listed codes.
constexpr std::string_view kUnknownCodeText = "parse error: unknown code";

}  // namespace

// Searches the table from the top and returns the first row with the code; if a code were listed
// twice, the later text would not be reached. A code without a row gives the fallback text instead
// of an empty view, so a caller can print the result without testing it. The view points to static
// storage and needs no copy to outlive the call.
std::string_view ParseMessageText(uint32_t code) {
  for (const ParseMessage& message : kParseMessageTable) {
    if (message.code == code) return message.text;
  }
  return kUnknownCodeText;
}

// Tells a listed code from an unlisted one, which the result of ParseMessageText does not show
// except by comparing it with the fallback text. The no-error code has a row as well, so true
// means that a text exists, not that the code stands for an error.
bool HasParseMessage(uint32_t code) {
  for (const ParseMessage& message : kParseMessageTable) {
    if (message.code == code) return true;
  }
  return false;
}

}  // namespace tavo::script::parser
