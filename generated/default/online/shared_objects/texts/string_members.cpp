// String members of shared objects.
#include "online/shared_objects/texts/string_members.h"

#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>

#include "online/collections/secret_strings.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/text/c_string.h"
#include "online/shared_objects/shared_objects_text_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

std::string TextOf(uint32_t string) {
  const uint32_t chars = At<vdk::be_u32>(string);
  if (chars == 0) return {};
  return vdk::guest::ReadString(chars, foundation::StringLength(string));
}

}  // namespace

void AssignStringMember(uint32_t member, uint32_t chars) {
  if (At<vdk::be_u32>(member) == chars) return;
  strings::StringAssignCStr(member, chars);
}

uint32_t StringAppend(uint32_t string, uint32_t other) {
  vdk::guest::Enter<"StringAppend">();
  vdk::guest::StackLocal<vdk::be_u32> joined;
  collections::StringFromHostText(joined.address(), TextOf(string) + TextOf(other));
  strings::StringAssign(string, joined.address());
  strings::StringDestroy(joined.address());
  return string;
}

uint32_t StringFromByteArrayHex(uint32_t string, uint32_t array) {
  vdk::guest::Enter<"StringFromByteArrayHex">();
  constexpr char kDigits[] = "0123456789abcdef";
  const core_runtime::ByteArrayRecord& record = At<core_runtime::ByteArrayRecord>(array);
  const uint32_t first = record.first;
  const uint32_t last = record.last;
  std::string text;
  if (first != 0 && last > first && vdk::guest::HoldsBytes(first, last - first)) {
    text.reserve(2 * size_t{last - first});
    for (uint32_t at = first; at < last; ++at) {
      const uint8_t byte = At<uint8_t>(at);
      text.push_back(kDigits[byte >> 4]);
      text.push_back(kDigits[byte & 0xF]);
    }
  }
  collections::StringFromHostText(string, text);
  return string;
}

void SetStringMemberText(uint32_t object, uint32_t text) {
  vdk::guest::Enter<"SetStringMemberText">();
  AssignStringMember(object + 12, text);
}

void SetStringMember(uint32_t object, uint32_t other) {
  vdk::guest::Enter<"SetStringMember">();
  AssignStringMember(object + 8, At<vdk::be_u32>(other));
}

void ClearStringRecordArray(uint32_t holder) {
  vdk::guest::Enter<"ClearStringRecordArray">();
  StringRecordArrayHolder& record = At<StringRecordArrayHolder>(holder);
  record.count = 0;
  if (const uint32_t array = record.array; array != 0) {
    collections::DeleteStringRecords(array, collections::kStringRecordArrayForm | 1);
    record.array = 0;
  }
}

}  // namespace tavo::online::shared_objects
