// The front-end value scripts read and the flag they set.
#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"

namespace tavo::frontend::menus {

uint32_t GetFrontEndValue() {
  vdk::guest::Enter<"GetFrontEndValue">();
  return *kRevisitActive != 0 ? uint32_t{*kRevisitWorld} : 0u;
}

void RequestFrontEndFlag() {
  vdk::guest::Enter<"RequestFrontEndFlag">();
  *kPromptSlot1 = 1;
}

}  // namespace tavo::frontend::menus
