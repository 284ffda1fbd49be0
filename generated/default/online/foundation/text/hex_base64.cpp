// Hexadecimal and Base64 text of the framework.
#include "online/foundation/text/hex_base64.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/text/memory.h"

namespace tavo::online::foundation {
namespace {

using text::LoadByte;
using text::LoadUnit;
using text::LoadWord;
using text::StoreByte;
using text::StoreUnit;
using text::StoreWord;

// Turns bytes into hexadecimal or Base64 text and back, working directly on guest memory.
// BytesToHex and HexToBytes check the output size first, while the FormatBytes and HexToBytesN
// pairs take a count and rely on the caller for room. The W forms do the same with 16-bit
// characters. Base64 works in two calls: with an output of 0 the needed size is stored through
// `size_out`, and with a real output that same word is read as the room available. Encoding and
// decoding share one alphabet, whose reverse table is built at compile time.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The alphabet undone; characters outside it decode as 0.
constexpr std::array<uint8_t, 128> kBase64Reverse = [] {
  std::array<uint8_t, 128> table{};
  for (uint8_t i = 0; i < 64; ++i)
    table[static_cast<uint8_t>(kBase64Alphabet[i])] = i;
  return table;
}();
static_assert(kBase64Reverse['A'] == 0 && kBase64Reverse['/'] == 63 && kBase64Reverse['a'] == 26);

// Writes the bytes of a decoded group while room is left; false once a byte does not fit.
class BoundedOutput {
 public:
  BoundedOutput(uint32_t output, uint64_t room) : output_(output), room_(room) {}
  bool Put(uint8_t value) {
    if (written_ >= room_) return false;
    StoreByte(output_ + static_cast<uint32_t>(written_++), value);
    return true;
  }

 private:
  uint32_t output_;
  // 64 bits wide so that it can hold 1 << 32, the value Base64Decode passes when the caller gives
  // no limit.
  uint64_t room_;
  uint64_t written_ = 0;
};

}  // namespace

uint32_t BytesToHex(uint32_t bytes, uint32_t count, uint32_t output, uint32_t output_size) {
  vdk::guest::Enter<"BytesToHex">();
  // The sum is done in 64 bits: in 32 bits a count of 0x80000000 would double to 0 and an output
  // of one byte would pass.
  if (output_size < 2 * uint64_t{count} + 1) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = LoadByte(bytes + i);
    StoreByte(output + 2 * i, static_cast<uint8_t>(kHexDigits[b >> 4]));
    StoreByte(output + 2 * i + 1, static_cast<uint8_t>(kHexDigits[b & 0xF]));
  }
  StoreByte(output + 2 * count, 0);
  return 1;
}

uint32_t HexToBytes(uint32_t text, uint32_t output, uint32_t output_size) {
  vdk::guest::Enter<"HexToBytes">();
  // An odd last character is dropped, so "ABC" gives one byte.
  const uint32_t pairs = vdk::crt::Strlen(text) >> 1;
  if (output_size < pairs) return 0;
  const auto digit = [](uint8_t c) {
    const auto s = static_cast<int8_t>(c);
    // 'A' (0x41) minus 0x37 is 10. Characters are not checked, so the text has to use the
    // uppercase digits that BytesToHex writes.
    return s <= '9' ? s - 0x30 : s - 0x37;
  };
  for (uint32_t i = 0; i < pairs; ++i) {
    const int high = digit(LoadByte(text + 2 * i));
    const int low = digit(LoadByte(text + 2 * i + 1));
    StoreByte(output + i, static_cast<uint8_t>((high << 4) | low));
  }
  return 1;
}

uint32_t HexDigitValue(uint8_t c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  // Meant for '0' to '9'; other characters get no error, just their distance from '0' cut to a
  // byte.
  return static_cast<uint8_t>(c - 0x30);
}

uint32_t HexDigitValueW(uint16_t c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  return static_cast<uint8_t>(c - 0x30);
}

// No length is looked up, so `text` must hold 2 * count characters and `output` count bytes.
void HexToBytesN(uint32_t text, uint32_t output, uint32_t count) {
  vdk::guest::Enter<"HexToBytesN">();
  for (uint32_t i = 0; i < count; ++i) {
    StoreByte(output + i, static_cast<uint8_t>((HexDigitValue(LoadByte(text + 2 * i)) << 4) |
                                               HexDigitValue(LoadByte(text + 2 * i + 1))));
  }
}

void HexToBytesW(uint32_t text, uint32_t output, uint32_t count) {
  vdk::guest::Enter<"HexToBytesW">();
  for (uint32_t i = 0; i < count; ++i) {
    // Two characters of two bytes each make one output byte, so byte 1 is read from offsets 4 and
    // 6.
    StoreByte(output + i, static_cast<uint8_t>((HexDigitValueW(LoadUnit(text + 4 * i)) << 4) |
                                               HexDigitValueW(LoadUnit(text + 4 * i + 2))));
  }
}

// The output needs 2 * count + 1 bytes, and the result leaves out the terminator. A count of 0
// writes nothing, not even a terminator.
uint32_t FormatBytes(uint32_t bytes, uint32_t output, uint32_t count) {
  vdk::guest::Enter<"FormatBytes">();
  uint32_t total = 0;
  for (uint32_t i = 0; i < count; ++i, total += 2) {
    const uint8_t b = LoadByte(bytes + i);
    StoreByte(output + total, static_cast<uint8_t>(kHexDigits[b >> 4]));
    StoreByte(output + total + 1, static_cast<uint8_t>(kHexDigits[b & 0xF]));
    StoreByte(output + total + 2, 0);  // each byte's form ends with a terminator, as a print does
  }
  return total;
}

uint32_t FormatBytesW(uint32_t bytes, uint32_t output, uint32_t count) {
  vdk::guest::Enter<"FormatBytesW">();
  uint32_t total = 0;
  for (uint32_t i = 0; i < count; ++i, total += 2) {
    const uint8_t b = LoadByte(bytes + i);
    // `total` counts characters, so it is doubled for the byte offset; the output needs 4 * count
    // + 2 bytes.
    StoreUnit(output + 2 * total, static_cast<uint16_t>(kHexDigits[b >> 4]));
    StoreUnit(output + 2 * total + 2, static_cast<uint16_t>(kHexDigits[b & 0xF]));
    StoreUnit(output + 2 * total + 4, 0);
  }
  return total;
}

uint32_t Base64EncodedSize(uint32_t count) {
  // Rounds up to whole groups of three: 4 bytes make 2 groups, so 8 characters and a terminator,
  // 9. A size beyond 32 bits is reported as 0.
  const uint64_t size = 4 * ((uint64_t{count} + 2) / 3) + 1;
  return size > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(size);
}

void Base64Encode(uint32_t bytes, uint32_t count, uint32_t output, uint32_t size_out) {
  vdk::guest::Enter<"Base64Encode">();
  const uint32_t needed = Base64EncodedSize(count);
  if (output == 0) {
    if (size_out != 0) StoreWord(size_out, needed);
    return;
  }
  if (needed == 0) return;
  if (size_out != 0) {
    const uint32_t room = LoadWord(size_out);
    if (room < needed) {
      // Too little room leaves an empty text instead of a partial one, provided there is a byte
      // for the terminator.
      if (room != 0) StoreByte(output, 0);
      return;
    }
  }
  const auto put = [&](uint32_t at, uint32_t sextet) {
    StoreByte(output + at, static_cast<uint8_t>(kBase64Alphabet[sextet & 0x3F]));
  };
  uint32_t out = 0;
  uint32_t i = 0;
  // Written as a subtraction because i + 3 could wrap for counts near the 32-bit limit; i never
  // exceeds count.
  for (; count - i >= 3; i += 3, out += 4) {
    const uint32_t b0 = LoadByte(bytes + i), b1 = LoadByte(bytes + i + 1),
                   b2 = LoadByte(bytes + i + 2);
    // Three bytes are cut into four 6-bit values: 4D 61 6E gives 19, 22, 5 and 46, which is
    // "TWFu".
    put(out, b0 >> 2);
    put(out + 1, ((b0 & 3) << 4) | (b1 >> 4));
    put(out + 2, ((b1 & 0xF) << 2) | (b2 >> 6));
    put(out + 3, b2 & 0x3F);
  }
  const uint32_t rest = count - i;
  if (rest != 0) {
    const uint32_t b0 = LoadByte(bytes + i);
    // The missing byte counts as 0, so a lone 4D becomes "TQ==".
    const uint32_t b1 = rest == 2 ? LoadByte(bytes + i + 1) : 0;
    put(out, b0 >> 2);
    put(out + 1, ((b0 & 3) << 4) | (b1 >> 4));
    if (rest == 2) {
      put(out + 2, (b1 & 0xF) << 2);
    } else {
      StoreByte(output + out + 2, '=');
    }
    StoreByte(output + out + 3, '=');
    out += 4;
  }
  StoreByte(output + out, 0);
}

uint32_t Base64Decode(uint32_t text, uint32_t length, uint32_t output, uint32_t size_out) {
  vdk::guest::Enter<"Base64Decode">();
  uint32_t size = 0;
  if (length != 0) {
    // The arithmetic fits a `length` that counts the terminator: "TQ==" with its NUL is 5, giving
    // 3, and the two '=' bring it down to 1.
    size = ((length - 1) >> 2) * 3;
    for (uint32_t i = length - 1; i-- > 0 && LoadByte(text + i) == '=';) {
      // Keeps a text of nothing but padding from taking the size below 0.
      if (size == 0) break;
      --size;
    }
  }
  if (output == 0) {
    if (size_out != 0) StoreWord(size_out, size);
    return 1;
  }
  // The word at `size_out` is read as the room and not updated with the count written.
  BoundedOutput out(output, size_out != 0 ? LoadWord(size_out) : uint64_t{1} << 32);
  std::array<uint32_t, 4> group{};
  uint32_t k = 0;
  // A group of k values (the rest 0) gives k - 1 bytes: 3 for a full group.
  const auto flush = [&]() {
    for (uint32_t j = k; j < 4; ++j)
      group[j] = 0;
    const std::array<uint8_t, 3> decoded{
        static_cast<uint8_t>((group[0] << 2) | ((group[1] >> 4) & 3)),
        static_cast<uint8_t>((group[1] << 4) | ((group[2] >> 2) & 0xF)),
        static_cast<uint8_t>((group[2] << 6) + group[3])};
    for (uint32_t j = 0; j + 1 < k; ++j) {
      if (!out.Put(decoded[j])) return false;
    }
    k = 0;
    return true;
  };
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t c = LoadByte(text + i);
    // Decoding ends at the first '=', so whatever follows the padding is ignored.
    if (c == '=') break;
    // Has to come before the lookup, since the reverse table has 128 entries.
    if (c >= 0x80) return 0;
    group[k++] = kBase64Reverse[c];
    // When the room runs out the result is 0, but the bytes that did fit stay in the output.
    if (k == 4 && !flush()) return 0;
  }
  // A NUL counted in `length` after full groups decodes as a single value here, and a group of one
  // gives no bytes.
  if (k != 0 && !flush()) return 0;
  return 1;
}

}  // namespace tavo::online::foundation
