// The register forms of the kind routines that the instance table calls (owned by the instance
// table; to be replaced by its own names when they land).
#pragma once

#include <cstdint>

namespace tavo::effects::classes {

// A kind's set-up, as the instance creation calls it: the kind, the new instance, the addresses
// of the position and direction, the creation call's four words, its material, its word 9, its
// four floats (f1..f4), its word 14 and its word 15 (the element count of the kinds with arrays).
// A nonzero low byte of the result accepts the instance.
using EffectKindSetupSignature =
    uint32_t(uint32_t kind, uint32_t instance, uint32_t position, uint32_t direction,
             uint32_t word_a, uint32_t word_b, uint32_t word_c, uint32_t word_d, uint32_t material,
             uint32_t word9, float f1, float f2, float f3, float f4, uint32_t word14,
             uint32_t count);
// A kind's draw and update routines: r3 = the instance.
using EffectKindRoutineSignature = void(uint32_t instance);

}  // namespace tavo::effects::classes
