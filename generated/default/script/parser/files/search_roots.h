// The two search roots the script file locator falls back on, and the settings block accessors.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// Copies the two guest texts into the roots; a text too long for a root (127 characters) leaves
// that root empty.
void SetSearchRoots(uint32_t a, uint32_t b);
uint32_t GetSearchRootA();  // guest address of the root's text
uint32_t GetSearchRootB();
uint32_t HasSearchRootA();  // 1 when the root is not empty
uint32_t HasSearchRootB();

// intSettings[i]; an index outside 0..3 gives 0.
int32_t GetIntSetting(vdk::GuestPtr<SettingsBlock> block, int32_t i);
// floatSettings[i] truncated toward zero to 64 bits (saturating, NaN the smallest), low 32 bits;
// an index outside 0..2 gives 0.
int32_t GetFloatSettingAsInt(vdk::GuestPtr<SettingsBlock> block, int32_t i);

}  // namespace tavo::script::parser
