// String utilities.
#include "online/shared_objects/texts/string_utilities.h"

#include <algorithm>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/collections/secret_strings.h"
#include "online/collections/socket_slots.h"
#include "online/foundation/text/c_string.h"
#include "online/shared_objects/texts/string_members.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Cuts framework strings apart and assigns string members, going through host text: characters are
// read out of guest memory and new strings are built from them. The cutting functions write the
// piece they return to raw `out` and then give src its remaining text, so whatever is needed from
// src is read before src is assigned. Lengths are taken at the start and the positions limited to
// them, which is what Span relies on. The member setters only work out a word's address and hand
// on a character pointer.
uint32_t CharsOf(uint32_t string) {
  return At<vdk::be_u32>(string);
}

// The characters of the string from `start` up to `start + count` (both within its length).
std::string Span(uint32_t string, uint32_t start, uint32_t count) {
  const uint32_t chars = CharsOf(string);
  if (chars == 0 || count == 0) return {};
  return vdk::guest::ReadString(chars + start, count);
}

uint32_t Length(uint32_t string) {
  return foundation::StringLength(string);
}

// src = its characters from `start` (at most its length) to the end.
void KeepFrom(uint32_t src, uint32_t start) {
  // A start above the length would wrap the unsigned subtraction below, so the caller limits it
  // first.
  const uint32_t length = Length(src);
  vdk::guest::StackLocal<vdk::be_u32> rest;
  // The rest is built as a separate string because its characters come from src's own block.
  collections::StringFromHostText(rest.address(), Span(src, start, length - start));
  strings::StringAssign(src, rest.address());
  strings::StringDestroy(rest.address());
}

}  // namespace

uint32_t StringLeftInit(uint32_t out, uint32_t src, uint32_t max_length) {
  vdk::guest::Enter<"StringLeftInit">();
  // With "hello", a max_length of 3 gives "hel" and 9 gives all five characters.
  const uint32_t n = std::min(Length(src), max_length);
  collections::StringFromHostText(out, Span(src, 0, n));
  return out;
}

uint32_t StringTakeHead(uint32_t out, uint32_t src, uint32_t count, uint32_t skip) {
  vdk::guest::Enter<"StringTakeHead">();
  const uint32_t length = Length(src);
  count = std::min(count, length);
  // The sum is made in 64 bits so that it cannot wrap: count 5 and skip 0xFFFFFFFF would give 4 in
  // 32 bits, but here the start becomes the length and src ends up empty.
  const uint32_t start = std::min<uint64_t>(uint64_t{count} + skip, length);
  // The head is taken while src is still whole; KeepFrom then replaces src's text.
  StringLeftInit(out, src, count);
  KeepFrom(src, start);
  return out;
}

uint32_t StringTakeTail(uint32_t out, uint32_t src, uint32_t count, uint32_t skip) {
  vdk::guest::Enter<"StringTakeTail">();
  const uint32_t length = Length(src);
  count = std::min(count, length);
  // For "key=value" with count 3 and skip 1 the start is 4, so `out` becomes "value" and src
  // "key".
  const uint32_t start = std::min<uint64_t>(uint64_t{count} + skip, length);
  collections::StringFromHostText(out, Span(src, start, length - start));
  vdk::guest::StackLocal<vdk::be_u32> head;
  StringLeftInit(head.address(), src, count);
  strings::StringAssign(src, head.address());
  strings::StringDestroy(head.address());
  return out;
}

uint32_t StringSplitFirst(uint32_t out, uint32_t src, uint32_t delimiter) {
  vdk::guest::Enter<"StringSplitFirst">();
  // `out` is raw on entry, and both branches assign to it, so it has to be a constructed string
  // first.
  collections::StringFromHostText(out, {});
  const int32_t at = foundation::StringFind(src, CharsOf(delimiter));
  if (at < 0) {
    strings::StringAssign(out, src);
    vdk::guest::StackLocal<vdk::be_u32> empty;
    collections::StringFromHostText(empty.address(), {});
    strings::StringAssign(src, empty.address());
    strings::StringDestroy(empty.address());
    return out;
  }
  vdk::guest::StackLocal<vdk::be_u32> part;
  // Splitting "a,b,c" at "," finds position 1: the part is "a" and src becomes "b,c", ready for
  // the next call.
  StringTakeHead(part.address(), src, static_cast<uint32_t>(at), Length(delimiter));
  strings::StringAssign(out, part.address());
  strings::StringDestroy(part.address());
  return out;
}

uint32_t EndpointAddressSetText(uint32_t address, uint32_t text) {
  vdk::guest::Enter<"EndpointAddressSetText">();
  collections::SetOptionalString(address, text);
  return address;
}

uint32_t EndpointAddressSetTextFromString(uint32_t address, uint32_t string) {
  vdk::guest::Enter<"EndpointAddressSetTextFromString">();
  collections::SetOptionalString(address, CharsOf(string));
  return address;
}

void SetStringMember0(uint32_t object, uint32_t string) {
  vdk::guest::Enter<"SetStringMember0">();
  AssignStringMember(object + 0, CharsOf(string));
}

void SetStringMember1(uint32_t object, uint32_t string) {
  vdk::guest::Enter<"SetStringMember1">();
  AssignStringMember(object + 4, CharsOf(string));
}

void SetStringMember3(uint32_t object, uint32_t string) {
  vdk::guest::Enter<"SetStringMember3">();
  AssignStringMember(object + 12, CharsOf(string));
}

void SetStringMember14(uint32_t object, uint32_t text) {
  vdk::guest::Enter<"SetStringMember14">();
  // Word 14 lies 14 x 4 = 56 bytes in; `text` is already a character pointer, so no string word is
  // read here.
  AssignStringMember(object + 56, text);
}

}  // namespace tavo::online::shared_objects
