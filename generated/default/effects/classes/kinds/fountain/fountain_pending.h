// What the spark burst and fountain kinds use of their neighbours in this subsystem before the
// owners' headers are in: the kind routine forms of the instance table.
#pragma once

#include <cstdint>

namespace tavo::effects::classes {

// A kind's set-up as the instance table calls it: r3 kind, r4 the new instance, r5 the position
// (four floats), r6 the direction (four floats), r7 to r10 four words of the creation call, then
// in the stack argument area the material and the creation's ninth word, f1 to f4, the
// creation's fourteenth word and the element count (the word at r1 + 0x8C). Returns 1 to accept
// the instance, 0 to refuse it.
using EffectKindSetup = uint32_t(uint32_t kind, uint32_t instance, uint32_t position,
                                 uint32_t direction, uint32_t word4, uint32_t word5,
                                 uint32_t word6, uint32_t word7, uint32_t material,
                                 uint32_t word9, float f1, float f2, float f3, float f4,
                                 uint32_t word14, uint32_t count);
// A kind's update or draw routine: r3 the instance.
using EffectKindRoutine = void(uint32_t instance);

}  // namespace tavo::effects::classes
