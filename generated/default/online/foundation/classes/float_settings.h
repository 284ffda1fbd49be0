// The float settings (classes_records.h): three small classes holding one float value, their
// tables in class_tables.h.
#pragma once

#include <cstdint>

#include "online/foundation/classes/class_tables.h"

namespace tavo::online::foundation {

// The default value of a float setting.
inline constexpr float kFloatSettingDefault = 0.0f;
// Table (kFloatSetting, kFloatSettingA or kFloatSettingB), flag 0, word 0, index none, two words
// 0, the default value.
uint32_t FloatSettingInit(uint32_t object, SmallClass variant);
float FloatSettingGet(uint32_t object);
void FloatSettingSet(uint32_t object, float value);

}  // namespace tavo::online::foundation
