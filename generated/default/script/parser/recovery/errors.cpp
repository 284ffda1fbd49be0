// Error raising, the message, the log file, warnings and the recovery contexts.
#include "script/parser/recovery/errors.h"

#include <string>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/files/stdio.h>

#include "script/errors/errors_api.h"

namespace tavo::script::parser {

namespace {

// The pieces the message is assembled from.
constexpr std::string_view kSourceSeparator = " -- ";
constexpr std::string_view kLocationSeparator = ": ";
// The source file name read back from the record (bounded: it is the error state's own text).
constexpr size_t kSourceFileReadLimit = 256;

uint32_t FieldAddress(const char* field) {
  return vdk::guest::AddressOf(field);
}

// The file name part of a path of this program's sources.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The status the program ends with when no operation can take an error: a failure, so that the
// host does not read an unrecoverable parse error as a clean end.
constexpr int32_t kParseErrorExitStatus = 1;

// The debug print and the program's end, when no operation can take the error.
[[noreturn]] void EndProgramWithMessage() {
  errors::kDebugOutputString(FieldAddress(kParseError->message));
  vdk::crt::Exit(kParseErrorExitStatus);
}

}  // namespace

void FillParseError(uint32_t code, uint32_t source_line, std::string_view location,
                    std::string_view context, std::source_location where) {
  ParseErrorState& state = *kParseErrorState;
  ParseError& error = *kParseError;
  vdk::guest::WriteString(FieldAddress(state.source_file), BaseName(where.file_name()),
                          kSourceFileTextSize);
  error.code = code;
  error.source_file = FieldAddress(state.source_file);
  error.source_line = source_line;
  vdk::guest::WriteString(FieldAddress(error.location), location, kParseLocationSize);
  vdk::guest::WriteString(FieldAddress(error.context), context, kParseContextSize);
}

void RaiseParse(uint32_t code, std::string_view location, std::string_view context,
                std::source_location where) {
  FillParseError(code, where.line(), location, context, where);
  RaiseParseError();
}

void RaiseParse(uint32_t code, SourceLine line, std::string_view location, std::string_view context,
                std::source_location where) {
  FillParseError(code, line.value, location, context, where);
  RaiseParseError();
}

void WarnParse(uint32_t code, std::string_view location, std::string_view context,
               std::source_location where) {
  FillParseError(code, where.line(), location, context, where);
  ReportParseWarning();
}

void WarnParse(uint32_t code, SourceLine line, std::string_view location, std::string_view context,
               std::source_location where) {
  FillParseError(code, line.value, location, context, where);
  ReportParseWarning();
}

void FormatParseMessage() {
  vdk::guest::Enter<"FormatParseMessage">();
  ParseError& error = *kParseError;
  const uint32_t code = error.code;
  std::string message(ParseMessageText(code));
  if (!HasParseMessage(code)) message += " " + std::to_string(code);
  message += kSourceSeparator;
  const uint32_t source_file = error.source_file;
  message +=
      source_file == 0 ? std::string() : vdk::guest::ReadString(source_file, kSourceFileReadLimit);
  message += "(" + std::to_string(static_cast<uint32_t>(error.source_line)) + ")";
  // The fields are read within their own sizes, whatever the raiser left in them.
  const std::string location =
      vdk::guest::ReadString(FieldAddress(error.location), kParseLocationSize);
  if (!location.empty()) message += kLocationSeparator;
  message += location;
  message += vdk::guest::ReadString(FieldAddress(error.context), kParseContextSize);
  // An overlong message is cut to the field, always terminated.
  vdk::guest::WriteString(FieldAddress(error.message), message, kParseMessageSize);
}

void LogParseMessage() {
  vdk::guest::Enter<"LogParseMessage">();
  const ParseErrorState& state = *kParseErrorState;
  if ((state.flags & kParseErrorNoLog) != 0) return;
  if (state.log_path[0] == '\0') return;
  struct LogTexts {
    char append[2];
    char write[2];
    char end[2];
  };
  vdk::guest::StackLocal<LogTexts> texts;
  vdk::guest::WriteString(FieldAddress(texts->append), "a", 2);
  vdk::guest::WriteString(FieldAddress(texts->write), "w", 2);
  vdk::guest::WriteString(FieldAddress(texts->end), "\n", 2);
  const uint32_t path = FieldAddress(state.log_path);
  uint32_t file = vdk::files::Fopen(path, FieldAddress(texts->append));
  if (file == 0) file = vdk::files::Fopen(path, FieldAddress(texts->write));
  if (file == 0) return;
  vdk::files::Fputs(FieldAddress(kParseError->message), file);
  vdk::files::Fputs(FieldAddress(texts->end), file);
  vdk::files::Fclose(file);
}

void RaiseParseError() {
  vdk::guest::Enter<"RaiseParseError">();
  FormatParseMessage();
  const uint32_t callback = kParseErrorState->callback;
  if (callback == 0) EndProgramWithMessage();
  vdk::guest::Call<void(uint32_t)>(callback, kParseError.address());
  // No open operation can take the error: it ends the program as without a callback.
  if (kParseErrorState->recovery_depth == kNoRecoveryContext) EndProgramWithMessage();
  ResumeInnermostContext();
  EndProgramWithMessage();  // a depth outside the stack
}

void ReportParseWarning() {
  vdk::guest::Enter<"ReportParseWarning">();
  FormatParseMessage();
  LogParseMessage();
  ClearParseError();
}

void ClearParseError() {
  vdk::guest::Enter<"ClearParseError">();
  RunRecoverable([] { kParseError->code = kParseNoError; });
}

void InitParseErrorState() {
  vdk::guest::Enter<"InitParseErrorState">();
  ParseErrorState& state = *kParseErrorState;
  state.log_path[0] = '\0';
  state.callback = 0;
  state.flags = 0;
  state.recovery_depth = kNoRecoveryContext;
  ClearParseError();
}

void ResetParseErrorState() {
  vdk::guest::Enter<"ResetParseErrorState">();
}

void SetParseLogPath(uint32_t path) {
  vdk::guest::Enter<"SetParseLogPath">();
  ParseErrorState& state = *kParseErrorState;
  const std::string text = path == 0 ? std::string() : vdk::guest::ReadString(path, kLogPathSize);
  vdk::guest::WriteString(FieldAddress(state.log_path), text.size() < kLogPathSize ? text : "",
                          kLogPathSize);
}

int32_t OpenRecoveryContext(std::source_location where) {
  const int32_t depth = kParseErrorState->recovery_depth + 1;
  // Every context in use: the innermost open operation fails instead of a context being written
  // past the stack.
  if (depth < 0 || depth >= static_cast<int32_t>(kRecoveryContextCount)) {
    RaiseParse(kRecoveryStackFull, {}, {}, where);
  }
  kParseErrorState->recovery_depth = depth;
  kRecoveryStack[depth].saved_level_count = ParseLevelCount();
  return depth;
}

void ResumeInnermostContext() {
  const int32_t depth = kParseErrorState->recovery_depth;
  if (depth < 0 || depth >= static_cast<int32_t>(kRecoveryContextCount)) return;
  const vdk::GuestPtr<RecoveryContext> context = kRecoveryStack + depth;
  kParseErrorState->recovery_depth = depth - 1;
  kParseLevelStack->count = context->saved_level_count;
  vdk::guest::Longjmp(context.Field(&RecoveryContext::jump), 1);
}

}  // namespace tavo::script::parser
