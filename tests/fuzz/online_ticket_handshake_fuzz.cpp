// The ticket handshake's two readers of a peer's bytes: the server's answer to a request and the
// client's check of an answer. The input's first word is the client's nonce; its other bytes are
// read as a request by a server keyed with a fixed key, and as an answer by the client. The
// server must answer exactly one 4-byte block (0 when it refuses), hand out a ticket only when it
// accepts, and leave its cells untouched otherwise; the check must accept exactly a whole block
// whose first word is nonce + 1 and not 0. Every block of the run goes back.
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_target.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;

constexpr size_t kHeaderBytes = 4;
constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr uint8_t kServerKey[16] = {0x6B, 0xE1, 0x0C, 0x95, 0x3F, 0xA8, 0x72, 0xDD,
                                    0x14, 0x4E, 0xB9, 0x27, 0xC0, 0x5A, 0x83, 0xF6};

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

class OnlineTicketHandshakeWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineTicketHandshakeWorld() {
    static constexpr uint8_t kWarmUp[kHeaderBytes + 12] = {1, 2, 3, 4, 4, 0, 0, 0, 5, 3, 2, 1};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Handshake(d, n); });
  }

 private:
  // A bit stream reader over `bytes`.
  uint32_t Reader(const std::vector<uint8_t>& bytes) {
    const auto count = static_cast<uint32_t>(bytes.size());
    const uint32_t source = Block(count == 0 ? 1 : count);
    for (uint32_t i = 0; i < count; ++i) vdk::mem::Store8(base(), source + i, bytes[i]);
    const uint32_t stream = Block(sizeof(fnd::BitStreamRecord));
    se::BitStreamInit(stream);
    se::BitStreamWriteBytes(stream, source, count);
    auto& record = vdk::guest::At<fnd::BitStreamRecord>(stream);
    record.byte_position = 0;
    record.bit_index = fnd::kFirstBitIndex;
    return stream;
  }

  void Handshake(const uint8_t* data, size_t size) {
    const uint32_t nonce = Le32(data);
    const std::vector<uint8_t> bytes(data + kHeaderBytes, data + size);

    // The server.
    const uint32_t key_bytes = Block(sizeof(kServerKey));
    for (uint32_t i = 0; i < sizeof(kServerKey); ++i)
      vdk::mem::Store8(base(), key_bytes + i, kServerKey[i]);
    const uint32_t key_array = Block(20);
    cr::ByteArrayFromBytes(key_array, key_bytes, sizeof(kServerKey));
    const uint32_t pair = Block(sizeof(pt::DualKeyedTransformRecord));
    pt::CreateDualKeyedTransform(pair);
    FuzzCheck(pt::SetDualKey(pair, key_array), "the server's key is taken");
    cr::ByteArrayDestroy(key_array);

    const uint32_t request = Reader(bytes);
    const uint32_t answer = Block(sizeof(fnd::BitStreamRecord));
    se::BitStreamInit(answer);
    const uint32_t cells = Block(8);
    vdk::guest::At<vdk::be_u32>(cells) = kUntouched;
    vdk::guest::At<vdk::be_u32>(cells + 4) = kUntouched;
    const bool accepted = ch::AnswerTicketRequest(request, answer, pair, 9, cells, cells + 4);
    const uint32_t answer_buffer = vdk::guest::At<fnd::BitStreamRecord>(answer).buffer;
    FuzzCheck(fnd::PooledBufferSize(answer_buffer) == 8, "the answer is one 4-byte block");
    const uint32_t data_at = fnd::PooledBufferData(answer_buffer);
    uint8_t answer_bytes[8];
    for (uint32_t i = 0; i < 8; ++i) answer_bytes[i] = vdk::mem::Load8(base(), data_at + i);
    FuzzCheck(Le32(answer_bytes) == 4, "the answer block holds 4 bytes");
    const uint32_t ticket = vdk::guest::At<vdk::be_u32>(cells + 4);
    if (accepted) {
      FuzzCheck(ticket != kUntouched && cp::IsTicketOpened(ticket), "an accepted ticket is opened");
      FuzzCheck(vdk::guest::At<cp::SealedTicketRecord>(ticket).tag == 9, "the server word");
      cp::DeleteTicket(ticket, 1);
    } else {
      FuzzCheck(Le32(answer_bytes + 4) == 0, "a refusal answers 0");
      FuzzCheck(ticket == kUntouched && vdk::guest::At<vdk::be_u32>(cells) == kUntouched,
                "a refusal leaves the cells untouched");
    }
    fnd::ResetHeldReference(answer);
    fnd::ResetHeldReference(request);
    pt::DestroyDualKeyedTransform(pair);

    // The client's check of the same bytes as an answer.
    bool expected = false;
    if (bytes.size() >= 4) {
      const uint32_t count = Le32(bytes.data());
      if (count >= 4 && count <= bytes.size() - 4) {
        const uint32_t value = Le32(bytes.data() + 4);
        expected = value != 0 && value == nonce + 1;
      }
    }
    const uint32_t reader = Reader(bytes);
    FuzzCheck(ch::CheckTicketAnswer(reader, nonce) == expected,
              "only a whole block whose first word is nonce + 1 is accepted");
    fnd::ResetHeldReference(reader);
  }

  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineTicketHandshakeWorld>(data, size);
}
