// The register forms of the behaviour classes' start functions and the signatures of their
// constructors and element routines, as the factory and the teardown call them by address.
//
// Start functions take r3 = the object and the factory's arguments in one of five register forms:
//   A: r4 position, r5 second vector, r6 material word, f1 value
//   B: r4 position, r5 material word, f1 value
//   C: r4 position, r5 material word, r6 second vector, f1 value
//   D: r4 position, r5 second vector, r6 material word, f1 first float, f2 value
//   E: r4 position
// Constructors take r3 = the object's zero-filled storage and return the object in r3.
#pragma once

#include <cstdint>

namespace tavo::effects::behaviours {

// Register forms of the start functions (r3 = the object).
using StartFormA = void(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                        float value);
using StartFormB = void(uint32_t object, uint32_t position, uint32_t material, float value);
using StartFormC = void(uint32_t object, uint32_t position, uint32_t material, uint32_t second,
                        float value);
using StartFormD = void(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                        float first, float value);
using StartFormE = void(uint32_t object, uint32_t position);
// A constructor or element constructor: r3 = the storage; returns the object.
using BehaviourConstructor = uint32_t(uint32_t object);
// An element destructor: r3 = the element.
using ElementDestructor = void(uint32_t element);

}  // namespace tavo::effects::behaviours
