// Splitting a text into the token list.
#include "online/strings/text/token_list.h"

#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/memory.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::strings {
namespace {

using foundation::text::LoadByte;
using vdk::guest::At;

// The delimiter set as host bytes, cut at its terminator.
std::string ReadSet(uint32_t delimiters) {
  std::string set;
  if (delimiters == 0) return set;
  // A set longer than every byte value holds repeats; 256 characters bound the read.
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t c = LoadByte(delimiters + i);
    if (c == 0) break;
    set.push_back(static_cast<char>(c));
  }
  return set;
}

bool IsDelimiter(const std::string& set, uint8_t c) {
  return set.find(static_cast<char>(c)) != std::string::npos;
}

// Appends the tokens of `text` split at the characters of `set`.
void SplitAt(uint32_t list, uint32_t text, const std::string& set) {
  if (text == 0) return;
  uint32_t cursor = text;
  for (;;) {
    while (LoadByte(cursor) != 0 && IsDelimiter(set, LoadByte(cursor)))
      ++cursor;
    if (LoadByte(cursor) == 0) return;
    // The token's first character is taken without testing it against the set.
    uint32_t length = 1;
    while (LoadByte(cursor + length) != 0 && !IsDelimiter(set, LoadByte(cursor + length))) {
      ++length;
    }
    if (!TokenListAppend(list, cursor, length)) return;
    cursor += length;
  }
}

}  // namespace

uint32_t TokenListInit(uint32_t list, uint32_t text, uint32_t delimiters) {
  vdk::guest::Enter<"TokenListInit">();
  At<TokenList>(list).count = 0;
  TokenListSplit(list, text, delimiters);
  return list;
}

uint32_t TokenListInitChar(uint32_t list, uint32_t text, uint8_t delimiter) {
  vdk::guest::Enter<"TokenListInitChar">();
  At<TokenList>(list).count = 0;
  // The set {delimiter, terminator}: a zero delimiter is an empty set.
  SplitAt(list, text,
          delimiter == 0 ? std::string() : std::string(1, static_cast<char>(delimiter)));
  return list;
}

void TokenListSplit(uint32_t list, uint32_t text, uint32_t delimiters) {
  vdk::guest::Enter<"TokenListSplit">();
  SplitAt(list, text, ReadSet(delimiters));
}

bool TokenListAppend(uint32_t list, uint32_t first, uint32_t length) {
  vdk::guest::Enter<"TokenListAppend">();
  TokenList& record = At<TokenList>(list);
  const uint32_t count = record.count;
  if (count >= kTokenListSlots) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "token list {:#x} is full: token of {} characters refused", list, length);
    return false;
  }
  if (length > 0xFFFFFFFFu - 5) return false;
  const uint32_t block =
      core_runtime::FrameworkAllocate(length + 1 + 4, core_runtime::AllocationCategory::kText);
  if (block == 0) return false;
  foundation::text::StoreWord(block, length + 1);
  const uint32_t chars = block + kCountWordSize;
  vdk::crt::Memcpy(chars, first, length);
  foundation::text::StoreByte(chars + length, 0);
  record.tokens[count].chars = chars;
  record.count = count + 1;
  return true;
}

void TokenListDestroy(uint32_t list) {
  vdk::guest::Enter<"TokenListDestroy">();
  TokenList& record = At<TokenList>(list);
  const uint32_t count = record.count;
  for (uint32_t i = 0; i < count && i < kTokenListSlots; ++i) {
    const uint32_t chars = record.tokens[i].chars;
    if (chars != 0)
      core_runtime::FrameworkRelease(chars - kCountWordSize,
                                     core_runtime::AllocationCategory::kText);
  }
  record.count = 0;
}

}  // namespace tavo::online::strings
