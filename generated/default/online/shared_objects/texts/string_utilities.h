// Small operations on FrameworkStrings: a prefix, cutting a string in two at a position or at a
// delimiter, string members set by their place, and an endpoint address's text. A `string`,
// `src` or `out` is the address of a FrameworkString word; an `out` is raw memory on entry and is
// constructed and returned. A null character pointer is the empty text.
//
// A cut's count and skip come from a search in the same string; when they reach past its text
// they are cut to its length, so no copy reads past the text.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// `out` = the first min(length of src, max_length) characters of src (a block of n + 1).
uint32_t StringLeftInit(uint32_t out, uint32_t src, uint32_t max_length);
// `out` = the first `count` characters of src; src = its text from count + skip to the end.
uint32_t StringTakeHead(uint32_t out, uint32_t src, uint32_t count, uint32_t skip);
// `out` = src's text from count + skip to the end; src = its first `count` characters.
uint32_t StringTakeTail(uint32_t out, uint32_t src, uint32_t count, uint32_t skip);
// `out` = the text before the first occurrence of the delimiter (a FrameworkString) and src =
// the text after it; without one (a null or empty delimiter included) `out` = src and src = the
// empty text.
uint32_t StringSplitFirst(uint32_t out, uint32_t src, uint32_t delimiter);

// The endpoint address's text replaced by a copy of the C text (marked unparsed and not valid);
// the second takes a FrameworkString. Both return the address.
uint32_t EndpointAddressSetText(uint32_t address, uint32_t text);
uint32_t EndpointAddressSetTextFromString(uint32_t address, uint32_t string);

// The string member at word 0, 1, 3 (from a FrameworkString) or 14 (from a C text) of the object
// assigned (string_members.h's rule).
void SetStringMember0(uint32_t object, uint32_t string);
void SetStringMember1(uint32_t object, uint32_t string);
void SetStringMember3(uint32_t object, uint32_t string);
void SetStringMember14(uint32_t object, uint32_t text);

}  // namespace tavo::online::shared_objects
