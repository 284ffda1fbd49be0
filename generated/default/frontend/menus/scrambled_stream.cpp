// The scrambled record stream. The buffer lives in the C runtime's heap; every length is computed
// in 64 bits and checked against 32 before it is used, the buffer keeps its block when it cannot
// grow, and reads stop at the decoded data.
#include <bit>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/menus/scrambled_stream_api.h"

namespace tavo::frontend::menus {
namespace {

using vdk::guest::At;
using vdk::guest::HoldsBytes;

// size x count as a 32-bit length; nothing when it passes 32 bits.
bool BlockLength(uint32_t size, uint32_t count, uint32_t& length) {
  const uint64_t n = uint64_t{size} * count;
  if (n > UINT32_MAX) return false;
  length = static_cast<uint32_t>(n);
  return true;
}

uint8_t NextKeyByte() {
  const uint32_t key = std::rotr(static_cast<uint32_t>(kScrambledStream->key), kScrambledKeyRotation);
  kScrambledStream->key = key;
  return static_cast<uint8_t>(key);
}

// The scrambler on host bytes: the key header first, then the bytes from the last to the first,
// one C-runtime write each.
bool WriteBytes(const uint8_t* bytes, uint32_t n, uint32_t file) {
  if (kScrambledStream->key_done == 0) {
    const uint32_t header = kScrambledStream->key ^ kScrambledHeaderConstant;
    for (int shift = 24; shift >= 0; shift -= 8) {
      if (vdk::files::Fputc(static_cast<int32_t>((header >> shift) & 0xFF), file) < 0)
        return false;
    }
    kScrambledStream->key_done = 1;
  }
  for (uint32_t i = n; i-- > 0;) {
    const uint8_t key = NextKeyByte();
    if (vdk::files::Fputc(bytes[i] ^ key, file) < 0) return false;
  }
  return true;
}

bool ReadBytes(uint8_t* bytes, uint32_t n, uint32_t file) {
  if (kScrambledStream->key_done == 0) {
    uint32_t header = 0;
    for (int k = 0; k < 4; ++k) {
      const int32_t c = vdk::files::Fgetc(file);
      if (c < 0) return false;
      header = (header << 8) | static_cast<uint32_t>(c);
    }
    kScrambledStream->key = header ^ kScrambledHeaderConstant;
    kScrambledStream->key_done = 1;
  }
  for (uint32_t i = n; i-- > 0;) {
    const uint8_t key = NextKeyByte();
    const int32_t c = vdk::files::Fgetc(file);
    if (c < 0) return false;
    bytes[i] = static_cast<uint8_t>(c) ^ key;
  }
  return true;
}

std::vector<uint8_t> GuestBytes(uint32_t address, uint32_t n) {
  std::vector<uint8_t> bytes(n);
  for (uint32_t k = 0; k < n; ++k)
    bytes[k] = At<vdk::be_u8>(address + k);
  return bytes;
}

// The step multiple that holds n bytes.
uint64_t InSteps(uint64_t n) {
  return (n + kScrambledBufferStep - 1) / kScrambledBufferStep * kScrambledBufferStep;
}

// Grows the buffer to capacity bytes; false, the buffer kept, when the heap refuses.
bool GrowTo(uint64_t capacity) {
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  if (capacity > UINT32_MAX) return false;
  const uint32_t block = vdk::crt::Realloc(s->buffer, static_cast<uint32_t>(capacity));
  if (block == 0) return false;
  s->buffer = block;
  s->capacity = static_cast<uint32_t>(capacity);
  return true;
}

// Room for extra more bytes after the used ones: the capacity grows to the next step that holds
// them. With ahead it first tries half as much again as it had (the decoder's many small runs
// would otherwise copy the buffer every few runs). False, the buffer kept as it is, when the
// length passes 32 bits or the heap refuses.
bool Reserve(uint32_t extra, bool ahead) {
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  if (s->buffer == 0) return false;
  const uint64_t needed = uint64_t{s->used} + extra;
  if (needed <= s->capacity) return true;
  const uint64_t more = InSteps(uint64_t{s->capacity} * 3 / 2);
  if (ahead && more > needed && GrowTo(more)) return true;
  return GrowTo(InSteps(needed));
}

// A new empty buffer of one step; a buffer left from before is freed.
bool NewBuffer() {
  EndScrambled();
  const uint32_t block = vdk::crt::Malloc(kScrambledBufferStep);
  if (block == 0) return false;
  kScrambledStream->buffer = block;
  kScrambledStream->capacity = kScrambledBufferStep;
  return true;
}

// The buffer's used bytes lie in guest memory (its words are globals any code may write).
bool BufferHoldsUsed() {
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  return s->used <= s->capacity && (s->used == 0 || HoldsBytes(s->buffer, s->used));
}

}  // namespace

uint32_t BeginScrambledWrite() {
  vdk::guest::Enter<"BeginScrambledWrite">();
  kScrambledStream->key = static_cast<uint32_t>(vdk::crt::Rand()) | kScrambledKeyMask;
  kScrambledStream->key_done = 0;
  return NewBuffer() ? 1 : 0;
}

uint32_t AppendScrambled(uint32_t data, uint32_t size, uint32_t count) {
  vdk::guest::Enter<"AppendScrambled">();
  uint32_t n = 0;
  if (!BlockLength(size, count, n) || kScrambledStream->buffer == 0) return 0;
  if (n == 0) return 1;
  if (!HoldsBytes(data, n)) return 0;
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  // Bytes of the buffer itself are taken before it grows: the grown block may lie elsewhere and
  // the old one is freed.
  const uint64_t buffer = s->buffer;
  if (uint64_t{data} < buffer + s->capacity && buffer < uint64_t{data} + n) {
    const std::vector<uint8_t> bytes = GuestBytes(data, n);
    if (!Reserve(n, false)) return 0;
    const uint32_t at = s->buffer + s->used;
    for (uint32_t k = 0; k < n; ++k)
      At<vdk::be_u8>(at + k) = bytes[k];
  } else {
    if (!Reserve(n, false)) return 0;
    vdk::crt::Memmove(s->buffer + s->used, data, n);
  }
  s->used = s->used + n;
  return 1;
}

uint32_t FlushScrambled(uint32_t file) {
  vdk::guest::Enter<"FlushScrambled">();
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  bool written = BufferHoldsUsed();
  const std::vector<uint8_t> data =
      written ? GuestBytes(s->buffer, s->used) : std::vector<uint8_t>();
  const auto end = static_cast<uint32_t>(data.size());
  for (uint32_t t = 0; written && t < end;) {
    uint32_t run = 0;
    if (data[t] == 0) {
      while (t + run < end && run < kScrambledLongestRun && data[t + run] == 0)
        ++run;
      const auto control = static_cast<uint8_t>(run);
      written = WriteBytes(&control, 1, file);
    } else {
      while (t + run < end && run < kScrambledLongestRun && data[t + run] != 0)
        ++run;
      const auto control = static_cast<uint8_t>(kScrambledLiteralRun + run);
      written = WriteBytes(&control, 1, file) && WriteBytes(&data[t], run, file);
    }
    t += run;
  }
  EndScrambled();
  return written ? 1 : 0;
}

uint32_t LoadScrambled(uint32_t file) {
  vdk::guest::Enter<"LoadScrambled">();
  kScrambledStream->key_done = 0;
  if (!NewBuffer()) return 0;
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  bool whole = true;
  uint8_t run[kScrambledLongestRun];
  // Each control byte takes a byte of the file, so the file's length bounds the loop.
  for (uint8_t control = 0; ReadBytes(&control, 1, file);) {
    // A control byte 0 (no zero bytes) or 0x80 (no literal bytes) adds nothing.
    const uint32_t n = control & ~uint32_t{kScrambledLiteralRun};
    if (n == 0) continue;
    const bool literal = (control & kScrambledLiteralRun) != 0;
    if (literal && !ReadBytes(run, n, file)) {
      whole = false;  // the file ends inside the run: the run is dropped
      break;
    }
    if (!Reserve(n, true)) {
      whole = false;
      break;
    }
    const uint32_t at = s->buffer + s->used;
    for (uint32_t k = 0; k < n; ++k)
      At<vdk::be_u8>(at + k) = literal ? run[k] : 0;
    s->used = s->used + n;
  }
  s->length = s->used;
  s->used = 0;
  return whole ? 1 : 0;
}

uint32_t ReadScrambled(uint32_t destination, uint32_t size, uint32_t count) {
  vdk::guest::Enter<"ReadScrambled">();
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  if (size == 0 || count == 0 || s->buffer == 0) return 0;
  const uint32_t position = s->used;
  const uint32_t length = s->length;
  if (position >= length || length > s->capacity) return 0;
  const uint32_t whole = (length - position) / size;
  const uint32_t elements = count < whole ? count : whole;
  const uint32_t n = elements * size;  // at most length - position
  if (n == 0 || !HoldsBytes(destination, n) || !HoldsBytes(s->buffer + position, n)) return 0;
  vdk::crt::Memmove(destination, s->buffer + position, n);
  s->used = position + n;
  return elements;
}

void EndScrambled() {
  vdk::guest::Enter<"EndScrambled">();
  const vdk::GuestPtr<ScrambledStreamState> s = kScrambledStream;
  if (s->buffer != 0) vdk::crt::Free(s->buffer);
  s->buffer = 0;
  s->capacity = 0;
  s->used = 0;
  s->length = 0;
}

uint32_t ScrambledWrite(uint32_t data, uint32_t size, uint32_t count, uint32_t file) {
  vdk::guest::Enter<"ScrambledWrite">();
  uint32_t n = 0;
  if (!BlockLength(size, count, n) || (n != 0 && !HoldsBytes(data, n))) return 0;
  const std::vector<uint8_t> bytes = GuestBytes(data, n);
  return WriteBytes(bytes.data(), n, file) ? count : 0;
}

uint32_t ScrambledRead(uint32_t destination, uint32_t size, uint32_t count, uint32_t file) {
  vdk::guest::Enter<"ScrambledRead">();
  uint32_t n = 0;
  if (!BlockLength(size, count, n) || (n != 0 && !HoldsBytes(destination, n))) return 0;
  std::vector<uint8_t> bytes(n);
  if (!ReadBytes(bytes.data(), n, file)) return 0;
  for (uint32_t k = 0; k < n; ++k)
    At<vdk::be_u8>(destination + k) = bytes[k];
  return count;
}

}  // namespace tavo::frontend::menus
