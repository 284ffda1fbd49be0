// What the panel reads back from a settings script run: the result file's CODE line and the
// classification of a finished save, for any result text, printed output and exit code.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "pcset/preference_save.h"
#include "pcset/script_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo_pcset;
  using tavo::fuzz::FuzzCheck;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string code = ReadResultValue(text, "CODE");
  FuzzCheck(code.find('\n') == std::string::npos, "a value ends at its line");
  FuzzCheck(code.empty() || text.find("CODE=" + code) != std::string_view::npos,
            "the value follows its key");

  // The first byte picks how the run ended; the rest is both the printed output and the file.
  ScriptJob job;
  job.done = true;
  job.finished = size > 0 && (data[0] & 1) != 0;
  job.exitCode = size > 0 ? static_cast<int8_t>(data[0]) >> 1 : 1;
  job.output = std::string(text);
  job.resultText = std::string(text.substr(size > 0 ? 1 : 0));
  const SaveResult result = ReadSaveResult(job);
  FuzzCheck((result.outcome == SaveOutcome::kSaved) == Succeeded(job), "saved exactly on success");
  FuzzCheck(result.outcome != SaveOutcome::kStale || result.code == kStaleCode, "stale by code");
  FuzzCheck(!SaveLogLine(result).empty(), "a log line");
  return 0;
}
