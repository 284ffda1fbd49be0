// Value references: the boolean writer and reader dispatch on the reference's kind; a word is
// written and read here, a parameter through its own boolean operations.
#include <vdk/guest/guest.h>

#include "sound/framework/parameters/value_refs_api.h"

namespace tavo::sound::framework {

void InitLocalValueRef(ValueRefPtr reference) {
  vdk::guest::Enter(kInitLocalValueRef);
  reference->kind = kValueRefWord;
  // The target is an address inside this same record, so a bytewise copy would still point at the
  // original's inline word.
  reference->target = reference.Field(&ValueRef::inline_word).address();
  reference->inline_word = 0;
}
VDK_GUEST_FUNCTION(kInitLocalValueRef, InitLocalValueRef);

void BindValueRefToWord(ValueRefPtr reference, uint32_t word) {
  vdk::guest::Enter(kBindValueRefToWord);
  reference->kind = kValueRefWord;
  // Only the address is kept, so the word must outlive every use of the reference.
  reference->target = word;
}
VDK_GUEST_FUNCTION(kBindValueRefToWord, BindValueRefToWord);

void SetValueRefBool(ValueRefPtr reference, uint32_t value) {
  vdk::guest::Enter(kSetValueRefBool);
  const uint32_t kind = reference->kind;
  if (kind == kValueRefWord) {
    // The mask matches the byte store of the parameter branch: 0x100 stores 0 and reads back
    // false, 0x1FF stores 0xFF.
    vdk::guest::At<vdk::be_u32>(reference->target) = value & 0xFFu;
  } else if (kind == kValueRefParameter) {
    kSoundParameterSetBool(reference->target, value);
  }
}
VDK_GUEST_FUNCTION(kSetValueRefBool, SetValueRefBool);

uint32_t GetValueRefBool(ValueRefPtr reference) {
  vdk::guest::Enter(kGetValueRefBool);
  const uint32_t kind = reference->kind;
  if (kind == kValueRefWord) {
    return vdk::guest::At<vdk::be_u32>(reference->target) != 0 ? 1u : 0u;
  }
  if (kind == kValueRefParameter) {
    // The byte is loaded after the listeners return, so a store made by a read handler shows in
    // the result. Unlike the word branch, a stored 2 comes back as 2, not 1.
    return vdk::guest::At<vdk::be_u8>(kSoundParameterGetBoolPtr(reference->target));
  }
  return 0;
}
VDK_GUEST_FUNCTION(kGetValueRefBool, GetValueRefBool);

}  // namespace tavo::sound::framework
