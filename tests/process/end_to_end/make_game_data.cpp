// tavo_make_game_data <dir> [--plant=boot_order|level_data|unload] [--retail-form]
// Writes everything an end-to-end run of the game reads into <dir>: the console image
// (<dir>/default.xex) and the data set (settings file, game-data file, the levels' folders with
// their level data, mesh and texture, the third level's folder, the renderer's shader caches).
// Prints nothing on success; on failure an error line on standard error and exit code 1 (2 for a
// wrong command line). --plant writes one planted fault (end_to_end/planted_faults.h);
// --retail-form stores the image as a player's copy off the disc stores it: encrypted under the
// retail key and normal-compressed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "end_to_end/planted_faults.h"
#include "process/game_data/asset_level_set.h"
#include "process/game_data/fourth_level.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/intro_movie.h"
#include "process/game_data/level_data_set.h"
#include "process/game_data/shader_caches.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_sound.h"
#include "process/game_data/third_level_surfaces.h"
#include "process/game_data/title_level.h"
#include "process/game_image/game_image.h"

namespace {

namespace fs = std::filesystem;
namespace layout = tavo::test::game_data;
namespace planted = tavo::test::planted;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tavo_make_game_data: %s\n", message.c_str());
  return kFailed;
}

// The game's console image, or one whose entry point is a planted fault's entry routine.
bool WriteImage(const fs::path& path, std::optional<uint32_t> entry,
                tavo::test::GameImageForm form) {
  return tavo::test::WriteGameImage(path, form, entry.value_or(tavo::test::kGameImageEntry));
}

// Each level's mesh and texture in its folder (the level data holds each level's script itself).
std::string WriteMeshesAndTextures(const fs::path& dir) {
  for (uint32_t i = 0; i < layout::kLevelCount; ++i) {
    const layout::Level& level = layout::kLevels[i];
    const fs::path mesh = dir / layout::LevelAssetPath(level, level.mesh_file);
    if (!layout::WriteLevelMesh(mesh, i + 1)) return "cannot write " + mesh.string();
    const fs::path texture = dir / layout::LevelAssetPath(level, level.texture_file);
    if (!layout::WriteLevelTexture(texture, i + 1)) return "cannot write " + texture.string();
  }
  return {};
}

// The next level's level file cut to half its length: its records end in the middle.
std::string BreakLevelFile(const fs::path& dir) {
  std::string relative = layout::LevelFilePath(layout::kNextLevel);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const fs::path file = dir / relative;
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  if (error) return "no level file to break at " + file.string() + ": " + error.message();
  fs::resize_file(file, size / 2, error);
  if (error) return "cannot cut " + file.string() + ": " + error.message();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> dir;
  std::optional<planted::Fault> fault;
  tavo::test::GameImageForm form = tavo::test::GameImageForm::kPlain;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--retail-form") {
      form = tavo::test::GameImageForm::kRetail;
    } else if (argument.starts_with("--plant=")) {
      fault = planted::FaultNamed(argument.substr(8));
      if (!fault) {
        std::fprintf(stderr, "tavo_make_game_data: unknown fault \"%s\"\n", argv[i] + 8);
        return kUsage;
      }
    } else if (!argument.starts_with("-") && !dir) {
      dir = fs::path(argument);
    } else {
      dir.reset();
      break;
    }
  }
  if (!dir) {
    std::fprintf(stderr,
                 "usage: tavo_make_game_data <dir> [--plant=boot_order|level_data|unload] "
                 "[--retail-form]\n");
    return kUsage;
  }
  std::error_code error;
  fs::create_directories(*dir, error);
  if (error) return Fail("cannot create " + dir->string() + ": " + error.message());

  std::optional<uint32_t> entry;
  if (fault == planted::Fault::kBootOrder) entry = planted::kBootOrderEntry;
  if (fault == planted::Fault::kUnload) entry = planted::kSkippedUnloadEntry;
  const fs::path image = *dir / "default.xex";
  if (!WriteImage(image, entry, form)) return Fail("cannot write " + image.string());
  if (!tavo::test::WriteLoadingScreenFiles(*dir)) {
    return Fail("cannot write the loading screen's pictures below " + dir->string());
  }

  std::string data_error;
  if (!layout::WriteLevelDataSet(*dir, &data_error)) return Fail(data_error);
  if (const std::string assets = WriteMeshesAndTextures(*dir); !assets.empty()) return Fail(assets);
  if (!layout::WriteThirdLevel(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteFourthLevel(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteThirdLevelSound(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteThirdLevelSurfaces(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteTitleLevel(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteIntroMovie(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteIntroSubtitles(*dir, &data_error)) return Fail(data_error);
  if (!layout::WriteShaderCaches(*dir, &data_error)) return Fail(data_error);

  if (fault == planted::Fault::kLevelData) {
    if (const std::string broken = BreakLevelFile(*dir); !broken.empty()) return Fail(broken);
  }
  return 0;
}
