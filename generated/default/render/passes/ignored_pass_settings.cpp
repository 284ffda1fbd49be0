// The pass settings that script built-ins pass values to (a vector, two integers, or a vector, a
// float and an integer) whose bodies are empty: each returns at once, and the values are ignored.
#include <vdk/guest/guest.h>

#include "render/passes/passes_api.h"

namespace tavo::render::passes {
namespace {

// One body at the three entries (their callers pass arguments it ignores).
inline constexpr vdk::guest::Entry<0x821EC950, void()> kEmptyPassHook;
inline constexpr vdk::guest::EntrySet<kEmptyPassHook, 0x821EC960, 0x821EC968> kEmptyPassHooks;

}  // namespace

void EmptyPassHook() {
  vdk::guest::Enter(kEmptyPassHooks);
}
VDK_GUEST_FUNCTION(kEmptyPassHooks, EmptyPassHook);

}  // namespace tavo::render::passes
