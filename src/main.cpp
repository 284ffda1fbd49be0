// Entry of the game executable: checks the game data root and the console image in it.
#include <filesystem>
#include <string>
#include <string_view>

#include <vdkruntime/logging.h>

#include "m2_trace.h"

namespace {

// Value of "--name=value" or "--name value"; empty when the flag is absent.
std::string FlagValue(int argc, char** argv, std::string_view name) {
  const std::string prefix = "--" + std::string(name);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == prefix && i + 1 < argc) return argv[i + 1];
    if (arg.size() > prefix.size() && arg.starts_with(prefix) && arg[prefix.size()] == '=') {
      return std::string(arg.substr(prefix.size() + 1));
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  tavo::InstallTraceProbes();
  const vdk::LogCategoryId core = vdk::RegisterLogCategory("core");
  const std::string root = FlagValue(argc, argv, "game_data_root");
  if (root.empty()) {
    VDK_LOG_ERROR(core, "--game_data_root was not provided.");
    return 1;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    VDK_LOG_ERROR(core, "--game_data_root does not exist: {}", root);
    return 1;
  }
  const std::filesystem::path image = std::filesystem::path(root) / "default.xex";
  if (!std::filesystem::is_regular_file(image, error)) {
    VDK_LOG_ERROR(core, "Entrypoint XEX not found: {}", image.string());
    return 1;
  }
  VDK_LOG_ERROR(core, "Loading the console image is not available in this build yet: {}",
                image.string());
  return 1;
}
