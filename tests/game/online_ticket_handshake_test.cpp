// The ticket handshake: the request's bytes with a planted nonce, the server's answer and its
// refusals, the client's check of the answer, secure nonces and the secrets left behind.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "game/online_ticket_bytes.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using ticket_bytes::Block;
using ticket_bytes::Bytes;
using ticket_bytes::Cat;
using ticket_bytes::kServerKey;
using ticket_bytes::kTicketKey;
using ticket_bytes::Le32;

// The tests' page.
constexpr uint32_t kPair = 0x82640000;       // the server's key pair, 736 bytes
constexpr uint32_t kKeyArray = 0x82641000;   // a byte array
constexpr uint32_t kKeyBytes = 0x82641100;
constexpr uint32_t kTicket = 0x82642000;     // the client's ticket, 60 bytes
constexpr uint32_t kPrincipal = 0x82642100;  // header, identity word, attached object
constexpr uint32_t kAttached = 0x82642140;   // header, identity word
constexpr uint32_t kRequest = 0x82642200;    // bit streams, 20 bytes each
constexpr uint32_t kReader = 0x82642240;
constexpr uint32_t kAnswer = 0x82642280;
constexpr uint32_t kAnswerReader = 0x826422C0;
constexpr uint32_t kOutWord = 0x82642300;
constexpr uint32_t kOutTicket = 0x82642304;
constexpr uint32_t kNonceCell = 0x82642308;
constexpr uint32_t kInput = 0x82642400;      // pooled buffers, 20 bytes each
constexpr uint32_t kOutput = 0x82642440;
constexpr uint32_t kScratch = 0x82643000;    // bytes planted for a reader
constexpr ticket_bytes::Scratch kScratchAt{kInput, kOutput, kKeyArray, kKeyBytes};
// Ticket fields (SealedTicketRecord).
constexpr uint32_t kTicketCount = 4;
constexpr uint32_t kTicketOpened = 8;
constexpr uint32_t kTicketSealed = 12;
constexpr uint32_t kTicketWord = 32;
constexpr uint32_t kTicketTag = 36;
constexpr uint32_t kTicketValue = 40;
// Bit stream fields.
constexpr uint32_t kStreamBuffer = 4;
constexpr uint32_t kStreamBytePosition = 8;
constexpr uint32_t kStreamBitIndex = 12;
constexpr uint32_t kStreamBitLimit = 16;

constexpr uint32_t kPrincipalId = 0xA1B2C3D4;
constexpr uint32_t kIdentity = 0x11223344;
constexpr uint32_t kSecondIdentity = 0x55667788;
constexpr uint32_t kServerWord = 0x00005E5E;
constexpr uint32_t kUntouched = 0xDEADBEEF;

const Bytes kOtherServerKey{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                            0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
void Put32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}

class OnlineTicketHandshakeTest : public OnlineTest {
 protected:
  void MakeKey(const Bytes& key) { ticket_bytes::MakeKeyArray(kScratchAt, key); }
  // The server's key pair keyed with `key`.
  void MakeServer(const Bytes& key) {
    pt::CreateDualKeyedTransform(kPair);
    MakeKey(key);
    ASSERT_TRUE(pt::SetDualKey(kPair, kKeyArray));
    cr::ByteArrayDestroy(kKeyArray);
  }
  // The client's ticket: principal id and ticket key sealed with `server_key`; its value (the
  // ticket key) `ticket_key`.
  void MakeTicket(const Bytes& server_key, const Bytes& ticket_key) {
    PlantBytes(kScratch, ticket_key);
    cr::ByteArrayFromBytes(kKeyArray, kScratch, static_cast<uint32_t>(ticket_key.size()));
    cp::ConstructTicketToSeal(kTicket, kPrincipalId, 0, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    MakeKey(server_key);
    cp::SealTicket(kTicket, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
  }
  void MakePrincipal(bool attached) {
    Put32(kPrincipal, 0);
    Put32(kPrincipal + 4, 1);
    Put32(kPrincipal + 8, kIdentity);
    Put32(kPrincipal + 12, attached ? kAttached : 0);
    Put32(kAttached, 0);
    Put32(kAttached + 4, 1);
    Put32(kAttached + 8, kSecondIdentity);
  }
  // A bit stream reader at `stream` over `bytes`.
  void MakeReader(uint32_t stream, const Bytes& bytes) {
    se::BitStreamInit(stream);
    PlantBytes(kScratch, bytes);
    se::BitStreamWriteBytes(stream, kScratch, static_cast<uint32_t>(bytes.size()));
    Put32(stream + kStreamBytePosition, 0);
    Put32(stream + kStreamBitIndex, 7);
    ASSERT_EQ(ReadU32(stream + kStreamBitLimit), bytes.size() * 8);
  }
  Bytes StreamBytes(uint32_t stream) { return BufferContent(ReadU32(stream + kStreamBuffer)); }
  void Release(uint32_t stream) { tavo::online::foundation::ResetHeldReference(stream); }

  // The request of the planted principal and ticket with `nonce`, as written by the client.
  Bytes Request(uint32_t nonce) {
    se::BitStreamInit(kRequest);
    EXPECT_TRUE(ch::WriteTicketRequestWithNonce(kRequest, kPrincipal, kTicket, nonce));
    Bytes bytes = StreamBytes(kRequest);
    Release(kRequest);
    return bytes;
  }
  // Serves `request`: the result, the answer's bytes.
  std::pair<bool, Bytes> Serve(const Bytes& request) {
    MakeReader(kReader, request);
    se::BitStreamInit(kAnswer);
    Put32(kOutWord, kUntouched);
    Put32(kOutTicket, kUntouched);
    const bool accepted =
        ch::AnswerTicketRequest(kReader, kAnswer, kPair, kServerWord, kOutWord, kOutTicket);
    Bytes answer = StreamBytes(kAnswer);
    Release(kReader);
    Release(kAnswer);
    return {accepted, answer};
  }
  bool Check(const Bytes& answer, uint32_t nonce) {
    MakeReader(kAnswerReader, answer);
    const bool right = ch::CheckTicketAnswer(kAnswerReader, nonce);
    Release(kAnswerReader);
    return right;
  }
  Bytes Seal(const Bytes& plain, const Bytes& key) {
    return ticket_bytes::Transform(kScratchAt, true, plain, key);
  }
  Bytes Open(const Bytes& sealed, const Bytes& key) {
    return ticket_bytes::Transform(kScratchAt, false, sealed, key);
  }
  void TearDownTicketAndServer() {
    cp::DeleteTicket(kTicket, 0);
    pt::DestroyDualKeyedTransform(kPair);
  }
};

// --- The request ------------------------------------------------------------------------------

TEST_F(OnlineTicketHandshakeTest, TheRequestIsTheTicketBlockThenTheSealedAuthenticatorBlock) {
  MakeTicket(kServerKey, kTicketKey);
  const Bytes ticket_bytes = BufferContent(kTicket + kTicketSealed);
  ASSERT_EQ(ticket_bytes.size(), 36u);  // 20 plain bytes and the 16-byte digest
  for (const bool attached : {true, false}) {
    MakePrincipal(attached);
    const Bytes request = Request(0x01020304);
    // Block 1: the ticket's bytes as they are; block 2: 12 sealed bytes and their digest.
    ASSERT_EQ(request.size(), 4u + 36u + 4u + 28u);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 40), Block(ticket_bytes));
    EXPECT_EQ(Bytes(request.begin() + 40, request.begin() + 44), Le32(28));
    const Bytes authenticator = Open(Bytes(request.begin() + 44, request.end()), kTicketKey);
    EXPECT_EQ(authenticator,
              Cat({Le32(kIdentity), Le32(attached ? kSecondIdentity : 0), Le32(0x01020304)}))
        << attached;
  }
  cp::DeleteTicket(kTicket, 0);
}

TEST_F(OnlineTicketHandshakeTest, NothingIsWrittenWhenTheAuthenticatorCannotBeSealed) {
  // A ticket whose key sealing refuses (4 bytes), and a missing principal.
  MakeTicket(kServerKey, Bytes{1, 2, 3, 4});
  cp::ClearTicketValueIfOpened(kTicket);
  MakePrincipal(true);
  for (const uint32_t principal : {kPrincipal, 0u}) {
    se::BitStreamInit(kRequest);
    EXPECT_FALSE(ch::WriteTicketRequestWithNonce(kRequest, principal, kTicket, 7)) << principal;
    EXPECT_EQ(ReadU32(kRequest + kStreamBitLimit), 0u);
    Release(kRequest);
  }
  cp::DeleteTicket(kTicket, 0);
}

TEST_F(OnlineTicketHandshakeTest, NoncesComeFromTheSecureSourceBelowTheLargestWord) {
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal(true);
  std::vector<uint32_t> nonces;
  for (int i = 0; i < 8; ++i) {
    se::BitStreamInit(kRequest);
    Put32(kNonceCell, 0xFFFFFFFF);
    ASSERT_TRUE(ch::WriteTicketRequest(kRequest, kPrincipal, kTicket, kNonceCell));
    const Bytes request = StreamBytes(kRequest);
    Release(kRequest);
    const uint32_t nonce = ReadU32(kNonceCell);
    EXPECT_LT(nonce, 0xFFFFFFFFu);
    // The nonce sent is the one stored.
    const Bytes plain = Open(Bytes(request.begin() + 44, request.end()), kTicketKey);
    EXPECT_EQ(Bytes(plain.begin() + 8, plain.end()), Le32(nonce));
    nonces.push_back(nonce);
  }
  // Eight draws of 32 bits from a seedless source: all distinct.
  std::sort(nonces.begin(), nonces.end());
  EXPECT_EQ(std::adjacent_find(nonces.begin(), nonces.end()), nonces.end());
  cp::DeleteTicket(kTicket, 0);
}

// --- The answer -------------------------------------------------------------------------------

TEST_F(OnlineTicketHandshakeTest, TheServerOpensBothAndAnswersNoncePlusOne) {
  MakeServer(kServerKey);
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal(true);
  for (const uint32_t nonce : {0x01020304u, 0u, 0xFFFFFFFEu}) {
    const auto [accepted, answer] = Serve(Request(nonce));
    ASSERT_TRUE(accepted) << nonce;
    EXPECT_EQ(answer, Block(Le32(nonce + 1)));
    EXPECT_EQ(ReadU32(kOutWord), kSecondIdentity);
    // The new ticket: count 1, opened, the principal id, the server word, the ticket key.
    const uint32_t ticket = ReadU32(kOutTicket);
    ASSERT_NE(ticket, kUntouched);
    EXPECT_EQ(ReadU32(ticket + kTicketCount), 1u);
    EXPECT_EQ(vdk::guest::At<uint8_t>(ticket + kTicketOpened), 1u);
    EXPECT_EQ(ReadU32(ticket + kTicketWord), kPrincipalId);
    EXPECT_EQ(ReadU32(ticket + kTicketTag), kServerWord);
    EXPECT_EQ(ByteArrayContent(ticket + kTicketValue), kTicketKey);
    cp::DeleteTicket(ticket, 1);
    EXPECT_TRUE(Check(answer, nonce));
  }
  TearDownTicketAndServer();
}

TEST_F(OnlineTicketHandshakeTest, EveryRequestThatDoesNotOpenWholeGetsTheRefusal) {
  MakeServer(kServerKey);
  MakePrincipal(true);
  // A ticket sealed with another server key.
  MakeTicket(kOtherServerKey, kTicketKey);
  const Bytes foreign = Request(5);
  cp::DeleteTicket(kTicket, 0);
  MakeTicket(kServerKey, kTicketKey);
  const Bytes good = Request(5);
  const Bytes ticket_block(good.begin(), good.begin() + 40);
  const Bytes auth_block(good.begin() + 40, good.end());
  Bytes flipped = good;
  flipped.back() ^= 0x01;
  const Bytes short_auth = Block(Seal(Cat({Le32(kIdentity), Le32(kSecondIdentity)}), kTicketKey));
  const Bytes other_key_auth =
      Block(Seal(Cat({Le32(kIdentity), Le32(kSecondIdentity), Le32(5)}), kOtherServerKey));
  const std::vector<std::pair<std::string, Bytes>> cases{
      {"ticket sealed with another key", foreign},
      {"authenticator sealed with another key", Cat({ticket_block, other_key_auth})},
      {"authenticator changed", flipped},
      {"authenticator of 8 bytes", Cat({ticket_block, short_auth})},
      {"no second block", ticket_block},
      {"second block cut short", Bytes(good.begin(), good.end() - 1)},
      {"first block cut short", Bytes(good.begin(), good.begin() + 39)},
      {"count past the end", Le32(0x7FFFFFFF)},
      {"empty", {}},
      {"second block's count past the end", Cat({ticket_block, Le32(0xFFFFFFFF)})},
      {"empty second block", Cat({ticket_block, Le32(0)})},
      {"empty first block", Cat({Le32(0), auth_block})},
      {"first block of 2000 bytes of noise", Cat({Block(Bytes(2000, 0x33)), auth_block})},
      {"authenticator block in place of the ticket", Cat({auth_block, auth_block})},
  };
  Serve(foreign);  // the pools' first blocks
  const size_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  for (const auto& [name, request] : cases) {
    const auto [accepted, answer] = Serve(request);
    EXPECT_FALSE(accepted) << name;
    EXPECT_EQ(answer, Block(Le32(0))) << name;
    EXPECT_EQ(ReadU32(kOutWord), kUntouched) << name;
    EXPECT_EQ(ReadU32(kOutTicket), kUntouched) << name;
  }
  // No ticket nor block storage kept.
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live);
  TearDownTicketAndServer();
}

// --- The check --------------------------------------------------------------------------------

TEST_F(OnlineTicketHandshakeTest, OnlyAWholeAnswerOfNoncePlusOneIsAccepted) {
  struct Case {
    const char* name;
    uint32_t nonce;
    Bytes answer;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"nonce + 1", 0x01020304, Block(Le32(0x01020305)), true},
      {"largest nonce", 0xFFFFFFFE, Block(Le32(0xFFFFFFFF)), true},
      {"refusal", 0x01020304, Block(Le32(0)), false},
      {"refusal against a wrapping nonce", 0xFFFFFFFF, Block(Le32(0)), false},
      {"nonce + 2", 0x01020304, Block(Le32(0x01020306)), false},
      {"the nonce itself", 0x01020304, Block(Le32(0x01020304)), false},
      {"count without its bytes", 0x01020304, Cat({Le32(4), Bytes{0x05, 0x03}}), false},
      {"block shorter than a word", 0x01020304, Block(Bytes{0x05, 0x03}), false},
      {"count past the end", 0x01020304, Le32(0xFFFFFFFF), false},
      {"nothing", 0x01020304, {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.answer, c.nonce), c.accepted) << c.name;
}

// --- Secrets ----------------------------------------------------------------------------------

TEST_F(OnlineTicketHandshakeTest, AHandshakeLeavesNoTicketKeyNorPlainAuthenticatorInGuestMemory) {
  const uint32_t nonce = 0x9C3A71E5;
  const Bytes plain = Cat({Le32(kIdentity), Le32(kSecondIdentity), Le32(nonce)});
  const Bytes plain_tail = Cat({Le32(kSecondIdentity), Le32(nonce)});
  // Whether the guest stack below the caller's frame, the heap or the tests' page holds any of
  // the secrets.
  const auto find = [this](const std::vector<Bytes>& secrets) {
    const uint32_t stack = vdk::guest::Ctx().r1.u32;
    constexpr uint32_t kStackScan = 32u << 10;
    EXPECT_TRUE(vdk::guest::HoldsBytes(stack - kStackScan, kStackScan));
    const size_t committed = vdk::heap::ProcessHeap()->Stats().committed_bytes;
    EXPECT_GT(committed, 0u);
    for (const auto& [first, size] :
         {std::pair<uint32_t, size_t>{stack - kStackScan, kStackScan},
          std::pair<uint32_t, size_t>{0x40000000, committed},
          std::pair<uint32_t, size_t>{0x82640000, 64u << 10}}) {
      const Bytes memory = ReadBytes(first, size);
      for (const Bytes& secret : secrets)
        EXPECT_EQ(std::search(memory.begin(), memory.end(), secret.begin(), secret.end()),
                  memory.end())
            << std::hex << first;
    }
  };
  MakeServer(kServerKey);
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal(true);
  PlantBytes(kScratch, Bytes(256, 0));
  // The client: its plain authenticator is gone once the request is written.
  const Bytes request = Request(nonce);
  find({plain});
  // The server: nor its opened authenticator, the ticket key or its own key once all is freed.
  const auto [accepted, answer] = Serve(request);
  ASSERT_TRUE(accepted);
  PlantBytes(kScratch, Bytes(256, 0));
  find({plain_tail});
  cp::DeleteTicket(ReadU32(kOutTicket), 1);
  TearDownTicketAndServer();
  find({plain_tail, kTicketKey, kServerKey});
}

TEST_F(OnlineTicketHandshakeTest, ADeletedTicketLeavesNoTicketBytesInGuestMemory) {
  // The client's ticket, the one the server opens and refuses and the one it hands out: once
  // deleted, their sealed bytes and their key are nowhere in the heap.
  MakeServer(kServerKey);
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal(true);
  const Bytes sealed = BufferContent(kTicket + kTicketSealed);
  ASSERT_EQ(sealed.size(), 36u);
  const auto in_heap = [this](const Bytes& bytes) {
    const size_t committed = vdk::heap::ProcessHeap()->Stats().committed_bytes;
    const Bytes memory = ReadBytes(0x40000000, committed);
    return std::search(memory.begin(), memory.end(), bytes.begin(), bytes.end()) != memory.end();
  };
  // The request's own copies (the client's request stream and the server's reader) are the
  // callers' buffers: wiped here, as a transport would after sending and reading.
  se::BitStreamInit(kRequest);
  ASSERT_TRUE(ch::WriteTicketRequestWithNonce(kRequest, kPrincipal, kTicket, 0x01020304));
  const Bytes request = StreamBytes(kRequest);
  cp::WipeAndReleaseStreamBuffer(kRequest);
  // First the request with its authenticator changed: the server opens the ticket, refuses and
  // deletes it; then the request as it was.
  Bytes changed = request;
  changed.back() ^= 0x01;
  for (const Bytes* bytes : {static_cast<const Bytes*>(&changed), &request}) {
    MakeReader(kReader, *bytes);
    PlantBytes(kScratch, Bytes(bytes->size(), 0));
    se::BitStreamInit(kAnswer);
    EXPECT_EQ(ch::AnswerTicketRequest(kReader, kAnswer, kPair, kServerWord, kOutWord, kOutTicket),
              bytes == &request);
    cp::WipeAndReleaseStreamBuffer(kReader);
    Release(kAnswer);
  }
  const uint32_t served = ReadU32(kOutTicket);
  EXPECT_EQ(BufferContent(served + kTicketSealed), sealed);
  cp::DeleteTicket(served, 1);
  cp::DeleteTicket(kTicket, 0);
  PlantBytes(kScratch, Bytes(256, 0));
  EXPECT_FALSE(in_heap(sealed));
  EXPECT_FALSE(in_heap(kTicketKey));
  pt::DestroyDualKeyedTransform(kPair);
}

}  // namespace
