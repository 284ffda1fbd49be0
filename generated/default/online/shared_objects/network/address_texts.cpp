// The endpoint address's text form, the socket-address text, the network record's description
// and the sequence-ordered removal.
#include "online/shared_objects/network/address_texts.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>

#include "online/collections/container_trees.h"
#include "online/collections/socket_slots.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address_block_order.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/sequence_map.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Renders an endpoint address record as one text, stores it in the record and compares addresses
// by that text. BuildEndpointAddressText gathers the parts in a bounded host buffer and hands the
// result over through a stack copy; GetEndpointAddressText builds only when the record's has_text
// flag is 0, and the equality functions go through it. Separate from this, a network record is
// described piece by piece into a guest TextBuilder, and two removal functions erase matching
// entries from ordered containers. Guest texts and map elements are checked to lie in guest memory
// before they are read.
constexpr uint32_t kLongestText = kAddressTextCapacity - 1;
// Texts set from elsewhere may be longer than a built one; comparisons read this far.
constexpr uint32_t kLongestComparedText = 1u << 20;

// A host copy of a text that may carry key parameters: its buffer is reserved once, so it never
// moves, and wiped when the copy goes.
class WipedText {
 public:
  // The capacity must cover every character added later: growing would free the old buffer without
  // wiping it.
  explicit WipedText(size_t capacity) { text_.reserve(capacity); }
  WipedText(WipedText&& other) noexcept : text_(std::move(other.text_)) {}
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  // Wipes the whole capacity, not just the current length. explicit_bzero is used because a plain
  // memset of a buffer about to be freed may be optimised away.
  ~WipedText() { explicit_bzero(text_.data(), text_.capacity()); }
  std::string& text() { return text_; }
  // The view borrows the buffer, so it must not outlive this object. A temporary passed as an
  // argument lives until the call's full expression ends.
  operator std::string_view() const { return text_; }

 private:
  std::string text_;
};

// The length of the C text at `text`, at most `limit` characters and no further than guest memory
// holds it.
uint32_t GuestTextLength(uint32_t text, uint32_t limit) {
  uint32_t length = 0;
  // Each byte is checked before it is read, so a text without a terminator ends at the limit or at
  // the first byte guest memory does not hold.
  while (length < limit && vdk::guest::HoldsBytes(text + length, 1) &&
         At<vdk::be_u8>(text + length) != 0) {
    ++length;
  }
  return length;
}

// The C text at `text` up to its terminator, at most `limit` characters and no further than guest
// memory holds it; a null text is empty.
WipedText GuestText(uint32_t text, uint32_t limit) {
  const uint32_t length = GuestTextLength(text, limit);
  WipedText out(length);
  for (uint32_t i = 0; i < length; ++i) {
    out.text().push_back(static_cast<char>(At<vdk::be_u8>(text + i)));
  }
  return out;
}

// Whether the C texts at `a` and `b` are equal, read as GuestText reads them, without host copies.
bool GuestTextsEqual(uint32_t a, uint32_t b, uint32_t limit) {
  const uint32_t length = GuestTextLength(a, limit);
  // With equal lengths, the loop below reads only bytes that both length scans have already
  // reached. Texts that agree over the first `limit` characters count as equal, whatever follows.
  if (GuestTextLength(b, limit) != length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (At<vdk::be_u8>(a + i) != At<vdk::be_u8>(b + i)) return false;
  }
  return true;
}

std::string Dotted(uint32_t ipv4) {
  // The most significant byte comes first. The result has 7 to 15 characters, which the room check
  // in BuildEndpointAddressText relies on.
  return fmt::format("{}.{}.{}.{}", ipv4 >> 24, (ipv4 >> 16) & 0xFF, (ipv4 >> 8) & 0xFF,
                     ipv4 & 0xFF);
}

// The address text under construction: every append is cut at the text's 1,023 characters.
class AddressText {
 public:
  // Reserving the full capacity up front keeps the buffer in place, so no earlier copy is left
  // behind unwiped.
  AddressText() { text_.reserve(kAddressTextCapacity); }
  AddressText(const AddressText&) = delete;
  AddressText& operator=(const AddressText&) = delete;
  // The text may carry key parameters: wiped when it goes.
  ~AddressText() { explicit_bzero(text_.data(), text_.capacity()); }
  void Append(std::string_view addition) {
    // The size never passes 1,023, so this cannot wrap below zero. With 1,020 characters present,
    // the room is 3 and a longer addition keeps its first 3; once full, additions are dropped
    // silently.
    const size_t room = kLongestText - text_.size();
    text_.append(addition.substr(0, addition.size() < room ? addition.size() : room));
  }
  // Counts the terminator's place too, so it is one more than Append can still add and is 1 for a
  // full text.
  size_t Room() const { return kAddressTextCapacity - text_.size(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Visits each {key, value} element of the map in key order, within the map's count. A map whose
// head node does not lie in guest memory has no element.
template <typename Visit>
void ForEachElement(const AddressParameterMap& map, uint32_t map_address, Visit&& visit) {
  if (!vdk::guest::Holds<strings::TreeNode>(map.tree.head)) return;
  strings::ForEachInTree(map_address, [&](uint32_t node) {
    const uint32_t element = node + strings::kTreeElement;
    // An element that is not wholly readable is skipped, and the walk goes on to the next.
    if (!vdk::guest::Holds<AddressParameterElement>(element)) return;
    visit(At<AddressParameterElement>(element));
  });
}

// The caller keeps `written` across calls, so a separator goes before every item but the first,
// even when the items come from different maps.
void AppendItem(AddressText& out, bool& written, std::string_view key, std::string_view value) {
  if (written) out.Append(kAddressItemSeparator);
  out.Append(key);
  out.Append(kAddressJoiner);
  out.Append(value);
  written = true;
}

// A text of the host appended to a guest TextBuilder through a guest copy on the stack.
void AppendFixed(uint32_t builder, std::string_view text) {
  // The builder reads guest addresses, so a host text needs a guest copy. The longest text passed
  // in this file has 14 characters, well within the 64 bytes.
  vdk::guest::StackLocal<std::array<vdk::be_u8, 64>> copy;
  vdk::guest::WriteString(copy.address(), text, 64);
  foundation::TextBuilderAppendString(builder, copy.address());
}

// The fixed texts of the network record's description.
constexpr std::string_view kRecordHeader[2] = {"network record", " "};
// Used by position in AppendNetworkRecordText; label i introduces the value appended right after
// it, so reordering the array relabels the values.
constexpr std::string_view kRecordLabels[10] = {" counts ", " / ",    " / ",    " value ", " kind ",
                                                " state ",  " mark ", " peer ", " link ",  " tag "};
// Indexed by the record's kind byte, as kStateNames is by its state byte. Adding a name means
// raising the matching bound in AppendNetworkRecordText.
constexpr std::string_view kKindNames[3] = {"local", "remote", "relayed"};
constexpr std::string_view kStateNames[4] = {"idle", "opening", "open", "closing"};
constexpr std::string_view kPeerLeadIn = " at ";
constexpr std::string_view kRecordClosing[2] = {" (", " pending)"};

// The network record's fields the description reads.
struct NetworkRecordView {
  vdk::be_u32 value_a;
  vdk::be_u32 count_a;
  vdk::be_u32 count_b;
  vdk::be_u32 count_c;
  vdk::be_u32 peer;  // a socket-address block, or 0
  vdk::be_u8 kind;
  vdk::be_u8 state;
  vdk::Pad<2> pad0;
  vdk::be_u32 value_b;
  // These are bytes 28 to 43, which the description does not read; the pad puts value_c at offset
  // 44.
  vdk::Pad<16> pad1;
  vdk::be_u32 value_c;
  vdk::be_u32 count_d;
  vdk::be_u32 value_d;
  vdk::be_u32 value_e;
};
VDK_RECORD_SIZE(NetworkRecordView, 60);

}  // namespace

void BuildEndpointAddressText(uint32_t address) {
  vdk::guest::Enter<"BuildEndpointAddressText">();
  EndpointAddressRecord& record = At<EndpointAddressRecord>(address);
  AddressText out;
  // Kinds 1 to 3 pick scheme names 0 to 2. With another kind the text starts directly with its
  // first item.
  if (const uint32_t kind = record.kind; kind >= 1 && kind <= 3) {
    out.Append(core_runtime::kSchemeNames[kind - 1]);
    out.Append(core_runtime::kSchemeSeparator);
  }
  uint32_t ipv4 = 0;
  uint16_t port = 0;
  // The port is at byte 2 and the IPv4 address at byte 4 of the block. If its 8 bytes are not
  // readable both stay 0, and a zero address or port is left out of the text.
  if (const uint32_t block = record.socket_block; vdk::guest::HoldsBytes(block, 8)) {
    port = At<vdk::be_u16>(block + 2);
    ipv4 = At<vdk::be_u32>(block + 4);
  }
  bool written = false;
  if (ipv4 != 0) {
    out.Append(kAddressKey);
    out.Append(kAddressJoiner);
    // 16 is the longest dotted address, 15 characters, plus the terminator, so the address is
    // written whole or not at all, where Append would cut it.
    if (out.Room() >= 16) out.Append(Dotted(ipv4));
    written = true;
  }
  if (port != 0) AppendItem(out, written, kPortKey, fmt::format("{}", port));
  const uint32_t parameters = address + offsetof(EndpointAddressRecord, parameters);
  ForEachElement(record.parameters, parameters, [&](const AddressParameterElement& element) {
    // Both host copies live until AppendItem returns and are wiped right after.
    AppendItem(out, written, GuestText(element.key, kLongestText),
               GuestText(element.value, kLongestText));
  });
  const uint32_t values = address + offsetof(EndpointAddressRecord, values);
  // Same element type as the parameters, but here the value word is the number itself and not a
  // text's address. It is printed as signed, so 0xFFFFFFFF gives -1.
  ForEachElement(record.values, values, [&](const AddressParameterElement& element) {
    AppendItem(out, written, GuestText(element.key, kLongestText),
               fmt::format("{}", static_cast<int32_t>(static_cast<uint32_t>(element.value))));
  });
  if (record.extra.tree.size != 0) {
    out.Append(kAddressSectionMarker);
    // A fresh flag in place of `written`, so the first extra item follows the section marker
    // without a separator.
    bool first = false;
    const uint32_t extra = address + offsetof(EndpointAddressRecord, extra);
    ForEachElement(record.extra, extra, [&](const AddressParameterElement& element) {
      AppendItem(out, first, GuestText(element.key, kLongestText),
                 GuestText(element.value, kLongestText));
    });
  }
  vdk::guest::StackLocal<std::array<vdk::be_u8, kAddressTextCapacity>> text;
  vdk::guest::WriteString(text.address(), out.text(), kAddressTextCapacity);
  // Has to run before the wipe below, which clears the very bytes it is given.
  collections::SetOptionalString(address, text.address());
  // The rendered text may carry key parameters: the stack copy is wiped.
  std::memset(vdk::guest::HostOf(text.address()), 0, sizeof(*text));
  collections::EndpointTextFields& fields = record.text;
  fields.parsed = 1;
  // This flag makes GetEndpointAddressText return the stored text from now on. A later change to
  // the socket block or the maps does not show until the flag is 0 again or the text is rebuilt
  // directly.
  fields.has_text = 1;
  fields.valid = 1;
}

uint32_t GetEndpointAddressText(uint32_t address) {
  vdk::guest::Enter<"GetEndpointAddressText">();
  if (At<EndpointAddressRecord>(address).text.has_text == 0) BuildEndpointAddressText(address);
  return At<EndpointAddressRecord>(address).text.text;
}

// Not a pure read: either record may get its text built and stored here. Built texts are cut at
// 1,023 characters, so addresses that differ only beyond that compare equal.
uint32_t EndpointAddressEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"EndpointAddressEquals">();
  const uint32_t text_a = GetEndpointAddressText(a);
  const uint32_t text_b = GetEndpointAddressText(b);
  // One shared address means equal texts without reading them, two null texts included.
  if (text_a == text_b) return 1;
  return GuestTextsEqual(text_a, text_b, kLongestComparedText) ? 1u : 0u;
}

uint32_t EndpointAddressDiffers(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"EndpointAddressDiffers">();
  return EndpointAddressEquals(a, b) != 0 ? 0u : 1u;
}

void SocketAddressToText(uint32_t address, uint32_t out) {
  vdk::guest::Enter<"SocketAddressToText">();
  // Neither the block nor `out` is checked here: the caller makes sure that 8 bytes are readable
  // at `address` and that `out` has room for kSocketAddressTextSize bytes.
  const uint16_t port = At<vdk::be_u16>(address + 2);
  const uint32_t ipv4 = At<vdk::be_u32>(address + 4);
  const std::string text = fmt::format("{}{}{}", Dotted(ipv4), kAddressPortSeparator, port);
  vdk::guest::WriteString(out, text, kSocketAddressTextSize);
}

void AppendNetworkRecordText(uint32_t builder, uint32_t record) {
  vdk::guest::Enter<"AppendNetworkRecordText">();
  namespace fd = foundation;
  // The fields are not printed in record order: value_e, the last word, comes out before the peer.
  const NetworkRecordView& view = At<NetworkRecordView>(record);
  AppendFixed(builder, kRecordHeader[0]);
  AppendFixed(builder, kRecordHeader[1]);
  fd::TextBuilderAppendPrefixed(builder, view.value_a);
  AppendFixed(builder, kRecordLabels[0]);
  fd::TextBuilderAppendInteger(builder, static_cast<int32_t>(static_cast<uint32_t>(view.count_a)));
  AppendFixed(builder, kRecordLabels[1]);
  fd::TextBuilderAppendInteger(builder, static_cast<int32_t>(static_cast<uint32_t>(view.count_b)));
  AppendFixed(builder, kRecordLabels[2]);
  fd::TextBuilderAppendInteger(builder, static_cast<int32_t>(static_cast<uint32_t>(view.count_c)));
  AppendFixed(builder, kRecordLabels[3]);
  fd::TextBuilderAppendPrefixed(builder, view.value_b);
  AppendFixed(builder, kRecordLabels[4]);
  const uint8_t kind = view.kind;
  // The name is optional and the number is not: kind 1 gives "remote" followed by its number, kind
  // 7 the number alone. The state below works the same way with four names.
  if (kind < 3) AppendFixed(builder, kKindNames[kind]);
  fd::TextBuilderAppendIntegerAlt(builder, kind);
  AppendFixed(builder, kRecordLabels[5]);
  const uint8_t state = view.state;
  if (state < 4) AppendFixed(builder, kStateNames[state]);
  fd::TextBuilderAppendIntegerAlt(builder, state);
  AppendFixed(builder, kRecordLabels[6]);
  fd::TextBuilderAppendPrefixed(builder, view.value_e);
  AppendFixed(builder, kRecordLabels[7]);
  const uint32_t peer = view.peer;
  fd::TextBuilderAppendPrefixed(builder, peer);
  // The peer's word is always printed, but the block behind it is followed only when the 8 bytes
  // that SocketAddressToText reads are there.
  if (peer != 0 && vdk::guest::HoldsBytes(peer, 8)) {
    AppendFixed(builder, kPeerLeadIn);
    vdk::guest::StackLocal<std::array<vdk::be_u8, kSocketAddressTextSize + 1>> text;
    SocketAddressToText(peer, text.address());
    fd::TextBuilderAppendString(builder, text.address());
  }
  AppendFixed(builder, kRecordLabels[8]);
  fd::TextBuilderAppendPrefixed(builder, view.value_c);
  AppendFixed(builder, kRecordLabels[9]);
  fd::TextBuilderAppendPrefixed(builder, view.value_d);
  AppendFixed(builder, kRecordClosing[0]);
  fd::TextBuilderAppendInteger(builder, static_cast<int32_t>(static_cast<uint32_t>(view.count_d)));
  AppendFixed(builder, kRecordClosing[1]);
}

void RemoveSequencedEntries(uint32_t container, uint32_t object) {
  vdk::guest::Enter<"RemoveSequencedEntries">();
  // Read before the release at the end, after which the object may be gone.
  const uint16_t sequence = At<vdk::be_u16>(object + kSequencedObjectNumberOffset);
  const auto [first, last] = strings::SequenceMapEqualRange(container, sequence);
  // Removes every entry with this 16-bit number, not just one that refers to `object`. An empty
  // range erases nothing.
  collections::ContainerTreeEraseRange(container, first, last);
  // Exactly one reference is dropped, however many entries were erased.
  foundation::RefCountedReleaseCall(object);
}

// Goes through two trees: the address map leads from a 128-byte address block to a word, and that
// word is the key of the entries in the main index. Returns 0 with both trees unchanged when the
// address is not found.
uint32_t RemoveIndexedEntry(uint32_t index, uint32_t key) {
  vdk::guest::Enter<"RemoveIndexedEntry">();
  constexpr uint32_t kAddressKeySize = 128;
  const uint32_t addresses = index + kIndexAddressMapOffset;
  const int64_t sought = foundation::AddressBlockKey(key);
  auto readable = [](uint32_t element, uint32_t size) {
    return vdk::guest::HoldsBytes(element, size);
  };
  const uint32_t found = strings::TreeFind(
      addresses,
      [&](uint32_t element) {
        // This predicate asks whether the element lies before the sought key, the next whether it
        // lies after. An unreadable element counts as after, so it is never taken as the match.
        return readable(element, kAddressKeySize) && foundation::AddressBlockKey(element) < sought;
      },
      [&](uint32_t element) {
        return !readable(element, kAddressKeySize) || sought < foundation::AddressBlockKey(element);
      });
  if (found == strings::TreeEnd(addresses)) return 0;
  const uint32_t element = strings::TreeElement(found);
  // The word sits directly behind the 128-byte key, so 4 more bytes must be readable than the
  // search itself needed.
  if (!readable(element, kAddressKeySize + 4)) return 0;
  // Copied to the host while the address node still exists, as the node is erased below.
  const uint32_t first_key = At<vdk::be_u32>(element + kAddressKeySize);
  const auto [first, last] = strings::TreeEqualRange(
      index, [&](uint32_t e) { return readable(e, 4) && At<vdk::be_u32>(e) < first_key; },
      [&](uint32_t e) { return !readable(e, 4) || first_key < At<vdk::be_u32>(e); });
  // The range may be empty or hold several entries. The address node is erased in either case and
  // the result is 1, so 1 means that the address was known, not that the index held an entry.
  collections::ContainerTreeEraseRange(index, first, last);
  collections::ContainerTreeErase(addresses, found);
  return 1;
}

}  // namespace tavo::online::shared_objects
