// Writes a test image for the test title:
//   tavo_make_test_image <game data folder> [--exit-code=N] [--run-ms=N] [--crash]
// The folder is created when missing; the image goes to <folder>/default.xex.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "process/test_title/test_image.h"

namespace {

// from_chars takes neither a sign nor leading spaces and reports a value above 4294967295 as an
// error; the end check then refuses trailing characters. So "20" passes, while "", "-1", "20ms"
// and "4294967296" fail.
bool ParseNumber(std::string_view text, uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int Usage() {
  std::fprintf(stderr,
               "usage: tavo_make_test_image <game data folder> [--exit-code=N] [--run-ms=N] "
               "[--crash] [--full-size]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  tavo::test::TestImageOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--exit-code=")) {
      // 12 is the length of "--exit-code=", as 9 is that of "--run-ms=" below; a renamed option
      // needs its number changed too.
      if (!ParseNumber(argument.substr(12), options.exit_code)) return Usage();
    } else if (argument.starts_with("--run-ms=")) {
      if (!ParseNumber(argument.substr(9), options.run_milliseconds)) return Usage();
    } else if (argument == "--crash") {
      options.action = tavo::test::TestImageAction::kWriteHostNull;
    } else if (argument == "--full-size") {
      options.image_size = 0x00CE0000;  // the game's whole image range
    } else {
      return Usage();
    }
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  // A folder that already exists is no error, so the tool can run again on the same one; missing
  // parent folders are created too.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  tavo::test::WriteTestImage(folder / "default.xex", options);
  std::printf("%s\n", (folder / "default.xex").c_str());
  return 0;
}
