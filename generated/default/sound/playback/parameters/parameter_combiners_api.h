// Parameter combiners: the base class (inputs, base value, recomputation through slot 5) and the
// sum and product combiners, which report their value to the owner.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/playback/parameters/parameter_combiners_records.h"

namespace tavo::sound::playback {

// The sum and product classes (the emitter's two parameters): the base built with the image's
// 0.0 or 1.0 and the owner, then the class's table; return the combiner.
// also: SoundFloatParameterConstructB
inline constexpr vdk::guest::Entry<0x82171E60, uint32_t(uint32_t combiner, uint32_t owner)>
    kSumCombinerConstruct;
// also: SoundFloatParameterConstructA
inline constexpr vdk::guest::Entry<0x82171F50, uint32_t(uint32_t combiner, uint32_t owner)>
    kProductCombinerConstruct;
// Stops listening to every input (ascending parameter address) and destroys the map.
// also: SoundFloatParameterDestruct
inline constexpr vdk::guest::Entry<0x82170490, void(uint32_t combiner)>
    kSoundParameterCombinerDestruct;
// Stores the base value, recomputes. also: SoundFloatParameterSetBase
inline constexpr vdk::guest::Entry<0x8216F9C8, void(uint32_t combiner, float value)>
    kCombinerSetBaseValue;

// The base: owner, empty inputs, base and current value = the initial value; returns it.
uint32_t SoundParameterCombinerConstruct(uint32_t combiner, uint32_t owner, float initial);
void SoundParameterCombinerDestruct(uint32_t combiner);
// Listens to the parameter and records it (a parameter already recorded keeps its first value);
// then recomputes.
void CombinerAddInput(uint32_t combiner, uint32_t parameter, float value);
// Stops listening, erases the input, recomputes.
void CombinerRemoveInput(uint32_t combiner, uint32_t parameter);
// Erases the input without unregistering (the parameter is going away), recomputes.
void CombinerDropInput(uint32_t combiner, uint32_t parameter);
void CombinerSetBaseValue(uint32_t combiner, float value);
// Slot 5 of the combiner.
void CombinerRecomputeForward(uint32_t combiner);
// The read notice of an input: nothing (the combination reads the inputs itself).
void CombinerIgnoreRead(uint32_t combiner, uint32_t parameter);

uint32_t SumCombinerConstruct(uint32_t combiner, uint32_t owner);
uint32_t ProductCombinerConstruct(uint32_t combiner, uint32_t owner);
// Slot 5: current = base, then combined with each input's current value in ascending parameter
// order (single precision), then message 10 (sum) or 16 (product) to the owner's slot 1 with
// a CombinedValueRecord.
void SumCombinerRecompute(uint32_t combiner);
void ProductCombinerRecompute(uint32_t combiner);

}  // namespace tavo::sound::playback
