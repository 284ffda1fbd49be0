// TextValue, the held-text read and the byte sum of a text.
#include "online/collections/text_value.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/collections/collections_object_methods.h"
#include "online/collections/collections_objects_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/tagged_objects.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kSlots{kTextValueDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kTextValueClass{"TextValue", kSlots};

// Gives the address of the text field, not of its characters. The field is itself a string, so
// this address can go wherever a routine expects one; whoever needs the characters loads the word
// stored there.
uint32_t TextField(uint32_t object) {
  return object + offsetof(TextValueRecord, text);
}

}  // namespace

uint32_t TextValueTable() {
  return kTextValueClass.Table();
}

uint32_t TextValueInit(uint32_t object, uint32_t string) {
  vdk::guest::Enter<"TextValueInit">();
  At<TextValueRecord>(object).table = TextValueTable();
  // `string` is the address of a string field, so the pointer to its characters is loaded first.
  // The object is raw storage at this point, with no earlier text to release.
  strings::DuplicateString(TextField(object), At<vdk::be_u32>(string));
  At<TextValueRecord>(object).extra = 0;
  return object;
}

uint32_t TextValueCopy(uint32_t object, uint32_t other) {
  vdk::guest::Enter<"TextValueCopy">();
  // Going through TextValueInit is what leaves the other's extra word behind: only the address of
  // its text field is handed on.
  return TextValueInit(object, TextField(other));
}

uint32_t TextValueAssign(uint32_t object, uint32_t other) {
  vdk::guest::Enter<"TextValueAssign">();
  // The object is already constructed and may own a text, so the field is assigned here instead of
  // being filled as in TextValueInit. The extra word is reset even when both texts are equal.
  strings::StringAssign(TextField(object), TextField(other));
  At<TextValueRecord>(object).extra = 0;
  return object;
}

void TextValueDestroy(uint32_t object) {
  vdk::guest::Enter<"TextValueDestroy">();
  // The table is set back to this class's own before the members go, as C++ destructors do, so an
  // object of a derived class counts as a TextValue from here on.
  At<TextValueRecord>(object).table = TextValueTable();
  strings::StringDestroy(TextField(object));
  foundation::TableOnlyObjectReset(object);
}

uint32_t TextValueDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"TextValueDelete">();
  TextValueDestroy(object);
  // Destruction has already happened whatever the flags say; the flag decides only about the
  // storage. Once that is freed, the returned address must not be used.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kTextValueDeleteEntry, TextValueDelete);

uint32_t GetHeldText(uint32_t result, uint32_t object) {
  vdk::guest::Enter<"GetHeldText">();
  // Only the word at the text's offset is read, so an object of another class works as long as its
  // text lies at the same offset.
  strings::DuplicateString(result, At<vdk::be_u32>(TextField(object)));
  return result;
}

void StringByteSum(uint32_t out, uint32_t string) {
  vdk::guest::Enter<"StringByteSum">();
  vdk::guest::StackLocal<vdk::be_u32> copy;
  strings::DuplicateString(copy.address(), At<vdk::be_u32>(string));
  const uint32_t chars = *copy;
  uint8_t sum = 0;
  if (chars != 0) {
    // The copy's block holds exactly its text and terminator (its count word).
    const uint32_t length = strings::CountedBlockCount(chars);
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t c = At<vdk::be_u8>(chars + i);
      // The sum ends at the first zero byte, and the block's count bounds the loop.
      if (c == 0) break;
      // The cast back to a byte keeps the sum modulo 256: "zzz" is 3 * 122 = 366, which is stored
      // as 110.
      sum = static_cast<uint8_t>(sum + c);
    }
  }
  strings::StringDestroy(copy.address());
  At<vdk::be_u8>(out) = sum;
}

}  // namespace tavo::online::collections
