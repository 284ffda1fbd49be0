// The packet relay over a hostile packet: its type, the peer's address and the payload (an
// addressed datagram header and the data behind it) come from the input, as do the relay's filter,
// the host's answer to a delivery and what the address mapping and relay tables know. The payload
// buffer's data block is exactly its capacity in the checking heap. A handled packet has given up
// the caller's reference and a refused one kept it; what is delivered or forwarded is the data
// behind the header, forwarded only where a filter allows it or, without one, to a peer a table
// knows; nothing is left allocated after the run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/links/packet_relay.h"
#include "online/serialisation/links/serialisation_links_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace se = tavo::online::serialisation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Entries 60 to 63 of this run serve as addresses for the four test functions below, so relay code
// that calls by guest address can reach them.
constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kSockets);
constexpr vdk::guest::Entry<kRun.Address(60), uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kFilterEntry;
// The forwarded packet is the sixth of the seven arguments, and it is the only one Send reads.
constexpr vdk::guest::Entry<kRun.Address(61), uint32_t(uint32_t, uint32_t, uint32_t, uint32_t,
                                                         uint32_t, uint32_t, uint32_t)>
    kSendEntry;
constexpr vdk::guest::Entry<kRun.Address(62), uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kDeliverEntry;
constexpr vdk::guest::Entry<kRun.Address(63), uint32_t(uint32_t)> kMappingEntry;
// The position in the array is the slot number: send is slot 7, delivery slot 8 and the mapping
// getter slot 9. Slots 0 to 6 hold zero, so moving an entry changes which call reaches which
// function.
constexpr std::array<uint32_t, 10> kHostSlots{0, 0, 0, 0, 0, 0, 0, kSendEntry.kAddress,
                                              kDeliverEntry.kAddress, kMappingEntry.kAddress};
constinit const fnd::FrameworkClass kHostClass{"RelayFuzzHost", kHostSlots};

constexpr uint32_t kFixedHost = 0x7F000042;
constexpr size_t kHeaderBytes = 8;  // type, flags, the peer's address (4) and port (2)
constexpr uint32_t kMaxPayload = 4096;
// flags
constexpr uint8_t kFilterInstalled = 1, kFilterAllows = 2, kHostAccepts = 4, kMapHeader = 8,
                  kRelayKnowsHeader = 16, kMapPeer = 32, kSizeAbove = 64;

// Each byte is widened before its shift, so a top byte of 0x80 or more never shifts into a signed
// int's sign bit. The warm-up's bytes 1, 0, 0, 10 give 0x0A000001, that is 10.0.0.1.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// What one run configures and observes. The guest entries get no context argument for it, so they
// reach it through g_run.
struct RunState {
  uint32_t mapping = 0;
  bool filter_allows = false;
  bool host_accepts = false;
  uint32_t filter_calls = 0;
  std::vector<std::vector<uint8_t>> delivered;
  std::vector<std::vector<uint8_t>> sent;  // payloads of the forwarded packets
  std::vector<uint8_t> sent_types;
  std::vector<bool> sent_known;  // the destination is one a table knows
  uint32_t relays = 0;
  uint32_t scratch = 0;  // a u16 the lookups write
};
// Points at a local of Run, and only while Run is working. The entries use it without a null
// check, so it has to be set before any call that can reach them.
RunState* g_run = nullptr;

// Clamps to the capacity because the stored size can be planted above it. Returning a copy lets
// the checks compare the bytes after the guest buffer has been released or changed.
std::vector<uint8_t> BufferBytes(uint32_t buffer) {
  const auto& view = vdk::guest::At<fnd::PooledBufferView>(buffer);
  const uint32_t size = std::min<uint32_t>(view.size, view.capacity);
  std::vector<uint8_t> out(size);
  for (uint32_t i = 0; i < size; ++i) out[i] = vdk::guest::At<uint8_t>(view.data + i);
  return out;
}

uint32_t Filter(uint32_t, uint32_t, uint32_t, uint32_t) {
  ++g_run->filter_calls;
  return g_run->filter_allows ? 1u : 0u;
}
// Takes everything the checks need from the packet during the call, one element per vector, so
// index i means the same forward in all three.
uint32_t Send(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t packet, uint32_t) {
  const auto& record = vdk::guest::At<core::NetPacketRecord>(packet);
  g_run->sent.push_back(BufferBytes(record.payload));
  g_run->sent_types.push_back(record.type_flags & core::kPacketTypeMask);
  const uint32_t destination = packet + offsetof(core::NetPacketRecord, address);
  // Either table is enough: the mapping is asked first and writes the port it finds to scratch,
  // and the relay table is asked only when the mapping has no match.
  g_run->sent_known.push_back(
      se::LookupPortByAddress(g_run->mapping, destination, g_run->scratch) ||
      se::RelayTableLookup(g_run->relays, destination, 0));
  return 0;
}
// The bytes are recorded before answering, so a delivery the host turns down is still checked.
uint32_t Deliver(uint32_t, uint32_t, uint32_t buffer, uint32_t) {
  g_run->delivered.push_back(BufferBytes(buffer));
  return g_run->host_accepts ? 1u : 0u;
}
uint32_t Mapping(uint32_t) {
  return g_run->mapping;
}

}  // namespace

VDK_GUEST_FUNCTION(kFilterEntry, Filter);
VDK_GUEST_FUNCTION(kSendEntry, Send);
VDK_GUEST_FUNCTION(kDeliverEntry, Deliver);
VDK_GUEST_FUNCTION(kMappingEntry, Mapping);

namespace {

// Gives one address for every name, so a run depends neither on a name server nor on the machine's
// own configuration.
class FixedHostResolver final : public vdk::net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string&) override {
    return std::vector<uint32_t>{kFixedHost};
  }
};

class OnlineRelayWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineRelayWorld() {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    vdk::net::SetHostResolver(std::make_shared<FixedHostResolver>());
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    // One run first makes what the framework makes once (class tables, pool chunks, the fixed
    // host's address): a forward through the filter.
    static constexpr uint8_t kWarmUp[] = {0, kFilterInstalled | kFilterAllows, 1, 0, 0, 10, 1, 0,
                                          2,  0, 0, 10, 5, 0, 'w', 'a', 'r', 'm', '-', 'u', 'p'};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    if (size < kHeaderBytes) return;
    RunState run;
    g_run = &run;
    const uint8_t type = data[0] & core::kPacketTypeMask;
    const uint8_t flags = data[1];
    run.filter_allows = (flags & kFilterAllows) != 0;
    run.host_accepts = (flags & kHostAccepts) != 0;
    const uint32_t from = Le32(data + 2);
    const auto from_port = static_cast<uint16_t>(data[6] | data[7] << 8);
    const uint8_t* bytes = data + kHeaderBytes;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kMaxPayload));
    // Always at least one above the capacity when the flag is set: with 13 bytes and a first byte
    // of 4 the buffer claims 18. The whole first byte counts here, including bits the type mask
    // drops.
    const uint32_t stored = (flags & kSizeAbove) != 0 ? capacity + 1 + data[0] : capacity;

    const uint32_t host = Block(sizeof(se::NetworkHostLinkFields));
    // The host is a bare block, not a constructed object: its class table and two meters are all
    // that is set up before the relay gets it.
    vdk::guest::At<vdk::be_u32>(host) = kHostClass.Table();
    core::RateMeterRestart(host + se::kHostDatagramsSentMeter, 0, 1000);
    core::RateMeterRestart(host + se::kHostBitsSentMeter, 0, 1000);
    run.mapping = Block(sizeof(se::AddressMappingTableRecord));
    FuzzCheck(se::AddressMappingTableInit(run.mapping, 0, 0), "a mapping table");
    const uint32_t relay = Block(sizeof(se::PacketRelayRecord));
    se::PacketRelayInit(relay, host, 5,
                        (flags & kFilterInstalled) != 0 ? kFilterEntry.kAddress : 0);
    // The relay table lies inside the relay's own record, so this address is valid only until the
    // relay is destroyed.
    const uint32_t relays = relay + offsetof(se::PacketRelayRecord, relays);
    run.relays = relays;
    run.scratch = Block(4);

    // What the tables know: the header's destination (by its port, and as a real address) and
    // the sending peer.
    const uint32_t header_block = Block(32);
    const uint32_t other_block = Block(32);
    // The address needs four bytes and the port two; with fewer than six the header's destination
    // is all zero, and nothing is read past the input.
    Address(header_block, capacity >= 6 ? Le32(bytes) : 0,
            capacity >= 6 ? static_cast<uint16_t>(bytes[4] | bytes[5] << 8) : 0);
    Address(other_block, from ^ 0x01010101u, static_cast<uint16_t>(from_port + 1));
    if ((flags & kMapHeader) != 0) {
      // The two entries cover both ways of knowing the header: its port leads to another address,
      // and its address is itself registered, under port 77.
      se::RegisterMappedAddress(run.mapping, AddressPort(header_block), other_block);
      se::RegisterMappedAddress(run.mapping, 77, header_block);
    }
    if ((flags & kRelayKnowsHeader) != 0)
      se::RegisterRelayPair(relays, header_block, other_block, 0);
    const uint32_t peer_block = Block(32);
    Address(peer_block, from, from_port);
    if ((flags & kMapPeer) != 0) se::RegisterMappedAddress(run.mapping, 99, peer_block);

    const uint32_t payload = PlantBuffer(bytes, capacity, stored);
    const uint32_t packet = Block(sizeof(core::ExtendedNetPacketRecord));
    core::NetPacketInit(packet, 0, type, 0, payload);
    // The second reference keeps the packet alive when the relay gives up the caller's, so the
    // count can still be read after the call.
    fnd::RefCountedAddRefCall(packet);
    for (uint32_t i = 0; i < 32; ++i) {
      vdk::guest::At<uint8_t>(packet + offsetof(core::NetPacketRecord, address) + i) =
          vdk::guest::At<uint8_t>(peer_block + i);
    }

    const bool handled = se::RelayDatagram(relay, 0x99, 0, packet);
    const uint32_t count = vdk::guest::At<vdk::be_u32>(packet + 4);
    FuzzCheck(count == (handled ? 1u : 2u), "a handled packet gave up one reference, else none");
    // Built from the true capacity, not the stored size, so an overstated size must not add bytes
    // to what is delivered or forwarded.
    const std::vector<uint8_t> data_bytes =
        capacity > 6 ? std::vector<uint8_t>(bytes + 6, bytes + capacity) : std::vector<uint8_t>{};
    if (capacity <= se::kRelayMinimumPayload) {
      FuzzCheck(!handled && run.sent.empty() && run.delivered.empty(), "a short payload refused");
    }
    for (const std::vector<uint8_t>& d : run.delivered) {
      FuzzCheck(type == se::kRelayedPacketType && d == data_bytes,
                "a delivery is a relayed packet's data behind its header");
    }
    FuzzCheck(run.sent.size() <= 1, "one forward at most");
    for (size_t i = 0; i < run.sent.size(); ++i) {
      const std::vector<uint8_t>& s = run.sent[i];
      // The type changes on the way: a packet already of the relayed type may be delivered but
      // never forwarded again.
      FuzzCheck(type != se::kRelayedPacketType && run.sent_types[i] == se::kRelayedPacketType,
                "a forward is a relayed packet");
      // The size is compared first, which keeps std::equal within the forwarded bytes. The
      // warm-up's 7 data bytes must leave as 13; the new header's six are not compared.
      FuzzCheck(s.size() == data_bytes.size() + 6 &&
                    std::equal(data_bytes.begin(), data_bytes.end(), s.begin() + 6),
                "a forward carries the data behind a new header");
      // An installed filter decides alone, so a destination that no table knows is accepted here
      // once the filter allows it.
      if ((flags & kFilterInstalled) != 0) {
        FuzzCheck(run.filter_allows, "the filter allowed the forward");
      } else {
        FuzzCheck(run.sent_known[i], "without a filter only a peer a table knows is forwarded to");
      }
    }
    if (handled && type != se::kRelayedPacketType) FuzzCheck(run.sent.size() == 1, "sent");
    FuzzCheck(vdk::guest::At<vdk::be_u32>(relays + 4) <= se::kMaxRelayPeers, "the table's bound");

    // The packet goes before the count check on the payload, since it holds a reference of its
    // own; after that only the planted one may be left.
    core::NetPacketDestroy(packet);
    se::PacketRelayDestroy(relay);
    se::DestroyAddressMappingTable(run.mapping);
    FuzzCheck(vdk::guest::At<vdk::be_u32>(payload + 4) == 1u, "every reference taken is released");
    // Cleared only after the teardown calls, so an entry reached from one of them still finds its
    // state.
    g_run = nullptr;
    EndRun();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }

  // Clears all 32 bytes first, because Run copies the whole block into the packet, beyond the
  // three fields set here.
  static void Address(uint32_t block, uint32_t address, uint16_t port) {
    for (uint32_t i = 0; i < 32; ++i) vdk::guest::At<uint8_t>(block + i) = 0;
    auto& sock = vdk::guest::At<fnd::SocketAddressBlock>(block).address;
    sock.family = fnd::kAddressFamilyInet;
    sock.address = address;
    sock.port = port;
  }
  static uint16_t AddressPort(uint32_t block) {
    return vdk::guest::At<fnd::SocketAddressBlock>(block).address.port;
  }

  uint32_t PlantBuffer(const uint8_t* bytes, uint32_t capacity, uint32_t stored) {
    return tavo::fuzz::PlantPooledBuffer(blocks_, bytes, capacity, stored);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineRelayWorld>(data, size);
}
