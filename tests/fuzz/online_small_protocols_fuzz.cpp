// The six small protocols on hostile bytes: a request body (after the call id) given to a
// protocol's serving dispatcher, whose service operations answer without looking at anything, and
// a reply body given to the protocol's proxy reply reader with out-parameters of the types the
// reply number asks for (some null, as the input's mask says). A dispatch either served a method
// the protocol has (the reply flag set, the body starting with its reply number; a post whose
// request did not read whole: no body) or wrote nothing and left the flag clear; no read takes
// the position past the bytes held; every block the framework made is given back. Addresses are parsed under a master-lock scope, so no name is
// looked up; data objects are read through the default holder factory (the prototype registry,
// empty: their blocks are stepped over).
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_target.h"
#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/small_protocols/flag_service.h"
#include "online/client_proxies/small_protocols/name_list_service.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/small_protocols/post_services.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online_endpoint_serving.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// Input: the protocol and direction (1: bits 0 to 2 the protocol, bit 3 a reply), the null mask
// of the out-parameters (1), then the body.
constexpr size_t kHeaderBytes = 2;
// A longer body is cut to this length, which bounds the work of one run.
constexpr uint32_t kLargestWire = 8192;

// The service operations: the test entries of the small protocols' run.
template <uint32_t kIndex, typename Signature>
using Op = vdk::guest::Entry<cp::kSmallProtocolMethods.Address(cp::kFirstSmallProtocolTestEntry +
                                                                kIndex),
                             Signature>;
using U = uint32_t;
// Each index is a separate guest address, so two operations must not share one. The signature here
// must agree with the host function bound to the entry below, or arguments would be passed
// wrongly.
inline constexpr Op<0, U(U)> kAnswerTrue;
inline constexpr Op<1, void(U, U)> kTakeOne;  // ListNames, PostText, PostRecord: nothing added
inline constexpr Op<2, void(U, U, U, U, U, U, U)> kRecordForName;
inline constexpr Op<3, void(U, U, U, U, U, U, U, U)> kRecordForNameWithHolder;
inline constexpr Op<4, void(U, U, U, U, U)> kBufferForPair;
inline constexpr Op<5, U(U, U)> kIdForName;
inline constexpr Op<6, void(U, U, U)> kNameForId;
inline constexpr Op<7, void(U, U, U, U, U, U)> kRecordWithHolder;
inline constexpr Op<8, void(U, U, U, U, U)> kResolve;
inline constexpr Op<9, U(U, U, U, U)> kListValues;
inline constexpr Op<10, void(U, U, U, U, U, U)> kResolveWithHolder;

U AnswerTrue(U) { return 1; }
void TakeOne(U, U) {}
// Answers with a result and a value through the places the dispatcher passes in, and leaves the
// remaining ones as they came. The stored value differs between the operations of this kind: 1, 2,
// 4 and 5.
void RecordForName(U result, U, U, U value, U, U, U) {
  fnd::StoreResult(result, 0x00010001);
  At<vdk::be_u32>(value) = 1;
}
void RecordForNameWithHolder(U result, U, U, U value, U, U, U, U) {
  fnd::StoreResult(result, 0x00010001);
  At<vdk::be_u32>(value) = 2;
}
// Stores a result with the top bit set, unlike the 0x00010001 above, and leaves the buffer alone.
// Serve still expects a full answer starting with the reply number in this case.
void BufferForPair(U result, U, U, U, U) { fnd::StoreResult(result, 0x80010001); }
U IdForName(U, U) { return 3; }
// Writes no name, so the reply is built from whatever the dispatcher put in the place beforehand.
void NameForId(U, U, U) {}
void RecordWithHolder(U result, U, U, U value, U, U) {
  fnd::StoreResult(result, 0x00010001);
  At<vdk::be_u32>(value) = 4;
}
void Resolve(U result, U, U, U value, U) {
  fnd::StoreResult(result, 0x00010001);
  At<vdk::be_u32>(value) = 5;
}
U ListValues(U, U, U, U) { return 1; }
// Unlike Resolve it writes no value and reports a result with the top bit set, so the two
// resolving methods cover both kinds of result.
void ResolveWithHolder(U result, U, U, U, U, U) { fnd::StoreResult(result, 0x80010004); }
// These lines tie the host functions to the guest entries whose addresses the slot tables below
// hold. An operation named in a table needs its line here to be callable from the dispatcher.
VDK_GUEST_FUNCTION(kAnswerTrue, AnswerTrue);
VDK_GUEST_FUNCTION(kTakeOne, TakeOne);
VDK_GUEST_FUNCTION(kRecordForName, RecordForName);
VDK_GUEST_FUNCTION(kRecordForNameWithHolder, RecordForNameWithHolder);
VDK_GUEST_FUNCTION(kBufferForPair, BufferForPair);
VDK_GUEST_FUNCTION(kIdForName, IdForName);
VDK_GUEST_FUNCTION(kNameForId, NameForId);
VDK_GUEST_FUNCTION(kRecordWithHolder, RecordWithHolder);
VDK_GUEST_FUNCTION(kResolve, Resolve);
VDK_GUEST_FUNCTION(kListValues, ListValues);
VDK_GUEST_FUNCTION(kResolveWithHolder, ResolveWithHolder);

// Callers must spell out kCount, because the size of a std::array parameter cannot be deduced from
// a braced list.
template <size_t kCount>
constexpr auto ServingSlots(uint32_t dispatcher, std::array<uint32_t, kCount> operations) {
  return cp::ServingEndpointSlots(cp::kDeleteProtocolClientEntry.kAddress, dispatcher, operations);
}
// The four operations share a signature and an answer, so one entry can fill four slots.
constexpr auto kFlagSlots = ServingSlots<4>(
    cp::kDispatchFlagServiceCallEntry.kAddress,
    {kAnswerTrue.kAddress, kAnswerTrue.kAddress, kAnswerTrue.kAddress, kAnswerTrue.kAddress});
constexpr auto kNameListSlots = ServingSlots<2>(cp::kDispatchNameListCallEntry.kAddress,
                                                {kAnswerTrue.kAddress, kTakeOne.kAddress});
constexpr auto kRecordPostSlots =
    ServingSlots<1>(cp::kDispatchRecordPostCallEntry.kAddress, {kTakeOne.kAddress});
constexpr auto kTextPostSlots =
    ServingSlots<1>(cp::kDispatchTextPostCallEntry.kAddress, {kTakeOne.kAddress});
// The order of the operations is the protocol's own and matches the method numbers in PlacesFor:
// the third entry deals with a buffer, the fourth with an id, the fifth with a name. Swapping two
// would have the dispatcher call an operation with another signature.
constexpr auto kNamedBufferSlots = ServingSlots<6>(
    cp::kDispatchNamedBufferCallEntry.kAddress,
    {kRecordForName.kAddress, kRecordForNameWithHolder.kAddress, kBufferForPair.kAddress,
     kIdForName.kAddress, kNameForId.kAddress, kRecordWithHolder.kAddress});
// The second and third methods both answer a flag and leave their list as it is, so they share
// kListValues although the lists are of different types.
constexpr auto kAddressExchangeSlots = ServingSlots<4>(
    cp::kDispatchAddressExchangeCallEntry.kAddress,
    {kResolve.kAddress, kListValues.kAddress, kListValues.kAddress, kResolveWithHolder.kAddress});
// Being constinit, the classes are complete before any code runs, so kProtocols can hold their
// addresses and no start-up order matters.
constinit const fnd::FrameworkClass kFlagServer{"FuzzFlagServer", kFlagSlots};
constinit const fnd::FrameworkClass kNameListServer{"FuzzNameListServer", kNameListSlots};
constinit const fnd::FrameworkClass kRecordPostServer{"FuzzRecordPostServer", kRecordPostSlots};
constinit const fnd::FrameworkClass kTextPostServer{"FuzzTextPostServer", kTextPostSlots};
constinit const fnd::FrameworkClass kNamedBufferServer{"FuzzNamedBufferServer",
                                                       kNamedBufferSlots};
constinit const fnd::FrameworkClass kAddressExchangeServer{"FuzzAddressExchangeServer",
                                                           kAddressExchangeSlots};

// What both directions need to know about one protocol: the request side uses server, methods and
// refuses_unread, the reply side uses proxy. The methods are numbered from 1 without gaps, so the
// count is also the highest number served.
struct Protocol {
  const fnd::FrameworkClass* server;
  cp::ServiceProxyClass proxy;
  uint32_t methods;
  bool refuses_unread;  // a request that does not read whole is answered with a failure alone
};
// The position is the protocol's number in the input and in the switch of PlacesFor, where 0, 1, 4
// and 5 have out-parameters and the two post protocols, 2 and 3, have none. A new or moved row
// must be matched there.
const std::array<Protocol, 6> kProtocols{{
    {&kFlagServer, cp::ServiceProxyClass::kFlagService, 4, false},
    {&kNameListServer, cp::ServiceProxyClass::kNameListService, 2, false},
    {&kRecordPostServer, cp::ServiceProxyClass::kRecordPostService, 1, true},
    {&kTextPostServer, cp::ServiceProxyClass::kTextPostService, 1, true},
    {&kNamedBufferServer, cp::ServiceProxyClass::kNamedBufferService, 6, false},
    {&kAddressExchangeServer, cp::ServiceProxyClass::kAddressExchangeService, 4, false},
}};

// The kinds of out-parameter places.
enum class Place { kBool, kWord, kResult, kBuffer, kPair, kString, kAddress, kAddressList,
                   kValueList, kStringList };

// The places the reply number `number` of protocol `index` fills, in reply order.
std::vector<Place> PlacesFor(uint32_t index, uint32_t number) {
  using enum Place;
  // Bit 15 marks a reply and the rest is the method: 0x8001 is the reply to method 1, while 0x0001
  // is a request's number and gets no places.
  const uint32_t method = number & 0x7FFF;
  if ((number & 0x8000) == 0) return {};
  switch (index) {
    case 0:
      return method >= 1 && method <= 4 ? std::vector<Place>{kBool} : std::vector<Place>{};
    case 1:
      if (method == 1) return {kBool};
      if (method == 2) return {kStringList};
      return {};
    case 4:
      switch (method) {
        // Both methods return the same five places; they differ in their requests. The order
        // counts, as the places are registered one after another and the null mask goes by
        // position.
        case 1: case 2: return {kResult, kWord, kBuffer, kPair, kString};
        case 3: return {kResult, kBuffer};
        case 4: return {kWord};
        case 5: return {kString};
        case 6: return {kResult, kWord, kBuffer, kPair};
        default: return {};
      }
    case 5:
      switch (method) {
        case 1: case 4: return {kResult, kWord, kAddress};
        case 2: return {kBool, kValueList};
        case 3: return {kBool, kAddressList};
        default: return {};
      }
    // The post protocols land here, as does an index the table does not have. The reader is then
    // called with no out-parameters registered.
    default:
      return {};
  }
}

class SmallProtocolsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // The network layer and the holder factory are set up before WarmUp, because its runs already
  // parse addresses and read objects. What they make once is then there before counted runs begin.
  SmallProtocolsWorld() {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    pt::InstallDefaultHolderFactory();
    // Every protocol and direction once on a small message, so what is made once is there.
    WarmUp([this] {
      // Selectors 0 to 15 cover both directions, with protocols 0 and 1 met twice because 6 and 7
      // wrap round. The body's number is 0x8001: as a reply it belongs to method 1, as a request
      // it lies above every protocol's method count and is left unserved.
      for (uint8_t selector = 0; selector < 16; ++selector) {
        const uint8_t warm_up[kHeaderBytes + 12] = {selector, 0, 1, 0x80, 0, 0, 1, 0, 0, 0, 'a', 0};
        Run(warm_up, sizeof(warm_up));
      }
    });
  }

  // Each input twice: the first run, not counted, makes what the framework makes once for such a
  // message (pool chunks it keeps, texts); the second must end with the blocks it began with.
  void Run(const uint8_t* data, size_t size) {
    WarmThenRun([&] { RunOnce(data, size); });
  }

 private:
  void RunOnce(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

  // Needs both header bytes, since size - kHeaderBytes would wrap for a shorter input.
  void Script(const uint8_t* data, size_t size) {
    // Three bits give 0 to 7 and the remainder folds 6 and 7 onto 0 and 1. A first byte of 0x0D
    // picks protocol 5 with bit 3 set, so it is read as a reply of the address exchange.
    const uint32_t index = (data[0] & 7) % kProtocols.size();
    const uint8_t* wire = data + kHeaderBytes;
    const auto capacity =
        static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kLargestWire));
    // Held until the method returns, so it spans the whole dispatch or reply read, including the
    // clean-up of the records.
    const tavo::online::connections::MasterLockScope scope(0);
    if ((data[0] & 8) == 0) {
      Serve(index, wire, capacity);
    } else {
      // The mask byte matters in this direction alone; a request ignores it.
      ReadReply(index, data[1], wire, capacity);
    }
  }

  // Plants the whole wire as a message and reports through held how many bytes it has, the bound
  // the position is checked against after the read.
  uint32_t Stream(const uint8_t* wire, uint32_t capacity, uint32_t& held) {
    return tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, capacity, 0, 0, held);
  }

  // The endpoint helper plants the body, runs the dispatcher and hands what came of it to the
  // lambda, which judges it from the method number, the answered flag and the bytes written.
  void Serve(uint32_t index, const uint8_t* wire, uint32_t capacity) {
    const uint32_t methods = kProtocols[index].methods;
    const bool refuses_unread = kProtocols[index].refuses_unread;
    tavo::fuzz::ServeOnEndpoint(blocks_, kProtocols[index].server->Table(), wire, capacity,
                                [methods, refuses_unread](const tavo::fuzz::ServedRequest& served) {
      const uint32_t method = served.method;
      if (served.answered) {
        FuzzCheck(method >= 1 && method <= methods, "only a method served answers");
        // An empty body passes for the post protocols alone, and then only with a read error on
        // the request. For the other protocols it falls into the branch below and fails there,
        // because that asks for at least 4 bytes.
        if (served.written == 0 && refuses_unread) {
          FuzzCheck(served.request_error,
                    "only a request that did not read whole goes without an answer body");
        } else {
          // The reply number is the method with bit 15 set, low byte first: method 3 must answer
          // with 03 80.
          FuzzCheck(served.written >= 4 && At<uint8_t>(served.data) == (method & 0xFF) &&
                        At<uint8_t>(served.data + 1) == 0x80,
                    "an answer starts with its reply number");
        }
      } else {
        // Together with the range check above this makes the flag exact: a number from 1 to
        // methods must be answered, and no other may be.
        FuzzCheck(method == 0 || method > methods, "a served method answers");
        FuzzCheck(served.written == 0, "an unserved method writes nothing");
      }
    });
  }

  // Builds a proxy and a call as a client waiting for this reply would have them, registers the
  // places the reply number asks for and lets the proxy's own dispatcher fill them. The protocol
  // comes from the selector and the number from the wire, so the two need not fit together.
  void ReadReply(uint32_t index, uint8_t mask, const uint8_t* wire, uint32_t capacity) {
    uint32_t held = 0;
    const uint32_t message = Stream(wire, capacity, held);
    // Low byte first, so 01 80 gives 0x8001. A body under 4 bytes has no whole number word; it
    // counts as 0, for which PlacesFor gives no places.
    const uint32_t number = capacity >= 4 ? (uint32_t{wire[0]} | uint32_t{wire[1]} << 8) : 0;
    const std::vector<Place> kinds = PlacesFor(index, number);
    const uint32_t proxy = blocks_.Block(sizeof(cp::ServiceProtocolClientRecord));
    cp::ConstructServiceProxy(proxy, 0, kProtocols[index].proxy);
    const uint32_t call = blocks_.Block(sizeof(cp::ClientCallRecord));
    cp::ConstructClientCall(call, 0);
    std::vector<std::pair<Place, uint32_t>> places;
    for (size_t i = 0; i < kinds.size(); ++i) {
      // Bit i of the mask makes place i null. A mask of 0x05 on the reply to method 1 of protocol
      // 4 drops the result and the buffer and keeps the word, the pair and the string. No reply
      // has more than five places, so one byte is enough.
      const uint32_t place = (mask >> i & 1) != 0 ? 0 : Make(kinds[i]);
      places.emplace_back(kinds[i], place);
      // A null place is registered too, so the places after it keep their position in the reply.
      FuzzCheck(cp::AddOutParameter(call, place), "an out-parameter is registered");
    }
    // Calls through the proxy's method table, so the reader that runs is the one belonging to the
    // class given to ConstructServiceProxy.
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(cp::kEndpointDispatchSlot, proxy,
                                                               message, call);
    FuzzCheck(At<fnd::MessageStreamRecord>(message).position <= held,
              "a reply reader reads only the bytes held");
    // The places belong to this method and not to the call. They can go now that the dispatch,
    // which fills them, is over; null ones were never made.
    for (const auto& [kind, place] : places)
      if (place != 0) Destroy(kind, place);
    cp::DestroyClientCall(call);
    cp::DestroyServiceProtocolClient(proxy);
  }

  // The reader writes into existing objects, so each place is constructed first and not left as
  // raw memory. A kind whose constructor may take resources also needs its case in Destroy, or
  // blocks would remain after the run.
  uint32_t Make(Place kind) {
    using enum Place;
    switch (kind) {
      // Flags and plain words are both one cleared 32-bit word here; the two kinds differ only in
      // what the reply means by them.
      case kBool: case kWord: {
        const uint32_t place = blocks_.Block(4);
        At<vdk::be_u32>(place) = 0;
        return place;
      }
      case kResult: {
        const uint32_t place = blocks_.Block(sizeof(fnd::FrameworkResult));
        // Starts as a failure, so the place holds a defined result even when the reply ends before
        // one is read.
        fnd::InitResultFailure(place);
        return place;
      }
      case kBuffer: {
        const uint32_t place = blocks_.Block(sizeof(fnd::PooledBufferView));
        so::PooledBufferCreate(place, 1024);
        return place;
      }
      case kPair: {
        const uint32_t place = blocks_.Block(sizeof(cp::AddressPairRecord));
        cp::ConstructAddressPairRecord(place);
        return place;
      }
      case kString: {
        const uint32_t place = blocks_.Block(4);
        tavo::online::strings::StringInitEmpty(place);
        return place;
      }
      case kAddress: {
        const uint32_t place = blocks_.Block(sizeof(so::EndpointAddressRecord));
        cm::ConstructEndpointAddress(place);
        return place;
      }
      case kAddressList: {
        const uint32_t place = blocks_.Block(sizeof(tavo::online::strings::LinkedList));
        cm::ConstructAddressList(place);
        return place;
      }
      case kValueList: {
        const uint32_t place = blocks_.Block(sizeof(tavo::online::strings::LinkedList));
        cp::ConstructAddressValueList(place);
        return place;
      }
      case kStringList: {
        const uint32_t place = blocks_.Block(sizeof(tavo::online::strings::LinkedList));
        pt::ConstructStringList(place);
        return place;
      }
    }
    // Reached only for a value outside the enumeration; the caller would then register it as a
    // null place.
    return 0;
  }
  // Counterpart of Make: it ends the object in the place, while the block under it came from
  // blocks_ and is not freed here.
  static void Destroy(Place kind, uint32_t place) {
    using enum Place;
    switch (kind) {
      case kBuffer: so::PooledBufferDestroy(place); break;
      case kPair: cp::DestroyAddressPairRecord(place); break;
      case kString: tavo::online::strings::StringDestroy(place); break;
      case kAddress: cm::DestroyEndpointAddress(place); break;
      case kAddressList: cm::DestroyAddressList(place); break;
      case kValueList: cp::DestroyAddressValueList(place); break;
      case kStringList: pt::DestroyStringList(place); break;
      // Flags, words and results have no destroy call, as they are treated as plain values.
      default: break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SmallProtocolsWorld>(data, size);
}
