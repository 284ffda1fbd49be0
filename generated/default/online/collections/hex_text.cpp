// Hexadecimal text of byte arrays and pooled buffers; the growable buffer append by reference.
#include "online/collections/hex_text.h"

#include <vdk/guest/guest.h>

#include "online/collections/string_conversions.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/hex_base64.h"
#include "online/foundation/text/memory.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"

namespace tavo::online::collections {
namespace {

using foundation::text::LoadByte;
using foundation::text::LoadWord;
using foundation::text::StoreByte;

constexpr char kLowerDigits[] = "0123456789abcdef";

// The block size of the text of n bytes (2n + 1), or 0 when it does not fit in 32 bits.
uint32_t HexTextSize(uint32_t n) {
  const uint64_t size = 2 * uint64_t{n} + 1;
  return size > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(size);
}

}  // namespace

uint32_t ByteArrayToHex(uint32_t array, uint32_t result) {
  vdk::guest::Enter<"ByteArrayToHex">();
  const auto& record = vdk::guest::At<core_runtime::ByteArrayRecord>(array);
  const uint32_t first = record.first;
  const uint32_t n = core_runtime::ByteArrayLength(record);
  // The old block goes after the bytes are read: they may lie inside it.
  const uint32_t old = LoadWord(result);
  foundation::text::StoreWord(result, 0);
  StringReserve(result, HexTextSize(n));
  const uint32_t chars = LoadWord(result);
  if (chars != 0) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t b = LoadByte(first + i);
      StoreByte(chars + 2 * i, static_cast<uint8_t>(kLowerDigits[b >> 4]));
      StoreByte(chars + 2 * i + 1, static_cast<uint8_t>(kLowerDigits[b & 0xF]));
    }
    StoreByte(chars + 2 * n, 0);
  }
  strings::FreeStringBuffer(old);
  return result;
}

uint32_t PooledBufferToHex(uint32_t result, uint32_t buffer) {
  vdk::guest::Enter<"PooledBufferToHex">();
  const auto& record = vdk::guest::At<foundation::PooledBufferView>(buffer);
  const uint32_t data = record.data;
  const uint32_t capacity = record.capacity;
  const uint32_t size = record.size;
  const uint32_t n = size < capacity ? size : capacity;
  strings::DuplicateString(result, foundation::EmptyStringLiteral());
  StringReserve(result, HexTextSize(n));
  const uint32_t chars = LoadWord(result);
  if (chars != 0 && n != 0) foundation::FormatBytes(data, chars, n);
  return result;
}

void ByteArrayTrace(uint32_t) {
  vdk::guest::Enter<"ByteArrayTrace">();
}

void GrowableBufferAppendAt(uint32_t buffer, uint32_t position, uint32_t count) {
  vdk::guest::Enter<"GrowableBufferAppendAt">();
  strings::GrowableBufferAppend(buffer, LoadWord(position), count);
}

}  // namespace tavo::online::collections
