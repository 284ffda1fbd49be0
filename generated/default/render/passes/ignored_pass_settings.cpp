// The passes' empty routines: the pass settings that script built-ins pass values to (a vector,
// two integers, or a vector, a float and an integer), the hooks the node drawing, the renderer
// start-up and the scene drawing step call, and entries only the image's data reaches. Each
// returns at once; the values are ignored.
#include <vdk/guest/guest.h>

#include "render/passes/passes_api.h"

namespace tavo::render::passes {
namespace {

// One body at every entry (their callers pass arguments it ignores).
inline constexpr vdk::guest::Entry<0x821EC950, void()> kEmptyPassHook;
inline constexpr vdk::guest::EntrySet<kEmptyPassHook, 0x821EC960, 0x821EC968, 0x821E1968,
                                      0x821E1970, 0x821E1978, 0x821E1980, 0x821E21B0,
                                      0x821E65E8, 0x821E6BF0>
    kEmptyPassHooks;

}  // namespace

void EmptyPassHook() {
  vdk::guest::Enter(kEmptyPassHooks);
}
VDK_GUEST_FUNCTION(kEmptyPassHooks, EmptyPassHook);

}  // namespace tavo::render::passes
