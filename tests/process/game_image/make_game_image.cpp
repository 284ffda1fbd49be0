// Writes the console image of the end-to-end runs:
//   tavo_make_game_image <game data folder>
// The folder is created when missing; the image goes to <folder>/default.xex, the loading
// screen's pictures to <folder>/loading/.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "process/game_image/game_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavo_make_game_image <game data folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  const std::filesystem::path image = folder / "default.xex";
  if (!tavo::test::WriteGameImage(image)) {
    std::fprintf(stderr, "cannot write %s\n", image.c_str());
    return 1;
  }
  if (!tavo::test::WriteLoadingScreenFiles(folder)) {
    std::fprintf(stderr, "cannot write the loading screen's pictures below %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s\n", image.c_str());
  return 0;
}
