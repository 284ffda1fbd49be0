// The front end's empty hook.
#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"

namespace tavo::frontend::menus {

// Passes 4096 to an empty routine: nothing happens.
void EmptyFrontEndHook() {
  vdk::guest::Enter(kEmptyFrontEndHook);
}
VDK_GUEST_FUNCTION(kEmptyFrontEndHook, EmptyFrontEndHook);

}  // namespace tavo::frontend::menus
