// One run of the settings script on a detached thread of its own, shared with the panel only
// through its ScriptJob record; and the reading of the small result file a save run writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pcset/installer_runner.h"

namespace tavo_pcset {

// The state of one script run. The job thread writes every field once, under `mutex`, `done`
// last; the panel locks `mutex`, and once `done` is true every other field is final. The panel
// unlocks before it releases its pointer, which may destroy the record.
struct ScriptJob {
  std::mutex mutex;
  bool done = false;
  // The script was started and ended by itself before the deadline.
  bool finished = false;
  // Stays 1 when the script could not be started.
  int32_t exitCode = 1;
  // Standard output and standard error in arrival order, as printed (UTF-8).
  std::string output;
  // The result file's content without a leading UTF-8 byte-order mark; empty when the run had no
  // result file or it could not be read.
  std::string resultText;
};

// A run succeeded exactly when it finished and its exit code is 0.
inline bool Succeeded(const ScriptJob& job) {
  return job.finished && job.exitCode == 0;
}

// What the job thread owns: its share of the job, its own copy of the paths, the arguments and
// whether the script is given a result file.
struct ScriptJobRequest {
  std::shared_ptr<ScriptJob> job;
  PcSettingsPaths paths;
  std::vector<std::string> arguments;
  bool wantsResultFile = false;
  RunLimits limits;
};

// Result files are made in the temporary folder with this prefix; they exist only while the job
// runs.
inline constexpr char kResultFilePrefix[] = "tap";
// A result file holds a few key=value lines; anything beyond this is not read.
inline constexpr size_t kMaxResultFileBytes = size_t{1} << 20;

// Creates a job and runs it on a new detached thread, returning at once. The model load passes
// {"launcher-model"} and no result file; the save passes the set-preferences arguments and
// `wantsResultFile` true. Throws std::system_error when no thread can be created.
std::shared_ptr<ScriptJob> StartScriptJob(const PcSettingsPaths& paths,
                                          std::vector<std::string> arguments, bool wantsResultFile,
                                          const RunLimits& limits = {});

// The job thread's body; may also be called directly. With `wantsResultFile` a fresh temporary
// file is created and "--result-file" and its path are appended to the arguments (without one
// when no file can be made); the file is read after the run, however it ended, and deleted. What
// the script left there is read only when it is a regular file (not a link, FIFO or directory),
// so the read never waits on the script; anything else gives an empty result.
void RunScriptJob(ScriptJobRequest request);

// The value of the first line of `text` that starts with `key` and "=", untrimmed; lines end at a
// line feed, one carriage return before it is dropped; keys compare exactly. Empty when no line
// has the key.
std::string ReadResultValue(std::string_view text, std::string_view key);

}  // namespace tavo_pcset
