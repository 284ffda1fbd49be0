// The online framework's text operations that the text readers hand their results to: the UTF-8
// conversion buffer (built from 8-bit text, read back into Latin-1, cut), the code-page
// conversions through the platform, hexadecimal with explicit counts, character classes and digit
// values, the C-string scans, the bounded text buffer's appends, the text builder's appends and
// the string source's reads of a text from the input. Every source and destination is a block of
// exactly its size in the checking heap, so a write past one is caught; results stay within the
// capacities given and agree with what the input says.
#include <algorithm>
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/core_runtime/text/buffer_format.h"
#include "online/foundation/buffers/stream_copy.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/char_number.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/hex_base64.h"
#include "online/foundation/text/text_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;

uint32_t DigitOf(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

class OnlineConversionWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // One run first makes what the framework makes once (its allocator, the constant texts), before
  // a run counts the live blocks.
  OnlineConversionWorld() {
    static constexpr uint8_t kWarmUp[] =
        "\x40\x17"
        "caf\xc3\xa9 0123ABCD \"quoted\"";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    // The first two bytes pick capacities and counts; the rest is the text, terminated.
    const uint8_t room = size > 0 ? data[0] : 0;
    const uint8_t count = size > 1 ? data[1] : 0;
    const size_t start = std::min<size_t>(size, 2);
    const auto length = static_cast<uint32_t>(std::min<size_t>(size - start, 4096));
    const uint8_t* bytes = data + start;
    const uint32_t text = tavo::fuzz::PlantText(blocks_, bytes, length);
    const uint32_t text_length = Strlen(text, length);

    ConversionBuffer(text, text_length, room);
    CodePages(text, room, count);
    Hex(bytes, length, count);
    Characters(bytes, length);
    Scans(text, text_length, bytes, length);
    BoundedAppends(text, text_length, room);
    Builder(text, text_length, count);
    Source(text, text_length, count);

    EndRun();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  uint32_t Strlen(uint32_t text, uint32_t limit) const {
    uint32_t n = 0;
    while (n < limit && vdk::mem::Load8(base(), text + n) != 0)
      ++n;
    return n;
  }

  void ConversionBuffer(uint32_t text, uint32_t text_length, uint8_t room) {
    const uint32_t buffer = Block(sizeof(fnd::Utf8Buffer));
    fnd::Utf8BufferFromCString(buffer, text);
    const uint32_t data = fnd::Utf8BufferData(buffer);
    const uint32_t size = fnd::Utf8BufferSize(buffer);
    FuzzCheck(data != 0 && size == 2 * text_length + 1, "the buffer's room for the UTF-8 form");
    FuzzCheck(Strlen(data, size) < size, "the buffer's text ends within it");
    // Back to 8-bit text: the Latin-1 text round-trips when the room takes it whole.
    const uint32_t out_size = room;
    const uint32_t out = Block(out_size);
    fnd::Utf8BufferToLatin1(buffer, out, static_cast<uint16_t>(out_size), 1);
    if (out_size > text_length) {
      bool same = true;
      for (uint32_t i = 0; i <= text_length && same; ++i)
        same = vdk::mem::Load8(base(), out + i) == vdk::mem::Load8(base(), text + i);
      FuzzCheck(same, "Latin-1 through UTF-8 and back is the text");
    } else if (out_size != 0) {
      FuzzCheck(Strlen(out, out_size) < out_size, "a cut text ends within its room");
    }
    fnd::Utf8BufferCut(buffer, room);
    FuzzCheck(Strlen(data, size) < size, "a cut buffer's text ends within it");
    fnd::Utf8BufferToLatin1(buffer, out, static_cast<uint16_t>(out_size), 0);
    fnd::Utf8BufferDestroy(buffer);
  }

  void CodePages(uint32_t text, uint8_t room, uint8_t count) {
    const uint32_t selector = count & 1;
    const uint32_t units = fnd::WideLengthOfMultiByte(selector, text);
    if (units == 0) return;
    // The text as UTF-16 (through the UTF-8 decoder when the text is UTF-8 in the first place),
    // then back into rooms of every kind.
    const uint32_t wide = Block(2 * std::max<uint32_t>(units, 1));
    const int32_t decoded = fnd::Utf8ToUtf16(text, wide, units);
    if (decoded <= 0) {
      for (uint32_t i = 0; i < units; ++i)
        vdk::mem::Store16(base(), wide + 2 * i, i + 1 < units ? 'a' : 0);
    }
    const uint32_t needed = fnd::MultiByteLengthOfWide(selector, wide);
    if (needed != 0) {
      const uint32_t whole = Block(needed);
      const int32_t written = fnd::MultiByteFromWide(selector, wide, whole, needed);
      FuzzCheck(written >= 0 && static_cast<uint32_t>(written) <= needed, "within its size");
    }
    // A size of 0 asks for the size needed, as the platform's conversion does.
    const uint32_t part_size = room % 32;
    const uint32_t part = Block(part_size);
    const int32_t written = fnd::MultiByteFromWide(selector, wide, part, part_size);
    if (part_size == 0) {
      FuzzCheck(static_cast<uint32_t>(written) == needed, "a size query");
    } else {
      FuzzCheck(written >= 0 && static_cast<uint32_t>(written) <= part_size, "within a small room");
    }
    fnd::MultiByteFromWideDefault(wide, part, part_size);
  }

  void Hex(const uint8_t* bytes, uint32_t length, uint8_t count) {
    // Hexadecimal text of exactly 2 x n characters from the input, in 8- and 16-bit units.
    const uint32_t n = std::min<uint32_t>(count % 64, length / 2);
    const uint32_t narrow = Block(2 * n);
    const uint32_t wide = Block(4 * n);
    for (uint32_t i = 0; i < 2 * n; ++i) {
      vdk::mem::Store8(base(), narrow + i, bytes[i]);
      vdk::mem::Store16(base(), wide + 2 * i, bytes[i]);
    }
    const uint32_t out = Block(n);
    const uint32_t out_wide = Block(n);
    fnd::HexToBytesN(narrow, out, n);
    fnd::HexToBytesW(wide, out_wide, n);
    for (uint32_t i = 0; i < n; ++i) {
      FuzzCheck(vdk::mem::Load8(base(), out + i) == vdk::mem::Load8(base(), out_wide + i),
                "8- and 16-bit hexadecimal agree");
    }
    // The bytes as text again, in rooms that fit and one that does not.
    const uint32_t text = Block(2 * n + 1);
    FuzzCheck(fnd::FormatBytes(out, text, n) == 2 * n, "two digits a byte");
    FuzzCheck(fnd::BytesToHex(out, n, text, 2 * n + 1) == 1, "a room that fits");
    const uint32_t small = Block(2 * n);
    FuzzCheck(fnd::BytesToHex(out, n, small, 2 * n) == 0, "a room one short");
    const uint32_t text_wide = Block(2 * (2 * n + 1));
    FuzzCheck(fnd::FormatBytesW(out, text_wide, n) == 2 * n, "two units a byte");
    const uint32_t back = Block(n);
    FuzzCheck(fnd::HexToBytes(text, back, n) == 1, "the text's pairs fit");
    for (uint32_t i = 0; i < n; ++i) {
      FuzzCheck(vdk::mem::Load8(base(), back + i) == vdk::mem::Load8(base(), out + i),
                "bytes to hexadecimal and back");
    }
  }

  void Characters(const uint8_t* bytes, uint32_t length) {
    for (uint32_t i = 0; i < std::min<uint32_t>(length, 64); ++i) {
      const uint8_t c = bytes[i];
      const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      FuzzCheck(fnd::IsAsciiAlnum(c) == alnum, "letters and digits");
      FuzzCheck(fnd::HexDigitValueOrZero(c) == DigitOf(c), "a digit's value");
      if (c >= 'A' && c <= 'F') FuzzCheck(fnd::HexDigitValue(c) == DigitOf(c), "upper digits");
    }
  }

  void Scans(uint32_t text, uint32_t text_length, const uint8_t* bytes, uint32_t length) {
    // A set of up to eight bytes from the input's end.
    const uint32_t set_length = std::min<uint32_t>(length, 8);
    const uint32_t set = Block(set_length + 1);
    for (uint32_t i = 0; i < set_length; ++i)
      vdk::mem::Store8(base(), set + i, bytes[length - 1 - i]);
    vdk::mem::Store8(base(), set + set_length, 0);
    const uint32_t skipped = fnd::SkipCharsInSet(text, set, set_length);
    FuzzCheck(skipped >= text && skipped <= text + text_length, "a skip stays in the text");
    const uint32_t found = fnd::FindFirstOfSet(text, set);
    FuzzCheck(found >= text && found <= text + text_length, "a find stays in the text");
    const uint32_t string = Block(4);
    vdk::mem::Store32(base(), string, text);
    FuzzCheck(fnd::StringLength(string) == text_length, "the string's length");
    const int32_t at = fnd::StringFind(string, set);
    FuzzCheck(at >= -1 && at <= static_cast<int32_t>(text_length), "a match within the text");
    const uint32_t copy = Block(text_length + 1);
    FuzzCheck(fnd::CopyStringTo(text, copy) == text + text_length + 1, "past the source's NUL");
    FuzzCheck(fnd::StringEquals(text, copy), "the copy equals the text");
  }

  void BoundedAppends(uint32_t text, uint32_t text_length, uint8_t room) {
    // A buffer holding the start of the text, then appends of the whole text and the fixed texts.
    const uint32_t capacity = room % 96;
    const uint32_t buffer = Block(capacity);
    const uint32_t held = std::min<uint32_t>(text_length, capacity == 0 ? 0 : capacity - 1);
    for (uint32_t i = 0; i < held; ++i)
      vdk::mem::Store8(base(), buffer + i, vdk::mem::Load8(base(), text + i));
    if (capacity != 0) vdk::mem::Store8(base(), buffer + held, 0);
    fnd::AppendText(buffer, text, capacity);
    core::AppendFixedText(0, buffer, capacity);
    core::ReplaceLastCharWithFixedText(0, buffer, capacity);
    if (capacity != 0) FuzzCheck(Strlen(buffer, capacity) < capacity, "the buffer ends with a NUL");
  }

  void Builder(uint32_t text, uint32_t text_length, uint8_t count) {
    const uint32_t builder = Block(sizeof(fnd::TextBuilder));
    fnd::TextBuilderInit(builder);
    uint64_t expected = 0;
    for (uint32_t i = 0; i < count % 8u; ++i) {
      if (fnd::TextBuilderAppendString(builder, text)) expected += text_length;
      if ((count >> 3) & 1) fnd::TextBuilderSetAlternateFormat(builder);
      const uint32_t before = fnd::TextBuilderLength(builder);
      fnd::TextBuilderAppendUnsigned(builder, text_length * 2654435761u);
      fnd::TextBuilderAppendSigned(builder, -static_cast<int32_t>(text_length));
      expected += fnd::TextBuilderLength(builder) - before;
    }
    FuzzCheck(fnd::TextBuilderLength(builder) == expected, "the builder's length");
    const uint32_t built = fnd::TextBuilderText(builder);
    FuzzCheck(Strlen(built, static_cast<uint32_t>(expected) + 1) == expected,
              "the built text ends at its length");
    fnd::TextBuilderDestroy(builder);
  }

  // The string source delivers the text once, in reads of at most the room given.
  void Source(uint32_t text, uint32_t text_length, uint8_t count) {
    const uint32_t source = Block(sizeof(fnd::StringSource));
    auto& record = vdk::guest::At<fnd::StringSource>(source);
    record.table = 0;
    record.text = text;
    record.position = 0;
    FuzzCheck(fnd::StringSourceSize(source) == text_length, "the source's size");
    const uint32_t maximum = count % 17;
    const uint32_t chunk = Block(maximum);
    uint32_t delivered = 0;
    for (uint32_t reads = 0; reads <= text_length + 1; ++reads) {
      const uint32_t n = fnd::StringSourceRead(source, chunk, maximum);
      FuzzCheck(n <= maximum && delivered + n <= text_length, "a read within its room");
      for (uint32_t i = 0; i < n; ++i) {
        FuzzCheck(
            vdk::mem::Load8(base(), chunk + i) == vdk::mem::Load8(base(), text + delivered + i),
            "the text's bytes in order");
      }
      delivered += n;
      if (n == 0) break;
    }
    FuzzCheck(maximum == 0 ? delivered == 0 : delivered == text_length, "the whole text once");
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineConversionWorld>(data, size);
}
