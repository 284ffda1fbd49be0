// Secure-address resolution (a call that ends before it returns), the secure-address test and the
// start of a QoS lookup job.
#include "online/connection_manager/secure_addresses/secure_addresses.h"

#include <cstdio>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/net/exports.h>

#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/crypto/registered_keys.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// The caller type of the framework's calls into the network layer.
constexpr uint32_t kCaller = 1;
// Both codes are non-zero, so a caller of ResolveSecureAddressCall can tell either of them from
// the 0 it gets when the call did not begin.
constexpr uint32_t kResultSucceeded = 0x00010001;
constexpr uint32_t kResultFailed = 0x80010001;

// The socket block's family, port (network order) and IPv4 address.
struct ResolverBlockView {
  // The view lies over the first 8 of the block's 32 bytes: family at 0, port at 2, IPv4 address
  // at 4. The big-endian field types do the conversion to network order, so values are assigned as
  // plain numbers.
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 ipv4;
};

// Ends the begun call in `state` with {code, location, 27}, stored.
uint32_t EndCall(uint32_t call, connections::CallState state, uint32_t code) {
  const vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::SetCallContextState(call, static_cast<uint32_t>(state), result.address(), true);
  return code;
}

// The first address of the endpoint record's address list, or 0.
uint32_t FirstRecordAddress(uint32_t record) {
  // The predicate accepts whatever it is shown, so the walk stops at the first address.
  // StartQosLookup takes 0, the answer for an empty list, as nothing to decode.
  return FindInAddressList(record + offsetof(EndpointRecord, addresses),
                           [](uint32_t) { return true; });
}

}  // namespace

bool ApplyPortParameter(uint32_t resolver, uint32_t address) {
  vdk::guest::Enter<"ApplyPortParameter">();
  const uint32_t block = resolver + offsetof(SecureAddressResolver, block);
  const uint32_t port = GetAddressPortParameter(address);
  // The cast keeps the low 16 bits: a parameter of 70000 gives port 4464. The block belongs to the
  // resolver, so each call overwrites the port the previous one left, while family and IPv4
  // address stay.
  At<ResolverBlockView>(block).port = static_cast<uint16_t>(port);
  EnsureAddressParsed(address);
  SetAddressSocketBlock(address, block);
  return true;
}

uint32_t ResolveSecureAddressCall(uint32_t resolver, uint32_t call, uint32_t address) {
  vdk::guest::Enter<"ResolveSecureAddressCall">();
  if (!connections::BeginCall(call)) return 0;
  // The port parameter is looked at first and wins: an address that also carries a secure address
  // is not translated.
  if (GetAddressPortParameter(address) != 0) {
    ApplyPortParameter(resolver, address);
    return EndCall(call, connections::CallState::kSucceeded, kResultSucceeded);
  }
  const vdk::guest::StackLocal<vdk::be_u8[kSecureAddressSize]> secure;
  if (!DecodeSecureAddress(address, secure.address())) {
    return EndCall(call, connections::CallState::kSucceeded, kResultSucceeded);
  }
  const uint32_t key_id = strings::FirstRegisteredKeyId();
  const vdk::guest::StackLocal<vdk::be_u32> ipv4;
  const int32_t refused = vdk::net::NetDll_XNetXnAddrToInAddr(
      kCaller, secure.address(), key_id, vdk::GuestPtr<vdk::be_u32>(ipv4.address()));
  // The secure address is key material of the peer: it does not stay on the stack.
  std::memset(vdk::guest::HostOf(secure.address()), 0, kSecureAddressSize);
  // The refusal is tested after the wipe, so the failing path has cleared the secure address too.
  if (refused != 0) return EndCall(call, connections::CallState::kFailed, kResultFailed);
  const uint32_t value = At<vdk::be_u32>(ipv4.address());
  char text[16];
  // The big-endian read puts the first octet in the top byte, so 0xC0A80105 gives 192.168.1.5.
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", value >> 24, (value >> 16) & 0xFF,
                (value >> 8) & 0xFF, value & 0xFF);
  // SetAddressHost takes a guest address, so the text made in host memory goes through a slot on
  // the guest stack.
  const vdk::guest::StackLocal<char[16]> host;
  std::memcpy(vdk::guest::HostOf(host.address()), text, sizeof(text));
  SetAddressHost(address, host.address());
  return EndCall(call, connections::CallState::kSucceeded, kResultSucceeded);
}

bool HasSecureAddress(uint32_t /*object*/, uint32_t address) {
  vdk::guest::Enter<"HasSecureAddress">();
  // The decoder needs somewhere to write even when just its answer is wanted. The slot is wiped
  // before the return, whatever the answer.
  const vdk::guest::StackLocal<vdk::be_u8[kSecureAddressSize]> scratch;
  const bool decoded = DecodeSecureAddress(address, scratch.address());
  std::memset(vdk::guest::HostOf(scratch.address()), 0, kSecureAddressSize);
  return decoded;
}

bool StartQosLookup(uint32_t job) {
  vdk::guest::Enter<"StartQosLookup">();
  QosLookupJob& record = At<QosLookupJob>(job);
  const uint32_t list = record.endpoints;
  // A list address of 0, or one that does not hold a list in guest memory, ends the start here,
  // before the job's slots or its result are touched.
  if (list == 0 || !vdk::guest::Holds<strings::LinkedList>(list)) return false;
  uint32_t count = At<strings::LinkedList>(list).size;
  if (count > kQosJobMaxEndpoints) {
    VDK_LOG_WARN(foundation::OnlineLog(), "QoS lookup of {} endpoints probes the first {}", count,
                 kQosJobMaxEndpoints);
    count = kQosJobMaxEndpoints;
  }
  // Slots of endpoints the walk reaches; the list's count is what the lookup is asked for, so a
  // list whose links end early gives its missing slots as they were.
  uint32_t slot = 0;
  // Returning true from the callback ends the walk. For a list of 40 nodes count is 32, so the
  // 33rd node stops it before a write could run past the slot arrays.
  strings::FindNodeInList(list, [&](uint32_t node) {
    if (slot >= count) return true;
    const uint32_t endpoint = node + strings::kListElement;
    if (vdk::guest::Holds<EndpointRecord>(endpoint)) {
      if (const uint32_t address = FirstRecordAddress(endpoint); address != 0) {
        EnsureAddressParsed(address);
        DecodeSecureAddress(address, job + offsetof(QosLookupJob, secure_addresses) +
                                         slot * kQosSecureAddressSize);
        DecodeKeyId(address, job + offsetof(QosLookupJob, key_ids) + slot * kQosKeyIdSize);
        DecodeKey(address, job + offsetof(QosLookupJob, keys) + slot * kQosKeySize);
      }
    }
    // The slot advances even when the node gave no address, so slot numbers stay equal to list
    // positions: if the second endpoint has none, slot 1 keeps what it had and the third still
    // fills slot 2.
    ++slot;
    return false;
  });
  // The lookup reads count pointers from each array, so they are set for undecoded slots too. For
  // i = 2 they are job + 184 (112 + 2 * 36), job + 1280 (1264 + 2 * 8) and job + 1552 (1520 + 2 *
  // 16).
  for (uint32_t i = 0; i < count; ++i) {
    record.secure_address_pointers[i] =
        job + offsetof(QosLookupJob, secure_addresses) + i * kQosSecureAddressSize;
    record.key_id_pointers[i] = job + offsetof(QosLookupJob, key_ids) + i * kQosKeyIdSize;
    record.key_pointers[i] = job + offsetof(QosLookupJob, keys) + i * kQosKeySize;
  }
  // Cleared before the call that fills it, so a lookup that fails without writing leaves 0 here
  // and no older value that could pass for a result.
  record.result = 0;
  const int32_t started = vdk::net::NetDll_XNetQosLookup(
      kCaller, count, job + offsetof(QosLookupJob, secure_address_pointers),
      job + offsetof(QosLookupJob, key_id_pointers), job + offsetof(QosLookupJob, key_pointers), 0,
      0, 0, kQosProbesPerTarget, 0, 0, 0,
      vdk::GuestPtr<vdk::be_u32>(job + offsetof(QosLookupJob, result)));
  // The network call answers 0 for success, the reverse of the bool returned here.
  return started == 0;
}

}  // namespace tavo::online::connection_manager
