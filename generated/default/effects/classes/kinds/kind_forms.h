// The register forms of the effect kinds' routines, which the instance table calls through the
// kind table: every kind's routines are registered with these signatures.
#pragma once

#include <cstdint>

namespace tavo::effects::classes {

// Setup: the kind, the new instance, the position and direction (four floats each), the four
// words the creator passed on, the material, the word kept at +0x10, four floats, the word kept at
// +0x24 and the element count. A nonzero low byte of the result accepts the instance.
using EffectKindSetupSignature =
    uint32_t(uint32_t kind, uint32_t instance, uint32_t position, uint32_t direction,
             uint32_t word_a, uint32_t word_b, uint32_t word_c, uint32_t word_d, uint32_t material,
             uint32_t word10, float f1, float f2, float f3, float f4, uint32_t word15,
             uint32_t count);
// Draw, Update1, Update2 and Update3: the instance.
using EffectKindRoutineSignature = void(uint32_t instance);
// BeginDraw and EndDraw: the pass's view transform.
using EffectKindBatchSignature = void(uint32_t view);

}  // namespace tavo::effects::classes
