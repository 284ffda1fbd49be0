// The endpoint address record: construction, parsing, copy, destruction and the host, port,
// scheme and validity accessors.
#include "online/connection_manager/endpoint_address/endpoint_address.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/collections/secret_strings.h"
#include "online/collections/socket_slots.h"
#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/connection_manager/endpoint_address/endpoint_address_internal.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;
namespace maps = address_maps;
using core_runtime::AllocationCategory;

// The socket block's family, port and IPv4 address (network order: big-endian in guest memory).
struct SocketAddressView {
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 ipv4;
  vdk::Pad<8> zero;
};
VDK_RECORD_SIZE(SocketAddressView, 16);

uint32_t Block(uint32_t address) {
  const uint32_t block = maps::Record(address).socket_block;
  return vdk::guest::HoldsBytes(block, kSocketBlockSize) ? block : 0;
}

// The whole block is cleared: connections are keyed by its first kSocketBlockCopied bytes, so an
// address built from text must match the block a received packet carries from the same peer.
void ResetSocketBlock(uint32_t block) {
  if (block == 0) return;
  std::memset(vdk::guest::HostOf(block), 0, kSocketBlockSize);
  At<SocketAddressView>(block).family = kAddressFamilyInet;
}

// The empty record every constructor starts from: maps empty, no text, a reset socket block.
void ConstructEmpty(uint32_t address, uint8_t parsed, uint8_t valid, int32_t kind) {
  std::memset(vdk::guest::HostOf(address), 0, sizeof(shared_objects::EndpointAddressRecord));
  for (const uint32_t map : {maps::ValueMap(address), maps::MainMap(address),
                             maps::ExtraMap(address)})
    collections::ContainerTreeInit(map);
  const uint32_t block = core_runtime::FrameworkAllocate(kSocketBlockSize,
                                                         AllocationCategory::kObject);
  auto& record = maps::Record(address);
  record.socket_block = block;
  ResetSocketBlock(block);
  record.kind = static_cast<uint32_t>(kind);
  record.text.parsed = parsed;
  record.text.valid = valid;
  record.text.has_text = 0;
}

std::string Dotted(uint32_t ipv4) {
  if (ipv4 == 0) return {};
  return fmt::format("{}.{}.{}.{}", ipv4 >> 24, (ipv4 >> 16) & 0xFF, (ipv4 >> 8) & 0xFF,
                     ipv4 & 0xFF);
}

// The host text resolved into the socket block. Under the master lock only dotted addresses and
// the special names resolve: a name lookup waits on the network, which the receive path must not.
bool ResolveHostInto(uint32_t address, std::string_view host) {
  const uint32_t block = Block(address);
  maps::MarkTextStale(address);
  if (block == 0) return false;
  struct NameBuffer {
    uint8_t bytes[foundation::kMaxHostNameLength + 2];
  };
  vdk::guest::StackLocal<NameBuffer> name;
  vdk::guest::WriteString(name.address(), host.substr(0, foundation::kMaxHostNameLength + 1),
                          sizeof(NameBuffer));
  const uint32_t out = block + static_cast<uint32_t>(offsetof(SocketAddressView, ipv4));
  if (connections::InsideMasterLockScope()) {
    if (foundation::ResolveLiteralHostAddress(out, name.address()) != 0) return true;
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "address {:#x}: a host name is not looked up under the master lock", address);
    return false;
  }
  return foundation::ResolveHostAddress(out, name.address()) != 0;
}

void StorePort(uint32_t address, uint16_t port) {
  if (const uint32_t block = Block(address); block != 0) At<SocketAddressView>(block).port = port;
  maps::MarkTextStale(address);
}

// One main-part item: the host key resolves, the port key sets the port (a value past 16 bits
// fails), every other key is a main text parameter.
bool ApplyMainItem(uint32_t address, std::string_view key, std::string_view value) {
  if (key == shared_objects::kAddressKey) return ResolveHostInto(address, value);
  if (key == shared_objects::kPortKey) {
    const auto port = PortItemValue(value);
    if (!port) return false;
    StorePort(address, *port);
    return true;
  }
  maps::StoreText(maps::MainMap(address), key, value);
  maps::MarkTextStale(address);
  return true;
}

bool ApplyExtraItem(uint32_t address, std::string_view key, std::string_view value) {
  maps::StoreText(maps::ExtraMap(address), key, value);
  maps::MarkTextStale(address);
  return true;
}

// Stores the C text as the address's text, reading it only within guest memory: a text that
// ends before guest memory does is stored as it is; one that runs into memory that is not there
// is stored up to that point; one that is not in guest memory at all leaves no text.
void StoreHeldText(uint32_t address, uint32_t text) {
  const uint32_t length = foundation::HeldTextLength(text);
  if (vdk::guest::HoldsBytes(text + length, 1)) {
    collections::SetOptionalString(address, text);
    return;
  }
  if (length == 0) return;
  std::string held = vdk::guest::ReadString(text, length);
  vdk::guest::StackLocal<vdk::be_u32> copy;
  collections::StringFromHostText(copy.address(), held);
  explicit_bzero(held.data(), held.size());
  if (*copy != 0) collections::SetOptionalString(address, *copy);
  collections::WipeAndFreeStringBuffer(*copy);
}

}  // namespace

void ConstructEndpointAddress(uint32_t address) {
  vdk::guest::Enter<"ConstructEndpointAddress">();
  ConstructEmpty(address, 1, 1, 1);
}

void ConstructEndpointAddressFromText(uint32_t address, uint32_t text) {
  vdk::guest::Enter<"ConstructEndpointAddressFromText">();
  ConstructEmpty(address, 0, 0, 0);
  if (text != 0) StoreHeldText(address, text);
}

void ConstructEndpointAddressFromString(uint32_t address, uint32_t string) {
  vdk::guest::Enter<"ConstructEndpointAddressFromString">();
  ConstructEndpointAddressFromText(address, At<vdk::be_u32>(string));
}

void ConstructEndpointAddressCopy(uint32_t address, uint32_t other) {
  vdk::guest::Enter<"ConstructEndpointAddressCopy">();
  ConstructEmpty(address, 1, 0, 0);
  CopyEndpointAddressFields(address, other);
}

uint32_t AssignEndpointAddress(uint32_t address, uint32_t other) {
  vdk::guest::Enter<"AssignEndpointAddress">();
  CopyEndpointAddressFields(address, other);
  return address;
}

void DestroyEndpointAddress(uint32_t address) {
  vdk::guest::Enter<"DestroyEndpointAddress">();
  collections::SetOptionalString(address, 0);
  auto& record = maps::Record(address);
  record.text.has_text = 0;
  if (const uint32_t block = record.socket_block; block != 0) {
    std::memset(vdk::guest::HostOf(block), 0, kSocketBlockCopied);
    core_runtime::FrameworkRelease(block, AllocationCategory::kObject);
  }
  record.socket_block = 0;
  maps::Destroy(maps::ExtraMap(address), true);
  maps::Destroy(maps::MainMap(address), true);
  maps::Destroy(maps::ValueMap(address), false);
}

void ParseEndpointAddress(uint32_t address) {
  vdk::guest::Enter<"ParseEndpointAddress">();
  auto& record = maps::Record(address);
  record.text.parsed = 1;
  // Items applied before a failing one mark the text stale; a failed parse gives the flag back,
  // so the address keeps its own (invalid) text and is never rebuilt, valid, from a part of it.
  const uint8_t text_current = record.text.has_text;
  ResetSocketBlock(Block(address));
  maps::Clear(maps::ValueMap(address), false);
  maps::Clear(maps::MainMap(address), true);
  maps::Clear(maps::ExtraMap(address), true);
  const uint32_t text = record.text.text;
  record.kind = text != 0 ? core_runtime::GetAddressSchemeKind(text) : 0;
  if (record.kind == 0 || Block(address) == 0) return;
  // The text is read once into host memory, so the stored text is never split in place.
  std::string copy = maps::GuestText(text, kLongestParsedAddressText + 1);
  const size_t separator = copy.find(core_runtime::kSchemeSeparator);
  bool parsed = copy.size() <= kLongestParsedAddressText && separator != std::string::npos;
  if (parsed) {
    const std::string_view rest =
        std::string_view(copy).substr(separator + std::strlen(core_runtime::kSchemeSeparator));
    parsed = ParseAddressRest(
        rest, [&](auto key, auto value) { return ApplyMainItem(address, key, value); },
        [&](auto key, auto value) { return ApplyExtraItem(address, key, value); });
  }
  std::fill(copy.begin(), copy.end(), '\0');
  if (!parsed) {
    maps::Record(address).text.has_text = text_current;
    return;
  }
  maps::Record(address).text.has_text = 1;
  maps::Record(address).text.valid = 1;
}

void EnsureAddressParsed(uint32_t address) {
  vdk::guest::Enter<"EnsureAddressParsed">();
  if (maps::Record(address).text.parsed == 0) ParseEndpointAddress(address);
}

void CopyEndpointAddressFields(uint32_t address, uint32_t source) {
  vdk::guest::Enter<"CopyEndpointAddressFields">();
  if (address == source) return;
  const auto& from = maps::Record(source);
  const uint8_t source_parsed = from.text.parsed;
  const uint8_t source_valid = from.text.valid;
  auto& to = maps::Record(address);
  if (from.text.has_text != 0 && from.text.text != 0) {
    collections::SetOptionalString(address, from.text.text);
  } else {
    collections::SetOptionalString(address, 0);
    to.text.has_text = 0;
  }
  if (source_parsed != 0) {
    const uint32_t block = Block(address);
    const uint32_t source_block = Block(source);
    if (block != 0 && source_block != 0)
      std::memmove(vdk::guest::HostOf(block), vdk::guest::HostOf(source_block),
                   kSocketBlockCopied);
    to.kind = static_cast<uint32_t>(from.kind);
    maps::Assign(maps::ValueMap(address), maps::ValueMap(source), false);
    maps::Assign(maps::MainMap(address), maps::MainMap(source), true);
    maps::Assign(maps::ExtraMap(address), maps::ExtraMap(source), true);
    to.text.parsed = 1;
  }
  to.text.valid = source_valid;
}

int32_t GetAddressSchemeKind(uint32_t address) {
  vdk::guest::Enter<"GetAddressSchemeKind">();
  EnsureAddressParsed(address);
  return static_cast<int32_t>(static_cast<uint32_t>(maps::Record(address).kind));
}

void SetAddressSchemeKind(uint32_t address, int32_t kind) {
  vdk::guest::Enter<"SetAddressSchemeKind">();
  EnsureAddressParsed(address);
  maps::Record(address).kind = static_cast<uint32_t>(kind);
  maps::MarkTextStale(address);
}

bool AddressHasSchemeKind1(uint32_t address) {
  vdk::guest::Enter<"AddressHasSchemeKind1">();
  return GetAddressSchemeKind(address) == 1;
}

void GetAddressHostText(uint32_t out, uint32_t address) {
  vdk::guest::Enter<"GetAddressHostText">();
  EnsureAddressParsed(address);
  const uint32_t block = Block(address);
  collections::StringFromHostText(
      out, Dotted(block != 0 ? static_cast<uint32_t>(At<SocketAddressView>(block).ipv4) : 0u));
}

bool SetAddressHost(uint32_t address, uint32_t host) {
  vdk::guest::Enter<"SetAddressHost">();
  EnsureAddressParsed(address);
  return ResolveHostInto(address, host != 0 ? maps::GuestText(host) : std::string{});
}

uint16_t GetAddressPort(uint32_t address) {
  vdk::guest::Enter<"GetAddressPort">();
  EnsureAddressParsed(address);
  const uint32_t block = Block(address);
  return block != 0 ? static_cast<uint16_t>(At<SocketAddressView>(block).port) : uint16_t{0};
}

void SetAddressPort(uint32_t address, uint16_t port) {
  vdk::guest::Enter<"SetAddressPort">();
  EnsureAddressParsed(address);
  StorePort(address, port);
}

uint32_t GetAddressSocketBlock(uint32_t address) {
  vdk::guest::Enter<"GetAddressSocketBlock">();
  EnsureAddressParsed(address);
  return maps::Record(address).socket_block;
}

bool SetAddressSocketBlock(uint32_t address, uint32_t bytes) {
  vdk::guest::Enter<"SetAddressSocketBlock">();
  EnsureAddressParsed(address);
  const uint32_t block = Block(address);
  if (block == 0 || !vdk::guest::HoldsBytes(bytes, kSocketBlockCopied)) return false;
  std::memmove(vdk::guest::HostOf(block), vdk::guest::HostOf(bytes), kSocketBlockCopied);
  maps::MarkTextStale(address);
  return true;
}

void ClearAddressSocketBlock(uint32_t address) {
  vdk::guest::Enter<"ClearAddressSocketBlock">();
  ResetSocketBlock(Block(address));
  maps::MarkTextStale(address);
}

bool IsAddressValid(uint32_t address) {
  vdk::guest::Enter<"IsAddressValid">();
  EnsureAddressParsed(address);
  return maps::Record(address).text.valid != 0;
}

bool AddressesEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AddressesEqual">();
  EnsureAddressParsed(a);
  EnsureAddressParsed(b);
  const uint32_t block_a = Block(a);
  const uint32_t block_b = Block(b);
  const uint32_t ipv4_a = block_a != 0 ? static_cast<uint32_t>(At<SocketAddressView>(block_a).ipv4)
                                        : 0u;
  const uint32_t ipv4_b = block_b != 0 ? static_cast<uint32_t>(At<SocketAddressView>(block_b).ipv4)
                                        : 0u;
  return ipv4_a == ipv4_b && GetAddressPort(a) == GetAddressPort(b);
}

}  // namespace tavo::online::connection_manager
