// String-list documents: the JSON answer of the list request read into an ordered map from names
// to lists of strings (remote_calls_web_request_records.h: StringListElement), and the document
// object a web request task parses its reply into.
//
// The answer is a JSON array whose elements are objects with a name member (a string) and a list
// member (an array of strings); both member names are looked up without regard to letter case.
// The text is read from guest memory up to the HTTP client's body limit (a text without its
// terminator within the limit is refused), and cJSON's own nesting limit refuses a deeper
// document. Keys and list items are FrameworkStrings (category 9), nodes and vectors container
// storage (category 7). Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The member names of one element of the list document.
inline constexpr char kStringListNameMember[] = "name";
inline constexpr char kStringListItemsMember[] = "items";

// A new empty map at `map` (an 8-byte ordered tree); false when no head node can be had.
bool StringListMapInit(uint32_t map);
// Every key, every list item, every vector and node released; the head given back.
void StringListMapDestroy(uint32_t map);
// The list stored for `name` (a host C string): the address of its vector, or 0 when absent.
uint32_t StringListMapFind(uint32_t map, const char* name);
// The vector of FrameworkString words at `items`: every string freed, the array given back.
void ReleaseStringListItems(uint32_t items);

// Reads the document in the C string at `text` into `map`: for each element in order, its name
// and its list replace the map's entry of that name (made when absent). The loop ends at the
// first element whose name member is absent or not a string, or whose list member is absent, not
// an array or holds an item that is not a string: that element leaves the map as it was. 0 when
// the map then counts as many entries as the array has elements, else -1; -1 with the map
// untouched for a text that does not parse, lies past the body limit or is not an array.
int32_t ParseStringListMap(uint32_t text, uint32_t map);

// The document a web request's reply is parsed into: its third word is the parsed map (0 while
// it holds no data).
// A new document at `document`: class 0, count 0, no map.
void StringListDocumentInit(uint32_t document);
// Its map (when it has one) destroyed and freed, the word cleared.
void StringListDocumentDestroy(uint32_t document);
// Parses the FrameworkString at `text` into a new map: -1 when ParseStringListMap refuses it
// (the document unchanged); otherwise the number of names, and a map with at least one name
// replaces the document's map (an empty one is dropped, so the document holds no data).
int32_t ParseStringListReply(uint32_t text, uint32_t document);

}  // namespace tavo::online::remote_calls
