// Text conversions of the framework: Latin-1, UTF-8 and UTF-16 by hand, code pages through the
// platform, and the UTF-8 conversion buffer.
#include "online/foundation/text/encoding.h"

#include <atomic>
#include <limits>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/text_conversion.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/memory.h"
#include "online/foundation/text/text_records.h"

namespace tavo::online::foundation {
namespace {

using core_runtime::AllocationCategory;
using text::LoadByte;
using text::LoadUnit;
using text::StoreByte;
using text::StoreUnit;
using vdk::guest::At;

// The setting's value: the framework's text is UTF-8.
constexpr uint32_t kTextEncodingDefault = 1;
// The switch affects the platform conversions through TextCodePage and CodePageOfSelector; the
// hand-written converters below do not read it.
std::atomic<uint32_t> g_text_encoding{kTextEncodingDefault};

void ResetTextEncoding() {
  g_text_encoding.store(kTextEncodingDefault);
}
// The initializer is there for its call, which hands over ResetTextEncoding during static
// initialization; the bool just gives that call a place.
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetTextEncoding);

// The bytes the UTF-8 form of a 16-bit unit takes.
constexpr uint32_t Utf8BytesOfUnit(uint16_t u) {
  // The edges are 0x7F (1 byte), 0x80 and 0x7FF (2), and 0x800 (3). A 16-bit unit never needs a
  // fourth byte.
  return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
}

// The continuation bytes after a UTF-8 lead byte: 0, 1 or 2, or -1 for a rejected lead byte.
constexpr int ContinuationsOfLead(uint8_t b) {
  if (b < 0x80) return 0;
  // Covers stray continuation bytes as well as 0xC0 and 0xC1, which could only start an overlong
  // form of a value below 0x80.
  if (b < 0xC2) return -1;
  if (b < 0xE0) return 1;
  if (b < 0xF0) return 2;
  // Leads from 0xF0 up start sequences whose code points do not fit in one 16-bit unit.
  return -1;
}

// One UTF-8 sequence at `p`: its 16-bit unit and length; false for a rejected lead byte or a
// sequence cut short by the terminator (nothing past it is read).
bool DecodeUtf8(uint32_t p, uint16_t& unit, uint32_t& length) {
  const uint8_t b0 = LoadByte(p);
  const int continuations = ContinuationsOfLead(b0);
  if (continuations < 0) return false;
  uint32_t value = b0;
  // Subtracting the lead's marker leaves its payload bits. For E2 82 AC the value goes from 2 to
  // 0x82 and then to 0x20AC.
  if (continuations == 1) value = b0 - 0xC0u;
  if (continuations == 2) value = b0 - 0xE0u;
  for (int i = 1; i <= continuations; ++i) {
    const uint8_t c = LoadByte(p + static_cast<uint32_t>(i));
    // Testing each byte before going on keeps the next read from passing the terminator.
    if (c == 0) return false;
    value = (value << 6) + (c - 0x80u);  // continuation bytes are taken as they are
  }
  // Well-formed sequences reach 0xFFFF at most; an odd continuation byte can carry beyond that,
  // and the cast then keeps the low 16 bits.
  unit = static_cast<uint16_t>(value);
  length = static_cast<uint32_t>(continuations) + 1;
  return true;
}

int32_t ClampSize(uint32_t size) {
  // The platform call takes a signed size, and a value above 0x7FFFFFFF would turn negative
  // without this clamp.
  return size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(size);
}

}  // namespace

uint32_t GetTextEncodingSwitch() {
  // Relaxed access gives a whole value but orders no other memory, so the switch cannot be used to
  // publish other data.
  return g_text_encoding.load(std::memory_order_relaxed);
}

void SetTextEncodingSwitch(uint32_t value) {
  g_text_encoding.store(value, std::memory_order_relaxed);
}

uint32_t TextCodePage() {
  return GetTextEncodingSwitch() != 0 ? kCodePageUtf8 : kCodePageDefault;
}

uint32_t CodePageOfSelector(uint32_t selector) {
  return selector == 1 ? TextCodePage() : kCodePageDefault;
}

uint32_t Utf8LengthOfLatin1(uint32_t text) {
  vdk::guest::Enter<"Utf8LengthOfLatin1">();
  // Starts at 1 for the terminator: three ASCII letters and one 0xE9 give 1 + 3 + 2 = 6.
  uint32_t size = 1;
  for (uint32_t p = text;; ++p) {
    const uint8_t b = LoadByte(p);
    if (b == 0) return size;
    size += b < 0x80 ? 1 : 2;
  }
}

void Latin1ToUtf8(uint32_t source, uint32_t destination, uint32_t capacity) {
  vdk::guest::Enter<"Latin1ToUtf8">();
  if (capacity == 0) return;
  // One byte is set aside for the terminator, so the store after the loop fits however the loop
  // ends.
  uint32_t room = capacity - 1;
  uint32_t out = destination;
  for (uint32_t p = source;; ++p) {
    const uint8_t b = LoadByte(p);
    if (b == 0) break;
    const uint32_t need = b < 0x80 ? 1 : 2;
    if (need > room) break;  // a character that no longer fits ends the text
    if (need == 1) {
      StoreByte(out, b);
    } else {
      // The top two bits go into the lead and the low six into the continuation: 0xE9 becomes C3
      // A9.
      StoreByte(out, static_cast<uint8_t>(0xC0 | (b >> 6)));
      StoreByte(out + 1, static_cast<uint8_t>(0x80 | (b & 0x3F)));
    }
    out += need;
    room -= need;
  }
  StoreByte(out, 0);
}

void Utf8ToLatin1(uint32_t source, uint32_t destination, uint32_t capacity) {
  vdk::guest::Enter<"Utf8ToLatin1">();
  if (capacity == 0) return;
  uint32_t room = capacity - 1;
  uint32_t out = destination;
  bool rejected = false;
  // The room is tested before the next byte is read, so a malformed sequence beyond the cut goes
  // unnoticed and the text copied so far is kept.
  for (uint32_t p = source; room != 0;) {
    const uint8_t b = LoadByte(p);
    if (b == 0) break;
    if (b < 0x80) {
      StoreByte(out++, b);
      ++p;
    } else if (b < 0xC0 || b >= 0xE0) {
      rejected = true;  // a continuation byte without a lead, or three bytes and more
      break;
    } else {
      const uint8_t c = LoadByte(p + 1);
      // Without this test, p += 2 would step over the terminator and the loop would read on behind
      // the source.
      if (c == 0) {  // a lead byte cut short by the terminator
        rejected = true;
        break;
      }
      // C3 A9 gives 0xE9. Code points above 0xFF lose their upper bits: C5 81 (0x141) is stored as
      // 0x41.
      StoreByte(out++, static_cast<uint8_t>(((b & 0x1F) << 6) | (c & 0x3F)));
      p += 2;
    }
    --room;
  }
  // On rejection the terminator goes to the front, which gives up the characters already copied.
  StoreByte(rejected ? destination : out, 0);
}

uint32_t Utf8LengthOfUtf16(uint32_t text) {
  vdk::guest::Enter<"Utf8LengthOfUtf16">();
  uint32_t size = 1;
  for (uint32_t p = text;; p += 2) {
    const uint16_t u = LoadUnit(p);
    if (u == 0) return size;
    size += Utf8BytesOfUnit(u);
  }
}

int32_t Utf16ToUtf8(uint32_t source, uint32_t destination, uint32_t capacity) {
  vdk::guest::Enter<"Utf16ToUtf8">();
  if (capacity == 0) return 0;
  uint32_t room = capacity - 1;
  uint32_t out = destination;
  for (uint32_t p = source;; p += 2) {
    const uint16_t u = LoadUnit(p);
    if (u == 0) break;
    const uint32_t need = Utf8BytesOfUnit(u);
    // The whole sequence is checked before its first byte is stored, so a cut never leaves half a
    // character.
    if (need > room) break;  // a character that no longer fits ends the text
    if (need == 1) {
      StoreByte(out, static_cast<uint8_t>(u));
    } else if (need == 2) {
      StoreByte(out, static_cast<uint8_t>(0xC0 | (u >> 6)));
      StoreByte(out + 1, static_cast<uint8_t>(0x80 | (u & 0x3F)));
    } else {
      // The unit is split into 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
      StoreByte(out, static_cast<uint8_t>(0xE0 | (u >> 12)));
      StoreByte(out + 1, static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F)));
      StoreByte(out + 2, static_cast<uint8_t>(0x80 | (u & 0x3F)));
    }
    out += need;
    room -= need;
  }
  StoreByte(out, 0);
  // A cut text returns its shorter size with no sign of the cut; comparing with Utf8LengthOfUtf16
  // shows whether everything fitted.
  return static_cast<int32_t>(out - destination + 1);
}

uint32_t Utf8Utf16Length(uint32_t text) {
  vdk::guest::Enter<"Utf8Utf16Length">();
  uint32_t count = 1;
  for (uint32_t p = text; LoadByte(p) != 0;) {
    uint16_t unit = 0;
    uint32_t length = 0;
    // 0 is free to mean failure because a valid text counts at least its terminator.
    if (!DecodeUtf8(p, unit, length)) return 0;
    p += length;
    ++count;
  }
  return count;
}

int32_t Utf8ToUtf16(uint32_t source, uint32_t destination, uint32_t maximum) {
  vdk::guest::Enter<"Utf8ToUtf16">();
  if (maximum == 0) return -1;
  uint32_t room = maximum - 1;
  uint32_t written = 0;
  // Room is counted in units, not bytes, and one is already held back for the terminator.
  for (uint32_t p = source; room != 0 && LoadByte(p) != 0; --room) {
    uint16_t unit = 0;
    uint32_t length = 0;
    if (!DecodeUtf8(p, unit, length)) {
      // Overwriting the first unit is enough to make the text empty; the units behind it keep
      // their values.
      StoreUnit(destination, 0);  // the units already stored are given up
      return -1;
    }
    StoreUnit(destination + 2 * written, unit);
    ++written;
    p += length;
  }
  StoreUnit(destination + 2 * written, 0);
  return static_cast<int32_t>(written + 1);
}

uint32_t Utf8CapacityForLatin1(uint32_t text) {
  vdk::guest::Enter<"Utf8CapacityForLatin1">();
  // Assumes two bytes for each character, so it is never below Utf8LengthOfLatin1: "abc" gives 7,
  // though 4 would do.
  return 2 * vdk::crt::Strlen(text) + 1;
}

uint32_t WideLengthOfMultiByte(uint32_t selector, uint32_t text) {
  vdk::guest::Enter<"WideLengthOfMultiByte">();
  // The length of -1 marks the source as NUL-terminated, so the count includes the terminator; the
  // destination size of 0 asks for the count alone.
  const int32_t units =
      vdk::kernel::MultiByteToWideChar(CodePageOfSelector(selector), 0, text, -1, 0, 0);
  return units < 0 ? 0 : static_cast<uint32_t>(units);
}

int32_t MultiByteFromWide(uint32_t selector, uint32_t text, uint32_t destination, uint32_t size) {
  vdk::guest::Enter<"MultiByteFromWide">();
  // A `size` of 0 turns the platform call into a size query that writes nothing.
  return vdk::kernel::WideCharToMultiByte(CodePageOfSelector(selector), 0, text, -1, destination,
                                          ClampSize(size), 0, 0);
}

int32_t MultiByteFromWideDefault(uint32_t text, uint32_t destination, uint32_t size) {
  vdk::guest::Enter<"MultiByteFromWideDefault">();
  // Selector 0 stays with the system's default page whatever the text-encoding switch says.
  return MultiByteFromWide(0, text, destination, size);
}

uint32_t MultiByteLengthOfWide(uint32_t selector, uint32_t text) {
  vdk::guest::Enter<"MultiByteLengthOfWide">();
  const int32_t bytes =
      vdk::kernel::WideCharToMultiByte(CodePageOfSelector(selector), 0, text, -1, 0, 0, 0, 0);
  return bytes < 0 ? 0 : static_cast<uint32_t>(bytes);
}

void Utf8BufferFromCString(uint32_t buffer, uint32_t text) {
  vdk::guest::Enter<"Utf8BufferFromCString">();
  auto& record = At<Utf8Buffer>(buffer);
  // Cleared first so that both early returns leave an empty record, which Utf8BufferDestroy
  // accepts. A block the record already holds is not released here.
  record.data = 0;
  record.size = 0;
  const uint32_t source = text != 0 ? text : EmptyStringLiteral();
  const uint32_t length = vdk::crt::Strlen(source);
  // The limit is 0x7FFFFFFD characters: the size is then 0xFFFFFFFB, and with the 4-byte count
  // word exactly 0xFFFFFFFF.
  if (length > (0xFFFFFFFFu - 5) / 2) return;  // its block's size would not fit in 32 bits
  const uint32_t size = 2 * length + 1;
  const uint32_t block = core_runtime::FrameworkAllocate(size + 4, AllocationCategory::kText);
  if (block == 0) return;
  // The count word sits in front of the text, and `data` points behind it; Utf8BufferDestroy
  // relies on this offset of 4.
  text::StoreWord(block, size);
  Latin1ToUtf8(source, block + 4, size);
  StoreByte(block + 4 + size - 1, 0);
  record.data = block + 4;
  record.size = size;
}

void Utf8BufferFromString(uint32_t buffer, uint32_t string) {
  vdk::guest::Enter<"Utf8BufferFromString">();
  Utf8BufferFromCString(buffer, text::LoadWord(string));
}

void Utf8BufferDestroy(uint32_t buffer) {
  vdk::guest::Enter<"Utf8BufferDestroy">();
  const uint32_t data = At<Utf8Buffer>(buffer).data;
  // Steps back over the count word to the address that was allocated, with the same category. The
  // record keeps its old values, so it must not be destroyed twice.
  if (data != 0) core_runtime::FrameworkRelease(data - 4, AllocationCategory::kText);
}

uint32_t Utf8BufferData(uint32_t buffer) {
  return At<Utf8Buffer>(buffer).data;
}

uint32_t Utf8BufferSize(uint32_t buffer) {
  return At<Utf8Buffer>(buffer).size;
}

void Utf8BufferToLatin1(uint32_t buffer, uint32_t destination, uint16_t size, uint8_t terminate) {
  vdk::guest::Enter<"Utf8BufferToLatin1">();
  Utf8ToLatin1(Utf8BufferData(buffer), destination, size);
  // Utf8ToLatin1 has already ended the text; this also clears the last byte when the text is
  // shorter than the destination.
  if (terminate != 0 && size != 0) StoreByte(destination + size - 1u, 0);
}

// The number of bytes kept is n - 1: n = 4 on "abcdef" leaves "abc". The size is the reserved
// capacity, so an n behind the text's own end passes the test but does not shorten it.
void Utf8BufferCut(uint32_t buffer, uint16_t n) {
  vdk::guest::Enter<"Utf8BufferCut">();
  // Only a cut inside the buffer: n = 0 would write in front of it.
  if (n != 0 && n < Utf8BufferSize(buffer)) StoreByte(Utf8BufferData(buffer) + n - 1u, 0);
}

}  // namespace tavo::online::foundation
