// The title servers the console's online service offers a title, answered from the setting
// net_title_servers (library_flags.h): the servers of our own that the player lists. The console
// library's enumerator-creation routine makes an enumerator that XamEnumerate (enumerator.h)
// hands out as records of 208 bytes: the server's IPv4 address, its flags and its
// server-information text. With no server listed (the default) the enumeration completes with
// no records, so the game finds no usable server and keeps its online features off.
//
// The setting's text: entries separated by ';', each `<dotted IPv4 address>` or
// `<dotted IPv4 address>=<server-information text>` (printable ASCII without ';' or '=', at most
// kMaxTitleServerInfo characters), kMaxListedTitleServers entries at most, spaces around an entry
// ignored. A setting that does not read whole lists no server (logged once per distinct text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

// Bytes of one enumeration record and of its server-information text (NUL included).
inline constexpr uint32_t kTitleServerRecordSize = 208;
inline constexpr uint32_t kTitleServerInfoSize = 200;
inline constexpr size_t kMaxTitleServerInfo = kTitleServerInfoSize - 1;
inline constexpr size_t kMaxListedTitleServers = 32;
// The longest filter name the creation routine takes.
inline constexpr size_t kMaxTitleServerFilter = 199;
// The most records one enumerator hands out.
inline constexpr uint32_t kMaxTitleServerItems = 100;

struct ListedTitleServer {
  uint32_t address = 0;  // host byte order
  std::string info;
};

// The servers a setting text lists; false (and none) when the text does not read whole.
bool ParseTitleServerList(std::string_view text, std::vector<ListedTitleServer>& servers);
// The servers the current setting lists (none when it does not read).
std::vector<ListedTitleServer> ListedTitleServers();
// Whether the IPv4 address (host byte order) is one the current setting lists.
bool IsListedTitleServer(uint32_t address);

// The console library's routine: an enumerator of the listed servers whose information text
// equals the C string at `filter` (every listed server for an empty filter), handing out at most
// `item_count` records. 0 with the handle in *handle and the bytes of `item_count` records in
// *buffer_size (when given); 87 for a filter that is not a readable C string of at most 199
// characters, an item count of 0 or above kMaxTitleServerItems, or out words outside guest
// memory. The enumerator's first batch succeeds even when it holds no record.
uint32_t CreateTitleServerEnumerator(uint32_t filter, uint32_t item_count,
                                     GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle);

}  // namespace vdk::system
