// The Settings app's reader of the mods script's rows, on any output, as from a run that ended
// with 0 and from one that failed. Refused output leaves the rows as they were; accepted output
// holds at most a row per line; a failed run never succeeds; every row's state can be told.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "mods.h"

namespace {

namespace launcher = tavo::launcher;
using tavo::fuzz::FuzzCheck;

// A text no field can hold: the output's lines are cut at every line feed.
const std::wstring kBefore = L"before\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string output(reinterpret_cast<const char*>(data), size);
  launcher::ModRow before;
  before.id = kBefore;
  std::vector<launcher::ModRow> rows = {before};
  std::wstring message = kBefore;
  const bool succeeded = launcher::ReadModsOutput(output, 0, &rows, message);
  const bool refused = rows.size() == 1 && rows.front() == before;
  FuzzCheck(!refused || (!succeeded && message != kBefore), "refused output fails and says why");
  const auto lines = static_cast<size_t>(std::count(output.begin(), output.end(), '\n')) + 1;
  FuzzCheck(refused || rows.size() <= lines, "at most a row per line");
  for (const launcher::ModRow& row : refused ? std::vector<launcher::ModRow>{} : rows)
    FuzzCheck(!launcher::DescribeModState(row).empty(), "the row's state is told");

  std::wstring failed_message;
  FuzzCheck(!launcher::ReadModsOutput(output, 3, nullptr, failed_message),
            "a failed run never succeeds");
  return 0;
}
