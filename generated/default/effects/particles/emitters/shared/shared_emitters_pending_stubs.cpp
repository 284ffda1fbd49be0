// Stand-ins for functions of other shares the shared emitter calls, until their own land: each
// stops the program with a message.
#include <cstdio>
#include <cstdlib>

#include "effects/particles/emitters/shared/shared_emitter_call.h"

namespace tavo::effects::particles {

// Share D: the lights, screen effects, sound, delegated emitters and switches.
bool EmitSharedScreenEffect(const SharedEffectCall& call) {
  std::fprintf(stderr, "EmitSharedScreenEffect (id %u) is not built in this tree\n", call.id);
  std::abort();
}

}  // namespace tavo::effects::particles
