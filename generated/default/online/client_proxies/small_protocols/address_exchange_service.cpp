// The address-exchange service: dispatcher, handlers, reply readers and call wrappers.
#include "online/client_proxies/small_protocols/address_exchange_service.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::StackLocal;

// The address list of a request (methods 1 and 4), read into a local list given back after the
// reply.
struct RequestAddresses {
  StackLocal<strings::LinkedList> list;
  // The list is built before it is filled, since ReadAddressList adds to an existing list. The
  // read takes its bytes from the request's current position, so this object must be declared
  // before anything that reads a later parameter from the same request.
  explicit RequestAddresses(uint32_t request) {
    connection_manager::ConstructAddressList(list.address());
    ReadAddressList(request, list.address());
  }
  // Runs when the handler returns, so the list outlives both the service's operation and the
  // writing of the reply.
  ~RequestAddresses() { connection_manager::DestroyAddressList(list.address()); }
  // This object owns the list in its frame slot. A copy would hold the same list record and
  // destroy its contents a second time.
  RequestAddresses(const RequestAddresses&) = delete;
  RequestAddresses& operator=(const RequestAddresses&) = delete;
};

// Methods 1 and 4: the operation's result, value and address, then the reply.
void ResolveAndReply(uint32_t reply, uint32_t service, uint32_t method, uint32_t addresses,
                     uint32_t holder) {
  StackLocal<foundation::FrameworkResult> result;
  // The operation returns its result through this place, so it must be set up first. Starting it
  // as a failure means that an operation which leaves it alone is not reported as a success.
  foundation::InitResultFailure(result.address());
  StackLocal<vdk::be_u32> value;
  *value = 0;
  StackLocal<shared_objects::EndpointAddressRecord> address;
  // The address is an out-parameter too. It is constructed before the operation can assign to it
  // and destroyed after it has been written to the reply.
  connection_manager::ConstructEndpointAddress(address.address());
  // The operation is called by its address because the result's place goes before the service in
  // the arguments. Methods 2 and 3 return a plain number, so they can use CallMethod with the
  // service first.
  const uint32_t operation = ServiceOperationAddress(service, method);
  // Method 1 passes a holder of 0 and gets the five-argument call; a nonzero holder goes along as
  // a sixth argument. The signature in each branch must match the operation's own, as it decides
  // where the arguments are placed.
  if (holder == 0) {
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        operation, result.address(), service, addresses, value.address(), address.address());
  } else {
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        operation, result.address(), service, addresses, value.address(), address.address(),
        holder);
  }
  // The reply is begun after the operation has returned, with 0x8001 for method 1 or 0x8004 for
  // method 4. The three writes that follow must keep the order result, value, address, because
  // ReadResolveAddressesReply reads them by position and does not branch on the result.
  BeginMessage(reply, ReplyNumber(method));
  protocol_types::WriteResultCode(reply, result.address());
  serialisation::StreamWrite(reply, value.address(), 4, 1);
  protocol_types::WriteAddressField(reply, address.address());
  connection_manager::DestroyEndpointAddress(address.address());
}

void HandleResolveAddresses(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleResolveAddresses">();
  RequestAddresses addresses(request);
  ResolveAndReply(reply, service, 1, addresses.list.address(), 0);
}

void HandleResolveAddressesWithHolder(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleResolveAddressesWithHolder">();
  // The two declarations follow the wire order: the address list is read first, then the data
  // object. Swapping them would read each from the other's bytes. Both locals live until the reply
  // is written.
  RequestAddresses addresses(request);
  RequestDataObject object(request);
  ResolveAndReply(reply, service, 4, addresses.list.address(), object.holder());
}

void HandleListAddressValues(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleListAddressValues">();
  // The two reads are separate statements on purpose: as arguments of one call their order would
  // be unspecified in C++, and first and second could change places. ReadMethodId serves here as
  // the reader of a plain u32.
  const uint32_t first = ReadMethodId(request);
  const uint32_t second = ReadMethodId(request);
  StackLocal<strings::LinkedList> entries;
  // The operation gets a constructed list to fill. If it adds nothing, the reply still carries
  // this list, as the write below does not depend on the answer.
  ConstructAddressValueList(entries.address());
  const uint32_t ok = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      ServiceOperationSlot(2), service, first, second, entries.address());
  BeginMessage(reply, ReplyNumber(2));
  // Only the low byte of the answer counts as the bool, and it is brought to 1 or 0 for the wire.
  // An answer of 0x102 is sent as 1, while 0x100 is sent as 0 because its low byte is zero.
  StackLocal<vdk::be_u8> flag;
  *flag = (ok & 0xFF) != 0 ? 1 : 0;
  serialisation::StreamWriteBoolByte(reply, flag.address());
  WriteAddressValueList(reply, entries.address());
  // Given back last, since the write above still walks the list.
  DestroyAddressValueList(entries.address());
}

void HandleListAddresses(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleListAddresses">();
  const uint32_t first = ReadMethodId(request);
  const uint32_t second = ReadMethodId(request);
  StackLocal<strings::LinkedList> addresses;
  // The record type is the same LinkedList as in HandleListAddressValues, but the elements are
  // endpoint addresses. Construct, write and destroy must therefore all come from the address-list
  // family and not be mixed with the address-value ones.
  connection_manager::ConstructAddressList(addresses.address());
  const uint32_t ok = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      ServiceOperationSlot(3), service, first, second, addresses.address());
  BeginMessage(reply, ReplyNumber(3));
  // The same narrowing as for method 2: the low byte decides and the wire gets 1 or 0.
  StackLocal<vdk::be_u8> flag;
  *flag = (ok & 0xFF) != 0 ? 1 : 0;
  serialisation::StreamWriteBoolByte(reply, flag.address());
  WriteAddressList(reply, addresses.address());
  connection_manager::DestroyAddressList(addresses.address());
}

// The position gives the method number: index 0 serves method 1 and index 3 serves method 4. The
// handler with the holder is therefore last, although it is defined second. A new method goes at
// the end.
constexpr std::array<ServiceHandler, 4> kHandlers{
    &HandleResolveAddresses, &HandleListAddressValues, &HandleListAddresses,
    &HandleResolveAddressesWithHolder};

}  // namespace

void DispatchAddressExchangeCall(uint32_t service, uint32_t request, uint32_t reply,
                                 uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchAddressExchangeCallEntry);
  DispatchServiceMethod(service, request, reply, reply_flag, kHandlers);
}
VDK_GUEST_FUNCTION(kDispatchAddressExchangeCallEntry, DispatchAddressExchangeCall);

// --- Reply readers ----------------------------------------------------------------------------

void DispatchAddressExchangeReply(uint32_t /*proxy*/, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kDispatchAddressExchangeReplyEntry);
  // Reading the number first leaves the stream at the reply body, which is where the readers below
  // expect it.
  const uint32_t number = ReadReplyMethod(reply);
  switch (number) {
    // Replies 0x8001 and 0x8004 have the same body, because the data object of method 4 travels in
    // the request alone. One reader serves both.
    case ReplyNumber(1):
    case ReplyNumber(4):
      ReadResolveAddressesReply(reply, call);
      return;
    case ReplyNumber(2):
      ReadListAddressValuesReply(reply, call);
      return;
    case ReplyNumber(3):
      ReadListAddressesReply(reply, call);
      return;
    // The body is left unread and the call's out-parameters are not touched.
    default:
      ReportUnservedReply(number);
  }
}
VDK_GUEST_FUNCTION(kDispatchAddressExchangeReplyEntry, DispatchAddressExchangeReply);

// The numbers 0, 1 and 2 are places in the call's out-parameters and match the outputs array in
// Resolve. The order of the reads matches the order in which ResolveAndReply writes.
void ReadResolveAddressesReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadResolveAddressesReply">();
  ReadResultReplyValue(reply, call, 0);
  ReadU32ReplyValue(reply, call, 1);
  ReadAddressReplyValue(reply, call, 2);
}

// Out-parameter 0 is the bool and 1 the list, as ListForPair records them. The list is read even
// when the bool is false, since the handler sends it either way.
void ReadListAddressValuesReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadListAddressValuesReply">();
  ReadBoolReplyValue(reply, call, 0);
  ReadAddressValueListReplyValue(reply, call, 1);
}

// The same layout as ReadListAddressValuesReply, but the elements are endpoint addresses, so the
// other list reader is needed.
void ReadListAddressesReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadListAddressesReply">();
  ReadBoolReplyValue(reply, call, 0);
  ReadAddressListReplyValue(reply, call, 1);
}

// --- Call wrappers and request builders -------------------------------------------------------
// Each method's one body (CallOrBuild: a message of 0 sends, else builds into the message).

namespace {

// Methods 1 and 4: the address list (and, for 4, the data object); result, value, address out.
bool Resolve(uint32_t proxy, uint32_t call, uint32_t message, uint32_t method, uint32_t result,
             uint32_t addresses, uint32_t value, uint32_t address, uint32_t holder) {
  // The order here fixes the out-parameter numbers that ReadResolveAddressesReply uses later.
  // Changing one side alone would store reply values in the wrong places.
  const std::array<uint32_t, 3> outputs{result, value, address};
  return CallOrBuild(proxy, call, message, method, outputs, [addresses, holder](uint32_t request) {
    // The list goes first because both handlers read it before anything else.
    WriteAddressList(request, addresses);
    WriteHolderParameter(request, holder);
  });
}

// Methods 2 and 3: two u32 in; the bool and a list out.
bool ListForPair(uint32_t proxy, uint32_t call, uint32_t message, uint32_t method, uint32_t ok,
                 uint32_t first, uint32_t second, uint32_t list) {
  // The bool takes place 0 and the list place 1 for both methods. The list's element type is not
  // known here; the reply number selects the reader that fits it.
  const std::array<uint32_t, 2> outputs{ok, list};
  return CallOrBuild(proxy, call, message, method, outputs, [first, second](uint32_t request) {
    // Written in the order in which the handlers read them.
    WriteU32Parameter(request, first);
    WriteU32Parameter(request, second);
  });
}

}  // namespace

// Passes 0 as the message, which makes the shared body send through the proxy, and 0 as the
// holder.
bool CallResolveAddresses(uint32_t proxy, uint32_t call, uint32_t result, uint32_t addresses,
                          uint32_t value, uint32_t address) {
  vdk::guest::Enter<"CallResolveAddresses">();
  return Resolve(proxy, call, 0, 1, result, addresses, value, address, 0);
}

// Passes 0 as the proxy, since nothing is sent. The message must not be 0, or the shared body
// would take the sending path without a proxy.
bool BuildResolveAddresses(uint32_t call, uint32_t message, uint32_t result, uint32_t addresses,
                           uint32_t value, uint32_t address) {
  vdk::guest::Enter<"BuildResolveAddresses">();
  return Resolve(0, call, message, 1, result, addresses, value, address, 0);
}

// The entries pointer must name an address-value list, because reply 0x8002 is read as one.
bool CallListAddressValues(uint32_t proxy, uint32_t call, uint32_t ok, uint32_t first,
                           uint32_t second, uint32_t entries) {
  vdk::guest::Enter<"CallListAddressValues">();
  return ListForPair(proxy, call, 0, 2, ok, first, second, entries);
}

bool BuildListAddressValues(uint32_t call, uint32_t message, uint32_t ok, uint32_t first,
                            uint32_t second, uint32_t entries) {
  vdk::guest::Enter<"BuildListAddressValues">();
  return ListForPair(0, call, message, 2, ok, first, second, entries);
}

// Differs from CallListAddressValues in the method number, and so in the list type: addresses must
// name an address list.
bool CallListAddresses(uint32_t proxy, uint32_t call, uint32_t ok, uint32_t first,
                       uint32_t second, uint32_t addresses) {
  vdk::guest::Enter<"CallListAddresses">();
  return ListForPair(proxy, call, 0, 3, ok, first, second, addresses);
}

bool BuildListAddresses(uint32_t call, uint32_t message, uint32_t ok, uint32_t first,
                        uint32_t second, uint32_t addresses) {
  vdk::guest::Enter<"BuildListAddresses">();
  return ListForPair(0, call, message, 3, ok, first, second, addresses);
}

// Method 4 shares its outputs with method 1, so the reply fills result, value and address in the
// same way.
bool CallResolveAddressesWithHolder(uint32_t proxy, uint32_t call, uint32_t result,
                                    uint32_t addresses, uint32_t value, uint32_t address,
                                    uint32_t holder) {
  vdk::guest::Enter<"CallResolveAddressesWithHolder">();
  return Resolve(proxy, call, 0, 4, result, addresses, value, address, holder);
}

bool BuildResolveAddressesWithHolder(uint32_t call, uint32_t message, uint32_t result,
                                     uint32_t addresses, uint32_t value, uint32_t address,
                                     uint32_t holder) {
  vdk::guest::Enter<"BuildResolveAddressesWithHolder">();
  return Resolve(0, call, message, 4, result, addresses, value, address, holder);
}

}  // namespace tavo::online::client_proxies
