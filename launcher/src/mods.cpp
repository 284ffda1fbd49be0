/*
 * Builds the mods script's command line, turns its printed lines into ModRow values and maps
 * status codes to localized texts. ReadModsOutput checks the frame of the output, header first and
 * END last, before it touches the caller's rows, then handles one line at a time. ModCodeMessage
 * words both a failed command and a row that is not applied, so the same code reads alike in both
 * places.
 */
#include "mods.h"

#include <string_view>

#include "localized_text.h"
#include "settings_model.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

constexpr wchar_t kGenericFailure[] =
    L"The mod action could not be completed. Check the package and folder access.";
constexpr wchar_t kUnreadable[] =
    L"Mod data could not be read or written. Check folder access and try again.";

// The message stays in English here and is localized at each lookup, so the table can be constant
// and still follow a change of language.
struct CodeMessage {
  std::wstring_view code;
  const wchar_t* message;
};

constexpr wchar_t kInvalidPackage[] =
    L"The mod package is invalid. Choose a valid mod ZIP or folder.";
constexpr wchar_t kMismatch[] = L"This mod does not match your game files or port version.";
constexpr wchar_t kNeedsMod[] =
    L"This mod needs another mod. Check its requirements and load order.";
constexpr wchar_t kTextMismatch[] =
    L"The translation does not fit the game files. Use a compatible mod package.";
constexpr wchar_t kDamaged[] = L"The mod is damaged. Reinstall it from its original package.";

constexpr CodeMessage kCodeMessages[] = {
    {L"NOT_A_MOD", kInvalidPackage},
    {L"BAD_IMAGE", kInvalidPackage},
    {L"TOO_LARGE", kInvalidPackage},
    {L"UNSUPPORTED", kInvalidPackage},
    {L"BAD_MANIFEST", kInvalidPackage},
    {L"UNSAFE_PACKAGE", kInvalidPackage},
    {L"TARGET_CHANGED", kMismatch},
    {L"TARGET_MISSING", kMismatch},
    {L"INCOMPATIBLE", kMismatch},
    {L"MISSING_DEPENDENCY", kNeedsMod},
    {L"TEXT_GLYPH_MISSING", kNeedsMod},
    {L"CONFLICT", L"This mod conflicts with another enabled mod."},
    {L"DAMAGED", kDamaged},
    {L"STATE_DAMAGED", kDamaged},
    {L"UNREADABLE", kUnreadable},
    {L"NO_GAME_DATA", L"Game data is unavailable. Run setup to repair it."},
    {L"TEXT_TOO_LONG", kTextMismatch},
    {L"TEXT_OVERLAP", kTextMismatch},
};

// Field 0 is the record word "MOD", so the values start at 1. Only the exact text "1" counts as
// enabled.
ModRow RowFromFields(const std::vector<std::wstring>& f) {
  ModRow row;
  row.id = FieldAt(f, 1);
  row.enabled = FieldAt(f, 2) == L"1";
  row.state = FieldAt(f, 3);
  row.name = FieldAt(f, 4);
  row.version = FieldAt(f, 5);
  row.code = FieldAt(f, 6);
  row.reservedText = FieldAt(f, 7);
  row.description = FieldAt(f, 8);
  row.reservedNumber = ParseLeadingInt32(FieldAt(f, 9));
  row.partlyCovered = ParseLeadingInt32(FieldAt(f, 10));
  return row;
}

}  // namespace

std::vector<std::wstring> ModsScriptArguments(const std::wstring& tools_folder,
                                              const std::wstring& home_folder,
                                              const std::vector<std::wstring>& command) {
  // "-B" is Python's own switch against writing bytecode files. It must stand before the script
  // path, since Python hands everything after the path to the script.
  std::vector<std::wstring> arguments = {L"-B", tools_folder + L"\\tavo_mods.py"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  arguments.insert(arguments.end(), {L"--home", home_folder, L"--rows"});
  return arguments;
}

bool ModCommandIsSafe(const std::vector<std::wstring>& command) {
  for (const std::wstring& argument : command) {
    // Only the first character counts: "my-mod" passes and "--home" does not. An empty argument
    // passes too.
    if (argument.starts_with(L'-')) return false;
  }
  return true;
}

bool ReadModsOutput(const std::string& output, uint32_t exit_code, std::vector<ModRow>* rows,
                    std::wstring& message) {
  std::vector<std::wstring> lines = SplitText(DecodeUtf8(output), L'\n');
  // Output normally ends in a newline, and the blank rest after it would otherwise stand where END
  // is expected.
  while (!lines.empty() && IsBlank(lines.back()))
    lines.pop_back();
  // A missing END means the output was cut short, so all of it is refused rather than shown as a
  // shorter list.
  if (lines.empty() || TrimWhitespace(lines.front()) != kModsRowsHeader ||
      TrimWhitespace(lines.back()) != L"END") {
    message = LocalizeText(kUnreadable);
    return false;
  }

  if (rows != nullptr) rows->clear();
  bool succeeded = false;
  for (std::wstring& line : lines) {
    // Without this, a line ending in CR LF would give "ok\r" as its last field, which does not
    // equal "ok".
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    const std::vector<std::wstring> fields = SplitText(line, L'\t');
    if (fields[0] == L"RESULT") {
      succeeded = FieldAt(fields, 1) == L"ok";
      if (!succeeded) message = ModCodeMessage(FieldAt(fields, 2));
    } else if (fields[0] == L"MOD" && rows != nullptr) {
      rows->push_back(RowFromFields(fields));
    }
  }
  // Both must hold: exit code 0 without a RESULT line is a failure, and so is "ok" with exit code
  // 1.
  return exit_code == 0 && succeeded;
}

std::wstring ModCodeMessage(const std::wstring& code) {
  for (const CodeMessage& entry : kCodeMessages) {
    if (entry.code == code) return LocalizeText(entry.message);
  }
  return LocalizeText(kGenericFailure);
}

// The state word alone picks the text; the enabled flag is not consulted. Any word not handled
// above the last line is told as not applied.
std::wstring DescribeModState(const ModRow& row) {
  if (row.state == L"disabled_invalid") {
    return LocalizeText(L"Off; it cannot be applied: ") + ModCodeMessage(row.code);
  }
  if (row.state == L"disabled") return LocalizeText(L"Off");
  if (row.state == L"active") {
    return LocalizeText(row.partlyCovered != 0 ? L"Active (partly covered by a mod above it)"
                                               : L"Active");
  }
  return LocalizeText(L"Not applied: ") + ModCodeMessage(row.code);
}

}  // namespace tavo::launcher
