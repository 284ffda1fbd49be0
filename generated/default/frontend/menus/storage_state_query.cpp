// The storage state a script reads.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"

namespace tavo::frontend::menus {

uint8_t GetStorageState() {
  vdk::guest::Enter<"GetStorageState">();
  // The storage routine behind listed save files is not built: listed or not, no state to give.
  return 0;
}

}  // namespace tavo::frontend::menus
