#include "pcset/script_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "os/unique_fd.h"
#include "pcset/model_text.h"

namespace tavo_pcset {
namespace {

using tavo::os::UniqueFd;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kResultReadBlockBytes = 4096;

// Creates an empty, private (mode 0600) temporary file with an unpredictable name for the
// script's result, in $TMPDIR (the runtime's environment) or else /tmp; its path, or empty when
// none can be made.
std::string CreateResultFile() {
  std::filesystem::path folder = "/tmp";
  if (std::optional<std::string> tmpdir = vdk::platform::env::get("TMPDIR");
      tmpdir && !tmpdir->empty()) {
    folder = std::move(*tmpdir);
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return {};
  std::string path = (folder / (std::string(kResultFilePrefix) + "XXXXXX")).string();
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return {};
  close(fd);
  return path;
}

// The file's content (at most kMaxResultFileBytes) without a leading byte-order mark; the file is
// deleted in every case, also when it could not be opened. Only a regular file is read: the name
// is not followed when the script left a link there, and a FIFO opens without waiting for a
// writer (O_NONBLOCK) and is then refused, so the read never waits on the script.
std::string TakeResultFile(const std::string& path) {
  std::string text;
  if (const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
      fd.get() >= 0) {
    struct stat status {};
    if (fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode)) {
      char block[kResultReadBlockBytes];
      while (text.size() < kMaxResultFileBytes) {
        const size_t wanted = std::min(sizeof block, kMaxResultFileBytes - text.size());
        const ssize_t got = read(fd.get(), block, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block, static_cast<size_t>(got));
      }
    }
  }
  remove(path.c_str());
  if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
  return text;
}

}  // namespace

std::shared_ptr<ScriptJob> StartScriptJob(const PcSettingsPaths& paths,
                                          std::vector<std::string> arguments, bool wantsResultFile,
                                          const RunLimits& limits) {
  auto job = std::make_shared<ScriptJob>();
  std::thread(RunScriptJob,
              ScriptJobRequest{job, paths, std::move(arguments), wantsResultFile, limits})
      .detach();
  return job;
}

void RunScriptJob(ScriptJobRequest request) {
  bool finished = false;
  int32_t exit_code = 1;
  std::string output;
  std::string result_text;
  std::string result_path;
  // Whatever goes wrong here, the job must still end as a failed run: the panel waits for `done`.
  try {
    if (request.wantsResultFile) {
      result_path = CreateResultFile();
      if (!result_path.empty()) {
        request.arguments.push_back("--result-file");
        request.arguments.push_back(result_path);
      }
    }
    finished =
        RunInstallerScript(request.paths, request.arguments, output, exit_code, request.limits);
  } catch (const std::exception&) {
    finished = false;
  }
  try {
    if (!result_path.empty()) result_text = TakeResultFile(result_path);
  } catch (const std::exception&) {
    result_text.clear();
  }

  ScriptJob& job = *request.job;
  const std::lock_guard lock(job.mutex);
  job.finished = finished;
  job.exitCode = exit_code;
  job.output = std::move(output);
  job.resultText = std::move(result_text);
  job.done = true;
}

std::string ReadResultValue(std::string_view text, std::string_view key) {
  const std::string prefix = std::string(key) + "=";
  std::string value;
  ForEachPiece(text, '\n', [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(prefix)) return true;
    value = line.substr(prefix.size());
    return false;
  });
  return value;
}

}  // namespace tavo_pcset
