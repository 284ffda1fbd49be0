// Parameter combiners: one value made from a base value and the current values of input
// parameters, recomputed whenever an input or the base changes. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>

#include "sound/framework/tree/ordered_containers_records.h"

namespace tavo::sound::playback {

// An input: the value given when it was added, and its parameter.
struct CombinerInput {
  vdk::be_f32 value;
  vdk::be_u32 parameter;
};
VDK_RECORD_SIZE(CombinerInput, 8);
VDK_RECORD_OFFSET(CombinerInput, parameter, 4);

// The combiner (embedded in the objects that own it). The inputs map is keyed by the parameter's
// address (unsigned, unique); its 28-byte nodes hold the key at +16 and the CombinerInput at +20.
struct SoundParameterCombiner {
  vdk::be_u32 vtable;
  vdk::be_u32 owner;  // told the combined value
  framework::SoundOrderedContainer inputs;
  vdk::be_f32 base;
  vdk::be_f32 current;
  vdk::be_u8 flag;
  vdk::Pad<3> unused_33;
};
VDK_RECORD_SIZE(SoundParameterCombiner, 36);
VDK_RECORD_OFFSET(SoundParameterCombiner, owner, 4);
VDK_RECORD_OFFSET(SoundParameterCombiner, inputs, 8);
VDK_RECORD_OFFSET(SoundParameterCombiner, base, 24);
VDK_RECORD_OFFSET(SoundParameterCombiner, current, 28);
VDK_RECORD_OFFSET(SoundParameterCombiner, flag, 32);
inline constexpr uint32_t kCombinerInputNodeBytes = 28;

// The record a combiner reports its value with (type code 2: a float).
struct CombinedValueRecord {
  vdk::be_u32 type;
  vdk::be_f32 value;
};
VDK_RECORD_SIZE(CombinedValueRecord, 8);
VDK_RECORD_OFFSET(CombinedValueRecord, value, 4);
inline constexpr uint32_t kCombinedValueFloat = 2;
// The messages the owner receives: the sum's and the product's new value.
inline constexpr uint32_t kSumCombinerMessage = 10;
inline constexpr uint32_t kProductCombinerMessage = 16;

// The combiner classes' method tables in the image: the base's, the sum's, the product's. Slots 0
// to 2 are the parameter listener's (changed: recompute; destroyed: drop the input; read:
// nothing), 3 adds and 4 removes an input, 5 recomputes.
inline constexpr uint32_t kCombinerTableSlots = 6;
inline constexpr uint32_t kCombinerBaseTable = 0x8200D34C;
inline constexpr uint32_t kSumCombinerTable = 0x8200D6EC;
inline constexpr uint32_t kProductCombinerTable = 0x8200D708;
inline constexpr vdk::guest::ImageTable kCombinerBaseMethods{kCombinerBaseTable, 4,
                                                             kCombinerTableSlots};
inline constexpr vdk::guest::ImageTable kSumCombinerMethods{kSumCombinerTable, 4,
                                                            kCombinerTableSlots};
inline constexpr vdk::guest::ImageTable kProductCombinerMethods{kProductCombinerTable, 4,
                                                                kCombinerTableSlots};

inline constexpr vdk::guest::Method<3, void(uint32_t combiner, uint32_t parameter, float value)>
    kCombinerAddInputSlot;
inline constexpr vdk::guest::Method<4, void(uint32_t combiner, uint32_t parameter)>
    kCombinerRemoveInputSlot;
inline constexpr vdk::guest::Method<5, void(uint32_t combiner)> kCombinerRecomputeSlot;

}  // namespace tavo::sound::playback
