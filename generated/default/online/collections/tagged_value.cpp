// The tagged value's copy, comparisons, string read-out and destructor.
#include "online/collections/tagged_value.h"

#include <bit>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/numbers/numbers_records.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/memory.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::collections {
namespace {

using foundation::Variant;
using foundation::VariantKind;
using vdk::guest::At;

// Copies, compares, reads and releases tagged values in guest memory, with the tag deciding how
// the 8-byte value field is read. A string value keeps a character pointer in the field's first
// word and owns the block behind it, so copying duplicates the block and destruction frees it. The
// other kinds hold no storage of their own.
constexpr uint32_t kValueOffset = static_cast<uint32_t>(offsetof(Variant, value));

VariantKind TagOf(const Variant& v) {
  return static_cast<VariantKind>(static_cast<uint32_t>(v.type));
}

// The string's characters of a tag-4 variant (the value's first word).
uint32_t CharsOf(uint32_t variant) {
  return foundation::text::LoadWord(variant + kValueOffset);
}

uint8_t BoolOf(uint32_t variant) {
  return foundation::text::LoadByte(variant + kValueOffset);
}

}  // namespace

uint32_t VariantGetString(uint32_t result, uint32_t variant) {
  vdk::guest::Enter<"VariantGetString">();
  if (TagOf(At<Variant>(variant)) == VariantKind::kString) {
    strings::DuplicateString(result, CharsOf(variant));
  } else {
    strings::DuplicateString(result, foundation::EmptyStringLiteral());
  }
  return result;
}

uint32_t VariantAssign(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"VariantAssign">();
  if (destination == source) return destination;
  // Noted before the switch, because the copy overwrites the pointer and the tag that marks it as
  // a string is replaced afterwards.
  const uint32_t old_chars =
      TagOf(At<Variant>(destination)) == VariantKind::kString ? CharsOf(destination) : 0;
  const Variant& from = At<Variant>(source);
  const VariantKind tag = TagOf(from);
  switch (tag) {
    case VariantKind::kSigned:
    case VariantKind::kUnsigned:
    case VariantKind::kReal:
    case VariantKind::kValue8:
      At<Variant>(destination).value = static_cast<uint64_t>(from.value);
      break;
    case VariantKind::kFlag:
      // One byte is written and the other seven keep their old content, which is why VariantEquals
      // compares flags through BoolOf and not as 64 bits.
      foundation::text::StoreByte(destination + kValueOffset, BoolOf(source));
      break;
    case VariantKind::kString:
      strings::DuplicateString(destination + kValueOffset, CharsOf(source));
      break;
    default:
      break;  // the value field keeps its content
  }
  At<Variant>(destination).type = static_cast<uint32_t>(tag);
  // Freed last because the source may point to the same characters. The block starts at its count
  // word, so characters at 0x1004 mean a release of 0x1000.
  if (old_chars != 0)
    core_runtime::FrameworkRelease(old_chars - 4, core_runtime::AllocationCategory::kText);
  return destination;
}

bool VariantEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"VariantEquals">();
  const Variant& x = At<Variant>(a);
  const Variant& y = At<Variant>(b);
  // Tags are compared before values, so a signed 5 and an unsigned 5 differ.
  if (x.type != y.type) return false;
  switch (TagOf(x)) {
    case VariantKind::kSigned:
    case VariantKind::kUnsigned:
    case VariantKind::kValue8:
      return static_cast<uint64_t>(x.value) == static_cast<uint64_t>(y.value);
    case VariantKind::kReal:
      return std::bit_cast<double>(static_cast<uint64_t>(x.value)) ==
             std::bit_cast<double>(static_cast<uint64_t>(y.value));
    case VariantKind::kFlag:
      return BoolOf(a) == BoolOf(b);
    case VariantKind::kString:
      return foundation::StringEquals(CharsOf(a), CharsOf(b));
    default:
      // A value with such a tag does not even equal itself, and VariantNotEquals gives true for
      // it.
      return false;
  }
}

bool VariantNotEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"VariantNotEquals">();
  return !VariantEquals(a, b);
}

void VariantDestroy(uint32_t variant) {
  vdk::guest::Enter<"VariantDestroy">();
  if (TagOf(At<Variant>(variant)) != VariantKind::kString) return;
  // The tag and pointer stay in place after the release, so the variant must not be destroyed or
  // assigned to again until it is set up anew.
  const uint32_t chars = CharsOf(variant);
  if (chars != 0)
    core_runtime::FrameworkRelease(chars - 4, core_runtime::AllocationCategory::kText);
}

}  // namespace tavo::online::collections
