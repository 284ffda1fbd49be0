// The renderer's store of the three floats the level settings give it.
#include "render/core/core_api.h"
#include "render/core/core_records.h"

namespace tavo::render::core {

void SetLevelSettingsTriple(float a, float b, float c) {
  vdk::guest::Enter<"SetLevelSettingsTriple">();
  LevelSettingsTriple& triple = *kLevelSettingsTriple;
  triple.value[0] = a;
  triple.value[1] = b;
  triple.value[2] = c;
}

void GetLevelSettingsTriple(vdk::GuestPtr<vdk::be_f32> a, vdk::GuestPtr<vdk::be_f32> b,
                            vdk::GuestPtr<vdk::be_f32> c) {
  vdk::guest::Enter<"GetLevelSettingsTriple">();
  const LevelSettingsTriple& triple = *kLevelSettingsTriple;
  *a = triple.value[0];
  *b = triple.value[1];
  *c = triple.value[2];
}

}  // namespace tavo::render::core
