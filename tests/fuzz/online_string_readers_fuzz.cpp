// The framework's lower text readers over text from the input: argument splitting (the count, the
// fill of a vector of slots, the whole option line), the token list (split, then appended to past
// its 32 slots), hexadecimal text (to bytes and back; of byte arrays and pooled buffers) and the
// string conversions between 8-bit, UTF-8 and 16-bit text, invalid and surrogate input included.
// The first byte picks the reader, the rest is its text. Every input and output lies in a block of
// exactly its size in the checking heap; each result's terminator must lie inside its block, and
// where the input says what a result must be (the arguments and tokens worked out here, 2 x n
// digits for n bytes, the units of well-formed UTF-8) the result must be that.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/collections/hex_text.h"
#include "online/collections/string_conversions.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/hex_base64.h"
#include "online/strings/text/argument_splitting.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/token_list.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace col = tavo::online::collections;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

using Units = std::vector<uint16_t>;

constexpr uint32_t kTokenSlots = 32;
constexpr uint32_t kTokenListSize = 4 * kTokenSlots + 4;
constexpr uint32_t kTokenCountOffset = 4 * kTokenSlots;

// The arguments of an option line as the splitter is meant to take them: runs of spaces separate,
// a double quote keeps everything up to the next one (or the end) and both quotes are dropped.
std::vector<std::string> ModelArguments(const std::string& line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && line[i] == ' ')
      ++i;
    if (i >= n) break;
    std::string argument;
    while (i < n && line[i] != ' ') {
      if (line[i] == '"') {
        size_t close = i + 1;
        while (close < n && line[close] != '"')
          ++close;
        argument.append(line, i + 1, close - i - 1);
        i = close < n ? close + 1 : n;
      } else {
        argument.push_back(line[i++]);
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// The tokens of a text split at the characters of `set`, empty ones dropped.
std::vector<std::string> ModelTokens(const std::string& text, const std::string& set) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char c : text) {
    if (set.find(c) != std::string::npos) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// The UTF-16 units of well-formed UTF-8 of one to three bytes a character (no overlong form, no
// encoded surrogate); nothing for any other text.
std::optional<Units> ModelUtf8(const std::string& text) {
  Units units;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      units.push_back(b);
      ++i;
      continue;
    }
    size_t follow = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    uint32_t value = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
      value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
      value = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else {
      return std::nullopt;
    }
    for (size_t k = 1; k <= follow; ++k) {
      if (i + k >= text.size()) return std::nullopt;
      const auto c = static_cast<uint8_t>(text[i + k]);
      if (c < low || c > high) return std::nullopt;
      value = (value << 6) | (c & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    units.push_back(static_cast<uint16_t>(value));
    i += follow + 1;
  }
  return units;
}

void PutUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The UTF-8 of UTF-16 units: a pair is one character, a surrogate without its partner U+FFFD.
std::string ModelUtf16ToUtf8(const Units& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const uint16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      PutUtf8(0x10000 + ((uint32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      PutUtf8(0xFFFD, out);
    } else {
      PutUtf8(u, out);
    }
  }
  return out;
}

std::string ModelLatin1ToUtf8(const std::string& text) {
  std::string out;
  for (const char c : text)
    PutUtf8(static_cast<uint8_t>(c), out);
  return out;
}

std::string ModelHex(const std::string& bytes, const char* digits) {
  std::string out;
  for (const char c : bytes) {
    out.push_back(digits[static_cast<uint8_t>(c) >> 4]);
    out.push_back(digits[static_cast<uint8_t>(c) & 0xF]);
  }
  return out;
}

class OnlineStringReadersWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // One run of every reader first makes what the framework makes once (its allocator, the
  // constant texts), before a run counts the live blocks.
  OnlineStringReadersWorld() {
    WarmUp([&] {
      for (uint8_t reader = 0; reader < kReaders; ++reader) {
        const uint8_t input[] = {reader, 'a', ' ', '"', 'b', ',', 0xC3, 0xA9, 0xD8, 0x3D, 'c'};
        Run(input, sizeof input);
      }
    });
  }

  void Run(const uint8_t* data, size_t size) {
    if (size == 0) return;
    BeginRun();
    const uint8_t reader = data[0] % kReaders;
    const auto length = static_cast<uint32_t>(std::min<size_t>(size - 1, 4096));
    const std::string bytes(reinterpret_cast<const char*>(data + 1), length);
    const uint32_t text = Plant(bytes);
    switch (reader) {
      case 0:
        Arguments(text, bytes);
        break;
      case 1:
        Tokens(bytes);
        break;
      case 2:
        Hex(text, bytes);
        break;
      case 3:
        WideConversions(bytes);
        break;
      default:
        Utf8Conversions(text, bytes);
        break;
    }
    EndRun();
  }

 private:
  static constexpr uint8_t kReaders = 5;

  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  uint8_t Byte(uint32_t address) const { return vdk::mem::Load8(base(), address); }
  uint32_t Word(uint32_t address) const { return vdk::mem::Load32(base(), address); }
  uint32_t Strlen(uint32_t text, uint32_t limit) const {
    uint32_t n = 0;
    while (n < limit && Byte(text + n) != 0)
      ++n;
    return n;
  }
  std::string Read(uint32_t text, uint32_t limit) const {
    std::string out;
    for (uint32_t i = 0; i < limit && Byte(text + i) != 0; ++i)
      out.push_back(static_cast<char>(Byte(text + i)));
    return out;
  }
  // The bytes and a terminator, in a block of exactly that size.
  uint32_t Plant(const std::string& bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    const uint32_t block = Block(n + 1);
    for (uint32_t i = 0; i < n; ++i)
      vdk::mem::Store8(base(), block + i, static_cast<uint8_t>(bytes[i]));
    vdk::mem::Store8(base(), block + n, 0);
    return block;
  }
  // Big-endian units and a terminating unit, in a block of exactly that size.
  uint32_t PlantUnits(const Units& units) {
    const auto n = static_cast<uint32_t>(units.size());
    const uint32_t block = Block(2 * (n + 1));
    for (uint32_t i = 0; i < n; ++i)
      vdk::mem::Store16(base(), block + 2 * i, units[i]);
    vdk::mem::Store16(base(), block + 2 * n, 0);
    return block;
  }
  // The text of a counted 8-bit block (its count word in front): it must end inside the block.
  std::string CountedText(uint32_t chars, const char* what) const {
    const uint32_t count = Word(chars - 4);
    FuzzCheck(count != 0 && Strlen(chars, count) < count, what);
    return Read(chars, count);
  }
  // The units of a counted 16-bit block: they must end inside it.
  Units CountedUnits(uint32_t units, const char* what) const {
    const uint32_t count = Word(units - 4);
    Units out;
    uint32_t i = 0;
    for (; i < count && vdk::mem::Load16(base(), units + 2 * i) != 0; ++i)
      out.push_back(vdk::mem::Load16(base(), units + 2 * i));
    FuzzCheck(i < count, what);
    return out;
  }
  static std::string CutAtNul(const std::string& s) { return s.substr(0, s.find('\0')); }

  void Arguments(uint32_t text, const std::string& bytes) {
    const auto length = static_cast<int32_t>(bytes.size());
    // The count and the fill walk `length` bytes, terminators included.
    const std::vector<std::string> model = ModelArguments(bytes);
    const auto expected = static_cast<uint32_t>(std::max<size_t>(model.size(), 1));
    const uint32_t count = str::CountArguments(text, length);
    FuzzCheck(count == expected, "the argument count");
    FuzzCheck(str::CountArguments(text, -length - 1) == 1, "a negative length counts nothing");
    for (const uint32_t slots : {count, count / 2}) {
      const uint32_t vector = Block(4 * slots);
      const uint32_t written = str::SplitArgumentsFill(text, length, vector, slots);
      FuzzCheck(written == std::min(slots, count), "one argument a slot, within the slots");
      for (uint32_t i = 0; i < written; ++i) {
        const uint32_t chars = Word(vector + 4 * i);
        FuzzCheck(chars != 0, "an argument's block");
        const std::string argument = CountedText(chars, "an argument ends in its block");
        FuzzCheck(argument == CutAtNul(model.empty() ? std::string() : model[i]),
                  "the argument's text");
        str::FreeStringBuffer(chars);
      }
    }
    // The whole line stops at its first terminator.
    const std::vector<std::string> line = ModelArguments(CutAtNul(bytes));
    const uint32_t out = Block(8);
    str::SplitCommandLine(text, out, out + 4);
    const uint32_t vector = Word(out);
    const uint32_t line_count = Word(out + 4);
    FuzzCheck(vector != 0, "the argument vector");
    FuzzCheck(line_count == std::max<size_t>(line.size(), 1), "the line's argument count");
    FuzzCheck(Word(vector - 4) == line_count && Word(vector + 4 * line_count) == 0,
              "the vector's count and its closing slot");
    for (uint32_t i = 0; i < line_count; ++i) {
      const uint32_t chars = Word(vector + 4 * i);
      FuzzCheck(chars != 0, "a line argument's block");
      FuzzCheck(CountedText(chars, "a line argument ends in its block") ==
                    (line.empty() ? std::string() : line[i]),
                "the line argument's text");
    }
    str::FreeArgumentVector(vector);
  }

  void Tokens(const std::string& bytes) {
    // Up to five delimiter characters first (the set ends at a terminator among them), then the
    // text.
    const size_t set_length = bytes.empty() ? 0 : std::min<size_t>(bytes[0] & 7, 5);
    const size_t split = std::min(bytes.size(), 1 + set_length);
    const std::string set_bytes = bytes.substr(std::min<size_t>(bytes.size(), 1), split - 1);
    const std::string text_bytes = bytes.substr(split);
    const uint32_t set = Plant(set_bytes);
    const uint32_t text = Plant(text_bytes);
    const std::string text_cut = CutAtNul(text_bytes);
    const auto text_length = static_cast<uint32_t>(text_cut.size());
    const uint32_t list = Block(kTokenListSize);

    const auto expect_tokens = [&](const std::vector<std::string>& model, const char* what) {
      const uint32_t count = Word(list + kTokenCountOffset);
      FuzzCheck(count == std::min<size_t>(model.size(), kTokenSlots), what);
      for (uint32_t i = 0; i < count; ++i)
        FuzzCheck(CountedText(Word(list + 4 * i), "a token ends in its block") == model[i], what);
    };

    str::TokenListInit(list, text, set);
    expect_tokens(ModelTokens(text_cut, CutAtNul(set_bytes)), "the tokens of the set");
    // Appended to past its slots: every token after the 32nd is refused.
    for (uint32_t j = 0; j < 40; ++j) {
      const uint32_t before = Word(list + kTokenCountOffset);
      const uint32_t first = std::min(j, text_length);
      const uint32_t n = std::min(j % 5, text_length - first);
      const bool appended = str::TokenListAppend(list, text + first, n);
      const uint32_t after = Word(list + kTokenCountOffset);
      FuzzCheck(appended == (before < kTokenSlots), "a token past the slots is refused");
      FuzzCheck(after == before + (appended ? 1 : 0) && after <= kTokenSlots, "the count");
      if (appended) {
        FuzzCheck(CountedText(Word(list + 4 * before), "an appended token ends in its block") ==
                      text_cut.substr(first, n),
                  "the appended token");
      }
    }
    str::TokenListSplit(list, text, set);  // a full list takes nothing more
    FuzzCheck(Word(list + kTokenCountOffset) == kTokenSlots, "a full list stays full");
    for (uint32_t i = 0; i < kTokenSlots; ++i)
      CountedText(Word(list + 4 * i), "every token ends in its block");
    str::TokenListDestroy(list);
    FuzzCheck(Word(list + kTokenCountOffset) == 0, "an emptied list");

    const uint8_t delimiter = set_bytes.empty() ? 0 : static_cast<uint8_t>(set_bytes[0]);
    str::TokenListInitChar(list, text, delimiter);
    expect_tokens(
        ModelTokens(text_cut,
                    delimiter == 0 ? std::string() : std::string(1, static_cast<char>(delimiter))),
        "the tokens of one delimiter");
    str::TokenListDestroy(list);
  }

  void Hex(uint32_t text, const std::string& bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    const std::string upper = ModelHex(bytes, "0123456789ABCDEF");

    // Bytes to text, in a room that fits and in one a character short.
    const uint32_t room = Block(2 * n + 1);
    FuzzCheck(fnd::BytesToHex(text, n, room, 2 * n + 1) == 1, "a room that fits");
    FuzzCheck(Read(room, 2 * n + 1) == upper && Byte(room + 2 * n) == 0, "two digits a byte");
    const uint32_t short_room = Block(2 * n);
    FuzzCheck(fnd::BytesToHex(text, n, short_room, 2 * n) == 0, "a room one short");
    const uint32_t formatted = Block(2 * n + 1);
    FuzzCheck(fnd::FormatBytes(text, formatted, n) == 2 * n, "the per-byte form's length");
    if (n != 0) {  // no byte, nothing written
      FuzzCheck(Read(formatted, 2 * n + 1) == upper && Byte(formatted + 2 * n) == 0,
                "the per-byte form");
    }

    // Text to bytes: the input as hexadecimal text (up to its terminator), in a room of exactly
    // its pairs and in one a byte short; the digits' pairs are the bytes of the text made above.
    const std::string cut = CutAtNul(bytes);
    const auto pairs = static_cast<uint32_t>(cut.size() / 2);
    const uint32_t out = Block(pairs);
    FuzzCheck(fnd::HexToBytes(text, out, pairs) == 1, "the pairs fit");
    if (pairs != 0) {
      const uint32_t out_short = Block(pairs - 1);
      FuzzCheck(fnd::HexToBytes(text, out_short, pairs - 1) == 0, "a room a byte short");
    }
    const uint32_t back = Block(n);
    FuzzCheck(fnd::HexToBytes(room, back, n) == 1, "the text's pairs");
    for (uint32_t i = 0; i < n; ++i)
      FuzzCheck(Byte(back + i) == static_cast<uint8_t>(bytes[i]), "bytes to text and back");

    // A byte array's text (lower case) over the input's bytes; then over a reversed range.
    const uint32_t array = Block(20);
    vdk::mem::Store32(base(), array + 8, text);
    vdk::mem::Store32(base(), array + 12, text + n);
    const uint32_t result = Block(4);
    str::StringInitEmpty(result);
    col::ByteArrayToHex(array, result);
    FuzzCheck(Word(result) != 0 && Word(Word(result) - 4) == 2 * n + 1, "the array text's block");
    FuzzCheck(CountedText(Word(result), "the array's text ends in its block") ==
                  ModelHex(bytes, "0123456789abcdef"),
              "the array's text");
    vdk::mem::Store32(base(), array + 12, text - 1 - (n & 0xF));
    col::ByteArrayToHex(array, result);
    FuzzCheck(CountedText(Word(result), "an empty array's text").empty(), "a reversed range");
    str::StringDestroy(result);

    // A pooled buffer's text: its size cut to its capacity.
    const uint32_t capacity = n == 0 ? 0 : static_cast<uint8_t>(bytes[0]) % (n + 1);
    const uint32_t pooled = Block(20);
    vdk::mem::Store32(base(), pooled + 8, text);
    vdk::mem::Store32(base(), pooled + 12, n);
    vdk::mem::Store32(base(), pooled + 16, capacity);
    col::PooledBufferToHex(result, pooled);
    FuzzCheck(Word(result) != 0, "the pooled text's block");
    FuzzCheck(CountedText(Word(result), "the pooled text ends in its block") ==
                  upper.substr(0, 2 * std::min(n, capacity)),
              "the pooled text");
    str::StringDestroy(result);
  }

  void WideConversions(const std::string& bytes) {
    // The input as big-endian 16-bit units, up to the first zero unit.
    Units units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto u = static_cast<uint16_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                                           static_cast<uint8_t>(bytes[i + 1]));
      if (u == 0) break;
      units.push_back(u);
    }
    const uint32_t wide = PlantUnits(units);
    const std::string utf8 = ModelUtf16ToUtf8(units);
    const uint32_t string = Block(4);

    str::ConvertWideToString(string, wide);
    FuzzCheck(Word(string) != 0 &&
                  CountedText(Word(string), "a converted text ends in its block") == utf8,
              "16-bit text to 8-bit");
    // Over a string that holds a block: the old block goes, the text is the same.
    col::StringAssignWide(string, wide);
    FuzzCheck(CountedText(Word(string), "an assigned text ends in its block") == utf8,
              "a string assigned from 16-bit text");
    str::StringDestroy(string);
    str::WideTextToString(wide, string);
    FuzzCheck(CountedText(Word(string), "a measured text ends in its block") == utf8,
              "16-bit text to 8-bit, with room to spare");
    FuzzCheck(Word(Word(string) - 4) == utf8.size() + 2, "the measure and its spare byte");

    // The 8-bit form back to 16-bit text: the units of its UTF-8, a lone surrogate as U+FFFD.
    const uint32_t wide_string = Block(4);
    str::WideStringFromString(string, wide_string);
    FuzzCheck(Word(wide_string) != 0, "the 16-bit copy's block");
    const Units again = CountedUnits(Word(wide_string), "a 16-bit text ends in its block");
    FuzzCheck(ModelUtf16ToUtf8(again) == utf8, "8-bit text to 16-bit");
    str::WideStringDestroy(wide_string);
    str::StringDestroy(string);

    str::WideStringFromWideChars(wide_string, wide);
    FuzzCheck(CountedUnits(Word(wide_string), "a 16-bit copy ends in its block") == units,
              "a 16-bit copy");
    FuzzCheck(Word(Word(wide_string) - 4) == units.size() + 1, "a 16-bit copy's count");
    str::WideStringDestroy(wide_string);

    // The input's bytes as Latin-1 text, to UTF-8.
    const std::string latin1 = CutAtNul(bytes);
    const uint32_t text = Plant(latin1);
    str::StringFromLatin1(text, string);
    FuzzCheck(
        CountedText(Word(string), "a Latin-1 text ends in its block") == ModelLatin1ToUtf8(latin1),
        "Latin-1 to UTF-8");
    str::StringDestroy(string);
  }

  void Utf8Conversions(uint32_t text, const std::string& bytes) {
    const std::string cut = CutAtNul(bytes);
    const uint8_t knob = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);

    // UTF-8 to a 16-bit string: well-formed text only.
    const uint32_t wide = Block(4);
    col::WideStringFromUtf8(text, wide);
    const std::optional<Units> units = ModelUtf8(cut);
    if (!units.has_value()) {
      FuzzCheck(Word(wide) == 0, "text that is not well-formed gives no 16-bit string");
    } else {
      FuzzCheck(Word(wide) != 0, "a well-formed text's 16-bit string");
      FuzzCheck(Word(Word(wide) - 4) == units->size() + 2, "count + 1 units");
      FuzzCheck(CountedUnits(Word(wide), "the 16-bit string ends in its block") == *units,
                "the units of the text");
      str::WideStringDestroy(wide);
    }

    // The decoder into a room from the input: within the room, terminated there.
    const uint32_t maximum = knob % 40;
    const uint32_t room = Block(2 * maximum);
    const int32_t decoded = fnd::Utf8ToUtf16(text, room, maximum);
    FuzzCheck(decoded == -1 || (decoded >= 1 && static_cast<uint32_t>(decoded) <= maximum),
              "the units decoded fit the room");
    if (decoded >= 1) {
      FuzzCheck(vdk::mem::Load16(base(), room + 2 * (decoded - 1)) == 0,
                "the decoded text's terminator");
    }
    if (units.has_value() && maximum > units->size()) {
      FuzzCheck(decoded == static_cast<int32_t>(units->size() + 1), "a room that takes it all");
    }

    // The conversion buffer from the text as Latin-1, then again from its own characters.
    const uint32_t buffer = Block(8);
    vdk::mem::Store32(base(), buffer, 0);
    vdk::mem::Store32(base(), buffer + 4, 0);
    std::string expected = cut;
    for (int pass = 0; pass < 2; ++pass) {
      const uint32_t source = pass == 0 ? text : Word(buffer);
      const auto size = static_cast<uint32_t>(2 * expected.size() + 1);
      expected = ModelLatin1ToUtf8(expected);
      col::Utf8BufferAssignLatin1(buffer, source, knob & 1);
      FuzzCheck(Word(buffer) != 0 && Word(buffer + 4) == size && Word(Word(buffer) - 4) == size,
                "two bytes a character and a terminator");
      FuzzCheck(CountedText(Word(buffer), "the buffer's text ends in its block") == expected,
                "Latin-1 to UTF-8 in the buffer");
    }
    fnd::Utf8BufferDestroy(buffer);

    // A concatenation of the two halves and a search of the second half in the whole.
    const size_t half = cut.size() / 2;
    const uint32_t a = Plant(cut.substr(0, half));
    const uint32_t b = Plant(cut.substr(half));
    const uint32_t result = Block(4);
    col::StringConcatParts(result, a, static_cast<uint32_t>(half), b,
                           static_cast<uint32_t>(cut.size() - half));
    FuzzCheck(
        Word(result) != 0 && CountedText(Word(result), "a concatenation ends in its block") == cut,
        "the halves joined");
    const int32_t at = col::StringFindNoCase(result, b);
    FuzzCheck(cut.size() - half == 0 ? at == -1 : at >= 0 && static_cast<size_t>(at) <= half,
              "the second half found no later than its place");
    str::StringDestroy(result);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineStringReadersWorld>(data, size);
}
