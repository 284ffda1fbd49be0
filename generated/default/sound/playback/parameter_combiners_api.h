// Parameter combiners: the base class (inputs, base value, recomputation through slot 5) and the
// sum and product combiners, which report their value to the owner.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

#include "sound/playback/parameter_combiners_records.h"

namespace tavo::sound::playback {

// The class operations only the combiners' method tables hold (own entries 2 to 7 of
// kSoundParameterMethods; the list is in sound/api/parameters_api.h).
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(2),
                                   void(uint32_t combiner, uint32_t parameter, float value)>
    kCombinerAddInput;
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(3),
                                   void(uint32_t combiner, uint32_t parameter)>
    kCombinerRemoveInput;
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(4),
                                   void(uint32_t combiner, uint32_t parameter)>
    kCombinerDropInput;
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(5),
                                   void(uint32_t combiner)>
    kCombinerRecomputeForward;
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(6),
                                   void(uint32_t combiner)>
    kSumCombinerRecompute;
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(7),
                                   void(uint32_t combiner)>
    kProductCombinerRecompute;

// The base: owner, empty inputs, base and current value = the initial value; returns it.
uint32_t SoundParameterCombinerConstruct(uint32_t combiner, uint32_t owner, float initial);
// Stops listening to every input (ascending parameter address) and destroys the map.
void SoundParameterCombinerDestruct(uint32_t combiner);
// Listens to the parameter and records it (a parameter already recorded keeps its first value);
// then recomputes.
void CombinerAddInput(uint32_t combiner, uint32_t parameter, float value);
// Stops listening, erases the input, recomputes.
void CombinerRemoveInput(uint32_t combiner, uint32_t parameter);
// Erases the input without unregistering (the parameter is going away), recomputes.
void CombinerDropInput(uint32_t combiner, uint32_t parameter);
// Stores the base value, recomputes.
void CombinerSetBaseValue(uint32_t combiner, float value);
// Slot 5 of the combiner.
void CombinerRecomputeForward(uint32_t combiner);

// The two classes: base construction with their start value, then their table.
uint32_t SumCombinerConstruct(uint32_t combiner, uint32_t owner);
uint32_t ProductCombinerConstruct(uint32_t combiner, uint32_t owner);
// Slot 5: current = base, then combined with each input's current value in ascending parameter
// order (single precision), then message 10 (sum) or 16 (product) to the owner's slot 1 with
// a CombinedValueRecord.
void SumCombinerRecompute(uint32_t combiner);
void ProductCombinerRecompute(uint32_t combiner);

}  // namespace tavo::sound::playback
