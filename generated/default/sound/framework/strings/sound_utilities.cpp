// Small routines of the sound engine: vectors, id equality, string lengths, the wildcard
// character, and the trivial class-table accessors.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_records.h"
#include "sound/framework/strings/sound_utilities_api.h"

namespace tavo::sound::framework {

namespace {

// Guest memory keeps words in big-endian order; reading through be_u32 gives the value in host
// order.
uint32_t WordAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

void SoundVector3Set(vdk::GuestPtr<SoundVector3> vector, float x, float y, float z) {
  vdk::guest::Enter<"SoundVector3Set">();
  vector->x = x;
  vector->y = y;
  vector->z = z;
}

float SoundVector3Length(vdk::GuestPtr<SoundVector3> vector) {
  vdk::guest::Enter<"SoundVector3Length">();
  const float x = vector->x;
  const float y = vector->y;
  const float z = vector->z;
  // The order of the steps fixes the rounding: y*y is rounded to single first, then x*x and z*z
  // are each fused in with one rounding. Another order can change the last bit. For (3, 4, 0) the
  // sum goes 16, 25, 25 and the length is 5.
  float sum = y * y;
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(x, x, sum));
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(z, z, sum));
  return std::sqrt(sum);
}

uint32_t SoundVector3NotEqual(vdk::GuestPtr<SoundVector3> a, vdk::GuestPtr<SoundVector3> b) {
  vdk::guest::Enter<"SoundVector3NotEqual">();
  // Values are compared, not bits: 0.0 and -0.0 count as equal, while a vector holding a NaN
  // differs even from itself.
  if (static_cast<float>(a->x) != static_cast<float>(b->x)) return 1;
  if (static_cast<float>(a->y) != static_cast<float>(b->y)) return 1;
  if (static_cast<float>(a->z) != static_cast<float>(b->z)) return 1;
  return 0;
}

uint32_t SoundIdEquals(vdk::GuestPtr<SoundId> a, vdk::GuestPtr<SoundId> b) {
  vdk::guest::Enter<"SoundIdEquals">();
  return a->high == b->high && a->low == b->low ? 1 : 0;
}

uint32_t SoundStringLength(vdk::GuestPtr<SoundString> string) {
  vdk::guest::Enter<"SoundStringLength">();
  const uint32_t text = string->text;
  // No length is stored with the string, so each call scans the text again.
  return text == 0 ? 0 : vdk::crt::Strlen(text);
}

vdk::GuestPtr<SoundString> SoundStringFromText(vdk::GuestPtr<SoundString> string, uint32_t text,
                                               int32_t length) {
  vdk::guest::Enter<"SoundStringFromText">();
  // A negative length would make the block size wrap: it builds the empty string too.
  string->text = SoundEmptyBuffer();
  // The word already points at the shared buffer, so this return leaves a valid string. The word's
  // former content is neither read nor released, so the storage must not own a text yet.
  if (length <= 0) return string;
  SoundStringAssignCounted(string, text, static_cast<uint32_t>(length));
  return string;
}

void OverrideWildcardChar(uint32_t /*unused_a*/, uint32_t /*unused_b*/, uint32_t text_ref_ref) {
  vdk::guest::Enter<"OverrideWildcardChar">();
  // A stored '2' is sticky: later calls here leave it alone.
  if (*kSoundWildcardChar == '2') return;
  // Two loads reach the text: the argument gives the address of a word, and that word gives the
  // address of the text pointer. An empty text stores its zero terminator as the character.
  const uint32_t text = WordAt(WordAt(text_ref_ref));
  *kSoundWildcardChar = vdk::guest::At<uint8_t>(text);
}

void SoundNoOpMethod() {
  vdk::guest::Enter<"SoundNoOpMethod">();
}

uint32_t SoundObjectThirdWord(uint32_t object) {
  vdk::guest::Enter<"SoundObjectThirdWord">();
  // The names count words from 1, so the third word lies at byte 8 and word 28 at byte 108.
  return WordAt(object + 2 * 4);
}

uint32_t SoundObjectWord28(uint32_t object) {
  vdk::guest::Enter<"SoundObjectWord28">();
  return WordAt(object + 27 * 4);
}

uint32_t SoundObjectFirstWord(uint32_t object) {
  vdk::guest::Enter<"SoundObjectFirstWord">();
  return WordAt(object);
}

uint32_t SoundObjectWord5Address(uint32_t object) {
  vdk::guest::Enter<"SoundObjectWord5Address">();
  // Only the address is computed, here byte 16; the object is not read.
  return object + 4 * 4;
}

uint32_t SoundObjectWord16Address(uint32_t object) {
  vdk::guest::Enter<"SoundObjectWord16Address">();
  return object + 15 * 4;
}

uint32_t SoundObjectWord35Address(uint32_t object) {
  vdk::guest::Enter<"SoundObjectWord35Address">();
  return object + 34 * 4;
}

uint32_t SoundObjectNodeValue(uint32_t object) {
  vdk::guest::Enter<"SoundObjectNodeValue">();
  // The node's address is loaded from the object, but the node itself is not read; the result
  // points inside it.
  return WordAt(object) + kSoundTreeKeyOffset;
}

void SoundObjectStoreWord(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"SoundObjectStoreWord">();
  vdk::guest::At<vdk::be_u32>(object) = value;
}

void SoundObjectCopyWord(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"SoundObjectCopyWord">();
  vdk::guest::At<vdk::be_u32>(object) = WordAt(source);
}

}  // namespace tavo::sound::framework
