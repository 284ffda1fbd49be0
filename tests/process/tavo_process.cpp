/*
 * Gives each run a temporary folder tree, starts the chosen program there with a prepared
 * environment, and turns its log file into level and message pairs that tests can search. Callers
 * put files into the data folder and adjust the arguments, environment and limits after
 * construction, because Start() reads them only when it is called. Files the child leaves behind
 * must be examined while the TavoRun still exists, since its destructor removes the whole tree.
 * The result owns its output and log, so it may outlive the run.
 */
#include "process/tavo_process.h"

#include <csignal>
#include <fstream>
#include <random>


namespace tavo::test {

namespace fs = std::filesystem;

namespace {

fs::path UniqueFolder() {
  std::random_device random;
  // The random number separates runs within one process, and the process id separates test
  // processes running at the same time.
  const fs::path folder =
      fs::temp_directory_path() / ("tavo_process_" + std::to_string(random()) + "_" +
                                   std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

// "[time] [category] [level] [source] message"
std::optional<TavoResult::LogLine> ParseLogLine(const std::string& line) {
  size_t position = 0;
  std::string fields[4];
  // Each pass takes one field and moves past its "] ". For "[12:00] [core] [error] [main] lost"
  // the first field ends at index 6 and the next starts at 8; the result is level "error" and
  // message "lost". Brackets after the fourth field stay in the message.
  for (std::string& field : fields) {
    if (position >= line.size() || line[position] != '[') return std::nullopt;
    const size_t end = line.find("] ", position);
    if (end == std::string::npos) return std::nullopt;
    field = line.substr(position + 1, end - position - 1);
    position = end + 2;
  }
  return TavoResult::LogLine{fields[2], line.substr(position)};
}

std::vector<TavoResult::LogLine> ReadLog(const fs::path& file) {
  std::vector<TavoResult::LogLine> log;
  for (const std::string& line : ReadLines(file)) {
    // Lines without the four fields, such as the further lines of a multi-line message, are
    // dropped, so no log query sees them.
    if (std::optional<TavoResult::LogLine> parsed = ParseLogLine(line)) log.push_back(*parsed);
  }
  return log;
}

const char* ProgramName(TavoProgram program) {
  switch (program) {
    case TavoProgram::kGame:
      return "tavo";
    case TavoProgram::kTestTitle:
      return "tavo_test_title";
    case TavoProgram::kEndToEndTitle:
      return "tavo_e2e_title";
  }
  return "tavo";
}

}  // namespace

std::vector<std::string> TavoResult::LogMessages() const {
  std::vector<std::string> messages;
  for (const LogLine& line : log) messages.push_back(line.message);
  return messages;
}

bool TavoResult::LogHasLine(std::string_view level, std::string_view message) const {
  for (const LogLine& line : log) {
    if (line.level == level && line.message == message) return true;
  }
  return false;
}

bool TavoResult::LogHasLinePrefix(std::string_view level, std::string_view prefix) const {
  for (const LogLine& line : log) {
    if (line.level == level && line.message.starts_with(prefix)) return true;
  }
  return false;
}

bool TavoResult::LogHasLevel(std::string_view level) const {
  for (const LogLine& line : log) {
    if (line.level == level) return true;
  }
  return false;
}

bool TavoResult::LogContains(std::string_view text) const {
  for (const LogLine& line : log) {
    if (line.message.find(text) != std::string::npos) return true;
  }
  return false;
}

bool TavoResult::LogInOrder(const std::vector<std::string>& texts) const {
  size_t next = 0;
  for (const LogLine& line : log) {
    // One log line advances at most one text, so two texts found in the same message still need
    // two lines. Other lines may come between, and an empty list is true.
    if (next < texts.size() && line.message.find(texts[next]) != std::string::npos) ++next;
  }
  return next == texts.size();
}

bool TavoResult::OutputHasLine(std::string_view text) const {
  size_t start = 0;
  // The bound includes size() so that an empty last line is compared too; the step past the final
  // end then makes start size() + 1 and ends the loop.
  while (start <= output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (std::string_view(output).substr(start, end - start) == text) return true;
    start = end + 1;
  }
  return false;
}

// The later paths are built from root_, so it must stay declared before them in the class: members
// are initialized in declaration order.
TavoRun::TavoRun(TavoProgram program)
    : program_(fs::path(TAVO_PROCESS_HOST_DIR) / ProgramName(program)),
      root_(UniqueFolder()),
      data_folder_(root_ / "game"),
      working_folder_(root_ / "work"),
      log_file_(root_ / "work" / "tavo.log") {
  fs::create_directories(data_folder_);
  fs::create_directories(working_folder_);
  environment["VDK_TEST_NO_MESSAGE_BOX"] = "1";
  environment["TAVO_NONINTRUSIVE"] = "1";
  environment["SDL_AUDIODRIVER"] = "dummy";
  // In sanitizer builds: the program's own fault handling must see SIGSEGV, and leaks are the
  // in-process tests' business (system libraries keep allocations until exit on purpose).
  environment["ASAN_OPTIONS"] = "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none. Callers can still replace this choice before Start().
  if (display == nullptr || *display == '\0') environment["SDL_VIDEODRIVER"] = "dummy";
  // The user folder of the run: its data root defaults below it.
  environment["HOME"] = root_.string();
  environment["XDG_DATA_HOME"] = (root_ / "share").string();
}

TavoRun::~TavoRun() {
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the test process.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

TavoResult TavoRun::Start() {
  ChildOptions options;
  options.arguments = {"--log_file=" + log_file_.string()};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.environment = environment;
  options.working_directory = working_folder_;
  // An image told to run for 60000 ms must therefore be ended by something else, such as a window
  // close, well before its own time is up.
  options.time_limit = std::chrono::seconds(60);
  fs::path program = program_;
  if (address_space_limit_kb) {
    // After the script, sh takes the program's path as $0 and the rest as "$@", so paths need no
    // quoting. exec replaces the shell, so the process id and any signal are the program's own; if
    // ulimit fails, && keeps the program from starting.
    options.arguments.insert(options.arguments.begin(),
                             {"-c", "ulimit -v " + std::to_string(*address_space_limit_kb) +
                                        " && exec \"$0\" \"$@\"",
                              program_.string()});
    program = "/bin/sh";
  }
  if (terminate_after_line) {
    // The log also goes to standard error as it is written; the log file is flushed later.
    options.on_output = [text = *terminate_after_line, sent = false](int pid,
                                                                     const std::string& output) mutable {
      // The flag keeps it to one SIGTERM, however often the callback finds the text.
      if (!sent && output.find(text) != std::string::npos) {
        kill(pid, SIGTERM);
        sent = true;
      }
    };
  }
  ChildResult child = RunChild(program, options);
  TavoResult result;
  result.exit_code = child.exit_code;
  result.output = std::move(child.output);
  // These markers go into the output because the result has no fields for them; tests search for
  // the exact text.
  if (child.timed_out) result.output += "\n(timed out)";
  if (child.signal != 0) result.output += "\n(signal " + std::to_string(child.signal) + ")";
  // Read only after the child has ended, when its log file is complete.
  result.log = ReadLog(log_file_);
  return result;
}

bool BuiltWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

}  // namespace tavo::test
