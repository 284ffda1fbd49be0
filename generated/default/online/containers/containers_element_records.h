// The element types the framework brings into its standard containers: string-holding pairs and
// the nodes of string lists. The pair of two FrameworkString words is collections::StringPair
// (online/collections/collections_objects_records.h). Address-keyed elements are
// strings::AddressKindEntry and strings::AddressTranslationElement
// (online/strings/containers/strings_address_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::containers {

// The element of the string-keyed maps: the key (a FrameworkString word, 0 allowed) and a word.
struct StringWordPair {
  vdk::be_u32 first;
  vdk::be_u32 second;
};
VDK_RECORD_SIZE(StringWordPair, 8);

// A node of a list of strings: the links, then the string word.
struct StringListNode {
  vdk::be_u32 next;
  vdk::be_u32 prev;
  vdk::be_u32 string;
};
VDK_RECORD_SIZE(StringListNode, 12);

}  // namespace tavo::online::containers
