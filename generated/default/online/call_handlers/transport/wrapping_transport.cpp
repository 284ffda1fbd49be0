// The wrapping transport and its ticket server endpoint.
#include "online/call_handlers/transport/wrapping_transport.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/cvar/library_flags.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/transport/context_holder.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/transport/transport_methods.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {
namespace {

namespace cm = connection_manager;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint32_t kResultNotSupported = 0x80050001;
constexpr uint32_t kShortestServerKey = 8;
constexpr uint32_t kLongestServerKey = 64;

constinit const foundation::FrameworkConstantText kName{"WrappingTransport"};
constinit const foundation::FrameworkConstantText kFirstKey{kTransportFirstKey};
constinit const foundation::FrameworkConstantText kSecondKey{kTransportSecondKey};

WrappingTransportRecord& Transport(uint32_t transport) {
  return At<WrappingTransportRecord>(transport);
}
TicketServerEndpointRecord& Endpoint(uint32_t endpoint) {
  return At<TicketServerEndpointRecord>(endpoint);
}
uint32_t TransformOf(uint32_t endpoint) {
  return endpoint + static_cast<uint32_t>(offsetof(TicketServerEndpointRecord, transform));
}

// Host bytes wiped where the compiler cannot drop the stores.
void WipeHost(void* bytes, size_t count) {
  volatile auto* p = static_cast<volatile uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) p[i] = 0;
}

// --- The ticket server endpoint's class --------------------------------------------------------

constexpr vdk::guest::Entry<kHolderMethods.Address(kTicketEndpointDeleteEntry),
                            uint32_t(uint32_t, uint32_t)>
    kDeleteEndpointEntry;

constexpr auto EndpointSlots() {
  std::array<uint32_t, kHolderSlotCount> slots{};
  for (uint32_t slot = 0; slot < kHolderSlotCount; ++slot) slots[slot] = kHolderMethods.Address(slot);
  slots[kHolderAddRefSlot] = foundation::kRefCountedAddRefEntry.kAddress;
  slots[kHolderReleaseSlot] = foundation::kRefCountedReleaseEntry.kAddress;
  slots[kHolderDeleteSlot] = kDeleteEndpointEntry.kAddress;
  return slots;
}
constexpr auto kEndpointSlots = EndpointSlots();
constinit const foundation::FrameworkClass kEndpointClass{"TicketServerEndpoint", kEndpointSlots};

// --- The transport's class ---------------------------------------------------------------------

template <uint32_t kSlot, typename Signature>
using TransportEntry = vdk::guest::Entry<WrappingTransportEntry(kSlot), Signature>;

constexpr TransportEntry<kTransportDeleteSlot, uint32_t(uint32_t, uint32_t)> kDeleteEntry;
constexpr TransportEntry<kTransportGetNameSlot, uint32_t(uint32_t)> kGetNameEntry;
constexpr TransportEntry<kTransportAcceptsAddressSlot, bool(uint32_t, uint32_t)> kAcceptsEntry;
constexpr TransportEntry<kTransportCreateAddressSlot, uint32_t(uint32_t, uint32_t, uint32_t)>
    kCreateAddressEntry;
constexpr TransportEntry<kTransportDeleteAddressSlot, void(uint32_t, uint32_t)>
    kDeleteAddressEntry;
constexpr TransportEntry<kTransportCreateConnectionSlot, uint32_t(uint32_t, uint32_t)>
    kCreateConnectionEntry;
constexpr TransportEntry<kTransportDestroyConnectionSlot, void(uint32_t, uint32_t)>
    kDestroyConnectionEntry;
constexpr TransportEntry<kTransportSetInnerSlot, void(uint32_t, uint32_t)> kSetInnerEntry;
constexpr TransportEntry<kTransportGetInnerSlot, uint32_t(uint32_t)> kGetInnerEntry;
constexpr TransportEntry<kTransportSetContextSlot, void(uint32_t, uint32_t)> kSetContextEntry;
constexpr TransportEntry<kTransportIsReadySlot, uint32_t(uint32_t)> kIsReadyEntry;
constexpr TransportEntry<kTransportInstallSlot, bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kInstallEntry;
constexpr TransportEntry<kTransportOpenContextSlot, uint32_t(uint32_t)> kOpenContextEntry;
// The notices a connection gives its owner: (transport, value, connection) -> 0, and a departure.
using NoticeSignature = uint32_t(uint32_t, uint32_t, uint32_t);
constexpr vdk::guest::EntrySet<WrappingTransportEntry(kTransportAnnounceBSlot),
                               WrappingTransportEntry(kTransportWithdrawBSlot),
                               WrappingTransportEntry(kTransportAnnounceASlot),
                               WrappingTransportEntry(kTransportWithdrawASlot)>
    kNoticeEntries;
constexpr TransportEntry<kTransportConnectionLeavesSlot, void(uint32_t, uint32_t)> kLeavesEntry;
// The operations the transport does not support: (result out, transport).
constexpr vdk::guest::EntrySet<WrappingTransportEntry(kTransportUnsupported22Slot),
                               WrappingTransportEntry(kTransportUnsupported23Slot),
                               WrappingTransportEntry(kTransportUnsupported24Slot),
                               WrappingTransportEntry(kTransportUnsupported25Slot)>
    kUnsupportedEntries;

// A slot passed to the inner transport: up to seven arguments after the transport travel as they
// came (their registers), the inner transport's answer comes back.
using PassSignature = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint32_t, uint32_t);
template <uint32_t kSlot>
struct PassToInner {
  static constexpr TransportEntry<kSlot, PassSignature> kEntry{};
  static uint32_t Run(uint32_t transport, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                      uint32_t e, uint32_t f, uint32_t g) {
    vdk::guest::Enter(kEntry);
    const uint32_t inner = Transport(transport).inner;
    if (inner == 0) return 0;
    return vdk::guest::Call<PassSignature>(vdk::guest::MethodAddress(inner, kSlot), inner, a, b,
                                           c, d, e, f, g);
  }
};
// The operation that passes its arguments on to the transport's own slot 32.
struct PassToOwn32 {
  static constexpr TransportEntry<kTransportPassOnSlot, PassSignature> kEntry{};
  static uint32_t Run(uint32_t transport, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                      uint32_t e, uint32_t f, uint32_t g) {
    vdk::guest::Enter(kEntry);
    return vdk::guest::Call<PassSignature>(vdk::guest::MethodAddress(transport, 32), transport, a,
                                           b, c, d, e, f, g);
  }
};

using P12 = PassToInner<kTransportForward12Slot>;
using P13 = PassToInner<kTransportForward13Slot>;
using P16 = PassToInner<kTransportForward16Slot>;
using P19 = PassToInner<kTransportForward19Slot>;
using P20 = PassToInner<kTransportForward20Slot>;
using P28 = PassToInner<kTransportForward28Slot>;
using P29 = PassToInner<29>;
using P30 = PassToInner<30>;
using P31 = PassToInner<31>;
using P32 = PassToInner<32>;
using P33 = PassToInner<33>;
using P34 = PassToInner<34>;
using P35 = PassToInner<35>;
using P36 = PassToInner<kTransportForward36Slot>;
VDK_GUEST_FUNCTION(P12::kEntry, P12::Run);
VDK_GUEST_FUNCTION(P13::kEntry, P13::Run);
VDK_GUEST_FUNCTION(P16::kEntry, P16::Run);
VDK_GUEST_FUNCTION(P19::kEntry, P19::Run);
VDK_GUEST_FUNCTION(P20::kEntry, P20::Run);
VDK_GUEST_FUNCTION(P28::kEntry, P28::Run);
VDK_GUEST_FUNCTION(P29::kEntry, P29::Run);
VDK_GUEST_FUNCTION(P30::kEntry, P30::Run);
VDK_GUEST_FUNCTION(P31::kEntry, P31::Run);
VDK_GUEST_FUNCTION(P32::kEntry, P32::Run);
VDK_GUEST_FUNCTION(P33::kEntry, P33::Run);
VDK_GUEST_FUNCTION(P34::kEntry, P34::Run);
VDK_GUEST_FUNCTION(P35::kEntry, P35::Run);
VDK_GUEST_FUNCTION(P36::kEntry, P36::Run);
VDK_GUEST_FUNCTION(PassToOwn32::kEntry, PassToOwn32::Run);

constexpr auto kTransportSlots = [] {
  std::array<uint32_t, kTransportSlotCount> slots{};
  for (uint32_t slot = 0; slot < kTransportSlotCount; ++slot)
    slots[slot] = WrappingTransportEntry(slot);
  return slots;
}();
constinit const foundation::FrameworkClass kTransportClass{"WrappingTransport", kTransportSlots};

uint32_t Notice(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kNoticeEntries);
  return 0;
}
VDK_GUEST_FUNCTION(kNoticeEntries, Notice);

void ConnectionLeaves(uint32_t, uint32_t) { vdk::guest::Enter(kLeavesEntry); }
VDK_GUEST_FUNCTION(kLeavesEntry, ConnectionLeaves);

void Unsupported(uint32_t result, uint32_t) {
  vdk::guest::Enter(kUnsupportedEntries);
  foundation::StoreResult(result, kResultNotSupported);
}
VDK_GUEST_FUNCTION(kUnsupportedEntries, Unsupported);

// Slot 26: the transport's own slot 36 with the context's second and first words ((0, 0) without
// a context).
uint32_t OpenContext(uint32_t transport) {
  vdk::guest::Enter(kOpenContextEntry);
  uint32_t second = 0;
  uint32_t first = 0;
  if (const uint32_t context = Transport(transport).context; context != 0) {
    second = At<ConnectionContextRecord>(context).second_word;
    first = At<ConnectionContextRecord>(context).first_word;
  }
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kTransportForward36Slot,
                                                                        transport, second, first);
}
VDK_GUEST_FUNCTION(kOpenContextEntry, OpenContext);

// The slot forms of the named operations.
uint32_t GetNameSlot(uint32_t transport) {
  vdk::guest::Enter(kGetNameEntry);
  return GetTransportName(transport);
}
VDK_GUEST_FUNCTION(kGetNameEntry, GetNameSlot);
bool AcceptsSlot(uint32_t transport, uint32_t address) {
  vdk::guest::Enter(kAcceptsEntry);
  return AcceptsAddress(transport, address);
}
VDK_GUEST_FUNCTION(kAcceptsEntry, AcceptsSlot);
uint32_t CreateAddressSlot(uint32_t transport, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kCreateAddressEntry);
  return CreateAddress(transport, first, second);
}
VDK_GUEST_FUNCTION(kCreateAddressEntry, CreateAddressSlot);
void DeleteAddressSlot(uint32_t transport, uint32_t address) {
  vdk::guest::Enter(kDeleteAddressEntry);
  DeleteAddress(transport, address);
}
VDK_GUEST_FUNCTION(kDeleteAddressEntry, DeleteAddressSlot);
uint32_t CreateConnectionSlot(uint32_t transport, uint32_t address) {
  vdk::guest::Enter(kCreateConnectionEntry);
  return CreateConnection(transport, address);
}
VDK_GUEST_FUNCTION(kCreateConnectionEntry, CreateConnectionSlot);
void DestroyConnectionSlot(uint32_t transport, uint32_t connection) {
  vdk::guest::Enter(kDestroyConnectionEntry);
  DestroyTransportConnection(transport, connection);
}
VDK_GUEST_FUNCTION(kDestroyConnectionEntry, DestroyConnectionSlot);
void SetInnerSlot(uint32_t transport, uint32_t inner) {
  vdk::guest::Enter(kSetInnerEntry);
  SetInnerTransport(transport, inner);
}
VDK_GUEST_FUNCTION(kSetInnerEntry, SetInnerSlot);
uint32_t GetInnerSlot(uint32_t transport) {
  vdk::guest::Enter(kGetInnerEntry);
  return GetInnerTransport(transport);
}
VDK_GUEST_FUNCTION(kGetInnerEntry, GetInnerSlot);
void SetContextSlot(uint32_t transport, uint32_t context) {
  vdk::guest::Enter(kSetContextEntry);
  SetConnectionContext(transport, context);
}
VDK_GUEST_FUNCTION(kSetContextEntry, SetContextSlot);
uint32_t IsReadySlot(uint32_t transport) {
  vdk::guest::Enter(kIsReadyEntry);
  return IsReady(transport);
}
VDK_GUEST_FUNCTION(kIsReadyEntry, IsReadySlot);
bool InstallSlot(uint32_t transport, uint32_t request, uint32_t answer, uint32_t connection) {
  vdk::guest::Enter(kInstallEntry);
  return InstallRegistrations(transport, request, answer, connection);
}
VDK_GUEST_FUNCTION(kInstallEntry, InstallSlot);

// The setting's key bytes into `key` (their count in `count`); false for an absent or malformed
// setting (a malformed one is logged, never its text). The setting's text copy is wiped.
bool KeyOfSetting(std::array<uint8_t, kLongestServerKey>& key, uint32_t& count) {
  std::string text = vdk::cvar::Library().net_ticket_server_key.Get();
  const bool parsed =
      ParseTicketServerKey(text.data(), static_cast<uint32_t>(text.size()), key.data(), &count);
  const bool given = !text.empty();
  WipeHost(text.data(), text.size());
  if (!parsed && given) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "net_ticket_server_key is not 16 to 128 hexadecimal digits; tickets are refused");
  }
  return parsed;
}

// The key pair keyed from the setting; an absent or malformed setting leaves it unkeyed.
void KeyFromSetting(uint32_t endpoint) {
  std::array<uint8_t, kLongestServerKey> key{};
  uint32_t count = 0;
  if (KeyOfSetting(key, count)) SetTicketServerKey(endpoint, key.data(), count);
  WipeHost(key.data(), key.size());
}

}  // namespace

// --- The ticket server endpoint ---------------------------------------------------------------

uint32_t TicketServerEndpointTable() {
  return kEndpointClass.Table();
}

uint32_t ConstructTicketServerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructTicketServerEndpoint">();
  ConstructContextHolder(endpoint);
  TicketServerEndpointRecord& record = Endpoint(endpoint);
  record.holder.base.table = TicketServerEndpointTable();
  protocol_types::CreateDualKeyedTransform(TransformOf(endpoint));
  record.server_word = 0;
  record.keyed = 0;
  KeyFromSetting(endpoint);
  return endpoint;
}

uint32_t CreateTicketServerEndpoint() {
  vdk::guest::Enter<"CreateTicketServerEndpoint">();
  const uint32_t endpoint = core_runtime::FrameworkNew(sizeof(TicketServerEndpointRecord),
                                                       core_runtime::kNoSourceFile, 0);
  return endpoint == 0 ? 0 : ConstructTicketServerEndpoint(endpoint);
}

uint32_t DeleteTicketServerEndpoint(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeleteEndpointEntry);
  protocol_types::DestroyDualKeyedTransform(TransformOf(endpoint));
  Endpoint(endpoint).keyed = 0;
  DestroyContextHolder(endpoint);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(endpoint);
  return endpoint;
}
VDK_GUEST_FUNCTION(kDeleteEndpointEntry, DeleteTicketServerEndpoint);

bool SetTicketServerKey(uint32_t endpoint, const uint8_t* key, uint32_t count) {
  vdk::guest::Enter<"SetTicketServerKey">();
  if (count < kShortestServerKey || count > kLongestServerKey) return false;
  StackLocal<std::array<uint8_t, kLongestServerKey>> bytes;
  StackLocal<core_runtime::ByteArrayRecord> array;
  for (uint32_t i = 0; i < count; ++i) (*bytes)[i] = key[i];
  core_runtime::ByteArrayFromBytes(array.address(), bytes.address(), count);
  vdk::crt::Memset(bytes.address(), 0, kLongestServerKey);
  const bool taken = protocol_types::SetDualKey(TransformOf(endpoint), array.address());
  core_runtime::ByteArrayDestroy(array.address());
  if (taken) Endpoint(endpoint).keyed = 1;
  return taken;
}

bool TicketServerKeyArray(uint32_t array) {
  vdk::guest::Enter<"TicketServerKeyArray">();
  std::array<uint8_t, kLongestServerKey> key{};
  uint32_t count = 0;
  const bool parsed = KeyOfSetting(key, count);
  StackLocal<std::array<uint8_t, kLongestServerKey>> bytes;
  for (uint32_t i = 0; i < count; ++i) (*bytes)[i] = key[i];
  WipeHost(key.data(), key.size());
  core_runtime::ByteArrayFromBytes(array, bytes.address(), parsed ? count : 0);
  vdk::crt::Memset(bytes.address(), 0, kLongestServerKey);
  return parsed;
}

bool ParseTicketServerKey(const char* text, uint32_t length, uint8_t* out, uint32_t* count) {
  *count = 0;
  if (length % 2 != 0 || length < 2 * kShortestServerKey || length > 2 * kLongestServerKey)
    return false;
  for (uint32_t i = 0; i < length; ++i)
    if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  const auto digit = [](char c) -> uint8_t {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    return static_cast<uint8_t>((std::tolower(static_cast<unsigned char>(c)) - 'a') + 10);
  };
  for (uint32_t i = 0; i < length / 2; ++i)
    out[i] = static_cast<uint8_t>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
  *count = length / 2;
  return true;
}

// --- The transport ----------------------------------------------------------------------------

uint32_t WrappingTransportTable() {
  return kTransportClass.Table();
}

uint32_t ConstructWrappingTransport(uint32_t transport) {
  vdk::guest::Enter<"ConstructWrappingTransport">();
  WrappingTransportRecord& record = Transport(transport);
  record.base.table = cm::ServiceHostUserTable();
  record.base.id = kWrappingTransportKind;
  record.base.second = 0;
  record.base.value = 0;
  // The base's reference goes to the slot-1 service object of the running framework; a transport
  // made where there is none holds none (its flag byte says which), as a transport stream does,
  // rather than building a service host (and starting the network) from a constructor.
  const uint32_t host = serialisation::GetSlot1Object();
  if (host != 0) foundation::RefCountedAddRefCall(host);
  record.base.flag = host != 0 ? 1 : 0;
  record.base.table = WrappingTransportTable();
  record.inner = 0;
  record.context = 0;
  record.endpoint = CreateTicketServerEndpoint();
  record.second_holder = CreateContextHolder();
  return transport;
}

uint32_t CreateWrappingTransport() {
  vdk::guest::Enter<"CreateWrappingTransport">();
  const uint32_t transport =
      core_runtime::FrameworkNew(sizeof(WrappingTransportRecord), core_runtime::kNoSourceFile, 0);
  return transport == 0 ? 0 : ConstructWrappingTransport(transport);
}

void DestroyWrappingTransport(uint32_t transport) {
  vdk::guest::Enter<"DestroyWrappingTransport">();
  WrappingTransportRecord& record = Transport(transport);
  record.base.table = WrappingTransportTable();
  if (const uint32_t second = record.second_holder; second != 0) {
    record.second_holder = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kHolderDeleteSlot, second, 1u);
  }
  if (const uint32_t endpoint = Transport(transport).endpoint; endpoint != 0) {
    Transport(transport).endpoint = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kHolderDeleteSlot, endpoint, 1u);
  }
  cm::DestroyServiceHostUser(transport, Transport(transport).base.flag != 0);
  Transport(transport).base.flag = 0;
}

uint32_t DeleteWrappingTransport(uint32_t transport, uint32_t flags) {
  vdk::guest::Enter(kDeleteEntry);
  DestroyWrappingTransport(transport);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(transport);
  return transport;
}
VDK_GUEST_FUNCTION(kDeleteEntry, DeleteWrappingTransport);

void SetInnerTransport(uint32_t transport, uint32_t inner) {
  vdk::guest::Enter<"SetInnerTransport">();
  Transport(transport).inner = inner;
}

uint32_t GetInnerTransport(uint32_t transport) {
  vdk::guest::Enter<"GetInnerTransport">();
  return Transport(transport).inner;
}

bool AcceptsAddress(uint32_t, uint32_t address) {
  vdk::guest::Enter<"AcceptsAddress">();
  return address != 0 && cm::GetAddressSchemeKind(address) == kWrappingAddressKind;
}

uint32_t GetTransportName(uint32_t) {
  vdk::guest::Enter<"GetTransportName">();
  return kName.Address();
}

uint32_t CreateConnection(uint32_t transport, uint32_t address) {
  vdk::guest::Enter<"CreateConnection">();
  return CreateForwardingConnection(transport, address);
}

void DestroyTransportConnection(uint32_t, uint32_t connection) {
  vdk::guest::Enter<"DestroyTransportConnection">();
  if (connection == 0) return;
  if (IsForwardingConnection(connection) && GetDelegate(connection) != 0) DetachDelegate(connection);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cm::kConnectionDeleteSlot, connection, 1u);
}

uint32_t CreateAddress(uint32_t, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"CreateAddress">();
  const uint32_t address = core_runtime::FrameworkNew(
      sizeof(shared_objects::EndpointAddressRecord), core_runtime::kNoSourceFile, 0);
  if (address == 0) return 0;
  cm::ConstructEndpointAddress(address);
  cm::EnsureAddressParsed(address);
  cm::SetAddressSchemeKind(address, kWrappingAddressKind);
  StackLocal<strings::FrameworkString> key;
  strings::StringFromCString(key.address(), kFirstKey.Address());
  cm::SetAddressTextParameter(address, key.address(), first, 0);
  strings::StringDestroy(key.address());
  strings::StringFromCString(key.address(), kSecondKey.Address());
  cm::SetAddressTextParameter(address, key.address(), second, 0);
  strings::StringDestroy(key.address());
  return address;
}

void DeleteAddress(uint32_t, uint32_t address) {
  vdk::guest::Enter<"DeleteAddress">();
  if (address == 0) return;
  cm::DestroyEndpointAddress(address);
  core_runtime::FrameworkDelete(address);
}

uint32_t DeleteEndpointAddressObject(uint32_t address, uint32_t flags) {
  vdk::guest::Enter<"DeleteEndpointAddressObject">();
  cm::DestroyEndpointAddress(address);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(address);
  return address;
}

bool InstallRegistrations(uint32_t transport, uint32_t request, uint32_t answer,
                          uint32_t connection) {
  vdk::guest::Enter<"InstallRegistrations">();
  if (request == 0) return false;
  StackLocal<foundation::BitStreamRecord> reader;
  StackLocal<foundation::BitStreamRecord> writer;
  StackLocal<vdk::be_u32> second_word;
  StackLocal<vdk::be_u32> ticket;
  core_runtime::BitReaderInit(reader.address(), request);
  core_runtime::BitReaderInit(writer.address(), answer);
  *second_word = 0;
  *ticket = 0;
  const uint32_t endpoint = Transport(transport).endpoint;
  bool accepted = false;
  if (endpoint == 0 || Endpoint(endpoint).keyed == 0) {
    AppendTicketRefusal(writer.address());
  } else {
    accepted = AnswerTicketRequest(reader.address(), writer.address(), TransformOf(endpoint),
                                   Endpoint(endpoint).server_word, second_word.address(),
                                   ticket.address());
  }
  if (accepted) {
    const uint32_t opened = *ticket;
    ReplaceConnectionRegistrationB(connection,
                                   At<client_proxies::SealedTicketRecord>(opened).ticket_word);
    ReplaceConnectionRegistrationA(connection, *second_word);
    foundation::RefCountedReleaseCall(opened);
  }
  *second_word = 0;
  foundation::ResetHeldReference(writer.address());
  foundation::ResetHeldReference(reader.address());
  return accepted;
}

bool InstallRegistrationsThrough(uint32_t cell, uint32_t request, uint32_t answer,
                                 uint32_t connection) {
  vdk::guest::Enter<"InstallRegistrationsThrough">();
  return InstallRegistrations(At<vdk::be_u32>(cell), request, answer, connection);
}

void SetConnectionContext(uint32_t transport, uint32_t context) {
  vdk::guest::Enter<"SetConnectionContext">();
  Transport(transport).context = context;
  for (const uint32_t holder : {Transport(transport).endpoint.get(),
                                Transport(transport).second_holder.get()}) {
    if (holder != 0) BindContext(holder, context);
  }
}

uint32_t IsReady(uint32_t transport) {
  vdk::guest::Enter<"IsReady">();
  const uint32_t context = Transport(transport).context;
  if (context == 0) return 0;
  const ConnectionContextRecord& record = At<ConnectionContextRecord>(context);
  return record.second_word != 0 && record.first_word != 0 ? 1 : 0;
}

}  // namespace tavo::online::call_handlers
