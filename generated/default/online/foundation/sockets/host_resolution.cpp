// Host-name resolution through the network layer's name lookup.
#include "online/foundation/sockets/host_resolution.h"

#include <cstring>
#include <string>
#include <utility>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/net/exports.h>

#include "online/strings/diagnostics/diagnostic_counters.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Turns a host name in guest memory into an IPv4 address, trying the cheap ways first.
// ResolveLiteral handles the special names and the dotted form, and ResolveLiteralHostAddress
// stops there. ResolveHostAddress goes on to a network lookup, blocks on an event until it ends
// and takes the first address of the answer. If the lookup fails, `out` keeps the no-address value
// that ResolveLiteral stored.
constexpr uint32_t kCaller = 1;
// The diagnostic counter of name lookups.
constexpr uint32_t kLookupCounter = 7;

struct NameBuffer {
  uint8_t bytes[kMaxHostNameLength + 1];
};

// Held in guest memory because the network calls take guest pointers: the lookup stores its
// record's address in one cell, and the wait reads the event from the other.
struct LookupLocals {
  vdk::be_u32 event;
  vdk::be_u32 record;
};

// A special name or a dotted address stored at `out` (resolved 1); otherwise 0xFFFFFFFF there.
struct LiteralHost {
  uint32_t resolved;
  // Tells ResolveHostAddress to give up, since the name was read only up to the limit and a lookup
  // would ask for a cut name.
  bool too_long;
  std::string text;
};
LiteralHost ResolveLiteral(uint32_t out, uint32_t name) {
  // One byte past the longest name tells a name that does not fit.
  std::string text = vdk::guest::ReadString(name, kMaxHostNameLength + 1);
  // An exact match, case included: "Localhost" is not special and goes on as an ordinary name.
  if (text == kBroadcastHostName) {
    At<vdk::be_u32>(out) = vdk::net::kInaddrBroadcast;
    return {1, false, {}};
  }
  if (text == kLocalHostName) {
    At<vdk::be_u32>(out) = vdk::net::kInaddrLoopback;
    return {1, false, {}};
  }
  if (text.size() > kMaxHostNameLength) {
    At<vdk::be_u32>(out) = vdk::net::kInaddrNone;
    return {0, true, {}};
  }
  vdk::guest::StackLocal<NameBuffer> buffer;
  vdk::guest::WriteString(buffer.address(), text, sizeof(NameBuffer));
  const uint32_t numeric = vdk::net::NetDll_inet_addr(kCaller, buffer.address());
  At<vdk::be_u32>(out) = numeric;
  return {numeric != vdk::net::kInaddrNone ? 1u : 0u, false, std::move(text)};
}

}  // namespace

uint32_t ResolveLiteralHostAddress(uint32_t out, uint32_t name) {
  vdk::guest::Enter<"ResolveLiteralHostAddress">();
  return ResolveLiteral(out, name).resolved;
}

uint32_t ResolveHostAddress(uint32_t out, uint32_t name) {
  vdk::guest::Enter<"ResolveHostAddress">();
  const LiteralHost literal = ResolveLiteral(out, name);
  if (literal.resolved != 0 || literal.too_long) return literal.resolved;
  vdk::guest::StackLocal<NameBuffer> buffer;
  // The guest copy made in ResolveLiteral ended with that call, so the name is written out again.
  vdk::guest::WriteString(buffer.address(), literal.text, sizeof(NameBuffer));

  strings::CountEvent(kLookupCounter);
  uint32_t result = 0;
  vdk::guest::StackLocal<LookupLocals> locals;
  locals->event = vdk::net::NetDll_WSACreateEvent(kCaller);
  const uint32_t record_cell = locals.address() + offsetof(LookupLocals, record);
  if (vdk::net::NetDll_XNetDnsLookup(kCaller, buffer.address(), locals->event,
                                     vdk::GuestPtr<vdk::be_u32>(record_cell)) == 0) {
    // The layer ends every lookup within its time-out, so this wait ends.
    vdk::net::NetDll_WSAWaitForMultipleEvents(
        kCaller, 1, vdk::GuestPtr<vdk::be_u32>(locals.address() + offsetof(LookupLocals, event)), 0,
        vdk::net::kWsaInfinite, 0);
    const uint32_t record = locals->record;
    const vdk::net::DnsResult& answer = At<vdk::net::DnsResult>(record);
    // Both tests are needed before addresses[0] is read: a lookup can end with an error or with no
    // addresses.
    if (answer.status == 0 && answer.count != 0) {
      At<vdk::be_u32>(out) = static_cast<uint32_t>(answer.addresses[0]);
      result = 1;
    }
    // Only after the address has been copied out, because `answer` refers to the record being
    // released.
    vdk::net::NetDll_XNetDnsRelease(kCaller, vdk::GuestPtr<vdk::net::DnsResult>(record));
  }
  // Reached whether or not the lookup started, so the event is closed on both paths.
  vdk::net::NetDll_WSACloseEvent(kCaller, locals->event);
  return result;
}

}  // namespace tavo::online::foundation
