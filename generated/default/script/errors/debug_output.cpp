// The engine's report printers: compiled out of this build, so each returns at once.
#include "script/errors/errors_api.h"
#include "script/errors/errors_internal.h"

namespace tavo::script::errors {

void DebugOutputString(uint32_t /*text*/) {
  vdk::guest::Enter(kDebugOutputString);
}
VDK_GUEST_FUNCTION(kDebugOutputString, DebugOutputString);

void DebugPrint(uint32_t /*text*/) {
  vdk::guest::Enter<"DebugPrint">();
}

void DebugPrintWithValue(uint32_t /*text*/, uint32_t /*value*/) {
  vdk::guest::Enter<"DebugPrintWithValue">();
}

// Reached only through function tables of the game's data.
void DebugStubA() {
  vdk::guest::Enter<"DebugStubA">();
}
void DebugStubB() {
  vdk::guest::Enter<"DebugStubB">();
}
void DebugStubC() {
  vdk::guest::Enter<"DebugStubC">();
}
void DebugStubD() {
  vdk::guest::Enter<"DebugStubD">();
}

}  // namespace tavo::script::errors
