// Sealing: the keyed transform pair (its members against RFC 6229's RC4 keystreams and RFC
// 2202's HMAC-MD5 vectors, the keys both members take), sealed payloads (the ciphertext and its
// digest, every changed or missing byte refused, the key lengths), and the sealed ticket.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/keyed_transform.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/crypto/hmac_md5.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

// The pair: the cipher (its key array at +4) in 560 bytes, then the HMAC-MD5 digest (its key
// array at +8 of the digest): 736 bytes.
constexpr uint32_t kPair = 0x82600000;
constexpr uint32_t kPairCipherKey = kPair + 4;
constexpr uint32_t kPairDigest = kPair + 560;
constexpr uint32_t kPairDigestKey = kPairDigest + 8;
constexpr uint32_t kHmac = 0x82600400;  // 176 bytes
// MakeKey builds the array at kKeyArray over the bytes planted at kKeyBytes. Each key in these
// tests passes through the same two places, so one key array has to be destroyed before the next
// is made.
constexpr uint32_t kKeyArray = 0x82601000;
constexpr uint32_t kKeyBytes = 0x82601100;
// Buffers and arrays sit 0x20 bytes apart. Every fixed address of these tests lies in the 64 KB
// from 0x82600000, the range that the searches for leftover values and keys read, so an object
// placed elsewhere would escape them.
constexpr uint32_t kInput = 0x82602000;
constexpr uint32_t kOutput = 0x82602020;
constexpr uint32_t kOpened = 0x82602040;
constexpr uint32_t kValueArray = 0x82602060;
constexpr uint32_t kValueBytes = 0x82602100;
constexpr uint32_t kTicket = 0x82603000;     // 60 bytes
constexpr uint32_t kReceived = 0x82603100;   // 60 bytes
// These four are offsets from a ticket's start and are added to kTicket or kReceived.
constexpr uint32_t kTicketSealed = 12;       // the sealed buffer
constexpr uint32_t kTicketWord = 32;
constexpr uint32_t kTicketTag = 36;
constexpr uint32_t kTicketValue = 40;        // the value's byte array

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}
// 1, 2, ..., n.
std::vector<uint8_t> CountingKey(uint32_t n) {
  std::vector<uint8_t> key;
  for (uint32_t k = 1; k <= n; ++k) key.push_back(static_cast<uint8_t>(k));
  return key;
}
// The range is not checked: from + count must not exceed the size of `bytes`, so tests assert the
// length before they slice.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// The helpers share kInput, kOutput and the key array, and each one destroys what it built there
// before it returns. A test must therefore not call Seal, Open or Hmac while it holds live objects
// of its own at those addresses.
class OnlineSealedPayloadsTest : public OnlineTest {
 protected:
  void MakeKey(const std::vector<uint8_t>& key) {
    PlantBytes(kKeyBytes, key);
    cr::ByteArrayFromBytes(kKeyArray, kKeyBytes, static_cast<uint32_t>(key.size()));
  }
  // The key array is destroyed whether or not the key was taken, so later reads of the pair's key
  // arrays show what the members keep for themselves.
  bool SetPairKey(const std::vector<uint8_t>& key) {
    MakeKey(key);
    const bool taken = pt::SetDualKey(kPair, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    return taken;
  }
  // Seals `plain` with `key` (true when sealed); the sealed bytes in `sealed`.
  bool Seal(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& key,
            std::vector<uint8_t>& sealed) {
    MakeBufferWith(kInput, plain);
    MakeBufferWith(kOutput, {});
    MakeKey(key);
    const bool done = cp::SealWithKey(kInput, kOutput, kKeyArray);
    // The content is copied out before the buffers are destroyed, and also when sealing failed.
    sealed = BufferContent(kOutput);
    cr::ByteArrayDestroy(kKeyArray);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    return done;
  }
  // Opens `sealed` with `key` into a buffer holding "untouched" first; its bytes in `plain`.
  bool Open(const std::vector<uint8_t>& sealed, const std::vector<uint8_t>& key,
            std::vector<uint8_t>& plain) {
    MakeBufferWith(kInput, sealed);
    // The marker text makes both outcomes visible: a refused opening must leave it exactly as it
    // is, and a successful one must replace it rather than append to it.
    MakeBufferWith(kOutput, Bytes("untouched"));
    MakeKey(key);
    const bool done = cp::OpenWithKey(kInput, kOutput, kKeyArray);
    EXPECT_EQ(BufferContent(kInput), sealed);  // the caller's input is never changed
    plain = BufferContent(kOutput);
    cr::ByteArrayDestroy(kKeyArray);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    return done;
  }
  // The HMAC-MD5 of `bytes` under `key` by a hasher of its own.
  std::vector<uint8_t> Hmac(const std::vector<uint8_t>& key, const std::vector<uint8_t>& bytes) {
    // This hasher is separate from the pair, so comparing a sealed payload's digest with it does
    // not depend on how the pair hands its key to its digest member. The key is given as a begin
    // and an end address, not as a length.
    strings::HmacMd5HasherInit(kHmac);
    PlantBytes(kKeyBytes, key);
    strings::HmacMd5SetKey(kHmac, kKeyBytes, kKeyBytes + static_cast<uint32_t>(key.size()));
    MakeBufferWith(kInput, bytes);
    MakeBufferWith(kOutput, {});
    se::HasherCompute(kHmac, kInput, kOutput);
    std::vector<uint8_t> digest = BufferContent(kOutput);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    strings::HmacMd5HasherDestroy(kHmac);
    return digest;
  }
};

// --- The pair ---------------------------------------------------------------------------------

TEST_F(OnlineSealedPayloadsTest, ThePairTakesOnlyKeysBothMembersAccept) {
  // A new pair's cipher starts with this 5-byte key while its digest has none. That is why a
  // refused key is expected to leave the built-in key on one side and an empty array and a digest
  // that is not ready on the other.
  const std::array<uint8_t, 5> default_key = se::DefaultKeyValue();
  const std::vector<uint8_t> built_in(default_key.begin(), default_key.end());
  struct Case {
    uint32_t length;
    bool taken;
  };
  // 5 to 7 bytes suit the cipher alone: neither member may change.
  for (const Case c : {Case{4, false}, Case{5, false}, Case{6, false}, Case{7, false},
                       Case{8, true}, Case{16, true}, Case{64, true}, Case{65, false}}) {
    // Each length gets a new pair; otherwise a refused key would be compared with the key taken in
    // the round before instead of the built-in one.
    pt::CreateDualKeyedTransform(kPair);
    ASSERT_EQ(ByteArrayContent(kPairCipherKey), built_in);
    EXPECT_EQ(SetPairKey(CountingKey(c.length)), c.taken) << c.length;
    EXPECT_EQ(ByteArrayContent(kPairCipherKey), c.taken ? CountingKey(c.length) : built_in)
        << c.length;
    EXPECT_EQ(ByteArrayContent(kPairDigestKey),
              c.taken ? CountingKey(c.length) : std::vector<uint8_t>{})
        << c.length;
    EXPECT_EQ(se::HasherIsReady(kPairDigest), c.taken) << c.length;
    pt::DestroyDualKeyedTransform(kPair);
  }
  // A refused key after a taken one leaves both members with the taken one.
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(CountingKey(16)));
  // Six bytes is the telling length, since the cipher alone would accept it. If the cipher were
  // keyed before the digest's limits were checked, the pair would end up with a 6-byte cipher key
  // and a 16-byte digest key.
  EXPECT_FALSE(SetPairKey(CountingKey(6)));
  EXPECT_EQ(ByteArrayContent(kPairCipherKey), CountingKey(16));
  EXPECT_EQ(ByteArrayContent(kPairDigestKey), CountingKey(16));
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineSealedPayloadsTest, ThePairsCipherGivesThePublishedRc4Keystreams) {
  struct Case {
    uint32_t key_length;
    std::vector<uint8_t> at0;
    std::vector<uint8_t> at240;
  };
  const Case kCases[] = {
      {8,
       {0x97, 0xab, 0x8a, 0x1b, 0xf0, 0xaf, 0xb9, 0x61, 0x32, 0xf2, 0xf6, 0x72, 0x58, 0xda, 0x15,
        0xa8},
       {0x96, 0x36, 0xeb, 0xc9, 0x84, 0x19, 0x26, 0xf4, 0xf7, 0xd1, 0xf3, 0x62, 0xbd, 0xdf, 0x6e,
        0x18}},
      {16,
       {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7, 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b,
        0x97},
       {0x06, 0x59, 0x02, 0xe4, 0xb6, 0x20, 0xf6, 0xcc, 0x36, 0xc8, 0x58, 0x9f, 0x66, 0x43, 0x2f,
        0x2b}},
  };
  for (const Case& c : kCases) {
    pt::CreateDualKeyedTransform(kPair);
    ASSERT_TRUE(SetPairKey(CountingKey(c.key_length)));
    // Encrypting zeros gives the keystream itself, because x ^ 0 = x. With 256 bytes, the block at
    // offset 240 is exactly the last 16.
    MakeBufferWith(kInput, std::vector<uint8_t>(256, 0));
    MakeBufferWith(kOutput, {});
    // Zero is the success result; a transform that returns 1 is treated as failed further down.
    EXPECT_EQ(se::KeyedCipherEncryptTo(kPair, kInput, kOutput), 0u);
    const std::vector<uint8_t> stream = BufferContent(kOutput);
    ASSERT_EQ(stream.size(), 256u);
    EXPECT_EQ(Slice(stream, 0, 16), c.at0) << c.key_length;
    EXPECT_EQ(Slice(stream, 240, 16), c.at240) << c.key_length;
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    pt::DestroyDualKeyedTransform(kPair);
  }
}

// The keystream XORed in place at every start alignment and over lengths that end in each of its
// paths (whole words, a tail of 1 to 7 bytes, tail only): RFC 6229's bytes at 0 and 240 of the
// 16-byte key 01..10, nothing written before or after the range.
TEST_F(OnlineSealedPayloadsTest, TheKeystreamIsThePublishedOneAtEveryStartAndLength) {
  constexpr uint32_t kArea = 0x82605000;
  const std::vector<uint8_t> at0{0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7,
                                 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97};
  const std::vector<uint8_t> at240{0x06, 0x59, 0x02, 0xe4, 0xb6, 0x20, 0xf6, 0xcc,
                                   0x36, 0xc8, 0x58, 0x9f, 0x66, 0x43, 0x2f, 0x2b};
  pt::CreateDualKeyedTransform(kPair);
  // The pair is keyed once for all rounds, yet each call below must begin at keystream offset 0. A
  // transform that carried its permutation state over from one call to the next would fail from
  // the second round on.
  ASSERT_TRUE(SetPairKey(CountingKey(16)));
  for (const uint32_t start : {0u, 1u, 3u, 6u, 7u}) {
    for (const uint32_t count : {1u, 2u, 5u, 7u, 8u, 9u, 13u, 15u, 16u, 256u, 257u, 263u}) {
      // Guard bytes surround the zeroed range. With start 3 and count 5, 16 bytes of 0xEE are
      // planted and bytes 3 to 7 are cleared, which leaves 3 guards before the range and 8 after
      // it.
      PlantBytes(kArea, std::vector<uint8_t>(start + count + 8, 0xEE));
      PlantBytes(kArea + start, std::vector<uint8_t>(count, 0));
      cr::KeyedTransformBytes(kPair, kArea + start, count);
      const std::vector<uint8_t> out = ReadBytes(kArea + start, count);
      // Short ranges are compared only as far as they go: count 5 checks 5 keystream bytes, count
      // 13 checks 13, and 16 or more check the whole first block.
      const size_t head = std::min<size_t>(count, 16);
      EXPECT_EQ(Slice(out, 0, head), Slice(at0, 0, head)) << start << " " << count;
      // The block at 240 ends at byte 256, so only counts of 256, 257 and 263 contain all of it.
      if (count >= 256) { EXPECT_EQ(Slice(out, 240, 16), at240) << start << " " << count; }
      EXPECT_EQ(ReadBytes(kArea, start), std::vector<uint8_t>(start, 0xEE)) << start;
      EXPECT_EQ(ReadBytes(kArea + start + count, 8), std::vector<uint8_t>(8, 0xEE))
          << start << " " << count;
    }
  }
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineSealedPayloadsTest, ThePairsDigestGivesThePublishedHmacMd5Values) {
  struct Case {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    std::vector<uint8_t> digest;  // empty: the key is refused
  };
  // The 4-byte and the 80-byte key are valid for HMAC-MD5 as such, but they fall outside the 8 to
  // 64 bytes the pair takes, so these cases expect a refusal instead of the published digest.
  const std::vector<Case> cases = {
      {std::vector<uint8_t>(16, 0x0b), Bytes("Hi There"),
       {0x92, 0x94, 0x72, 0x7a, 0x36, 0x38, 0xbb, 0x1c, 0x13, 0xf4, 0x8e, 0xf8, 0x15, 0x8b, 0xfc,
        0x9d}},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"), {}},
      {std::vector<uint8_t>(16, 0xaa), std::vector<uint8_t>(50, 0xdd),
       {0x56, 0xbe, 0x34, 0x52, 0x1d, 0x14, 0x4c, 0x88, 0xdb, 0xb8, 0xc7, 0x33, 0xf0, 0xe8, 0xb3,
        0xf6}},
      {CountingKey(25), std::vector<uint8_t>(50, 0xcd),
       {0x69, 0x7e, 0xaf, 0x0a, 0xca, 0x3a, 0x3a, 0xea, 0x3a, 0x75, 0x16, 0x47, 0x46, 0xff, 0xaa,
        0x79}},
      {std::vector<uint8_t>(16, 0x0c), Bytes("Test With Truncation"),
       {0x56, 0x46, 0x1e, 0xf2, 0x34, 0x2e, 0xdc, 0x00, 0xf9, 0xba, 0xb9, 0x95, 0x69, 0x0e, 0xfd,
        0x4c}},
      {std::vector<uint8_t>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       {}},
  };
  for (const Case& c : cases) {
    pt::CreateDualKeyedTransform(kPair);
    EXPECT_EQ(SetPairKey(c.key), !c.digest.empty()) << c.key.size();
    if (!c.digest.empty()) {
      MakeBufferWith(kInput, c.data);
      MakeBufferWith(kOutput, {});
      // The digest member is called directly, so it hashes the data as given. Going through the
      // pair would hash the ciphertext, and the published values would not apply.
      se::HasherCompute(kPairDigest, kInput, kOutput);
      EXPECT_EQ(BufferContent(kOutput), c.digest) << c.key.size();
      so::PooledBufferDestroy(kInput);
      so::PooledBufferDestroy(kOutput);
    }
    pt::DestroyDualKeyedTransform(kPair);
  }
}

TEST_F(OnlineSealedPayloadsTest, ThePairsDestructionWipesBothKeys) {
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(std::vector<uint8_t>(16, 0x5A)));
  // The storage addresses are read from the key arrays while the pair is still alive; they are
  // needed to look at that memory after the destruction has given it back.
  const uint32_t cipher_key = ReadU32(kPairCipherKey + 8);
  const uint32_t digest_key = ReadU32(kPairDigestKey + 8);
  pt::DestroyDualKeyedTransform(kPair);
  // The key storage went back wiped; the pads and permutations lie in the pair and are zeroed.
  EXPECT_EQ(ReadBytes(kPairDigest + 36, 130), std::vector<uint8_t>(130, 0));
  EXPECT_NE(ReadBytes(cipher_key, 16), std::vector<uint8_t>(16, 0x5A));
  EXPECT_NE(ReadBytes(digest_key, 16), std::vector<uint8_t>(16, 0x5A));
}

TEST_F(OnlineSealedPayloadsTest, NoDigestIsAppendedWhenTheCiphersTransformReportsAFailure) {
  constexpr uint32_t kTable = 0x82604000;
  constexpr uint32_t kRefusingTransform = cp::kSealingMethods.Address(48);
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(CountingKey(16)));
  // The pair's cipher with a class whose copying transform (slot 2) reports 1.
  const uint32_t table = ReadU32(kPair);
  // All seven slots are copied so that the cipher keeps its real behaviour except for the one
  // replaced. The change is made in a private table because the class's own table would affect
  // other ciphers as well.
  for (uint32_t slot = 0; slot < 7; ++slot) PlantU32(kTable + 4 * slot, ReadU32(table + 4 * slot));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kRefusingTransform, [](uint32_t, uint32_t, uint32_t) { return 1u; });
  // Slots are 4 bytes wide, so slot 2 lies at offset 8.
  PlantU32(kTable + 8, kRefusingTransform);
  PlantU32(kPair, kTable);
  MakeBufferWith(kInput, Bytes("payload"));
  // The earlier content shows whether a failed transform wrote anything: neither ciphertext nor a
  // digest may follow or replace "out".
  MakeBufferWith(kOutput, Bytes("out"));
  EXPECT_FALSE(pt::TransformAndAppendDigest(kPair, kInput, kOutput));
  EXPECT_EQ(BufferContent(kOutput), Bytes("out"));
  // The real table goes back before the second call, which shows that the refusal came from the
  // transform's result and not from the pair, the key or the buffers. The pair is then also
  // destroyed with its own class.
  PlantU32(kPair, table);
  EXPECT_TRUE(pt::TransformAndAppendDigest(kPair, kInput, kOutput));
  // The 7 bytes of "payload" and the digest are all there is. The 3 bytes of "out" are gone, so a
  // successful transform replaces the output.
  EXPECT_EQ(BufferContent(kOutput).size(), 7u + cp::kSealDigestLength);
  so::PooledBufferDestroy(kInput);
  so::PooledBufferDestroy(kOutput);
  pt::DestroyDualKeyedTransform(kPair);
}

// --- Sealed payloads ------------------------------------------------------------------------

TEST_F(OnlineSealedPayloadsTest, ASealedPayloadIsTheCiphertextFollowedByItsDigest) {
  const std::vector<uint8_t> key = CountingKey(16);
  const std::vector<uint8_t> plain = Bytes("attack at dawn, from the north side");
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal(plain, key, sealed));
  // The 35 plain bytes become 51: a stream cipher keeps the length, and the digest adds 16.
  ASSERT_EQ(sealed.size(), plain.size() + cp::kSealDigestLength);
  // RFC 6229's keystream of the 16-byte key 01..10 from its first byte.
  const std::vector<uint8_t> stream0{0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7,
                                     0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97};
  for (size_t i = 0; i < stream0.size(); ++i)
    EXPECT_EQ(sealed[i], plain[i] ^ stream0[i]) << i;
  const std::vector<uint8_t> ciphertext = Slice(sealed, 0, plain.size());
  // The digest is taken over the ciphertext, not over the plain text, so an opener can check it
  // before it decrypts anything. Hashing the plain bytes here would not match.
  EXPECT_EQ(Slice(sealed, plain.size(), 16), Hmac(key, ciphertext));

  std::vector<uint8_t> opened;
  ASSERT_TRUE(Open(sealed, key, opened));
  EXPECT_EQ(opened, plain);
  // The pair opens what a key sealed.
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(key));
  MakeBufferWith(kInput, sealed);
  MakeBufferWith(kOpened, {});
  EXPECT_TRUE(cp::OpenDualKeyed(kPair, kInput, kOpened));
  EXPECT_EQ(BufferContent(kOpened), plain);
  so::PooledBufferDestroy(kInput);
  so::PooledBufferDestroy(kOpened);
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineSealedPayloadsTest, EveryChangedOrMissingByteIsRefusedWithTheOutputUntouched) {
  const std::vector<uint8_t> key = CountingKey(16);
  const std::vector<uint8_t> plain = Bytes("sealed bytes under test");
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal(plain, key, sealed));
  const size_t n = plain.size();
  std::vector<std::vector<uint8_t>> forged;
  // With 23 plain bytes the sealed form has 39, and the changed positions are 0, 11, 22, 23 and
  // 38: the first, middle and last ciphertext bytes, then the first and last digest bytes.
  for (const size_t at : {size_t{0}, n / 2, n - 1, n, n + 15}) {  // ciphertext and digest bytes
    std::vector<uint8_t> changed = sealed;
    changed[at] ^= 0x01;
    forged.push_back(changed);
  }
  // With one byte gone the last 16 bytes no longer line up with the digest: they begin with the
  // final ciphertext byte, and only 22 bytes are left before them.
  forged.push_back(Slice(sealed, 0, sealed.size() - 1));  // the last byte removed
  // Fifteen bytes cannot hold a digest. The length has to be tested before 16 is subtracted from
  // it, since an unsigned difference would wrap to a huge ciphertext length.
  forged.push_back(Slice(sealed, 0, 15));                 // shorter than the digest
  forged.push_back({});
  for (size_t i = 0; i < forged.size(); ++i) {
    std::vector<uint8_t> opened;
    EXPECT_FALSE(Open(forged[i], key, opened)) << i;
    EXPECT_EQ(opened, Bytes("untouched")) << i;
  }
  std::vector<uint8_t> opened;
  // This key begins with the same 16 bytes as the sealing key and adds one more, so a key cut to
  // 16 bytes somewhere on the way would wrongly open the payload.
  EXPECT_FALSE(Open(sealed, CountingKey(17), opened));  // another key
  EXPECT_EQ(opened, Bytes("untouched"));
}

TEST_F(OnlineSealedPayloadsTest, AnEmptyInputSealsToItsDigestAlone) {
  const std::vector<uint8_t> key(8, 0x33);
  std::vector<uint8_t> sealed;
  // An empty payload is valid input. It seals to 16 bytes, and opening those must report success
  // with an empty output, so callers have to tell failure by the result and not by an empty
  // buffer.
  ASSERT_TRUE(Seal({}, key, sealed));
  EXPECT_EQ(sealed, Hmac(key, {}));
  std::vector<uint8_t> opened;
  ASSERT_TRUE(Open(sealed, key, opened));
  EXPECT_TRUE(opened.empty());
}

TEST_F(OnlineSealedPayloadsTest, OnlyKeysOfEightToSixtyFourBytesSeal) {
  const std::vector<uint8_t> plain = Bytes("key length");
  // The lengths lie on both sides of each limit: 7 and 8 at the lower end, 64 and 65 at the upper.
  // 5 and 6 are lengths that the cipher alone would take.
  for (const uint32_t length : {5u, 6u, 7u, 8u, 64u, 65u}) {
    const bool usable = length >= 8 && length <= 64;
    std::vector<uint8_t> sealed;
    EXPECT_EQ(Seal(plain, CountingKey(length), sealed), usable) << length;
    if (!usable) continue;
    std::vector<uint8_t> opened;
    EXPECT_TRUE(Open(sealed, CountingKey(length), opened)) << length;
    EXPECT_EQ(opened, plain) << length;
  }
  std::vector<uint8_t> opened;
  // Opening applies the key limits too. The 32 input bytes are long enough to contain a digest, so
  // this is not the refusal of an input that is too short.
  EXPECT_FALSE(Open(std::vector<uint8_t>(32, 0), CountingKey(7), opened));
  EXPECT_EQ(opened, Bytes("untouched"));
}

// One pair shared by two threads: each opening checks and strips its own copy and gets the plain
// bytes back every time (the digest works on contexts of its own, the cipher under its lock).
TEST_F(OnlineSealedPayloadsTest, TwoThreadsOpeningWithOnePairEachGetThePlainBytes) {
  const std::vector<uint8_t> key = CountingKey(16);
  const std::vector<uint8_t> plain = Bytes("opened by two threads at once");
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal(plain, key, sealed));
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(key));
  constexpr int kRounds = 300;
  auto work = [&](uint32_t buffers, int* wrong) {
    // A new host thread needs a guest context before it calls guest-side operations, and the scope
    // must stay alive until the last of them. A failed assertion here leaves only this lambda, not
    // the test.
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    const uint32_t input = buffers;
    // Each thread has its own two buffers, 0x82606000 and 0x82606020 or 0x82606100 and 0x82606120,
    // so the pair is the only guest object both of them use.
    const uint32_t output = buffers + 0x20;
    for (int round = 0; round < kRounds; ++round) {
      MakeBufferWith(input, sealed);
      MakeBufferWith(output, {});
      if (!cp::OpenDualKeyed(kPair, input, output) || BufferContent(output) != plain) ++*wrong;
      so::PooledBufferDestroy(input);
      so::PooledBufferDestroy(output);
    }
  };
  int first_wrong = 0;
  int second_wrong = 0;
  std::thread first(work, 0x82606000u, &first_wrong);
  std::thread second(work, 0x82606100u, &second_wrong);
  // Both threads must have ended before the counters are read and the pair is destroyed. Each
  // counter has a single writer until then, so plain integers are enough.
  first.join();
  second.join();
  EXPECT_EQ(first_wrong, 0);
  EXPECT_EQ(second_wrong, 0);
  pt::DestroyDualKeyedTransform(kPair);
}

// --- The sealed ticket ------------------------------------------------------------------------

TEST_F(OnlineSealedPayloadsTest, ATicketSealedWithAKeyOpensWithAPairKeyedAlike) {
  const std::vector<uint8_t> key = CountingKey(16);
  std::vector<uint8_t> value = CountingKey(20);  // more than 16 bytes: the first 16 travel
  // The value becomes 7, 14, ..., 140, which all fit in a byte and differ from the key's 1 to 16,
  // so a mix-up of key and value would show.
  for (uint8_t& b : value) b = static_cast<uint8_t>(b * 7);
  PlantBytes(kValueBytes, value);
  cr::ByteArrayFromBytes(kValueArray, kValueBytes, static_cast<uint32_t>(value.size()));
  cp::ConstructTicketToSeal(kTicket, 0xA1B2C3D4, 77, kValueArray);
  // The caller's array is gone before the ticket is sealed, so the ticket must hold the value
  // itself.
  cr::ByteArrayDestroy(kValueArray);
  // A ticket built for sealing holds its plain value from the start and therefore counts as
  // opened; a received one does so only after OpenTicket succeeds.
  EXPECT_TRUE(cp::IsTicketOpened(kTicket));
  EXPECT_EQ(ReadU32(kTicket + 4), 1u);  // reference count
  MakeKey(key);
  cp::SealTicket(kTicket, kKeyArray);
  cr::ByteArrayDestroy(kKeyArray);
  const std::vector<uint8_t> sealed = BufferContent(kTicket + kTicketSealed);
  // The plain form has 4 bytes of word and 16 of value, so the sealed form has 20 + 16 = 36.
  ASSERT_EQ(sealed.size(), cp::kTicketPlainLength + cp::kSealDigestLength);
  // The plain form: the word least significant byte first, then the value's first 16 bytes.
  std::vector<uint8_t> plain;
  ASSERT_TRUE(Open(sealed, key, plain));
  std::vector<uint8_t> expected{0xD4, 0xC3, 0xB2, 0xA1};
  expected.insert(expected.end(), value.begin(), value.begin() + 16);
  EXPECT_EQ(plain, expected);

  // The receiving side.
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(key));
  cp::ConstructReceivedTicket(kReceived, kTicket + kTicketSealed, 99);
  EXPECT_FALSE(cp::IsTicketOpened(kReceived));
  cp::OpenTicket(kReceived, kPair);
  EXPECT_TRUE(cp::IsTicketOpened(kReceived));
  EXPECT_EQ(ReadU32(kReceived + kTicketWord), 0xA1B2C3D4u);
  EXPECT_EQ(ReadU32(kReceived + kTicketTag), 99u);  // the tag is not sealed
  EXPECT_EQ(ByteArrayContent(kReceived + kTicketValue), Slice(value, 0, 16));
  cp::ClearTicketValueIfOpened(kReceived);
  EXPECT_TRUE(ByteArrayContent(kReceived + kTicketValue).empty());
  // Flags of 0 destroy the ticket without freeing its memory, which is needed here because it lies
  // at a fixed address and did not come from the allocator.
  cp::DeleteTicket(kReceived, 0);
  pt::DestroyDualKeyedTransform(kPair);
  cp::DeleteTicket(kTicket, 0);
}

TEST_F(OnlineSealedPayloadsTest, ATicketDoesNotOpenWithAnotherKeyNorFromForgedBytes) {
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(CountingKey(16)));
  // Sealed under another key; then a sealed form of a plain text that is not 20 bytes long.
  std::vector<uint8_t> other_key;
  // The two cases fail at different checks. This one has the right plain length but a digest made
  // with another key.
  ASSERT_TRUE(Seal(std::vector<uint8_t>(20, 0x11), CountingKey(12), other_key));
  std::vector<uint8_t> short_plain;
  // Here key and digest are right, and only the 12 plain bytes instead of 20 give it away, so a
  // valid digest alone must not open a ticket.
  ASSERT_TRUE(Seal(std::vector<uint8_t>(12, 0x11), CountingKey(16), short_plain));
  for (const std::vector<uint8_t>& sealed : {other_key, short_plain}) {
    MakeBufferWith(kInput, sealed);
    cp::ConstructReceivedTicket(kReceived, kInput, 5);
    // The buffer is destroyed before the opening, so the received ticket cannot rely on the
    // caller's buffer object.
    so::PooledBufferDestroy(kInput);
    cp::OpenTicket(kReceived, kPair);
    EXPECT_FALSE(cp::IsTicketOpened(kReceived));
    EXPECT_EQ(ReadU32(kReceived + kTicketWord), 0u);
    EXPECT_TRUE(ByteArrayContent(kReceived + kTicketValue).empty());
    cp::ClearTicketValueIfOpened(kReceived);  // not opened: nothing
    cp::DeleteTicket(kReceived, 0);
  }
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineSealedPayloadsTest, TheLastReleaseOfATicketDeletesItThroughItsClass) {
  PlantBytes(kValueBytes, CountingKey(16));
  cr::ByteArrayFromBytes(kValueArray, kValueBytes, 16);
  // This ticket comes from the allocator, unlike those at fixed addresses, because its last
  // release also frees it.
  const uint32_t ticket = cr::FrameworkNew(60, cr::kNoSourceFile, 0);
  ASSERT_NE(ticket, 0u);
  cp::ConstructTicketToSeal(ticket, 1, 2, kValueArray);
  cr::ByteArrayDestroy(kValueArray);
  EXPECT_EQ(ReadU32(ticket), cp::SealedTicketTable());
  const uint64_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  // Construction sets the count to 1, so this single release is already the last one. The ticket
  // must not be touched afterwards.
  tavo::online::foundation::RefCountedRelease(ticket);  // slot 0 with flags 1
  // The ticket, its value's storage and its sealed buffer's storage went back.
  EXPECT_LT(vdk::heap::ProcessHeap()->Stats().live_blocks, live);
}

TEST_F(OnlineSealedPayloadsTest, SealingATicketLeavesNoCopyOfItsValueOrKeyInGuestMemory) {
  const std::vector<uint8_t> value{0xC3, 0x5E, 0x91, 0x0F, 0x7A, 0xE2, 0x48, 0xB6,
                                   0x1D, 0xF9, 0x63, 0x2C, 0xA4, 0x87, 0x3B, 0xD0};
  const std::vector<uint8_t> key{0x6B, 0xE1, 0x0C, 0x95, 0x3F, 0xA8, 0x72, 0xDD,
                                 0x14, 0x4E, 0xB9, 0x27, 0xC0, 0x5A, 0x83, 0xF6};
  PlantBytes(kValueBytes, value);
  cr::ByteArrayFromBytes(kValueArray, kValueBytes, 16);
  // The planted source is cleared once the array is built, and the key's likewise below. Both lie
  // in the range searched at the end, so the test's own bytes would otherwise be found there.
  PlantBytes(kValueBytes, std::vector<uint8_t>(16, 0));
  cp::ConstructTicketToSeal(kTicket, 0x01020304, 1, kValueArray);
  cr::ByteArrayDestroy(kValueArray);
  MakeKey(key);
  PlantBytes(kKeyBytes, std::vector<uint8_t>(16, 0));
  cp::SealTicket(kTicket, kKeyArray);
  cr::ByteArrayDestroy(kKeyArray);
  // The ticket holds the value for as long as it lives, so it has to be deleted before the search.
  cp::DeleteTicket(kTicket, 0);
  // The guest stack below the caller's frame, where the operations kept their locals.
  const uint32_t stack = vdk::guest::Ctx().r1.u32;
  constexpr uint32_t kStackScan = 32u << 10;
  ASSERT_TRUE(vdk::guest::HoldsBytes(stack - kStackScan, kStackScan));
  const std::vector<uint8_t> below = ReadBytes(stack - kStackScan, kStackScan);
  EXPECT_EQ(std::search(below.begin(), below.end(), value.begin(), value.end()), below.end());
  EXPECT_EQ(std::search(below.begin(), below.end(), key.begin(), key.end()), below.end());
  // The heap (pool blocks, key and value storage) and the tests' page hold neither.
  const auto holds = [](const std::vector<uint8_t>& memory, const std::vector<uint8_t>& secret) {
    return std::search(memory.begin(), memory.end(), secret.begin(), secret.end()) !=
           memory.end();
  };
  const size_t committed = vdk::heap::ProcessHeap()->Stats().committed_bytes;
  // With nothing committed the heap search would read zero bytes and pass without having looked at
  // anything.
  ASSERT_GT(committed, 0u);
  for (const auto& [first, size] : {std::pair<uint32_t, size_t>{0x40000000, committed},
                                    std::pair<uint32_t, size_t>{0x82600000, 64u << 10}}) {
    const std::vector<uint8_t> memory = ReadBytes(first, size);
    EXPECT_FALSE(holds(memory, value)) << std::hex << first;
    EXPECT_FALSE(holds(memory, key)) << std::hex << first;
  }
}

// A value shorter than 16 bytes travels packed with zeros after it, nothing read past its bytes.
TEST_F(OnlineSealedPayloadsTest, AShortTicketValueIsPackedWithZeros) {
  const std::vector<uint8_t> key = CountingKey(8);
  // The three 0xEE bytes follow the 5-byte value in memory. One of them in the packed form would
  // show that more than the value's length had been read.
  PlantBytes(kValueBytes, std::vector<uint8_t>{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE});
  cr::ByteArrayFromBytes(kValueArray, kValueBytes, 5);
  cp::ConstructTicketToSeal(kTicket, 0x00000102, 0, kValueArray);
  cr::ByteArrayDestroy(kValueArray);
  MakeKey(key);
  cp::SealTicket(kTicket, kKeyArray);
  cr::ByteArrayDestroy(kKeyArray);
  std::vector<uint8_t> plain;
  ASSERT_TRUE(Open(BufferContent(kTicket + kTicketSealed), key, plain));
  // The word 0x00000102 goes out as 02 01 00 00, the five value bytes follow, and 11 zeros fill
  // the form up to 20 bytes.
  std::vector<uint8_t> expected{0x02, 0x01, 0x00, 0x00, 1, 2, 3, 4, 5};
  expected.resize(cp::kTicketPlainLength, 0);
  EXPECT_EQ(plain, expected);
  cp::DeleteTicket(kTicket, 0);
}

// Opening a ticket leaves its value in the ticket's own array only, and its deletion wipes that.
TEST_F(OnlineSealedPayloadsTest, OpeningATicketLeavesItsValueOnlyInTheTicket) {
  const std::vector<uint8_t> value{0x9E, 0x27, 0xC4, 0x51, 0x0B, 0xD8, 0x6A, 0xF3,
                                   0x35, 0x8C, 0xE7, 0x12, 0x4F, 0xB0, 0x79, 0x2D};
  const std::vector<uint8_t> key = CountingKey(16);
  // The plain form is put together by hand, 0x01020304 with its lowest byte first and then the
  // value, so that no ticket has held the value before the one being opened.
  std::vector<uint8_t> plain{0x04, 0x03, 0x02, 0x01};
  plain.insert(plain.end(), value.begin(), value.end());
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal(plain, key, sealed));
  // Seal's input buffer went back with the plain form in it: wipe the heap's copy of it first.
  PlantBytes(kKeyBytes, std::vector<uint8_t>(64, 0));
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(key));
  MakeBufferWith(kInput, sealed);
  cp::ConstructReceivedTicket(kReceived, kInput, 0);
  so::PooledBufferDestroy(kInput);
  // Counts how often the value occurs in a guest range. The search resumes one byte after each
  // match, so overlapping occurrences would count too.
  const auto copies = [&](uint32_t first, size_t size) {
    const std::vector<uint8_t> memory = ReadBytes(first, size);
    size_t n = 0;
    for (auto at = memory.begin();
         (at = std::search(at, memory.end(), value.begin(), value.end())) != memory.end(); ++at)
      ++n;
    return n;
  };
  const size_t committed = vdk::heap::ProcessHeap()->Stats().committed_bytes;
  // The heap may still hold the value from the sealing above, so the test compares against this
  // count instead of expecting none. All three heap counts use the same committed size, or they
  // would not be comparable.
  const size_t before = copies(0x40000000, committed);
  cp::OpenTicket(kReceived, kPair);
  ASSERT_TRUE(cp::IsTicketOpened(kReceived));
  EXPECT_EQ(ByteArrayContent(kReceived + kTicketValue), value);
  // The one additional copy is the storage of the ticket's value array. A decrypted buffer given
  // back with its content would make it two or more.
  EXPECT_EQ(copies(0x40000000, committed), before + 1);
  EXPECT_EQ(copies(0x82600000, 64u << 10), 0u);
  cp::DeleteTicket(kReceived, 0);
  pt::DestroyDualKeyedTransform(kPair);
  // After the deletion the count is back at its earlier level, which it can only reach if the
  // array's storage was overwritten and not merely freed.
  EXPECT_EQ(copies(0x40000000, committed), before);
}

}  // namespace
