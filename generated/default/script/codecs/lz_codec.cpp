// The LZ codec (method 1): literals and (window position, length) matches against a 4096-byte
// ring of recent bytes, as a bit stream. Item by item: 1 and 8 bits of a literal; 0, 12 bits of
// position and 4 bits of length - 2 for a match; 0 and position 0 for the end.
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "script/codecs/codecs_internal.h"

namespace tavo::script::codecs {

namespace {

vdk::be_u8& WindowByte(uint32_t position) {
  return kLzWindow[static_cast<int32_t>(position & kWindowMask)];
}

// The next input byte, or -1 at the end.
int32_t NextInput(uint32_t input) {
  return vdk::files::Fgetc(input);
}

}  // namespace

void LzCompressStream(uint32_t input, vdk::GuestPtr<BitFile> output) {
  vdk::guest::Enter<"LzCompressStream">();
  vdk::crt::Memset(kMatchTree.address(), 0, kMatchNodeCount * sizeof(MatchNode));
  uint32_t current = 1;
  Match match{0, 0};
  uint32_t ahead = 0;
  for (; ahead < kLookAhead; ++ahead) {
    const int32_t c = NextInput(input);
    if (c == vdk::files::kEof) break;
    WindowByte(current + ahead) = static_cast<uint8_t>(c);
  }
  MatchTreeReset(current);
  while (ahead > 0) {
    if (match.length > ahead) match.length = ahead;
    uint32_t advance;
    if (match.length < kMinMatch) {
      BitWriterPutBit(output, 1);
      BitWriterPutBits(output, WindowByte(current), 8);
      advance = 1;
    } else {
      BitWriterPutBit(output, 0);
      BitWriterPutBits(output, match.position, kPositionBits);
      BitWriterPutBits(output, match.length - kMinMatch, kLengthBits);
      advance = match.length;
    }
    for (uint32_t i = 0; i < advance; ++i) {
      const uint32_t incoming = (current + kLookAhead) & kWindowMask;
      MatchTreeRemove(incoming);
      const int32_t c = NextInput(input);
      if (c == vdk::files::kEof) {
        --ahead;
      } else {
        WindowByte(incoming) = static_cast<uint8_t>(c);
      }
      current = (current + 1) & kWindowMask;
      if (ahead != 0) match = MatchTreeInsert(current);
    }
  }
  BitWriterPutBit(output, 0);
  BitWriterPutBits(output, kEndPosition, kPositionBits);
}

// A stream cut short ends where the file ends: the item being read is dropped, since the bit
// reader's ones past the end would never form the end item.
void LzExpandStream(vdk::GuestPtr<BitFile> input, uint32_t output) {
  vdk::guest::Enter<"LzExpandStream">();
  uint32_t current = 1;
  const auto put = [&](uint8_t c) {
    vdk::files::Fputc(c, output);
    WindowByte(current) = c;
    current = (current + 1) & kWindowMask;
  };
  for (;;) {
    const bool literal = BitReaderGetBit(input) != 0;
    if (BitReaderAtEnd(input)) return;
    if (literal) {
      const uint32_t c = BitReaderGetBits(input, 8);
      if (BitReaderAtEnd(input)) return;
      put(static_cast<uint8_t>(c));
      continue;
    }
    const uint32_t position = BitReaderGetBits(input, kPositionBits);
    if (BitReaderAtEnd(input) || position == kEndPosition) return;
    const uint32_t length = BitReaderGetBits(input, kLengthBits) + kMinMatch;
    if (BitReaderAtEnd(input)) return;
    for (uint32_t i = 0; i < length; ++i)
      put(WindowByte(position + i));  // may read a byte it has just written
  }
}

}  // namespace tavo::script::codecs
