// The instruction handler lookups and the handler table of our own.
#include <vdk/guest/guest.h>

#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/handler_table_records.h"

namespace tavo::sound::script {

// The choice is made at compile time: with kImageHandlerTableAddress at 0, lookups read the table
// SetScriptHandler fills; a nonzero address would make them ignore those entries.
ScriptHandlerTableView ScriptHandlerTable() {
  if constexpr (kImageHandlerTableAddress != 0) {
    return {kImageHandlerTableAddress, kImageHandlerTableLength};
  }
  return {kOwnHandlerTable.address(), kOwnHandlerTableLength};
}

void SetScriptHandler(uint32_t code, uint32_t handler) {
  if (code < kOwnHandlerTableLength) kOwnHandlerTable[code] = handler;
}

void ClearScriptHandlers() {
  for (uint32_t code = 0; code < kOwnHandlerTableLength; ++code)
    kOwnHandlerTable[code] = 0;
}

uint32_t DefaultHandlerLookup(uint32_t code) {
  vdk::guest::Enter(kDefaultHandlerLookup);
  // The high half is dropped, so 0x00030005 and 5 both select entry 5, read at table.address + 20.
  const uint32_t index = code & 0xFFFF;
  const ScriptHandlerTableView table = ScriptHandlerTable();
  // Must precede the read below, which has no bounds check of its own.
  if (index >= table.count) return 0;
  return vdk::guest::At<vdk::be_u32>(table.address + 4 * index);
}
VDK_GUEST_FUNCTION(kDefaultHandlerLookup, DefaultHandlerLookup);

uint32_t ExtendedHandlerLookup(uint32_t code) {
  vdk::guest::Enter(kExtendedHandlerLookup);
  // Tested before the table, so an entry set there for code 101 has no effect through this lookup.
  if ((code & 0xFFFF) == kNewStringForwardCode) return kScriptOpNewStringForward.kAddress;
  return DefaultHandlerLookup(code);
}
VDK_GUEST_FUNCTION(kExtendedHandlerLookup, ExtendedHandlerLookup);

void SoundNoOpD() {
  vdk::guest::Enter(kSoundNoOpD);
}
VDK_GUEST_FUNCTION(kSoundNoOpD, SoundNoOpD);

}  // namespace tavo::sound::script
