// Strings holding secrets: wiped before they are freed.
#include "online/collections/secret_strings.h"

#include <cstring>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"

#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

}  // namespace

void WipeAndFreeStringBuffer(uint32_t chars) {
  if (chars == 0) return;
  const uint32_t count = At<vdk::be_u32>(chars - strings::kCountWordSize);
  for (uint32_t i = 0; i < count && At<uint8_t>(chars + i) != 0; ++i) {
    At<uint8_t>(chars + i) = 0;
  }
  strings::FreeStringBuffer(chars);
}

void SecretStringDestroy(uint32_t string) {
  WipeAndFreeStringBuffer(At<strings::FrameworkString>(string).chars);
}

void SecretStringAssignCStr(uint32_t string, uint32_t source) {
  const uint32_t old = At<strings::FrameworkString>(string).chars;
  if (source == old) return;
  strings::DuplicateString(string, source);
  WipeAndFreeStringBuffer(old);
}

void SecretStringAssign(uint32_t string, uint32_t other) {
  SecretStringAssignCStr(string, At<strings::FrameworkString>(other).chars);
}

void StringFromHostText(uint32_t string, std::string_view text) {
  At<strings::FrameworkString>(string).chars = 0;
  if (text.size() >= 0xFFFFFFFFu - strings::kCountWordSize) return;
  const uint32_t count = static_cast<uint32_t>(text.size()) + 1;
  const uint32_t block = core_runtime::FrameworkAllocate(count + strings::kCountWordSize,
                                                         core_runtime::AllocationCategory::kText);
  if (block == 0) return;
  At<vdk::be_u32>(block) = count;
  const uint32_t chars = block + strings::kCountWordSize;
  std::memcpy(vdk::guest::HostOf(chars), text.data(), text.size());
  At<uint8_t>(chars + count - 1) = 0;
  At<strings::FrameworkString>(string).chars = chars;
}

std::string HostTextOfString(uint32_t string, uint32_t limit) {
  const uint32_t chars = At<strings::FrameworkString>(string).chars;
  if (chars == 0) return {};
  uint32_t length = 0;
  while (length < limit && At<uint8_t>(chars + length) != 0)
    ++length;
  // Sized once: a text that grew by steps would leave copies of a secret in the buffers it
  // outgrew.
  std::string text(length, '\0');
  for (uint32_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(At<uint8_t>(chars + i));
  return text;
}

}  // namespace tavo::online::collections
