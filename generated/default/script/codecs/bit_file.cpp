// Bit files: bits packed into bytes, most significant first, over an open C-runtime file.
#include <vdkruntime/files/stdio.h>

#include "engine/memory/memory_api.h"
#include "script/codecs/codecs_internal.h"

namespace tavo::script::codecs {

namespace {

// The record for an open file; 0 (and the file closed again) when none can be allocated.
uint32_t NewBitFile(uint32_t file) {
  if (file == 0) return 0;
  const vdk::GuestPtr<BitFile> f(engine::memory::kEngineAlloc(sizeof(BitFile), 1));
  if (!f) {
    vdk::files::Fclose(file);
    return 0;
  }
  f->file = file;
  f->mask = kFirstBitMask;
  f->pending = 0;
  f->spare = 0;
  return f.address();
}

void FreeBitFile(vdk::GuestPtr<BitFile> f) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = f.address();
  engine::memory::kEngineFree(cell.ptr(), 1);
}

// Writes the pending byte; false when the file did not take it.
bool WritePending(const BitFile& f) {
  const int32_t pending = f.pending;
  return vdk::files::Fputc(pending, f.file) == pending;
}

void WriteBit(BitFile& f, bool bit, CodecError failure) {
  if (bit) f.pending = f.pending | f.mask;
  f.mask = static_cast<uint8_t>(f.mask >> 1);
  if (f.mask != 0) return;
  if (!WritePending(f)) RaiseCodecError(failure);
  f.pending = 0;
  f.mask = kFirstBitMask;
}

bool ReadBit(BitFile& f, CodecError failure) {
  if (f.mask == kFirstBitMask) {
    f.pending = vdk::files::Fgetc(f.file);
    if (f.pending == vdk::files::kEof) RaiseCodecError(failure);
  }
  const bool bit = (f.pending & f.mask) != 0;
  f.mask = static_cast<uint8_t>(f.mask >> 1);
  if (f.mask == 0) f.mask = kFirstBitMask;
  return bit;
}

// The top bit of a count-bit value, as the console shifts it: a shift of 32 to 63 leaves no bit,
// so a count of 0 (a shift of 63) or from 33 to 64 moves nothing.
uint32_t TopBit(int32_t count) {
  const uint32_t shift = static_cast<uint32_t>(count - 1) & 63;
  return shift < 32 ? 1u << shift : 0;
}

}  // namespace

uint32_t BitWriterOpen(uint32_t path) {
  vdk::guest::Enter<"BitWriterOpen">();
  return NewBitFile(OpenFile(path, FileMode::kWrite));
}

uint32_t BitReaderOpen(uint32_t path) {
  vdk::guest::Enter<"BitReaderOpen">();
  return NewBitFile(OpenFile(path, FileMode::kRead));
}

void BitWriterClose(vdk::GuestPtr<BitFile> f) {
  vdk::guest::Enter<"BitWriterClose">();
  if (f->mask != kFirstBitMask && !WritePending(*f)) RaiseCodecError(kFinalByteNotWritten);
  vdk::files::Fclose(f->file);
  FreeBitFile(f);
}

void BitReaderClose(vdk::GuestPtr<BitFile> f) {
  vdk::guest::Enter<"BitReaderClose">();
  vdk::files::Fclose(f->file);
  FreeBitFile(f);
}

void BitWriterPutBit(vdk::GuestPtr<BitFile> f, int32_t bit) {
  vdk::guest::Enter<"BitWriterPutBit">();
  WriteBit(*f, bit != 0, kBitNotWritten);
}

void BitWriterPutBits(vdk::GuestPtr<BitFile> f, uint32_t value, int32_t count) {
  vdk::guest::Enter<"BitWriterPutBits">();
  BitFile& file = *f;
  for (uint32_t bit = TopBit(count); bit != 0; bit >>= 1)
    WriteBit(file, (value & bit) != 0, kBitsNotWritten);
}

int32_t BitReaderGetBit(vdk::GuestPtr<BitFile> f) {
  vdk::guest::Enter<"BitReaderGetBit">();
  return ReadBit(*f, kBitPastEnd) ? 1 : 0;
}

uint32_t BitReaderGetBits(vdk::GuestPtr<BitFile> f, int32_t count) {
  vdk::guest::Enter<"BitReaderGetBits">();
  BitFile& file = *f;
  uint32_t value = 0;
  for (uint32_t bit = TopBit(count); bit != 0; bit >>= 1) {
    if (ReadBit(file, kBitsPastEnd)) value |= bit;
  }
  return value;
}

bool BitReaderAtEnd(vdk::GuestPtr<BitFile> f) {
  return f->pending == vdk::files::kEof;
}

}  // namespace tavo::script::codecs
