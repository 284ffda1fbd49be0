// The block dictionary codec (method 2): the input in blocks of 8 bytes, each sent as the index
// of the most similar of 256 recent blocks, a mask of the bytes that differ and those bytes;
// every coded value scrambled with a rolling key. The file starts with the checksum of the coded
// values and the input's length, each under a fixed mask, and the decoder checks both.
//
// The encoder writes both header fields as 0 first and, once the stream is coded, writes their
// final values over them: the decoder reads them from the start of the file and everything after
// them as coded values, so nothing follows the stream.
#include <vdkruntime/files/stdio.h>

#include "script/codecs/codecs_internal.h"

namespace tavo::script::codecs {

namespace {

BlockCodecState& State() {
  return *kBlockCodec;
}

vdk::be_u8* Entry(uint32_t index) {
  return kBlockDictionary->entries[index & (kDictionaryEntries - 1)];
}

vdk::be_u8* Block() {
  return kBlockDictionary->block;
}

// The length word stepped as the console's 32-bit words are: wrapping, a hostile header's
// extreme length included.
int32_t Wrapped(int32_t length, int32_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(length) + static_cast<uint32_t>(step));
}

void WriteByte(uint8_t value, uint32_t file) {
  vdk::files::Fputc(value, file);
}

// The number of bytes of the block (n of them) the entry holds in place.
uint32_t Agreement(const vdk::be_u8* entry, const vdk::be_u8* block, uint32_t n) {
  uint32_t same = 0;
  for (uint32_t k = 0; k < n; ++k)
    same += entry[k] == block[k];
  return same;
}

// The first entry that agrees with the most bytes of the block.
uint32_t BestEntry(const vdk::be_u8* block, uint32_t n) {
  uint32_t index = 0;
  int32_t best = -1;
  for (uint32_t j = 0; j < kDictionaryEntries; ++j) {
    const auto same = static_cast<int32_t>(Agreement(Entry(j), block, n));
    if (same > best) {
      best = same;
      index = j;
      if (static_cast<uint32_t>(best) == n) break;
    }
  }
  return index;
}

void WriteBlockOut(uint32_t count, uint32_t file) {
  const vdk::be_u8* block = Block();
  for (uint32_t k = 0; k < count; ++k)
    WritePlainByte(block[k], file);
}

}  // namespace

void BlockCodecReset() {
  vdk::guest::Enter<"BlockCodecReset">();
  for (uint32_t i = 0; i < kDictionaryEntries; ++i) {
    vdk::be_u8* entry = Entry(i);
    for (uint32_t k = 0; k < kBlockSize; ++k)
      entry[k] = static_cast<uint8_t>(i);
  }
  BlockCodecState& state = State();
  state.length = 0;
  state.coded_count = 0;
  state.end = 0;
  state.key = kRollingKeyStart;
}

uint8_t BitReverseByte(uint8_t value) {
  vdk::guest::Enter<"BitReverseByte">();
  uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((value & (1u << bit)) != 0) reversed |= static_cast<uint8_t>(0x80u >> bit);
  }
  return reversed;
}

void WriteMaskedByte(uint8_t value, uint32_t file) {
  vdk::guest::Enter<"WriteMaskedByte">();
  WriteByte(static_cast<uint8_t>(value ^ kHeaderByteMask), file);
}

uint8_t ReadMaskedByte(uint32_t file) {
  vdk::guest::Enter<"ReadMaskedByte">();
  return static_cast<uint8_t>(vdk::files::Fgetc(file) ^ kHeaderByteMask);
}

void WriteMaskedWord(uint32_t value, uint32_t file) {
  vdk::guest::Enter<"WriteMaskedWord">();
  const uint32_t word = value ^ kHeaderWordMask;
  for (int shift = 24; shift >= 0; shift -= 8)
    WriteByte(static_cast<uint8_t>(word >> shift), file);
}

// A byte past the end of the file counts as 0xFF.
uint32_t ReadMaskedWord(uint32_t file) {
  vdk::guest::Enter<"ReadMaskedWord">();
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i)
    word = word << 8 | static_cast<uint8_t>(vdk::files::Fgetc(file));
  return word ^ kHeaderWordMask;
}

void WriteCodedByte(uint8_t value, uint32_t file) {
  vdk::guest::Enter<"WriteCodedByte">();
  BlockCodecState& state = State();
  const uint8_t key = state.key;
  state.key = static_cast<uint8_t>(key + 1);
  state.checksum = static_cast<uint8_t>(state.checksum + value);
  state.coded_count = state.coded_count + 1;
  WriteByte(static_cast<uint8_t>(BitReverseByte(key) ^ kScrambleMask ^ value), file);
}

int32_t ReadCodedByte(uint32_t file) {
  vdk::guest::Enter<"ReadCodedByte">();
  const int32_t c = vdk::files::Fgetc(file);
  if (c == vdk::files::kEof) return -1;
  BlockCodecState& state = State();
  const uint8_t key = state.key;
  state.key = static_cast<uint8_t>(key + 1);
  const auto value = static_cast<uint8_t>(c ^ BitReverseByte(key) ^ kScrambleMask);
  state.checksum = static_cast<uint8_t>(state.checksum - value);
  state.coded_count = state.coded_count + 1;
  return value;
}

int32_t ReadSourceByte(uint32_t file) {
  vdk::guest::Enter<"ReadSourceByte">();
  const int32_t c = vdk::files::Fgetc(file);
  if (c != vdk::files::kEof) State().length = Wrapped(State().length, 1);
  return c;
}

void WritePlainByte(uint8_t value, uint32_t file) {
  vdk::guest::Enter<"WritePlainByte">();
  BlockCodecState& state = State();
  state.length = Wrapped(state.length, -1);
  if (state.length < 0) state.end = 1;
  WriteByte(value, file);
}

void BlockCompressStream(uint32_t input, uint32_t output) {
  vdk::guest::Enter<"BlockCompressStream">();
  BlockCodecReset();
  BlockCodecState& state = State();
  state.checksum = 0;
  WriteMaskedByte(0, output);
  state.length = 0;
  WriteMaskedWord(0, output);
  vdk::be_u8* block = Block();
  while (state.end == 0) {
    uint32_t n = 0;
    for (; n < kBlockSize; ++n) {
      const int32_t c = ReadSourceByte(input);
      if (c == vdk::files::kEof) break;
      block[n] = static_cast<uint8_t>(c);
    }
    if (n == 0) {
      state.end = 1;
      break;
    }
    const uint32_t index = BestEntry(block, n);
    vdk::be_u8* entry = Entry(index);
    uint8_t mask = 0;
    for (uint32_t k = 0; k < n; ++k) {
      if (entry[k] != block[k]) mask |= static_cast<uint8_t>(1u << k);
    }
    WriteCodedByte(static_cast<uint8_t>(index), output);
    WriteCodedByte(mask, output);
    for (uint32_t k = 0; k < kBlockSize; ++k) {
      if ((mask & (1u << k)) != 0) WriteCodedByte(block[k], output);
    }
    if (n < kBlockSize) {
      WriteCodedByte(static_cast<uint8_t>(n), output);
      state.end = 1;
    } else {
      for (uint32_t k = 0; k < kBlockSize; ++k)
        entry[k] = block[k];
    }
  }
  // The header's final values, over the zeros written first (a file that cannot seek keeps the
  // zeros, which the decoder reports).
  if (vdk::files::Fseek(output, 0, vdk::files::kSeekSet) != 0) return;
  WriteMaskedByte(state.checksum, output);
  WriteMaskedWord(static_cast<uint32_t>(state.length.get()), output);
}

// Every read is bounded by the file and every index by the dictionary: a final partial block's
// count beyond 8 writes the 8 bytes there are. Each round reads a value or ends, so the output
// is at most 8 bytes per value read.
void BlockExpandStream(uint32_t input, uint32_t output) {
  vdk::guest::Enter<"BlockExpandStream">();
  BlockCodecReset();
  BlockCodecState& state = State();
  state.checksum = ReadMaskedByte(input);
  state.length = static_cast<int32_t>(ReadMaskedWord(input));
  bool pending = false;
  vdk::be_u8* block = Block();
  while (state.end == 0) {
    int32_t index = ReadCodedByte(input);
    int32_t mask = 0;
    if (!pending) {
      if (index < 0) {
        state.end = 1;  // an empty stream
      } else {
        mask = ReadCodedByte(input);
      }
    } else if (index < 0) {
      WriteBlockOut(kBlockSize, output);
      state.end = 1;
    } else {
      mask = ReadCodedByte(input);
      if (mask >= 0) {
        WriteBlockOut(kBlockSize, output);
      } else {
        // The value read as an index is the length of the final partial block.
        WriteBlockOut(index < static_cast<int32_t>(kBlockSize) ? index : kBlockSize, output);
        state.end = 1;
      }
    }
    if (state.end != 0) break;
    vdk::be_u8* entry = Entry(static_cast<uint32_t>(index));
    for (uint32_t k = 0; k < kBlockSize; ++k) {
      if ((mask & (1 << k)) != 0) entry[k] = static_cast<uint8_t>(ReadCodedByte(input));
      block[k] = entry[k];
    }
    pending = true;
  }
  if (state.length == 0) {
    if (state.checksum != 0) RaiseCodecError(kBadChecksum);
  } else {
    RaiseCodecError(kBadLength);
  }
}

}  // namespace tavo::script::codecs
