// Stand-ins for emitters other parts of the effects core build; each stops the program loudly.
#include <cstdio>
#include <cstdlib>

#include "effects/particles/dispatch/dispatch_pending.h"

namespace tavo::effects::particles {

namespace {
[[noreturn]] void Missing(const char* name) {
  // stderr is unbuffered, so the name is out before abort, which need not flush streams.
  std::fprintf(stderr, "effects: %s is not built in this build\n", name);
  std::abort();
}
}  // namespace

// The parameter list must match the declarations in dispatch_pending.h; a different one would
// define an overload and leave the dispatch table's reference unresolved at link.
#define TAVO_PENDING_EMITTER(Name)                 \
  void Name(uint32_t, uint32_t, uint32_t, float) { \
    Missing(#Name);                                \
  }
// Effect id 3 ends here through RunEmitter. A second definition of a listed name would clash at
// link.
TAVO_PENDING_EMITTER(EmitScatterWithCompanion)
TAVO_PENDING_EMITTER(EmitAxisFalloffCloud)
TAVO_PENDING_EMITTER(EmitFadingOrientedParticle)
TAVO_PENDING_EMITTER(EmitOrientedParticle)
TAVO_PENDING_EMITTER(EmitTransverseLine)
TAVO_PENDING_EMITTER(EmitRing)
TAVO_PENDING_EMITTER(EmitTrailSegment)
TAVO_PENDING_EMITTER(EmitBoxCloud)
TAVO_PENDING_EMITTER(EmitColumnBurst)
TAVO_PENDING_EMITTER(EmitOrbitingParticle)
TAVO_PENDING_EMITTER(EmitTimedDirectedParticle)
#undef TAVO_PENDING_EMITTER

}  // namespace tavo::effects::particles
