// The framework's strings and counted blocks.
#include "online/strings/text/framework_string.h"

#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/text_conversion.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/numbers/numbers_records.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/memory.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using foundation::text::LoadWord;
using foundation::text::StoreByte;
using foundation::text::StoreUnit;
using foundation::text::StoreWord;

// The longest 16-bit text a copy measures, in units.
constexpr size_t kMaxWideUnits = size_t{1} << 24;

// A counted block of `payload_size` bytes with `count` in its first word: the payload's address,
// or 0 when the size does not fit in 32 bits with the count word or the allocator refuses it.
uint32_t NewCountedBlock(uint64_t payload_size, uint32_t count, uint32_t file = 0,
                         uint32_t line = 0) {
  // The size arrives in 64 bits so that an oversized product is seen before it is narrowed. For
  // example 0x40000000 elements of 4 bytes make 0x100000000, which is refused here instead of
  // wrapping to 0.
  if (payload_size > 0xFFFFFFFFu - kCountWordSize) return 0;
  const uint32_t block = core_runtime::FrameworkAlloc(
      core_runtime::CurrentFrameworkAllocator(), static_cast<uint32_t>(payload_size) + 4, file,
      line, static_cast<uint32_t>(AllocationCategory::kText));
  if (block == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "no framework memory for a counted block of {} bytes",
                  payload_size);
    return 0;
  }
  StoreWord(block, count);
  // Callers hold the address after the count word, so a string's pointer leads straight to its
  // characters. Everything that releases or counts a block steps back by the same amount.
  return block + kCountWordSize;
}

// Takes the payload address, not the block's, and releases under the category NewCountedBlock
// allocates with. Blocks from other allocation routines must not come here.
void ReleaseCountedBlock(uint32_t payload) {
  if (payload != 0)
    core_runtime::FrameworkRelease(payload - kCountWordSize, AllocationCategory::kText);
}

// A counted array of `count` elements of `element_size` bytes.
uint32_t NewArrayOf(uint32_t element_size, uint32_t count, uint32_t file, uint32_t line) {
  // One operand is widened before the multiplication, so the product cannot wrap before
  // NewCountedBlock checks it.
  return NewCountedBlock(uint64_t{element_size} * count, count, file, line);
}

// Keeps the first kStringFormatMaxLength characters of a formatted text.
class BoundedTextSink final : public vdk::crt::FormatSink {
 public:
  void Put(const char* text, size_t length) override {
    // The stored text never passes the maximum, so this subtraction cannot wrap. With 4,090
    // characters held, a piece of 10 adds 5; later pieces find room 0 and add nothing.
    const size_t room = kStringFormatMaxLength - text_.size();
    text_.append(text, length < room ? length : room);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A new block holding the host text (count = length + 1); 0 when it cannot be had.
uint32_t CopyHostText(const std::string& text) {
  const auto size = static_cast<uint32_t>(text.size() + 1);
  const uint32_t chars = NewCountedBlock(size, size);
  if (chars != 0) vdk::guest::WriteString(chars, text, size);
  return chars;
}

// A new block holding a copy of the C string (count = length + 1); 0 when it cannot be had.
uint32_t CopyText(uint32_t source) {
  const uint32_t size = vdk::crt::Strlen(source) + 1;
  // A length of 0xFFFFFFFF makes the sum wrap to 0, which would reserve no room for the copy.
  if (size == 0) return 0;
  const uint32_t chars = NewCountedBlock(size, size);
  if (chars != 0) vdk::crt::Memcpy(chars, source, size);
  return chars;
}

}  // namespace

// The string word is overwritten without being read, which suits a word not yet initialised. A
// string that already owns a block would lose it here; StringAssignCStr is the routine for
// replacing a live text.
void DuplicateString(uint32_t string, uint32_t source) {
  vdk::guest::Enter<"DuplicateString">();
  StoreWord(string, source == 0 ? 0 : CopyText(source));
}

void DuplicateStringUnchecked(uint32_t string, uint32_t source) {
  vdk::guest::Enter<"DuplicateStringUnchecked">();
  // Unlike DuplicateString, a null source still yields a block of the string's own, unless the
  // allocator refuses it.
  StoreWord(string, CopyText(source != 0 ? source : foundation::EmptyStringLiteral()));
}

uint32_t StringInitEmpty(uint32_t string) {
  vdk::guest::Enter<"StringInitEmpty">();
  DuplicateString(string, foundation::EmptyStringLiteral());
  return string;
}

uint32_t StringFromCString(uint32_t string, uint32_t source) {
  vdk::guest::Enter<"StringFromCString">();
  DuplicateString(string, source);
  return string;
}

uint32_t StringCopy(uint32_t string, uint32_t other) {
  vdk::guest::Enter<"StringCopy">();
  DuplicateString(string, LoadWord(other));
  return string;
}

void CopyStringInto(uint32_t source, uint32_t string) {
  vdk::guest::Enter<"CopyStringInto">();
  DuplicateString(string, LoadWord(source));
}

void StringDestroy(uint32_t string) {
  vdk::guest::Enter<"StringDestroy">();
  // The word keeps the released address, so the string must not be read or destroyed again until a
  // constructor has stored a new value.
  ReleaseCountedBlock(LoadWord(string));
}

void FreeStringBuffer(uint32_t chars) {
  vdk::guest::Enter<"FreeStringBuffer">();
  ReleaseCountedBlock(chars);
}

uint32_t StringAssignCStr(uint32_t string, uint32_t source) {
  vdk::guest::Enter<"StringAssignCStr">();
  const uint32_t old = LoadWord(string);
  // Equal addresses mean self-assignment, or null assigned to null. Going on would only replace
  // the text with an identical copy.
  if (source == old) return string;
  const uint32_t copy = source == 0 ? 0 : CopyText(source);
  // A copy of 0 is a proper result for a null source, so only a non-null source tells a refused
  // allocation apart.
  if (source != 0 && copy == 0) return string;  // no memory: the old text stays
  StoreWord(string, copy);
  ReleaseCountedBlock(old);
  return string;
}

uint32_t StringAssign(uint32_t string, uint32_t other) {
  vdk::guest::Enter<"StringAssign">();
  return StringAssignCStr(string, LoadWord(other));
}

void StringFormat(uint32_t string, uint32_t format, vdk::guest::VarArgs& args) {
  vdk::guest::Enter<"StringFormat">();
  BoundedTextSink sink;
  // Formatting finishes in host memory before the old block is released, so the arguments may
  // point into the string's own present text.
  if (format != 0) vdk::crt::FormatTo(sink, format, args);
  ReleaseCountedBlock(LoadWord(string));
  // The old block is already gone, so a refused allocation leaves a null string here, whereas
  // StringAssignCStr would keep the old text.
  StoreWord(string, CopyHostText(sink.text()));
}

void StringFormatV(uint32_t string, uint32_t format, uint32_t va_list) {
  vdk::guest::Enter<"StringFormatV">();
  vdk::guest::VarArgs args = vdk::guest::VarArgs::FromVaList(vdk::guest::Base(), va_list);
  StringFormat(string, format, args);
}

uint32_t StringDefaultIfEmpty(uint32_t string) {
  vdk::guest::Enter<"StringDefaultIfEmpty">();
  const uint32_t chars = LoadWord(string);
  if (chars != 0 && foundation::text::LoadByte(chars) != 0) return string;
  // The copy is made before the old block is released, which lets a refusal return with the string
  // unchanged.
  const uint32_t copy = CopyHostText(kStringDefaultText);
  if (copy == 0) return string;  // no memory: the string stays as it was
  ReleaseCountedBlock(chars);
  StoreWord(string, copy);
  return string;
}

uint32_t DuplicateCStringOrNull(uint32_t source) {
  vdk::guest::Enter<"DuplicateCStringOrNull">();
  // Empty and null texts share the result 0 and take no block, so a caller cannot tell them from a
  // refused allocation.
  if (source == 0 || foundation::text::LoadByte(source) == 0) return 0;
  const uint32_t size = vdk::crt::Strlen(source) + 1;
  if (size == 0) return 0;
  const uint32_t chars = NewArrayOf(1, size, 0, 0);
  if (chars != 0) vdk::crt::Memcpy(chars, source, size);
  return chars;
}

bool StringLess(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"StringLess">();
  uint32_t x = LoadWord(a);
  uint32_t y = LoadWord(b);
  // Identical addresses, two nulls included, are settled without reading any text. An ordering
  // must give false for equal keys.
  if (x == y) return false;
  // The substitution serves the comparison alone; the string words themselves stay null.
  if (x == 0) x = foundation::EmptyStringLiteral();
  if (y == 0) y = foundation::EmptyStringLiteral();
  return vdk::crt::Strcmp(x, y) < 0;
}

void StringFromLatin1(uint32_t source, uint32_t string) {
  vdk::guest::Enter<"StringFromLatin1">();
  const uint32_t text = source != 0 ? source : foundation::EmptyStringLiteral();
  // The same measure serves as block size, count word and output limit of the conversion, so the
  // three cannot disagree.
  const uint32_t size = foundation::Utf8LengthOfLatin1(text);
  const uint32_t chars = NewCountedBlock(size, size);
  if (chars != 0) foundation::Latin1ToUtf8(text, chars, size);
  StoreWord(string, chars);
}

void ConvertWideToString(uint32_t string, uint32_t source) {
  vdk::guest::Enter<"ConvertWideToString">();
  if (source == 0) {
    StoreWord(string, 0);
    return;
  }
  const uint32_t code_page = foundation::TextCodePage();
  // With no output buffer the call only measures. The source length of -1 means a terminated text,
  // so the result includes the terminator: 4 for a plain three-letter text.
  const int32_t measured = vdk::kernel::WideCharToMultiByte(code_page, 0, source, -1, 0, 0, 0, 0);
  // A text the platform cannot convert becomes the empty text.
  const uint32_t size = measured > 0 ? static_cast<uint32_t>(measured) : 1;
  const uint32_t chars = NewCountedBlock(size, size);
  if (chars != 0) {
    // Terminated before converting, so the block already holds an empty text if the conversion
    // below is skipped or fails.
    StoreByte(chars, 0);
    // The written count includes the terminator, so written - 1 is the terminator's index: 4 bytes
    // written put the zero at index 3. A failed call puts it at index 0.
    if (measured > 0) {
      const int32_t written =
          vdk::kernel::WideCharToMultiByte(code_page, 0, source, -1, chars, measured, 0, 0);
      // A conversion that fails or stops short still leaves a terminated text.
      StoreByte(chars + (written > 0 ? static_cast<uint32_t>(written) - 1 : 0), 0);
    }
  }
  StoreWord(string, chars);
}

uint32_t StringFromWideChars(uint32_t string, uint32_t source) {
  vdk::guest::Enter<"StringFromWideChars">();
  ConvertWideToString(string, source);
  return string;
}

void WideTextToString(uint32_t source, uint32_t string) {
  vdk::guest::Enter<"WideTextToString">();
  if (source == 0) {
    StoreWord(string, 0);
    return;
  }
  const uint32_t code_page = foundation::CodePageOfSelector(1);
  const int32_t measured = vdk::kernel::WideCharToMultiByte(code_page, 0, source, -1, 0, 0, 0, 0);
  // One spare byte past the measure (which counts the terminator); a text the platform cannot
  // convert becomes the empty text.
  const uint32_t size = measured > 0 && measured < 0x7FFFFFFF ? static_cast<uint32_t>(measured) : 0;
  // size leaves out the spare byte. A measure of 4 reserves 5 bytes and records 5, while a failed
  // measure gives size 0 and a single byte.
  const uint32_t chars = NewCountedBlock(size + 1, size + 1);
  if (chars != 0) {
    StoreByte(chars, 0);
    // The spare byte is cleared as well, so the block ends in a zero even if the conversion fills
    // all size bytes. With size 0 this is the same byte as the first.
    StoreByte(chars + size, 0);
    // With an output size of 0 the platform call would measure instead of write, and its result
    // would then be misread as a number of bytes written.
    if (size > 0) {
      const int32_t written = vdk::kernel::WideCharToMultiByte(
          code_page, 0, source, -1, chars, static_cast<int32_t>(size), 0, 0);
      // A conversion that fails or stops short still leaves a terminated text.
      StoreByte(chars + (written > 0 ? static_cast<uint32_t>(written) - 1 : 0), 0);
    }
  }
  StoreWord(string, chars);
}

void WideStringFromCString(uint32_t wide_string, uint32_t source) {
  vdk::guest::Enter<"WideStringFromCString">();
  if (source == 0) {
    StoreWord(wide_string, 0);
    return;
  }
  // One unit per source byte and the terminator: enough for either code page.
  const uint32_t units = vdk::crt::Strlen(source) + 1;
  // units is 0 only when the length plus one wrapped. The byte size is doubled in 64 bits, so
  // NewCountedBlock sees the true value.
  const uint32_t chars = units == 0 ? 0 : NewCountedBlock(2 * uint64_t{units}, units);
  if (chars != 0) {
    // The conversion's result is not examined; this zero unit makes the text empty if the platform
    // writes nothing.
    StoreUnit(chars, 0);
    // The text may take fewer units than were reserved. One accented letter stored as two UTF-8
    // bytes reserves 3 units and uses 2 with its terminator, so the count word tells the room, not
    // the text's length.
    vdk::kernel::MultiByteToWideChar(
        foundation::TextCodePage(), 0, source, -1, chars,
        static_cast<int32_t>(units > 0x7FFFFFFFu ? 0x7FFFFFFFu : units));
  }
  StoreWord(wide_string, chars);
}

void WideStringFromWideChars(uint32_t wide_string, uint32_t source) {
  vdk::guest::Enter<"WideStringFromWideChars">();
  if (source == 0) {
    StoreWord(wide_string, 0);
    return;
  }
  const size_t length = vdk::guest::WideStringLength(source, kMaxWideUnits);
  const auto units = static_cast<uint32_t>(length + 1);
  // A length equal to the limit means no terminator was found within it, so the text is refused
  // and the string becomes null. Below the limit, the doubled byte count in the copy stays within
  // 32 bits.
  const uint32_t chars = length == kMaxWideUnits ? 0 : NewCountedBlock(2 * uint64_t{units}, units);
  // units counts the terminator, so it is copied along with the text and needs no separate store.
  if (chars != 0) vdk::crt::Memmove(chars, source, 2 * units);
  StoreWord(wide_string, chars);
}

void WideStringFromString(uint32_t string, uint32_t wide_string) {
  vdk::guest::Enter<"WideStringFromString">();
  WideStringFromCString(wide_string, LoadWord(string));
}

void WideStringDestroy(uint32_t wide_string) {
  vdk::guest::Enter<"WideStringDestroy">();
  ReleaseCountedBlock(LoadWord(wide_string));
}

void ConversionBufferInit(uint32_t buffer, int32_t units) {
  vdk::guest::Enter<"ConversionBufferInit">();
  auto& record = vdk::guest::At<ConversionBuffer>(buffer);
  // Three bytes per unit; a count whose room does not fit in 32 bits reserves nothing.
  const int64_t wanted = 3 * int64_t{units};
  // The limit leaves 4 bytes for the count word within a signed 32-bit size. 715,827,881 units
  // need 2,147,483,643 bytes, exactly the limit; one unit more gives capacity 0.
  const int32_t capacity = wanted > 0x7FFFFFFB ? 0 : static_cast<int32_t>(wanted);
  record.capacity = capacity;
  record.chars = 0;
  // Such a buffer keeps chars at 0 and owns no block, so chars must be tested before anything is
  // written.
  if (capacity <= 0) return;
  const uint32_t chars =
      NewCountedBlock(static_cast<uint32_t>(capacity), static_cast<uint32_t>(capacity));
  if (chars == 0) {
    // Capacity returns to 0 along with the null chars, so the record never promises room that it
    // lacks.
    record.capacity = 0;
    return;
  }
  record.chars = chars;
}

uint32_t NewCountedArray8(uint32_t count, uint32_t file, uint32_t line) {
  vdk::guest::Enter<"NewCountedArray8">();
  return NewArrayOf(1, count, file, line);
}

// The count word holds elements, not bytes: 10 elements make a 20-byte payload in a 24-byte block
// whose count word is 10.
uint32_t NewCountedArray16(uint32_t count, uint32_t file, uint32_t line) {
  vdk::guest::Enter<"NewCountedArray16">();
  return NewArrayOf(2, count, file, line);
}

uint32_t NewCountedArray(uint32_t count, uint32_t file, uint32_t line) {
  vdk::guest::Enter<"NewCountedArray">();
  return NewArrayOf(4, count, file, line);
}

uint32_t FrameworkNewLockBlock(uint32_t file, uint32_t line) {
  // This block has no count word and its own category, so FreeStringBuffer and FreeCountedArray
  // must not be used on it: they would step back 4 bytes and name the wrong category.
  vdk::guest::Enter<"FrameworkNewLockBlock">();
  return core_runtime::FrameworkAlloc(core_runtime::CurrentFrameworkAllocator(), kLockBlockSize,
                                      file, line,
                                      static_cast<uint32_t>(AllocationCategory::kCriticalSection));
}

uint32_t CountedBlockGrow(uint32_t area, uint32_t size) {
  vdk::guest::Enter<"CountedBlockGrow">();
  if (size == 0) return 0;
  if (area == 0) return core_runtime::FrameworkMalloc(size);
  // The old size comes from the sized block's own record, so area must be a block of
  // FrameworkMalloc, not one of the counted arrays above.
  const uint32_t old_size = core_runtime::SizedBlockSize(area);
  // Blocks never shrink: asking for 60 bytes of a 100-byte block returns the same address.
  if (size <= old_size) return area;
  const uint32_t grown = core_runtime::FrameworkMalloc(size);
  // Only the old bytes are copied; those beyond them keep the zeros the new block came with.
  if (grown != 0) vdk::crt::Memcpy(grown, area, old_size);
  // The old address is dead from here on, so the caller must replace every copy of it with the
  // result.
  core_runtime::FrameworkMallocFree(area);
  return grown;
}

uint32_t CountedBlockCount(uint32_t payload) {
  // The payload must not be 0, as the word before it is read untested. For a string made by
  // CopyText the value includes the terminator.
  return LoadWord(payload - kCountWordSize);
}

uint32_t VariantFromCString(uint32_t variant, uint32_t source) {
  vdk::guest::Enter<"VariantFromCString">();
  auto& record = vdk::guest::At<foundation::Variant>(variant);
  // The first word of the variant's value serves as the string word. It is overwritten without a
  // release, so a string the variant already holds must be released beforehand.
  DuplicateString(variant + static_cast<uint32_t>(offsetof(foundation::Variant, value)), source);
  // The type is set even if the source was null or the copy was refused, so a reader of a string
  // variant must accept null characters.
  record.type = static_cast<uint32_t>(foundation::VariantKind::kString);
  return variant;
}

uint32_t VariantFromString(uint32_t variant, uint32_t string) {
  vdk::guest::Enter<"VariantFromString">();
  return VariantFromCString(variant, LoadWord(string));
}

uint32_t OptionalBlock16Copy(uint32_t value, uint32_t present) {
  vdk::guest::Enter<"OptionalBlock16Copy">();
  constexpr uint32_t kValueSize = 16;
  // The presence byte decides before the value is touched, so an absent value is never read.
  if (foundation::text::LoadByte(present) == 0) return foundation::EmptyStringLiteral();
  const uint32_t copy = NewCountedBlock(kValueSize, kValueSize);
  // A refused block looks the same as an absent value. A result equal to the literal's address
  // owns no new block, so it must not be released as one.
  if (copy == 0) return foundation::EmptyStringLiteral();
  vdk::crt::Memmove(copy, value, kValueSize);
  return copy;
}

}  // namespace tavo::online::strings
