// The online framework's readers of text and bytes that come from peers and servers: UTF-8
// decoding (to UTF-16 and to 8-bit text), Latin-1 and UTF-16 encoding, hexadecimal and Base64
// decoding, word counting and quoted runs, and the growable buffer's appends and prepends with
// counts from the input. Every source and destination is a block of exactly its size in the
// checking heap, so a write past one or a read past a source's terminator is caught; results stay
// within the capacities they were given.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/hex_base64.h"
#include "online/foundation/text/word_split.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"
#include "online/strings/text/strings_text_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

class OnlineTextWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // The framework's allocator object and its constant empty text are made once, before the first
  // run counts the live blocks.
  OnlineTextWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    const auto length = static_cast<uint32_t>(std::min<size_t>(size, 4096));
    // The first byte picks the capacities; the rest is the text, terminated.
    const uint8_t room = length > 0 ? data[0] : 0;
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data, length);
    const uint32_t text_length = vdk::mem::Load8(base(), text) == 0 ? 0 : Strlen(text, length);

    DecodeUtf8(text, room);
    EncodeLatin1(text, text_length, room);
    DecodeHexAndBase64(text, text_length, room);
    Words(text, length);
    Buffer(data, length);

    blocks_.End();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  uint32_t Strlen(uint32_t text, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && vdk::mem::Load8(base(), text + n) != 0)
      ++n;
    return n;
  }

  void DecodeUtf8(uint32_t text, uint8_t room) {
    const uint32_t units = fnd::Utf8Utf16Length(text);
    const uint32_t maximum = room % 64;
    const uint32_t wide = Block(2 * maximum);
    const int32_t written = fnd::Utf8ToUtf16(text, wide, maximum);
    FuzzCheck(written == -1 || (written >= 1 && static_cast<uint32_t>(written) <= maximum),
              "the units written fit the maximum");
    if (units != 0) {
      const uint32_t whole = Block(2 * units);
      FuzzCheck(fnd::Utf8ToUtf16(text, whole, units) == static_cast<int32_t>(units),
                "a measured text converts whole");
      const uint32_t needed = fnd::Utf8LengthOfUtf16(whole);
      const uint32_t back = Block(needed);
      FuzzCheck(fnd::Utf16ToUtf8(whole, back, needed) == static_cast<int32_t>(needed),
                "a measured text encodes whole");
      const uint32_t narrow = Block(room % 32);
      fnd::Utf16ToUtf8(whole, narrow, room % 32);
    }
    const uint32_t latin = Block(room % 48);
    fnd::Utf8ToLatin1(text, latin, room % 48);
    if (room % 48 != 0) FuzzCheck(Strlen(latin, room % 48) < room % 48, "terminated in its room");
  }

  void EncodeLatin1(uint32_t text, uint32_t text_length, uint8_t room) {
    const uint32_t needed = fnd::Utf8LengthOfLatin1(text);
    FuzzCheck(needed >= text_length + 1 && needed <= 2 * text_length + 1, "the measured size");
    const uint32_t whole = Block(needed);
    fnd::Latin1ToUtf8(text, whole, needed);
    FuzzCheck(Strlen(whole, needed) == needed - 1, "a measured text encodes whole");
    const uint32_t part = Block(room % 40);
    fnd::Latin1ToUtf8(text, part, room % 40);
    // The string layer's forms of the same text.
    const uint32_t strings = Block(8);
    str::StringFromLatin1(text, strings);
    str::WideStringFromCString(strings + 4, text);
    str::StringDestroy(strings);
    str::WideStringDestroy(strings + 4);
  }

  void DecodeHexAndBase64(uint32_t text, uint32_t text_length, uint8_t room) {
    const uint32_t hex = Block(room % 16);
    fnd::HexToBytes(text, hex, room % 16);
    const uint32_t size_cell = Block(4);
    const uint32_t length = text_length + 1;
    FuzzCheck(fnd::Base64Decode(text, length, 0, size_cell) == 1, "a size query succeeds");
    const uint32_t size = vdk::mem::Load32(base(), size_cell);
    FuzzCheck(size <= (length / 4 + 1) * 3, "the decoded size follows the text's length");
    const uint32_t decoded = Block(size);
    fnd::Base64Decode(text, length, decoded, size_cell);
    const uint32_t small = Block(room % 8);
    vdk::mem::Store32(base(), size_cell, room % 8);
    fnd::Base64Decode(text, length, small, size_cell);
    // Encoding the decoded bytes again fits the size it reports.
    fnd::Base64Encode(decoded, size, 0, size_cell);
    const uint32_t encoded = Block(vdk::mem::Load32(base(), size_cell));
    fnd::Base64Encode(decoded, size, encoded, size_cell);
  }

  void Words(uint32_t text, uint32_t length) {
    const uint32_t words = fnd::CountWords(text, length);
    FuzzCheck(words <= length / 2 + 1, "no more words than separators allow");
    const uint32_t position = Block(4);
    const uint32_t out = Block(length);
    for (uint32_t start = 0; start < length; start += 7) {
      vdk::mem::Store32(base(), position, start);
      fnd::SkipBlanks(text, length, position);
      fnd::ReadQuoted(text, length, position, out);
      FuzzCheck(vdk::mem::Load32(base(), position) <= length, "the position stays in the text");
    }
  }

  // Appends and prepends of the input's own bytes, with counts and capacities from it.
  void Buffer(const uint8_t* data, uint32_t length) {
    const uint32_t source = Block(256);
    for (uint32_t i = 0; i < 256; ++i)
      vdk::mem::Store8(base(), source + i, static_cast<uint8_t>(i));
    const uint32_t buffer = Block(28);
    const uint32_t capacity = length > 1 ? data[1] % 80 : 0;
    const uint32_t headroom = length > 2 ? data[2] % 40 : 0;
    str::GrowableBufferInit(buffer, 0, capacity, headroom);
    uint32_t expected = 0;
    for (uint32_t i = 3; i + 1 < length && i < 64; i += 2) {
      const uint32_t count = data[i + 1];
      const uint32_t before = str::GrowableBufferSize(buffer);
      if (data[i] & 1) {
        str::GrowableBufferPrepend(buffer, source, count);
      } else {
        str::GrowableBufferAppend(buffer, source, count);
      }
      const uint32_t after = str::GrowableBufferSize(buffer);
      FuzzCheck(after == before || after == before + count, "whole transfers only");
      expected = after;
      const auto& b = vdk::guest::At<str::GrowableBuffer>(buffer);
      FuzzCheck(
          b.storage <= b.data_start && b.data_start <= b.data_end && b.data_end <= b.storage_end,
          "the buffer's pointers stay in order");
    }
    FuzzCheck(str::GrowableBufferSize(buffer) == expected, "the size holds");
    str::GrowableBufferRelease(buffer);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineTextWorld>(data, size);
}
