// TextBuilder: the framework's growable text.
#include "online/foundation/text/builder.h"

#include <cstring>
#include <string>
#include <type_traits>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/text/memory.h"
#include "online/foundation/text/number_digits.h"
#include "online/foundation/text/text_records.h"

namespace tavo::online::foundation {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

constexpr char kPrefix[] = "0x";
constexpr uint32_t kPrefixLength = 2;
constexpr uint32_t kMaxCapacity = 0xFFFFFFFFu - 4;  // with its capacity word, a block's size fits
// Room made before a number is written: 31 characters and the terminator.
constexpr uint32_t kNumberRoom = 32;
constexpr uint32_t kMaxNumberLength = kNumberRoom - 1;
// The allocation line the builder's blocks are tagged with.
constexpr uint32_t kBlockLine = 101;

constinit const FrameworkConstantText kRealFormat{"%f"};

uint32_t InlineBufferOf(uint32_t builder) {
  return builder + static_cast<uint32_t>(offsetof(TextBuilder, inline_buffer));
}

// The record at `builder`, translated once with the current guest base.
inline TextBuilder& RecordAt(uint8_t* base, uint32_t builder) {
  return *reinterpret_cast<TextBuilder*>(vdk::mem::Host(base, builder));
}

// True when guest [address, address + count) ends at or below the physical view: its host bytes
// are then at base + address (one compare, one add to the base already at hand); otherwise the
// caller takes the general path.
inline bool IsLow(uint32_t address, uint64_t count) {
  return uint64_t{address} + count <= vdk::mem::kPhysicalViewStart;
}

// The growth rule: while the capacity is below length + n, it grows by half of itself, in one
// move. False (nothing changed) when that capacity cannot be had.
[[gnu::noinline]] bool GrowFor(uint32_t builder, uint64_t needed) {
  if (needed > kMaxCapacity) return false;
  uint64_t capacity = At<TextBuilder>(builder).capacity;
  // A damaged capacity below 2 still advances.
  while (capacity < needed)
    capacity += capacity / 2 + (capacity < 2 ? 1 : 0);
  if (capacity > kMaxCapacity) capacity = kMaxCapacity;
  return TextBuilderGrow(builder, static_cast<uint32_t>(capacity));
}

inline bool MakeRoom(const TextBuilder& b, uint32_t builder, uint64_t n) {
  const uint64_t needed = uint64_t{b.cursor - b.begin} + n;
  if (needed <= b.capacity) [[likely]]
    return true;
  return GrowFor(builder, needed);
}

inline bool MakeRoom(uint32_t builder, uint64_t n) {
  return MakeRoom(At<TextBuilder>(builder), builder, n);
}

// Puts `length` characters (no NUL among them) and a terminator at the cursor, which must have
// the room, and moves the cursor onto the terminator.
void PutAtCursor(TextBuilder& b, const char* text, uint32_t length) {
  const uint32_t cursor = b.cursor;
  if (uint8_t* host = text::HostRange(cursor, uint64_t{length} + 1)) [[likely]] {
    std::memcpy(host, text, length);
    host[length] = 0;
  } else {
    text::StoreBytes(cursor, text, length);
    text::StoreByte(cursor + length, 0);
  }
  b.cursor = cursor + length;
}

// A number's text: the prefix (with `alternate`, while the prefix switch is on), then the
// hexadecimal bits (with `alternate`) or the decimal value, into `out` of the number room; the
// characters written. The prefix and the longest integer text (20 characters) fit the room.
template <typename Plain>
uint32_t FormatNumber(const TextBuilder& b, bool alternate, Plain plain, uint64_t bits, char* out) {
  if (!alternate) {
    if constexpr (std::is_signed_v<Plain>) {
      return text::SignedDecimal(plain, out);
    } else {
      return text::UnsignedDecimal(plain, out);
    }
  }
  uint32_t n = 0;
  if (b.prefix_on != 0) {
    std::memcpy(out, kPrefix, kPrefixLength);
    n = kPrefixLength;
  }
  return n + text::UpperHexadecimal(bits, out + n);
}

// Writes the number's text at the cursor after making room for 32 bytes: straight into the
// builder's storage when the room lies in one view, else through a host buffer. The general path
// of AppendNumberFast.
template <typename Plain>
[[gnu::noinline]] uint32_t AppendNumber(TextBuilder& b, uint32_t builder, bool alternate,
                                        Plain plain, uint64_t bits) {
  // Growth moves the text, not the builder record: `b` stays valid.
  if (!MakeRoom(b, builder, kNumberRoom)) return builder;
  const uint32_t cursor = b.cursor;
  if (uint8_t* host = text::HostRange(cursor, kNumberRoom)) [[likely]] {
    auto* out = reinterpret_cast<char*>(host);
    const uint32_t n = FormatNumber(b, alternate, plain, bits, out);
    out[n] = 0;
    b.cursor = cursor + n;
    return builder;
  }
  char out[kNumberRoom];
  PutAtCursor(b, out, FormatNumber(b, alternate, plain, bits, out));
  return builder;
}

// AppendNumber with the common case inline: the fields read once, the room already there and
// below the physical view, the plain decimal form written through one host pointer.
template <typename Plain>
inline uint32_t AppendNumberFast(uint32_t builder, bool alternate_switch, Plain plain,
                                 uint64_t bits) {
  uint8_t* const base = vdk::guest::Base();
  auto& b = RecordAt(base, builder);
  const bool alternate = alternate_switch || b.alternate_format != 0;
  const uint32_t cursor = b.cursor;
  const uint32_t used = cursor - b.begin;
  if (!alternate && uint64_t{used} + kNumberRoom <= b.capacity && IsLow(cursor, kNumberRoom))
      [[likely]] {
    auto* const out = reinterpret_cast<char*>(base + cursor);
    uint32_t n;
    if constexpr (std::is_signed_v<Plain>) {
      n = text::SignedDecimal(plain, out);
    } else {
      n = text::UnsignedDecimal(plain, out);
    }
    out[n] = 0;
    b.cursor = cursor + n;
    return builder;
  }
  return AppendNumber(b, builder, alternate, plain, bits);
}

template <typename Plain>
uint32_t AppendInteger(uint32_t builder, Plain plain, uint64_t bits) {
  return AppendNumberFast(builder, false, plain, bits);
}

// Appends one of the builder's fixed texts (its terminator included in N): one copy of a known
// size when the room lies in one view. The general path of AppendFixed.
template <size_t N>
[[gnu::noinline]] uint32_t AppendFixedGeneral(TextBuilder& b, uint32_t builder,
                                              const char (&text)[N]) {
  constexpr auto kLength = static_cast<uint32_t>(N - 1);
  if (!MakeRoom(b, builder, N)) return builder;
  const uint32_t cursor = b.cursor;
  if (uint8_t* host = text::HostRange(cursor, N)) [[likely]] {
    std::memcpy(host, text, N);
    b.cursor = cursor + kLength;
    return builder;
  }
  PutAtCursor(b, text, kLength);
  return builder;
}

// AppendFixedGeneral with the common case inline: the room already there and below the physical
// view, one copy of a known size through one host pointer.
template <size_t N>
inline uint32_t AppendFixedTo(uint8_t* base, TextBuilder& b, uint32_t builder,
                              const char (&text)[N]) {
  constexpr auto kLength = static_cast<uint32_t>(N - 1);
  const uint32_t cursor = b.cursor;
  if (uint64_t{cursor - b.begin} + N <= b.capacity && IsLow(cursor, N)) [[likely]] {
    std::memcpy(base + cursor, text, N);
    b.cursor = cursor + kLength;
    return builder;
  }
  return AppendFixedGeneral(b, builder, text);
}

template <size_t N>
inline uint32_t AppendFixed(uint32_t builder, const char (&text)[N]) {
  uint8_t* const base = vdk::guest::Base();
  return AppendFixedTo(base, RecordAt(base, builder), builder, text);
}

// The length of the guest C text, scanned in host memory up to its view's edge (across an edge
// through the C runtime's scan).
uint32_t TextLength(uint8_t* base, uint32_t text) {
  const uint64_t limit = text::BytesToViewEdge(text);
  const auto* host = vdk::mem::Host(base, text);
  if (const void* zero = std::memchr(host, 0, static_cast<size_t>(limit))) [[likely]]
    return static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - host);
  return vdk::crt::Strlen(text);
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
  b.bool_words = 1;
  return builder;
}

void TextBuilderDestroy(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderDestroy">();
  TextBuilderReleaseBlock(builder, At<TextBuilder>(builder).begin);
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
  const uint32_t block =
      core_runtime::FrameworkAllocate(capacity + 4, AllocationCategory::kText, kBlockLine);
  if (block == 0) return false;
  text::StoreWord(block, capacity);
  vdk::crt::Memcpy(block + 4, b.begin, length + 1);
  const uint32_t old = b.begin;
  b.begin = block + 4;
  b.capacity = capacity;
  b.cursor = block + 4 + length;
  TextBuilderReleaseBlock(builder, old);
  return true;
}

void TextBuilderReserve(uint32_t builder, uint32_t extra) {
  vdk::guest::Enter<"TextBuilderReserve">();
  MakeRoom(builder, extra);
}

void TextBuilderReleaseBlock(uint32_t builder, uint32_t block) {
  vdk::guest::Enter<"TextBuilderReleaseBlock">();
  if (block != InlineBufferOf(builder))
    core_runtime::FrameworkRelease(block - 4, AllocationCategory::kText);
}

void TextBuilderReset(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderReset">();
  TextBuilderReleaseBlock(builder, At<TextBuilder>(builder).begin);
  auto& b = At<TextBuilder>(builder);
  b.begin = InlineBufferOf(builder);
  b.cursor = InlineBufferOf(builder);
  b.capacity = kTextBuilderInlineSize;
  b.inline_buffer[0] = 0;
}

namespace {

// A text inside the builder's own storage is taken first: growth releases that storage.
[[gnu::noinline]] uint32_t AppendOwnText(uint32_t builder, uint32_t text) {
  const auto& b = At<TextBuilder>(builder);
  const std::string own = vdk::guest::ReadString(text, b.begin + b.capacity - text);
  if (!MakeRoom(builder, uint64_t{own.size()} + 1)) return builder;
  PutAtCursor(At<TextBuilder>(builder), own.data(), static_cast<uint32_t>(own.size()));
  return builder;
}

// The general path of TextBuilderAppendString for a text of `length` characters outside the
// builder's storage: growth first, then one host move when both ranges lie in one view.
[[gnu::noinline]] uint32_t AppendOtherText(uint32_t builder, uint32_t text, uint32_t length) {
  if (!MakeRoom(builder, uint64_t{length} + 1)) return builder;
  auto& grown = At<TextBuilder>(builder);
  const uint32_t cursor = grown.cursor;
  uint8_t* to = text::HostRange(cursor, uint64_t{length} + 1);
  const uint8_t* from = text::HostRange(text, uint64_t{length} + 1);
  if (to != nullptr && from != nullptr) [[likely]] {
    // The text starts outside the storage but may run into it up to the terminator.
    std::memmove(to, from, length + 1);
  } else {
    vdk::crt::Memmove(cursor, text, length + 1);
  }
  grown.cursor = cursor + length;
  return builder;
}

}  // namespace

uint32_t TextBuilderAppendString(uint32_t builder, uint32_t text) {
  vdk::guest::Enter<"TextBuilderAppendString">();
  uint8_t* const base = vdk::guest::Base();
  auto& b = RecordAt(base, builder);
  if (text == 0) return AppendFixedTo(base, b, builder, kTextBuilderNullText);
  const uint32_t begin = b.begin;
  const uint32_t capacity = b.capacity;
  if (text - begin < capacity) [[unlikely]]
    return AppendOwnText(builder, text);
  const uint32_t length = TextLength(base, text);
  const uint32_t cursor = b.cursor;
  // The text starts outside the storage but may run into it up to the terminator: a move.
  const uint64_t size = uint64_t{length} + 1;
  if (uint64_t{cursor - begin} + size <= capacity && IsLow(cursor, size) && IsLow(text, size))
      [[likely]] {
    std::memmove(base + cursor, base + text, size);
    b.cursor = cursor + length;
    return builder;
  }
  return AppendOtherText(builder, text, length);
}

uint32_t TextBuilderAppendStringRef(uint32_t builder, uint32_t string) {
  vdk::guest::Enter<"TextBuilderAppendStringRef">();
  return TextBuilderAppendString(builder, text::LoadWord(string));
}
VDK_GUEST_FUNCTION(kTextBuilderAppendStringRefEntry, TextBuilderAppendStringRef);

uint32_t TextBuilderAppendFixedText(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderAppendFixedText">();
  return AppendFixed(builder, kTextBuilderFixedText);
}
VDK_GUEST_FUNCTION(kTextBuilderAppendFixedTextEntry, TextBuilderAppendFixedText);

void TextBuilderAppendPrefix(uint32_t builder) {
  vdk::guest::Enter<"TextBuilderAppendPrefix">();
  auto& b = At<TextBuilder>(builder);
  if (b.prefix_on == 0) return;
  if (uint64_t{b.cursor - b.begin} + kPrefixLength + 1 > b.capacity) return;  // callers grow first
  PutAtCursor(b, kPrefix, kPrefixLength);
}

uint32_t TextBuilderAppendInteger(uint32_t builder, int32_t value) {
  vdk::guest::Enter<"TextBuilderAppendInteger">();
  return AppendInteger(builder, value, static_cast<uint32_t>(value));
}

uint32_t TextBuilderAppendIntegerAlt(uint32_t builder, uint32_t value) {
  vdk::guest::Enter<"TextBuilderAppendIntegerAlt">();
  return AppendInteger(builder, value, value);
}

uint32_t TextBuilderAppendPrefixed(uint32_t builder, uint32_t value) {
  vdk::guest::Enter<"TextBuilderAppendPrefixed">();
  return AppendNumberFast(builder, true, value, value);
}

uint32_t TextBuilderAppendInteger64(uint32_t builder, int64_t value) {
  vdk::guest::Enter<"TextBuilderAppendInteger64">();
  return AppendInteger(builder, value, static_cast<uint64_t>(value));
}

uint32_t TextBuilderAppendInteger64Alt(uint32_t builder, uint64_t value) {
  vdk::guest::Enter<"TextBuilderAppendInteger64Alt">();
  return AppendInteger(builder, value, value);
}

uint32_t TextBuilderAppendInteger64Ref(uint32_t builder, uint32_t value) {
  vdk::guest::Enter<"TextBuilderAppendInteger64Ref">();
  return TextBuilderAppendInteger64(
      builder, static_cast<int64_t>(vdk::mem::Load64(vdk::guest::Base(), value)));
}
VDK_GUEST_FUNCTION(kTextBuilderAppendInteger64RefEntry, TextBuilderAppendInteger64Ref);

uint32_t TextBuilderAppendReal(uint32_t builder, double value) {
  vdk::guest::Enter<"TextBuilderAppendReal">();
  const uint32_t format = kRealFormat.Address();
  if (format == 0 || !MakeRoom(builder, kNumberRoom)) return builder;
  auto& b = At<TextBuilder>(builder);
  const uint32_t cursor = b.cursor;
  // At most 31 characters; a longer text is cut there and terminated.
  const int32_t written = vdk::crt::Snprintf(cursor, kMaxNumberLength, format, {value});
  const uint32_t length = written < 0 || static_cast<uint32_t>(written) > kMaxNumberLength
                              ? kMaxNumberLength
                              : static_cast<uint32_t>(written);
  text::StoreByte(cursor + length, 0);
  b.cursor = cursor + length;
  return builder;
}

uint32_t TextBuilderAppendBool(uint32_t builder, uint32_t value) {
  vdk::guest::Enter<"TextBuilderAppendBool">();
  const uint8_t byte = static_cast<uint8_t>(value);
  uint8_t* const base = vdk::guest::Base();
  auto& b = RecordAt(base, builder);
  if (b.bool_words != 0) {
    return byte != 0 ? AppendFixedTo(base, b, builder, kTextBuilderTrueText)
                     : AppendFixedTo(base, b, builder, kTextBuilderFalseText);
  }
  return TextBuilderAppendIntegerAlt(builder, byte);
}

uint32_t TextBuilderAppendByte(uint32_t builder, uint32_t value) {
  vdk::guest::Enter<"TextBuilderAppendByte">();
  return TextBuilderAppendIntegerAlt(builder, value & 0xFFu);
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
  At<TextBuilder>(builder).bool_words = 1;
}
void TextBuilderClearThirdOption(uint32_t builder) {
  At<TextBuilder>(builder).bool_words = 0;
}

}  // namespace tavo::online::foundation
