// The address probe service's reading of probe datagrams from any host: random probe requests,
// echoes, address reports and other kinds, from a host the service probed or from a stranger,
// with and without a report listener, a secure-address transport and an own id. Each run builds a
// service tracking two peers (one of them probed), hands it the datagram in a block of exactly its
// size, and checks what the message may cause: an echo only of a whole request with a non-zero
// id, carrying its stamp; a report only from the probed host, only to a listener; no entry added
// or lost; no name looked up; every block given back when the service is destroyed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/strings/timing/framework_clock.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cm = tavo::online::connection_manager;
namespace fn = tavo::online::foundation;

// What the doubles saw in one run.
struct Seen {
  uint32_t sends = 0;
  std::vector<uint8_t> last_send;
  uint32_t told = 0;
  uint32_t transport_sends = 0;
} g_seen;

void SendTo(uint32_t, uint32_t, uint32_t payload) {
  ++g_seen.sends;
  const auto& view = At<fn::PooledBufferView>(payload);
  g_seen.last_send.assign(uint32_t{view.size}, 0);
  for (uint32_t i = 0; i < view.size; ++i)
    g_seen.last_send[i] = At<uint8_t>(view.data + i);
}
void Tell(uint32_t, uint32_t address) {
  ++g_seen.told;
  FuzzCheck(cm::IsAddressValid(address), "a listener hears only valid addresses");
}
uint32_t NoHeader(uint32_t, uint32_t, uint32_t) {
  return 0;
}
void TransportSendTo(uint32_t, uint32_t, uint32_t, uint32_t) {
  ++g_seen.transport_sends;
}
void Nothing(uint32_t) {}
uint32_t KeepSender(uint32_t sender, uint32_t) {
  return sender;
}

constexpr vdk::own::Block kRun =
    tavo::online::MethodRun(50, tavo::online::MethodGroup::kRemoteCalls);
constexpr uint32_t kTellAddress = kRun.Address(62);
constexpr uint32_t kHeaderAddress = kRun.Address(63);
constexpr uint32_t kTransportSendAddress = kRun.Address(58);
constexpr uint32_t kSenderDeleteAddress = kRun.Address(61);
constexpr std::array<uint32_t, 2> kListenerSlots{0, kTellAddress};
constinit const fn::FrameworkClass kListenerClass{"FuzzListener", kListenerSlots};
constexpr std::array<uint32_t, 3> kTransportSlots{0, kHeaderAddress, kTransportSendAddress};
constinit const fn::FrameworkClass kTransportClass{"FuzzTransport", kTransportSlots};
constexpr std::array<uint32_t, 3> kReceiverSlots{0, 0, 0};
constinit const fn::FrameworkClass kReceiverClass{"FuzzReceiver", kReceiverSlots};
constexpr std::array<uint32_t, 1> kSenderSlots{kSenderDeleteAddress};
constinit const fn::FrameworkClass kSenderClass{"FuzzSender", kSenderSlots};

template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

constexpr uint32_t kOwnId = 77;
constexpr uint64_t kStampOffset = 5;

class ProbeReplyWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  ProbeReplyWorld() : resolver_(std::make_shared<tavo::fuzz::AnsweringResolver>(0x0A000009)) {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    vdk::net::SetHostResolver(resolver_);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    Bind<SendTo>(world_.base(), cm::kSendToTaggedAddressEntry.kAddress);
    Bind<Nothing>(world_.base(), cm::kAnnounceProbeServiceEntry.kAddress);
    Bind<Tell>(world_.base(), kTellAddress);
    Bind<NoHeader>(world_.base(), kHeaderAddress);
    Bind<TransportSendTo>(world_.base(), kTransportSendAddress);
    Bind<KeepSender>(world_.base(), kSenderDeleteAddress);
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    // Uncounted runs make what is made once: the class tables, the buffer pools' first chunks
    // (an echo), the texts of a report.
    static constexpr uint8_t kEcho[] = {0x08, 0, 17, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    static constexpr uint8_t kReport[] = "\x0B\x02udps://address=10.1.1.1;port=3";
    WarmUp([&] {
      Run(kEcho, sizeof(kEcho));
      Run(kReport, sizeof(kReport) - 1);
    });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    g_seen = {};
    // Byte 0: bit 0 a report listener, bit 1 a transport, bit 2 own id 0, bit 3 the sender is
    // the probed host (else a stranger); the rest is the datagram.
    const uint8_t selector = size > 0 ? data[0] : 0;
    const size_t start = std::min<size_t>(size, 1);
    const auto length = static_cast<uint32_t>(std::min<size_t>(size - start, 2048));
    const uint32_t service = blocks_.Block(sizeof(cm::AddressProbeService));
    cm::ConstructAddressProbeService(service);
    auto& record = At<cm::AddressProbeService>(service);
    const uint32_t own_id = (selector & 4) != 0 ? 0 : kOwnId;
    record.own_id = own_id;
    // The sender the echoes go through (the SendTo double).
    const uint32_t sender_object = blocks_.Block(4);
    At<vdk::be_u32>(sender_object) = kSenderClass.Table();
    record.sender = sender_object;
    const uint32_t receiver = blocks_.Block(sizeof(cm::ProbeReceiver));
    At<cm::ProbeReceiver>(receiver).table = kReceiverClass.Table();
    cm::AttachProbeReceiver(service, receiver);
    const uint32_t listener = blocks_.Block(4);
    At<vdk::be_u32>(listener) = kListenerClass.Table();
    if ((selector & 1) != 0) record.report_listener = listener;
    const uint32_t transport = blocks_.Block(sizeof(cm::SecureAddressTransport));
    At<cm::SecureAddressTransport>(transport).table = kTransportClass.Table();
    cm::ConstructEndpointAddress(transport + 4);
    if ((selector & 2) != 0) record.secure_transport = transport;

    const uint32_t probed = Address("udp://address=10.0.0.5;port=80;peerid=17");
    const uint32_t quiet = Address("udp://address=10.0.0.6;port=80;peerid=18");
    cm::TrackPeerAddress(service, probed, false);
    cm::TrackPeerAddress(service, quiet, false);
    // One probe to the first peer (the second keeps no probe): only the first host may report.
    const uint32_t first = cm::ProbedPeerAt(service + 12, 0);
    At<cm::ProbedPeer>(first).probe_count = 1;
    const uint32_t sender = Address((selector & 8) != 0 ? "udp://address=10.0.0.5;port=4000"
                                                        : "udp://address=10.0.0.66;port=4000");
    const uint32_t message = blocks_.Block(length);
    for (uint32_t i = 0; i < length; ++i)
      At<uint8_t>(message + i) = data[start + i];
    const uint32_t transport_text_before = At<vdk::be_u32>(transport + 4 + 68);

    cm::HandleProbeReply(service, sender, message, length);

    const uint8_t kind = length > 0 ? data[start] : 0xFF;
    uint32_t id = 0;
    uint64_t stamp = 0;
    if (length >= 13) {
      for (int i = 0; i < 4; ++i)
        id |= uint32_t{data[start + 1 + i]} << (8 * i);
      for (int i = 0; i < 8; ++i)
        stamp |= uint64_t{data[start + 5 + i]} << (8 * i);
    }
    const bool echo = length >= 13 && kind == 0 && id != 0 && own_id != 0;
    FuzzCheck(g_seen.sends == (echo ? 1u : 0u), "an echo only of a whole request with an id");
    if (echo) {
      std::vector<uint8_t> expected{1};
      for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<uint8_t>(own_id >> (8 * i)));
      for (int i = 0; i < 8; ++i)
        expected.push_back(static_cast<uint8_t>(stamp >> (8 * i)));
      FuzzCheck(g_seen.last_send == expected, "the echo carries the request's stamp");
    }
    FuzzCheck(g_seen.transport_sends == 0, "no probe goes to a secure address");
    const bool may_report = length > 1 && kind == 2 && (selector & 1) != 0 && (selector & 8) != 0;
    FuzzCheck(g_seen.told <= (may_report ? 1u : 0u), "reports only from the probed host");
    if (g_seen.told == 0) {
      FuzzCheck(At<vdk::be_u32>(transport + 4 + 68) == transport_text_before,
                "the transport's address is untouched without a report");
    }
    FuzzCheck(resolver_->Take() == 0, "no name is looked up for a datagram");
    FuzzCheck(cm::ProbedPeerCount(service + 12) == 2, "a datagram adds or drops no entry");

    cm::DestroyEndpointAddress(sender);
    cm::DestroyEndpointAddress(quiet);
    cm::DestroyEndpointAddress(probed);
    cm::DestroyEndpointAddress(transport + 4);
    cm::DestroyAddressProbeService(service);
    EndRun();
  }

 private:
  uint32_t Address(const char* text) {
    const auto size = static_cast<uint32_t>(std::char_traits<char>::length(text));
    const uint32_t planted =
        tavo::fuzz::PlantText(blocks_, reinterpret_cast<const uint8_t*>(text), size);
    const uint32_t address =
        blocks_.Block(sizeof(tavo::online::shared_objects::EndpointAddressRecord));
    cm::ConstructEndpointAddressFromText(address, planted);
    cm::EnsureAddressParsed(address);
    return address;
  }

  std::shared_ptr<tavo::fuzz::AnsweringResolver> resolver_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ProbeReplyWorld>(data, size);
}
