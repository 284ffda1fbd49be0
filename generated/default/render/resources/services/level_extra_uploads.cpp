// Whether the current level takes the render-parameter slots' extra uploads: not when its name
// contains either of the image's two level-name texts.
#include <string>

#include <vdk/guest/guest.h>

#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "render/resources/render_conditions_api.h"
#include "render/resources/render_conditions_records.h"

namespace tavo::render::resources {

uint32_t LevelAllowsExtraUploads() {
  vdk::guest::Enter<"LevelAllowsExtraUploads">();
  const std::string level = vdk::guest::ReadString(engine::game::kCurrentLevelName, kLevelNameLength);
  for (uint32_t i = 0; i < kExtraUploadTextCount; ++i) {
    const std::string text =
        vdk::guest::ReadString(kExtraUploadLevelTexts + i * kExtraUploadTextCapacity,
                               kExtraUploadTextCapacity - 1);
    if (level.find(text) != std::string::npos) return 0;
  }
  return 1;
}

}  // namespace tavo::render::resources
