// The transport packet's wire codec, ratio in one run: 10,000 packets of mixed types (Syn,
// Connect, Data with its fragment byte, Disconnect, Ping, Unconnected; with and without
// payloads, the length on the wire) encoded into a message stream and decoded back, against the
// same codec on native-endian host structs and byte vectors.
// - TransportCodecVsHostStructs: one pass encodes and decodes 10,000 packets on each side.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "guest_pair_bench.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/transport_codec.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/network/datagram_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace conn = tavo::online::connections;
namespace fnd = tavo::online::foundation;
namespace shared = tavo::online::shared_objects;
using vdk::guest::At;

// Runs six packet variants through two codecs and compares both their time and their results. The
// setup fills each variant twice from the same values, as a HostPacket and as a guest record with
// its payload in a pooled buffer. Each timed loop then encodes one variant and at once decodes
// what it wrote, cycling through the variants by packet number. Each side adds up the decoded
// payload sizes, and the two sums must agree at the end.
constexpr uint32_t kPacketsPerPass = 10000;
constexpr uint8_t kSeed = 0x10;
// The low three bits are the type that selects the optional fields, so 0x32 is type 2 and 0x24 is
// type 4; the higher bits travel along as flags.
constexpr uint8_t kTypes[] = {0x00, 0x01, 0x32, 0x03, 0x24, 0x05};
constexpr uint32_t kVariants = sizeof(kTypes);

// --- The host codec --------------------------------------------------------------------------

struct HostPacket {
  // The high nibble of source must stay at 8 or below, or HostDecode rejects the packet; 0x31
  // gives 3.
  uint8_t source = 0x31, destination = 0x32, type_flags = 0, session = 0x5A;
  uint32_t signature = 0x11223344;
  uint16_t sequence = 0;
  uint32_t handshake = 0xCAFEBABE;
  uint8_t fragment = 7;
  std::vector<uint8_t> payload;
};

// Adds the bytes as little-endian 32-bit words modulo 2^32, then folds the four bytes of that sum
// together with the seed and the up to three bytes left over. With seed 0x10 the bytes 01 02 03 04
// 05 give 1 + 2 + 3 + 4 + 0x15 = 0x1F. Carries between the bytes of the word sum count, so a plain
// byte sum would not match.
uint8_t HostCheck(const uint8_t* bytes, size_t n, uint8_t seed) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    sum += bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t{bytes[i + 3]} << 24;
  uint32_t rest = seed;
  for (; i < n; ++i) rest += bytes[i];
  return static_cast<uint8_t>((sum & 0xFF) + (sum >> 8 & 0xFF) + (sum >> 16 & 0xFF) + (sum >> 24) +
                              rest);
}

// Appends the low bytes of value, lowest first: 0x1234 in two bytes becomes 34 12.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void HostEncode(HostPacket& p, std::vector<uint8_t>& out) {
  // The flag is set in the caller's packet, not in a copy; setting it again on later passes
  // changes nothing.
  p.type_flags |= 0x40;
  // The check covers the bytes from here on, so earlier content of out does not enter it.
  const size_t start = out.size();
  out.push_back(p.source);
  out.push_back(p.destination);
  out.push_back(p.type_flags);
  out.push_back(p.session);
  Put(out, p.signature, 4);
  Put(out, p.sequence, 2);
  const uint8_t type = p.type_flags & 7;
  if (type <= 1) Put(out, p.handshake, 4);
  if (type == 2) out.push_back(p.fragment);
  // The length field has 16 bits, so a payload must stay below 65,536 bytes to be described
  // correctly.
  Put(out, static_cast<uint32_t>(p.payload.size()), 2);
  out.insert(out.end(), p.payload.begin(), p.payload.end());
  out.push_back(HostCheck(out.data() + start, out.size() - start, kSeed));
}

// Reads without a bounds check and moves at forward; HostDecode tests the remaining size before
// each group of reads.
uint32_t Get(const std::vector<uint8_t>& in, size_t& at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint32_t{in[at++]} << (8 * i);
  return value;
}

// Expects the packet at index 0 of in and tolerates bytes after its end. On false the header
// fields of p may already be overwritten, while the payload is replaced only after the check byte
// has matched.
bool HostDecode(const std::vector<uint8_t>& in, HostPacket& p) {
  // Ten bytes are the fixed part: four single bytes, the signature and the sequence.
  if (in.size() < 10) return false;
  size_t at = 0;
  p.source = in[at++];
  p.destination = in[at++];
  p.type_flags = in[at++];
  p.session = in[at++];
  p.signature = Get(in, at, 4);
  p.sequence = static_cast<uint16_t>(Get(in, at, 2));
  const uint8_t type = p.type_flags & 7;
  if (type <= 1) {
    if (in.size() < at + 4) return false;
    p.handshake = Get(in, at, 4);
  }
  if (type == 2) {
    if (in.size() < at + 1) return false;
    p.fragment = in[at++];
  }
  if (in.size() < at + 2) return false;
  const size_t length = Get(in, at, 2);
  // One past the check byte, so the payload is [at, end - 1) and the check byte itself is at end -
  // 1.
  const size_t end = at + length + 1;
  if (end > in.size() || (p.source >> 4) > 8) return false;
  if (HostCheck(in.data(), end - 1, kSeed) != in[end - 1]) return false;
  p.payload.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                   in.begin() + static_cast<std::ptrdiff_t>(end - 1));
  return true;
}

// --- Guest blocks ----------------------------------------------------------------------------

uint32_t Block(uint32_t size) {
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
  for (uint32_t i = 0; i < size; ++i) At<uint8_t>(block + i) = 0;
  return block;
}

uint32_t NewBuffer(uint32_t capacity) {
  const uint32_t buffer = shared::PooledBufferObjectAlloc();
  shared::PooledBufferCreate(buffer, capacity);
  return buffer;
}

void TransportCodecVsHostStructs(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  fnd::ResetFrameworkState();
  const uint32_t settings = tavo::online::serialisation::GetPacketKindSettings(3);
  if (settings == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  // The same seed as HostCheck starts from, placed in the settings entry before any guest packet
  // is encoded.
  At<uint8_t>(settings) = kSeed;
  At<uint8_t>(settings + 24) = 1;  // packing: the length on the wire

  // The variants on both sides; payloads of 0, 16 or 48 bytes.
  std::vector<HostPacket> host(kVariants);
  std::vector<uint32_t> guest(kVariants);
  for (uint32_t v = 0; v < kVariants; ++v) {
    host[v].type_flags = kTypes[v];
    host[v].sequence = static_cast<uint16_t>(v * 977);
    // Variants 0 to 5 get 0, 16, 64, 0, 16 and 32 payload bytes.
    const uint32_t n = (v % 3) * 16 + (v == 2 ? 32 : 0);
    for (uint32_t i = 0; i < n; ++i) host[v].payload.push_back(static_cast<uint8_t>(i * 7 + v));
    const uint32_t packet = Block(sizeof(conn::TransportPacketRecord));
    auto& record = At<conn::TransportPacketRecord>(packet).plain;
    record.flag_byte_a = host[v].source;
    record.flag_byte_b = host[v].destination;
    record.type_flags = host[v].type_flags;
    record.epoch = host[v].session;
    record.destination_id = host[v].signature;
    record.sequence = host[v].sequence;
    record.source_id = host[v].handshake;
    record.tag_byte = host[v].fragment;
    // A variant without payload keeps the 0 that Block left in the record's payload field.
    if (n != 0) {
      record.payload = NewBuffer(n);
      // The write takes a guest address, so the host bytes first go through a guest block.
      const uint32_t staging = Block(n);
      for (uint32_t i = 0; i < n; ++i) At<uint8_t>(staging + i) = host[v].payload[i];
      shared::PooledBufferWrite(record.payload, staging, n, shared::kPooledBufferAppend);
    }
    guest[v] = packet;
  }
  // The guest side's stream, its received packet and one wire buffer per variant.
  const uint32_t stream = Block(sizeof(fnd::MessageStreamRecord));
  At<fnd::MessageStreamRecord>(stream).buffer = NewBuffer(256);
  const uint32_t received = shared::Alloc192();
  shared::BufferedDatagramInit(received);
  std::vector<std::vector<uint8_t>> host_wire(kVariants);
  // Each accepted packet adds its payload size plus 1, so an empty payload still counts and a
  // rejected packet adds 0. One pass with no rejection adds 223,328: 1,666 rounds of 134, then 84
  // for the last four packets.
  uint64_t host_sum = 0, guest_sum = 0;
  HostPacket host_received;

  tavo::bench::TimePair(
      state, kPacketsPerPass,
      [&] {
        for (uint32_t n = 0; n < kPacketsPerPass; ++n) {
          std::vector<uint8_t>& wire = host_wire[n % kVariants];
          wire.clear();
          HostEncode(host[n % kVariants], wire);
          host_sum += HostDecode(wire, host_received) ? host_received.payload.size() + 1 : 0;
        }
      },
      [&] {
        auto& cursor = At<fnd::MessageStreamRecord>(stream);
        const uint32_t wire = cursor.buffer;
        for (uint32_t n = 0; n < kPacketsPerPass; ++n) {
          // Size and position both return to 0, so each packet starts at the front of the same
          // buffer instead of following the previous one.
          At<fnd::PooledBufferView>(wire).size = 0;
          cursor.position = 0;
          conn::EncodeTransportPacket(guest[n % kVariants], stream);
          guest_sum += conn::DecodeTransportPacket(received, stream, 0)
                           ? At<fnd::PooledBufferView>(
                                 uint32_t{At<conn::TransportPacketRecord>(received).plain.payload})
                                     .size +
                                 1
                           : 0;
        }
      },
      "host_structs_ns", "guest_codec_ns");
  // This compares acceptance and payload sizes, not payload bytes, and relies on both loops having
  // run equally often.
  if (host_sum != guest_sum) state.SkipWithError("the two codecs disagree");
  benchmark::DoNotOptimize(host_sum);
  fnd::ResetFrameworkState();
}
BENCHMARK(TransportCodecVsHostStructs)->Iterations(20);

}  // namespace
