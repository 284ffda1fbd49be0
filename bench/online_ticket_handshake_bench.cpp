// One ticket handshake (the client's request with its sealed authenticator, the server opening
// the ticket with its key pair and the authenticator with the ticket key and answering nonce + 1,
// the client's check) against the same cipher and digest steps through OpenSSL's primitives on
// host buffers: RC4_set_key and RC4, HMAC-MD5 (one reused context keyed each time) appended or
// checked with CRYPTO_memcmp (openssl_seal_reference.h), the blocks framed as little-endian
// counts. Ratio in one run.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "guest_pair_bench.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/serialisation/streams/bit_stream.h"
#include "openssl_seal_reference.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;

// Both sides send this nonce and accept only an answer of 0x01020305, one more.
constexpr uint32_t kNonce = 0x01020304;
const std::vector<uint8_t> kServerKey(16, 0x5A);
// Sixteen bytes, so an opened ticket is 4 + 16 = 20 bytes, the exact size Run checks for.
const std::vector<uint8_t> kTicketKey{0xC3, 0x5E, 0x91, 0x0F, 0x7A, 0xE2, 0x48, 0xB6,
                                      0x1D, 0xF9, 0x63, 0x2C, 0xA4, 0x87, 0x3B, 0xD0};

// Resets the framework on entry and on every way out of the benchmark, early returns included.
// Declared after the environment, it is destroyed before it.
struct FreshFramework {
  FreshFramework() { fnd::ResetFrameworkState(); }
  ~FreshFramework() { fnd::ResetFrameworkState(); }
};

// Low byte first whatever the host's byte order: 0x01020304 is appended as 04 03 02 01.
void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The caller must have four readable bytes at the pointer. Each byte is widened to uint32_t before
// its shift, so a high top byte does not land in the sign bit of an int.
uint32_t GetLe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// The host form: the same sealing and opening steps on host buffers.
struct HostHandshake {
  // One handshake over the sealed ticket bytes; true when the client accepts the answer.
  bool Run(const std::vector<uint8_t>& ticket) {
    std::vector<uint8_t> plain;
    PutLe32(plain, 0x11223344);
    PutLe32(plain, 0x55667788);
    PutLe32(plain, kNonce);
    reference.Seal(kTicketKey, plain, sealed);
    // clear keeps the capacity, so later passes refill the same storage and mostly time the cipher
    // and digest steps.
    request.clear();
    PutLe32(request, static_cast<uint32_t>(ticket.size()));
    request.insert(request.end(), ticket.begin(), ticket.end());
    PutLe32(request, static_cast<uint32_t>(sealed.size()));
    request.insert(request.end(), sealed.begin(), sealed.end());
    // The server.
    const uint32_t first = GetLe32(request.data());
    // Opening yields a 4-byte word followed by the 16-byte ticket key; any other size ends the
    // handshake before the key is cut out.
    if (!reference.Open(kServerKey, request.data() + 4, first, opened) || opened.size() != 20)
      return false;
    // The key is copied because the next Open writes its result into the same opened buffer.
    const std::vector<uint8_t> key(opened.begin() + 4, opened.end());
    // Skips the first count and the ticket: with a ticket of 40 bytes the second count is at
    // offset 44 and the sealed authenticator at 48.
    const uint8_t* second = request.data() + 4 + first;
    // Twelve bytes are the least that hold the nonce, which is read from offset 8 to 11.
    if (!reference.Open(key, second + 4, GetLe32(second), opened) || opened.size() < 12)
      return false;
    answer.clear();
    PutLe32(answer, 4);
    PutLe32(answer, GetLe32(opened.data() + 8) + 1);
    // The client.
    return GetLe32(answer.data()) == 4 && GetLe32(answer.data() + 4) == kNonce + 1;
  }

  tavo::bench::OpenSslSealReference reference;
  std::vector<uint8_t> sealed;
  std::vector<uint8_t> request;
  std::vector<uint8_t> opened;
  std::vector<uint8_t> answer;
};

// A byte array at `array` with `key` (bytes planted at `bytes`).
void MakeKeyArray(uint32_t array, uint32_t bytes, const std::vector<uint8_t>& key) {
  // The room at bytes must hold the whole key; the callers here reserve 16 bytes and pass 16-byte
  // keys.
  std::memcpy(vdk::guest::HostOf(bytes), key.data(), key.size());
  cr::ByteArrayFromBytes(array, bytes, static_cast<uint32_t>(key.size()));
}

void HandshakeVsOpenSsl(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  FreshFramework fresh;
  const uint32_t memory = vdk::crt::Malloc(4096);
  if (memory == 0) {
    state.SkipWithError("no guest memory");
    return;
  }
  // Fields of the records below that are not assigned explicitly start as zero.
  std::memset(vdk::guest::HostOf(memory), 0, 4096);
  const uint32_t pair = memory;                     // 736 bytes
  const uint32_t key_array = memory + 1024;         // 20 bytes
  const uint32_t key_bytes = memory + 1056;         // 16 bytes
  const uint32_t ticket = memory + 1088;            // 60 bytes
  const uint32_t principal = memory + 1152;         // 16 bytes
  const uint32_t attached = memory + 1168;          // 16 bytes
  const uint32_t streams = memory + 1200;           // four bit streams of 20 bytes
  const uint32_t cells = memory + 1280;             // out word, out ticket
  const uint32_t request = streams;
  const uint32_t answer = streams + 20;

  pt::CreateDualKeyedTransform(pair);
  MakeKeyArray(key_array, key_bytes, kServerKey);
  // The pair gets the same key that seals the ticket below, which is what lets the server side
  // open it.
  pt::SetDualKey(pair, key_array);
  cr::ByteArrayDestroy(key_array);
  MakeKeyArray(key_array, key_bytes, kTicketKey);
  cp::ConstructTicketToSeal(ticket, 0xA1B2C3D4, 0, key_array);
  cr::ByteArrayDestroy(key_array);
  MakeKeyArray(key_array, key_bytes, kServerKey);
  cp::SealTicket(ticket, key_array);
  cr::ByteArrayDestroy(key_array);
  auto& who = vdk::guest::At<ch::TicketPrincipalRecord>(principal);
  // The same two numbers that the host side writes ahead of the nonce.
  who.identity = 0x11223344;
  who.attached = attached;
  vdk::guest::At<ch::TicketPrincipalRecord>(attached).identity = 0x55667788;

  const uint32_t sealed_buffer = ticket + 12;
  // Taken after SealTicket, so the host side opens the very bytes that the framework sealed. The
  // ticket is sealed once, outside the timing, and reused by every pass.
  std::vector<uint8_t> ticket_bytes(fnd::PooledBufferSize(sealed_buffer));
  std::memcpy(ticket_bytes.data(), vdk::guest::HostOf(fnd::PooledBufferData(sealed_buffer)),
              ticket_bytes.size());

  HostHandshake host;
  bool host_ok = true;
  bool guest_ok = true;
  tavo::bench::TimePair(
      state, 1,
      [&] {
        // The call stands left of the && so that it still runs after a failure, while one failed
        // pass keeps the flag false to the end.
        host_ok = host.Run(ticket_bytes) && host_ok;
        benchmark::DoNotOptimize(host.answer.data());
      },
      [&] {
        se::BitStreamInit(request);
        se::BitStreamInit(answer);
        guest_ok = ch::WriteTicketRequestWithNonce(request, principal, ticket, kNonce) && guest_ok;
        auto& reader = vdk::guest::At<fnd::BitStreamRecord>(request);
        // Writing left the position behind the last byte; the stream is rewound so that the server
        // reads the request from its start.
        reader.byte_position = 0;
        reader.bit_index = fnd::kFirstBitIndex;
        guest_ok = ch::AnswerTicketRequest(request, answer, pair, 0, cells, cells + 4) && guest_ok;
        // Each pass deletes the ticket handed out through the second cell. It passes 1 here, but 0
        // at the end for the ticket that lies inside the memory block and goes with it.
        cp::DeleteTicket(vdk::guest::At<vdk::be_u32>(cells + 4), 1);
        auto& check = vdk::guest::At<fnd::BitStreamRecord>(answer);
        check.byte_position = 0;
        check.bit_index = fnd::kFirstBitIndex;
        guest_ok = ch::CheckTicketAnswer(answer, kNonce) && guest_ok;
        // The next pass initialises the same two streams again, so what they hold is let go first.
        fnd::ResetHeldReference(request);
        fnd::ResetHeldReference(answer);
        benchmark::ClobberMemory();
      },
      "openssl_ns_per_handshake", "framework_ns_per_handshake");
  // The flags are looked at only after timing, so the check adds no branch to report errors inside
  // the measured passes.
  if (!host_ok || !guest_ok) state.SkipWithError("a handshake failed");
  // The ticket and the pair live inside the block, so both are torn down before it is freed.
  cp::DeleteTicket(ticket, 0);
  pt::DestroyDualKeyedTransform(pair);
  vdk::crt::Free(memory);
}
BENCHMARK(HandshakeVsOpenSsl)->Iterations(2000);

}  // namespace
