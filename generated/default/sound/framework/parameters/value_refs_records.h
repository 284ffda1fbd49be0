// Value references: where a value is read or written, a plain word or a parameter object.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::framework {

// The kinds of place a value reference names; every other kind names nothing.
inline constexpr uint32_t kValueRefWord = 1;       // target: a 32-bit word
inline constexpr uint32_t kValueRefParameter = 2;  // target: a parameter object

// A value reference as callers place it on their stack. The readers and writers use only the
// kind and the target; a local reference points its target at its own inline word.
struct ValueRef {
  vdk::be_u32 kind;
  vdk::be_u32 target;
  vdk::be_u32 inline_word;
};
VDK_RECORD_SIZE(ValueRef, 12);
VDK_RECORD_OFFSET(ValueRef, target, 4);
VDK_RECORD_OFFSET(ValueRef, inline_word, 8);

}  // namespace tavo::sound::framework
