// The renderer's store of the three floats the level settings give it.
#include "render/core/core_api.h"

namespace tavo::render::core {

void SetLevelSettingsTriple(float a, float b, float c) {
  vdk::guest::Enter<"SetLevelSettingsTriple">();
  LevelSettingsTriple& triple = *kLevelSettingsTriple;
  triple.value[0] = a;
  triple.value[1] = b;
  triple.value[2] = c;
}

}  // namespace tavo::render::core
