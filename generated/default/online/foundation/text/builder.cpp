// TextBuilder: the framework's growable text.
#include "online/foundation/text/builder.h"

#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/text/memory.h"
#include "online/foundation/text/text_records.h"

namespace tavo::online::foundation {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

constexpr char kPrefix[] = "0x";
constexpr uint32_t kPrefixLength = 2;
constexpr uint32_t kMaxCapacity = 0xFFFFFFFFu - 4;  // with its size word, a block's size fits

uint32_t InlineBufferOf(uint32_t builder) {
  return builder + static_cast<uint32_t>(offsetof(TextBuilder, inline_buffer));
}

// Grows in steps of 1.5 x the capacity until `extra` more bytes and the NUL fit.
bool EnsureRoom(uint32_t builder, uint64_t extra) {
  auto& b = At<TextBuilder>(builder);
  const uint64_t needed = uint64_t{b.cursor - b.begin} + extra + 1;
  uint64_t capacity = b.capacity;
  if (needed <= capacity) return true;
  if (needed > kMaxCapacity) return false;
  while (capacity < needed)
    capacity += capacity / 2 + (capacity < 2 ? 1 : 0);
  if (capacity > kMaxCapacity) capacity = kMaxCapacity;
  return TextBuilderGrow(builder, static_cast<uint32_t>(capacity));
}

// Appends host text (no NUL inside), growing first.
bool AppendHostText(uint32_t builder, const std::string& text) {
  if (!EnsureRoom(builder, text.size())) return false;
  auto& b = At<TextBuilder>(builder);
  const uint32_t cursor = b.cursor;
  for (size_t i = 0; i < text.size(); ++i)
    text::StoreByte(cursor + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  text::StoreByte(cursor + static_cast<uint32_t>(text.size()), 0);
  b.cursor = cursor + static_cast<uint32_t>(text.size());
  return true;
}

std::string HexText(uint32_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

// The alternate form of the bits: the prefix (while on) and upper-case hexadecimal.
std::string AlternateForm(uint32_t builder, uint32_t bits) {
  const auto& b = At<TextBuilder>(builder);
  return (b.prefix_on != 0 ? std::string(kPrefix) : std::string()) + HexText(bits);
}

}  // namespace

uint32_t TextBuilderInit(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderInit">();
  auto& b = At<TextBuilder>(builder);
  b.begin = InlineBufferOf(builder);
  b.capacity = kTextBuilderInlineSize;
  b.cursor = InlineBufferOf(builder);
  b.inline_buffer[0] = 0;
  b.alternate_format = 0;
  b.prefix_on = 1;
  b.third_option = 1;
  return builder;
}

void TextBuilderDestroy(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderDestroy">();
  const uint32_t begin = At<TextBuilder>(builder).begin;
  if (begin != InlineBufferOf(builder))
    core_runtime::FrameworkRelease(begin - 4, AllocationCategory::kText);
}

uint32_t TextBuilderLength(uint32_t builder) {
  const auto& b = At<TextBuilder>(builder);
  return b.cursor - b.begin;
}

uint32_t TextBuilderText(uint32_t builder) {
  return At<TextBuilder>(builder).begin;
}

bool TextBuilderGrow(uint32_t builder, uint32_t capacity) {
  vdk::guest::Enter<"TextBuilderGrow">();
  auto& b = At<TextBuilder>(builder);
  const uint32_t length = b.cursor - b.begin;
  if (uint64_t{capacity} < uint64_t{length} + 1 || capacity > kMaxCapacity) return false;
  const uint32_t block = core_runtime::FrameworkAllocate(capacity + 4, AllocationCategory::kText);
  if (block == 0) return false;
  text::StoreWord(block, capacity);
  vdk::crt::Memcpy(block + 4, b.begin, length + 1);
  const uint32_t old = b.begin;
  b.begin = block + 4;
  b.capacity = capacity;
  b.cursor = block + 4 + length;
  if (old != InlineBufferOf(builder))
    core_runtime::FrameworkRelease(old - 4, AllocationCategory::kText);
  return true;
}

bool TextBuilderAppendString(uint32_t builder, uint32_t text) {
  vdk::guest::Enter<"TextBuilderAppendString">();
  if (text == 0) return true;
  const auto& b = At<TextBuilder>(builder);
  // A text inside the builder's own storage is taken first: growth releases that storage.
  if (text - b.begin < b.capacity) {
    return AppendHostText(builder, vdk::guest::ReadString(text, b.capacity));
  }
  const uint32_t length = vdk::crt::Strlen(text);
  if (!EnsureRoom(builder, length)) return false;
  auto& grown = At<TextBuilder>(builder);
  vdk::crt::Memmove(grown.cursor, text, length + 1);
  grown.cursor = grown.cursor + length;
  return true;
}

bool TextBuilderAppendUnsigned(uint32_t builder, uint32_t value) {
  vdk::guest::Enter<"TextBuilderAppendUnsigned">();
  return AppendHostText(builder, At<TextBuilder>(builder).alternate_format != 0
                                     ? AlternateForm(builder, value)
                                     : std::to_string(value));
}

bool TextBuilderAppendSigned(uint32_t builder, int32_t value) {
  vdk::guest::Enter<"TextBuilderAppendSigned">();
  return AppendHostText(builder, At<TextBuilder>(builder).alternate_format != 0
                                     ? AlternateForm(builder, static_cast<uint32_t>(value))
                                     : std::to_string(value));
}

void TextBuilderAppendPrefix(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderAppendPrefix">();
  auto& b = At<TextBuilder>(builder);
  if (b.prefix_on == 0) return;
  const uint32_t cursor = b.cursor;
  if (uint64_t{cursor - b.begin} + kPrefixLength + 1 > b.capacity) return;  // callers grow first
  text::StoreByte(cursor, static_cast<uint8_t>(kPrefix[0]));
  text::StoreByte(cursor + 1, static_cast<uint8_t>(kPrefix[1]));
  text::StoreByte(cursor + 2, 0);
  b.cursor = cursor + kPrefixLength;
}

void TextBuilderSetAlternateFormat(uint32_t builder) {
  At<TextBuilder>(builder).alternate_format = 1;
}
void TextBuilderClearAlternateFormat(uint32_t builder) {
  At<TextBuilder>(builder).alternate_format = 0;
}
void TextBuilderSetPrefix(uint32_t builder) {
  At<TextBuilder>(builder).prefix_on = 1;
}
void TextBuilderClearPrefix(uint32_t builder) {
  At<TextBuilder>(builder).prefix_on = 0;
}
void TextBuilderSetThirdOption(uint32_t builder) {
  At<TextBuilder>(builder).third_option = 1;
}
void TextBuilderClearThirdOption(uint32_t builder) {
  At<TextBuilder>(builder).third_option = 0;
}

}  // namespace tavo::online::foundation
