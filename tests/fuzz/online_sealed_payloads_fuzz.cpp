// Opening sealed payloads and sealed tickets from a peer: the key from the input, then a received
// buffer whose bytes and stored size are the input's, in a data block of exactly its capacity in
// the checking heap. An opening must read only the buffer's bytes, leave the output untouched
// when it fails, and succeed exactly when sealing what it gave back with the same key yields the
// received bytes again. A received ticket over the same bytes opens exactly when the payload
// opens to a plain form of 20 bytes, and then holds that form's word and 16 bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_target.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace so = tavo::online::shared_objects;

// The header: key length, the stored size's word.
constexpr size_t kHeaderBytes = 5;
constexpr uint8_t kMarker = 0xA5;
constexpr uint32_t kMarkerLength = 3;

class OnlineSealedPayloadsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineSealedPayloadsWorld() {
    static constexpr uint8_t kWarmUp[kHeaderBytes + 40] = {16, 0, 0, 0, 24};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Open(d, n); });
  }

 private:
  void Open(const uint8_t* data, size_t size) {
    const auto [key, key_length, bytes, capacity, stored, cut] =
        tavo::fuzz::ReadKeyedBufferInput(data, size, kHeaderBytes, tavo::fuzz::InputWord(data + 1));
    const std::vector<uint8_t> held(bytes, bytes + cut);
    const bool usable_key = key_length >= 8 && key_length <= 64;

    const uint32_t key_bytes = Block(key_length);
    for (uint32_t i = 0; i < key_length; ++i) vdk::mem::Store8(base(), key_bytes + i, key[i]);
    const uint32_t key_array = Block(20);
    cr::ByteArrayFromBytes(key_array, key_bytes, key_length);

    // The payload, opened into an output that holds a marker first.
    const uint32_t input = tavo::fuzz::PlantPooledBuffer(blocks_, bytes, capacity, stored);
    const uint32_t output = Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferCreate(output, 64);
    for (uint32_t i = 0; i < kMarkerLength; ++i)
      vdk::mem::Store8(base(), fnd::PooledBufferData(output) + i, kMarker);
    vdk::guest::At<vdk::be_u32>(output + 12) = kMarkerLength;
    const bool opened = cp::OpenWithKey(input, output, key_array);
    std::vector<uint8_t> plain;
    if (!opened) {
      bool untouched = fnd::PooledBufferSize(output) == kMarkerLength;
      for (uint32_t i = 0; untouched && i < kMarkerLength; ++i)
        untouched = vdk::mem::Load8(base(), fnd::PooledBufferData(output) + i) == kMarker;
      FuzzCheck(untouched, "a refused payload leaves the output untouched");
    } else {
      FuzzCheck(usable_key, "only a key of 8 to 64 bytes opens");
      FuzzCheck(fnd::PooledBufferSize(output) + cp::kSealDigestLength == cut,
                "the opened bytes are the payload less its digest");
      for (uint32_t i = 0; i < fnd::PooledBufferSize(output); ++i)
        plain.push_back(vdk::mem::Load8(base(), fnd::PooledBufferData(output) + i));
      // Sealing the opened bytes again gives the received ones.
      const uint32_t again = Block(sizeof(fnd::PooledBufferView));
      so::PooledBufferCreate(again, 64);
      FuzzCheck(cp::SealWithKey(output, again, key_array), "the opened bytes seal again");
      bool same = fnd::PooledBufferSize(again) == cut;
      for (uint32_t i = 0; same && i < cut; ++i)
        same = vdk::mem::Load8(base(), fnd::PooledBufferData(again) + i) == held[i];
      FuzzCheck(same, "a payload opens exactly when it is the seal of what it opens to");
      so::PooledBufferDestroy(again);
    }
    so::PooledBufferDestroy(output);

    // The same bytes as a received ticket, opened with a pair keyed alike.
    const uint32_t pair = Block(sizeof(pt::DualKeyedTransformRecord));
    pt::CreateDualKeyedTransform(pair);
    FuzzCheck(pt::SetDualKey(pair, key_array) == usable_key, "the pair takes usable keys only");
    const uint32_t ticket = Block(sizeof(cp::SealedTicketRecord));
    cp::ConstructReceivedTicket(ticket, input, 7);
    cp::OpenTicket(ticket, pair);
    const auto& record = vdk::guest::At<cp::SealedTicketRecord>(ticket);
    const bool ticket_opened = cp::IsTicketOpened(ticket);
    FuzzCheck(ticket_opened == (opened && plain.size() == cp::kTicketPlainLength),
              "a ticket opens exactly from a sealed 20-byte plain form");
    if (ticket_opened) {
      const uint32_t word = uint32_t{plain[0]} | uint32_t{plain[1]} << 8 |
                            uint32_t{plain[2]} << 16 | uint32_t{plain[3]} << 24;
      FuzzCheck(record.ticket_word == word, "the ticket word, least significant byte first");
      const uint32_t first = record.ticket_value.first;
      bool same = cr::ByteArrayLength(record.ticket_value) == cp::kTicketValueLength;
      for (uint32_t i = 0; same && i < cp::kTicketValueLength; ++i)
        same = vdk::mem::Load8(base(), first + i) == plain[4 + i];
      FuzzCheck(same, "the ticket value, the plain form's last 16 bytes");
    }
    FuzzCheck(record.tag == 7, "the tag is not sealed");
    cp::DeleteTicket(ticket, 0);
    pt::DestroyDualKeyedTransform(pair);
    cr::ByteArrayDestroy(key_array);
  }

  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineSealedPayloadsWorld>(data, size);
}
