// The two searches of the input block's tables: key translation and console commands.
#include <vdkruntime/crt/memory_string.h>

#include "script/input/input_api.h"

namespace tavo::script::input {

namespace {

struct KeyTranslation {
  vdk::be_u16 key;
  vdk::be_u16 code;
};
VDK_RECORD_SIZE(KeyTranslation, 4);
constexpr uint16_t kTranslationEnd = 0xFFFF;
// The table comes with the image's data: a walk stops after this many entries even when the end
// marker is missing.
constexpr uint32_t kMaxTranslations = 0x10000;

constexpr uint32_t kConsoleCommandSize = 16;
// The command table is built from data; its count is read on every step as the search does, and
// no search runs past this many entries.
constexpr uint32_t kMaxConsoleCommands = 0x10000;

}  // namespace

uint16_t TranslateKeyCode(int16_t key) {
  vdk::guest::Enter<"TranslateKeyCode">();
  const uint32_t table = kPadReader->key_translation;
  const auto wanted = static_cast<uint16_t>(key);
  if (table == 0) return wanted;
  for (uint32_t i = 0; i < kMaxTranslations; ++i) {
    const KeyTranslation& entry = vdk::guest::At<KeyTranslation>(table + 4 * i);
    if (entry.key == kTranslationEnd) break;
    if (entry.key == wanted) return entry.code;
  }
  return wanted;
}

uint32_t FindConsoleCommand(uint32_t text) {
  vdk::guest::Enter<"FindConsoleCommand">();
  const InputBlock& block = *kInputBlock;
  uint32_t found = 0;
  for (uint32_t i = 0; i < block.command_count && i < kMaxConsoleCommands; ++i) {
    const uint32_t entry = block.commands + kConsoleCommandSize * i;
    const uint32_t name = vdk::guest::At<vdk::be_u32>(entry);
    if (name != 0 && vdk::crt::Stricmp(name, text) == 0) found = entry;
  }
  return found;
}

}  // namespace tavo::script::input
