// The level names of the engine state block: the current name with its entry part, the next
// name, and the copy every setter shares, which keeps a name inside its 30-byte field.
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"

namespace tavo::engine::game {
namespace {

// The offset of the first `$` in the zero-terminated text of a field, or the field's size.
uint32_t FindSeparator(uint32_t text, uint32_t limit) {
  for (uint32_t i = 0; i < limit; ++i) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(text + i);
    if (c == 0) break;
    if (c == kEntrySeparator) return i;
  }
  return limit;
}

}  // namespace

// A name of 30 characters or more would run past the field into its neighbour: it is cut to
// the 29 characters the field holds. A name that runs into memory holding nothing (or starts
// there, as a null name does) ends where the memory does. The source is read before the field
// is written, so a copy of the field onto itself is harmless.
void CopyLevelName(uint32_t field, uint32_t source) {
  std::string name;
  for (uint32_t i = 0; i + 1 < kLevelNameFieldBytes; ++i) {
    if (!vdk::guest::HoldsBytes(source + i, 1)) break;
    const uint8_t c = vdk::guest::At<vdk::be_u8>(source + i);
    if (c == 0) break;
    name.push_back(static_cast<char>(c));
  }
  vdk::guest::WriteString(field, name, kLevelNameFieldBytes);
}

void SetCurrentLevelName(uint32_t name) {
  vdk::guest::Enter(kSetCurrentLevelName);
  const uint32_t current = kCurrentLevelNameField.address();
  CopyLevelName(current, name);
  const uint32_t first = FindSeparator(current, kLevelNameFieldBytes);
  if (first == kLevelNameFieldBytes) {
    *kEntryWordField = 0u;
  } else {
    vdk::guest::At<vdk::be_u8>(current + first) = 0;
    // The entry number N counts only once an entry word was set before.
    const uint32_t after_first = current + first + 1;
    uint32_t n = 0;
    if (*kEntryWordField != 0u) n = static_cast<uint32_t>(kParseDecimalInt(after_first));
    const uint32_t rest = kLevelNameFieldBytes - (first + 1);
    const uint32_t second = FindSeparator(after_first, rest);
    uint32_t m = 0;
    if (second != rest) m = static_cast<uint32_t>(kParseDecimalInt(after_first + second + 1));
    *kEntryWordField = (n << 16) | (m & 0xFFFFu);
  }
  CopyLevelName(kLevelNameMirror, current);
}
VDK_GUEST_FUNCTION(kSetCurrentLevelName, SetCurrentLevelName);

uint32_t GetNextLevelName() {
  vdk::guest::Enter(kGetNextLevelName);
  return kNextLevelNameField.address();
}
VDK_GUEST_FUNCTION(kGetNextLevelName, GetNextLevelName);

// The console build also passes a format and the name to a debug print that does nothing.
void SetNextLevelName(uint32_t name) {
  vdk::guest::Enter(kSetNextLevelName);
  CopyLevelName(kNextLevelNameField.address(), name);
}
VDK_GUEST_FUNCTION(kSetNextLevelName, SetNextLevelName);

void ClearNextLevelName() {
  vdk::guest::Enter(kClearNextLevelName);
  *kNextLevelNameField = 0;
}
VDK_GUEST_FUNCTION(kClearNextLevelName, ClearNextLevelName);

uint32_t HasNextLevelName() {
  vdk::guest::Enter(kHasNextLevelName);
  return *kNextLevelNameField != 0 ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kHasNextLevelName, HasNextLevelName);

}  // namespace tavo::engine::game
