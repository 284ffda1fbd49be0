// The check of a signed message from a peer: the HMAC-MD5 hasher keyed from the input, the
// signature length (folded or whole) from the input, and a received message whose bytes and
// stored size are the input's, in a data block of exactly its capacity in the checking heap. The
// check must stay inside the message's bytes, remove exactly the signature's length when the
// message holds it, and accept exactly the signature that signing the rest would append; the
// checksum hasher's byte must agree with the big-endian group sum computed here.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/crypto/hmac_md5.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

// The header: key length, signature length, the stored size's word.
constexpr size_t kHeaderBytes = 6;

uint8_t ReferenceChecksum(const std::vector<uint8_t>& bytes) {
  uint32_t sum = 0;
  const size_t whole = bytes.size() / 4 * 4;
  for (size_t g = 0; g < whole; g += 4) {
    sum += uint32_t{bytes[g]} << 24 | uint32_t{bytes[g + 1]} << 16 | uint32_t{bytes[g + 2]} << 8 |
           bytes[g + 3];
  }
  uint32_t total = (sum & 0xFF) + (sum >> 8 & 0xFF) + (sum >> 16 & 0xFF) + (sum >> 24);
  for (size_t i = whole; i < bytes.size(); ++i)
    total += bytes[i];
  return static_cast<uint8_t>(total);
}

class OnlineSignaturesWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineSignaturesWorld() {
    static constexpr uint8_t kWarmUp[kHeaderBytes + 24] = {16, 0, 0, 0, 0, 24};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    if (size < kHeaderBytes) return;
    const uint8_t signature_length = data[1];
    const auto [key, key_length, bytes, capacity, stored, cut] =
        tavo::fuzz::ReadKeyedBufferInput(data, size, kHeaderBytes, tavo::fuzz::InputWord(data + 2));
    const std::vector<uint8_t> held(bytes, bytes + cut);

    // The hasher, keyed when the key's length lies within its bounds.
    const uint32_t hasher = Block(176);
    strings::HmacMd5HasherInit(hasher);
    const uint32_t key_bytes = Block(key_length);
    for (uint32_t i = 0; i < key_length; ++i)
      vdk::mem::Store8(base(), key_bytes + i, key[i]);
    const uint32_t key_array = Block(20);
    cr::ByteArrayFromBytes(key_array, key_bytes, key_length);
    const bool keyed = se::KeyedHasherSetKey(hasher, key_array);
    FuzzCheck(keyed == (key_length >= 8 && key_length <= 64), "keys within the bounds");
    cr::ByteArrayDestroy(key_array);
    vdk::guest::At<vdk::be_u8>(hasher + 4) = signature_length;
    const uint32_t length = signature_length == 0 ? 16u : signature_length;

    const uint32_t message = PlantExact(bytes, capacity, stored);
    const bool verified = se::VerifyAndStripSignature(hasher, message);
    // The stored word as the check left it, before reading the size lowers it to the capacity.
    const uint32_t left = vdk::guest::At<vdk::be_u32>(message + 12);
    const uint32_t after = fnd::PooledBufferSize(message);
    if (!keyed) {
      FuzzCheck(!verified && left == stored, "an unkeyed hasher checks nothing");
    } else if (cut < length) {
      FuzzCheck(!verified && after == cut, "a message shorter than its signature is kept");
    } else {
      FuzzCheck(after == cut - length, "the signature's bytes are removed");
      // Signing what is left must give back the received bytes exactly when the check passed
      // (a signature longer than the digest never matches).
      const uint32_t again = PlantBuffer(bytes, capacity, after);
      FuzzCheck(se::HasherSign(hasher, again), "a keyed hasher signs");
      const uint32_t signed_size = fnd::PooledBufferSize(again);
      bool same = signed_size == cut;
      for (uint32_t i = after; same && i < cut; ++i) {
        same = vdk::mem::Load8(base(), fnd::PooledBufferData(again) + i) == held[i];
      }
      FuzzCheck(verified == same, "the check accepts exactly the signature of the rest");
      so::PooledBufferDestroy(again);
    }
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, hasher, 0u);

    // The checksum hasher over the held bytes.
    const uint32_t checksum = Block(8);
    se::ChecksumHasherInit(checksum);
    const uint32_t input = PlantExact(bytes, capacity, stored);
    const uint32_t output = Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferCreate(output, 0);
    se::ChecksumHasherCompute(checksum, input, output);
    FuzzCheck(fnd::PooledBufferSize(output) == 1 &&
                  vdk::mem::Load8(base(), fnd::PooledBufferData(output)) == ReferenceChecksum(held),
              "the checksum of the held bytes");
    so::PooledBufferDestroy(output);
    EndRun();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  // A received buffer (the caller's reference, never dropped) over a data block of exactly
  // `capacity` bytes holding the input's, its size word `stored`. The run's end frees both.
  uint32_t PlantExact(const uint8_t* bytes, uint32_t capacity, uint32_t stored) {
    return tavo::fuzz::PlantPooledBuffer(blocks_, bytes, capacity, stored);
  }
  // A buffer of its own pooled storage holding the input's bytes, its size word `stored`.
  uint32_t PlantBuffer(const uint8_t* bytes, uint32_t capacity, uint32_t stored) {
    const uint32_t buffer = Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferCreate(buffer, capacity);
    const uint32_t data = fnd::PooledBufferData(buffer);
    for (uint32_t i = 0; i < capacity; ++i)
      vdk::mem::Store8(base(), data + i, bytes[i]);
    vdk::guest::At<vdk::be_u32>(buffer + 12) = stored;
    return buffer;
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineSignaturesWorld>(data, size);
}
