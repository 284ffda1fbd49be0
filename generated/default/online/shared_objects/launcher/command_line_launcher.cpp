// The command-line entry launcher.
#include "online/shared_objects/launcher/command_line_launcher.h"

#include <array>
#include <cstring>
#include <mutex>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/framework/switches.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

constexpr uint32_t kSleepMilliseconds = 100;

std::mutex g_command_line_mutex;
std::string g_command_line;

struct CommandLineCopy {
  std::array<uint8_t, kCommandLineBufferSize> chars;
};
struct WordVector {
  std::array<vdk::be_u32, kCommandLineMostWords> words;
};

}  // namespace

void SetProgramCommandLine(std::string_view line) {
  const std::lock_guard lock(g_command_line_mutex);
  g_command_line.assign(line);
}

std::string ProgramCommandLine() {
  const std::lock_guard lock(g_command_line_mutex);
  return g_command_line;
}

void LaunchWithCommandLine(uint32_t entry) {
  vdk::guest::Enter<"LaunchWithCommandLine">();
  vdk::guest::StackLocal<CommandLineCopy> copy;
  vdk::guest::StackLocal<WordVector> vector;
  const std::string line = ProgramCommandLine();
  if (line.size() >= kCommandLineBufferSize) {
    VDK_LOG_WARN(foundation::OnlineLog(), "command line of {} characters cut to {}", line.size(),
                 kCommandLineBufferSize - 1);
  }
  // The copy ends at the line's first NUL, as the console's copy of a C text does.
  vdk::guest::WriteString(copy.address(), std::string_view(line.c_str()), kCommandLineBufferSize);
  const std::string kept = vdk::guest::ReadString(copy.address(), kCommandLineBufferSize - 1);

  int32_t count = 0;
  for (size_t at = 0; at < kept.size();) {
    if (kept[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < kept.size() && kept[end] != ' ')
      ++end;
    if (static_cast<uint32_t>(count) == kCommandLineMostWords) {
      VDK_LOG_WARN(foundation::OnlineLog(), "command line words after word {} ignored",
                   kCommandLineMostWords);
      break;
    }
    const uint32_t length = static_cast<uint32_t>(end - at);
    const uint32_t word = strings::NewCountedArray8(length + 1, 0, 0);
    if (word == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for a command line word");
      break;
    }
    vdk::guest::WriteString(word, std::string_view(kept).substr(at, length), length + 1);
    vector->words[static_cast<uint32_t>(count)] = word;
    ++count;
    at = end;
  }
  vdk::guest::Call<void(int32_t, uint32_t)>(entry, count, vector.address());
}

void RunMainWithCommandLine(uint32_t entry) {
  vdk::guest::Enter<"RunMainWithCommandLine">();
  LaunchWithCommandLine(entry);
  for (;;)
    foundation::FrameworkSleep(kSleepMilliseconds);
}

}  // namespace tavo::online::shared_objects
