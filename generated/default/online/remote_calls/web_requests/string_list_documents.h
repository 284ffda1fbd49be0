// String-list documents: the JSON answer of the list request read into an ordered map from names
// to lists of strings (web_request_records.h: StringListElement), and the reply reader that
// replaces a map's contents with a whole answer.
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

// The reply reader of a web request task: parses the FrameworkString at `text` into a new map of
// its own and, only when ParseStringListMap read the whole document (answered 0), gives the map at
// `map` (a bare 8-byte ordered tree, e.g. a session's entry map) its contents in place of the old
// ones (every earlier entry released): the number of names then (0 for the empty array). -1 with
// `map` untouched when the text is refused, an element ends the loop early or the new map cannot
// be had.
int32_t ParseStringListReply(uint32_t text, uint32_t map);

}  // namespace tavo::online::remote_calls
