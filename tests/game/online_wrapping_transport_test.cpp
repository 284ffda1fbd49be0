// The wrapping transport: its owned holders and their binding, the address kind it accepts and
// makes, its readiness, the fixed answers and the operations passed to the inner transport, and
// the server side of the ticket handshake with the client's real request: the principal recorded
// as the connection's registrations on the right ticket; a ticket sealed with another key, an
// authenticator that does not open, a truncated request, no request and no server key refused
// with nothing recorded; the server key taken from its setting and left nowhere in guest memory
// once the transport is gone.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/guest_memory.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "game/online_heap_scan.h"
#include "game/online_ticket_bytes.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using ticket_bytes::Block;
using ticket_bytes::Bytes;
using ticket_bytes::kServerKey;
using ticket_bytes::kTicketKey;
using ticket_bytes::Le32;

constexpr uint32_t kTicket = 0x82650000;     // the client's ticket, 60 bytes
constexpr uint32_t kPrincipal = 0x82650100;  // header, identity word, attached object
constexpr uint32_t kAttached = 0x82650140;
constexpr uint32_t kStream = 0x82650200;     // bit streams
constexpr uint32_t kReader = 0x82650240;
constexpr uint32_t kContext = 0x82650300;    // a connection context, 36 bytes
constexpr uint32_t kOtherContext = 0x82650340;
constexpr uint32_t kResult = 0x82650400;
constexpr uint32_t kTexts = 0x82650500;      // FrameworkString words
constexpr uint32_t kChars = 0x82650600;
constexpr uint32_t kInner = 0x82650700;      // the inner transport double's class word
constexpr uint32_t kCell = 0x82650710;
constexpr uint32_t kKeyArray = 0x82651000;
constexpr uint32_t kKeyBytes = 0x82651100;
constexpr uint32_t kInput = 0x82651200;
constexpr uint32_t kOutput = 0x82651240;
constexpr uint32_t kScratch = 0x82652000;
constexpr ticket_bytes::Scratch kScratchAt{kInput, kOutput, kKeyArray, kKeyBytes};

// Transport fields: inner +20, endpoint +24, second holder +28, context +32; a holder's context
// +8; a context's count +4, first word +8, second word +12. Connection registrations A +92, B
// +96. Ticket fields: sealed buffer +12.
constexpr uint32_t kInnerField = 20, kEndpointField = 24, kSecondField = 28, kContextField = 32;
constexpr uint32_t kHolderContext = 8, kCount = 4, kFirstWord = 8, kSecondWord = 12;
constexpr uint32_t kRegA = 92, kRegB = 96, kTicketSealed = 12;

constexpr uint32_t kPrincipalId = 0x0BADCAFE;
constexpr uint32_t kIdentity = 0x11223344;
constexpr uint32_t kSecondIdentity = 0x55667788;
constexpr const char* kServerKeyText = "6be10c953fa872dd144eb927c05a83f6";
const Bytes kOtherServerKey{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                            0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};

// The inner transport double: slot 12 and slot 36 record their arguments.
constexpr uint32_t Double(uint32_t i) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kTransport).Address(48 + i);
}
constexpr auto kInnerSlots = [] {
  std::array<uint32_t, 37> slots{};
  slots[12] = Double(0);
  slots[36] = Double(1);
  return slots;
}();
constinit const fn::FrameworkClass kInnerDouble{"InnerTransportDouble", kInnerSlots};

using Slot8 = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t);

class OnlineWrappingTransportTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    vdk::cvar::Library().net_ticket_server_key.Set(kServerKeyText);
    transport_ = ch::CreateWrappingTransport();
    ASSERT_NE(transport_, 0u);
    ch::ConstructConnectionContext(kContext);
    connection_ = ch::CreateConnection(transport_, DefaultAddress());
    ASSERT_NE(connection_, 0u);
  }
  void TearDown() override {
    if (connection_ != 0) ch::DestroyTransportConnection(transport_, connection_);
    if (transport_ != 0) ch::DeleteWrappingTransport(transport_, 1);
    vdk::cvar::Library().net_ticket_server_key.Set("");
    for (const uint32_t address : addresses_) ch::DeleteAddress(0, address);
    OnlineTest::TearDown();
  }
  // An address of the transport's kind with the texts "player" and "" (the texts' strings
  // released again: the address keeps copies).
  uint32_t DefaultAddress() {
    const uint32_t address = ch::CreateAddress(transport_, Text(0, "player"), Text(1, ""));
    tavo::online::strings::StringDestroy(kTexts);
    tavo::online::strings::StringDestroy(kTexts + 4);
    addresses_.push_back(address);
    return address;
  }
  // A FrameworkString at text word `i` holding `text`.
  uint32_t Text(uint32_t i, const std::string& text) {
    PlantString(kChars + 0x40 * i, text);
    tavo::online::strings::StringFromCString(kTexts + 4 * i, kChars + 0x40 * i);
    return kTexts + 4 * i;
  }
  // The client's ticket: the principal id and `ticket_key` sealed with `server_key`.
  void MakeTicket(const Bytes& server_key, const Bytes& ticket_key) {
    PlantBytes(kScratch, ticket_key);
    cr::ByteArrayFromBytes(kKeyArray, kScratch, static_cast<uint32_t>(ticket_key.size()));
    for (uint32_t i = 0; i < ticket_key.size(); ++i) PlantU8(kScratch + i, 0);
    cp::ConstructTicketToSeal(kTicket, kPrincipalId, 0, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    ticket_bytes::MakeKeyArray(kScratchAt, server_key);
    cp::SealTicket(kTicket, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
  }
  void MakePrincipal() {
    PlantU32(kPrincipal, 0);
    PlantU32(kPrincipal + 4, 1);
    PlantU32(kPrincipal + 8, kIdentity);
    PlantU32(kPrincipal + 12, kAttached);
    PlantU32(kAttached, 0);
    PlantU32(kAttached + 4, 1);
    PlantU32(kAttached + 8, kSecondIdentity);
  }
  // The client's request with `nonce`, as its ticket request step writes it.
  Bytes Request(uint32_t nonce) {
    se::BitStreamInit(kStream);
    EXPECT_TRUE(ch::WriteTicketRequestWithNonce(kStream, kPrincipal, kTicket, nonce));
    Bytes bytes = BufferContent(ReadU32(kStream + 4));
    fn::ResetHeldReference(kStream);
    return bytes;
  }
  // A counted pooled buffer holding `bytes`.
  static uint32_t Buffer(const Bytes& bytes) {
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    MakeBufferWith(buffer, bytes);
    return buffer;
  }
  // InstallRegistrations on the transport's connection: the result and the answer's bytes.
  std::pair<bool, Bytes> Install(const Bytes& request) {
    const uint32_t in = Buffer(request);
    const uint32_t out = Buffer({});
    const bool installed = ch::InstallRegistrations(transport_, in, out, connection_);
    Bytes answer = BufferContent(out);
    fn::RefCountedReleaseCall(in);
    fn::RefCountedReleaseCall(out);
    return {installed, answer};
  }
  bool Check(const Bytes& answer, uint32_t nonce) {
    const uint32_t buffer = Buffer(answer);
    tavo::online::core_runtime::BitReaderInit(kReader, buffer);
    fn::RefCountedReleaseCall(buffer);
    const bool right = ch::CheckTicketAnswer(kReader, nonce);
    fn::ResetHeldReference(kReader);
    return right;
  }
  uint32_t Slot(uint32_t slot, uint32_t a = 0, uint32_t b = 0) {
    return vdk::guest::Call<Slot8>(vdk::guest::MethodAddress(transport_, slot), transport_, a, b,
                                   0, 0, 0, 0, 0);
  }
  // Whether the readable pages of the guest heap (16 MB from 0x40000000; the checking mode's
  // guard pages are skipped) hold `bytes`.
  bool HeapHolds(const Bytes& bytes) { return online_heap_scan::HeapHolds(base(), bytes); }

  uint32_t transport_ = 0;
  uint32_t connection_ = 0;
  std::vector<uint32_t> addresses_;
};

TEST_F(OnlineWrappingTransportTest, ItOwnsTwoHoldersBoundToItsContext) {
  const uint32_t endpoint = ReadU32(transport_ + kEndpointField);
  const uint32_t second = ReadU32(transport_ + kSecondField);
  ASSERT_NE(endpoint, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(ReadU32(transport_ + kInnerField), 0u);
  EXPECT_EQ(ReadU32(transport_ + kContextField), 0u);
  EXPECT_EQ(ReadU32(transport_ + 4), 3u);  // its kind
  EXPECT_EQ(ReadU32(kContext + kCount), 1u);
  ch::SetConnectionContext(transport_, kContext);
  EXPECT_EQ(ReadU32(transport_ + kContextField), kContext);
  EXPECT_EQ(ReadU32(endpoint + kHolderContext), kContext);
  EXPECT_EQ(ReadU32(second + kHolderContext), kContext);
  EXPECT_EQ(ReadU32(kContext + kCount), 3u);  // one reference each
  // Readiness: a context with both words non-zero.
  const std::vector<std::array<uint32_t, 3>> cases{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  for (const auto& [first, second_word, ready] : cases) {
    PlantU32(kContext + kFirstWord, first);
    PlantU32(kContext + kSecondWord, second_word);
    EXPECT_EQ(ch::IsReady(transport_), ready) << first << second_word;
    EXPECT_EQ(Slot(17), ready);
  }
  // Rebinding moves both references; the transport going releases them.
  ch::ConstructConnectionContext(kOtherContext);
  ch::SetConnectionContext(transport_, kOtherContext);
  EXPECT_EQ(ReadU32(kContext + kCount), 1u);
  EXPECT_EQ(ReadU32(kOtherContext + kCount), 3u);
  ch::DestroyTransportConnection(transport_, connection_);
  connection_ = 0;
  ch::DeleteWrappingTransport(transport_, 1);
  transport_ = 0;
  EXPECT_EQ(ReadU32(kOtherContext + kCount), 1u);
  ch::DestroyConnectionContext(kOtherContext);
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, NoContextIsNotReady) {
  EXPECT_EQ(ch::IsReady(transport_), 0u);
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, ItAcceptsAndMakesAddressesOfKindTwo) {
  const uint32_t made = DefaultAddress();
  EXPECT_EQ(cm::GetAddressSchemeKind(made), 2);
  EXPECT_TRUE(ch::AcceptsAddress(transport_, made));
  EXPECT_EQ(Slot(2, made), 1u);
  // Both parameters are set, the empty second text included.
  for (const auto& [key, expected] :
       {std::pair<const char*, std::string>{"ticketname", "player"}, {"ticketservice", ""}}) {
    const uint32_t key_text = Text(4, key);
    PlantU32(kTexts + 20, 0);
    EXPECT_TRUE(cm::GetAddressTextParameter(made, key_text, kTexts + 20, 0)) << key;
    EXPECT_EQ(ReadString(ReadU32(kTexts + 20)), expected);
    tavo::online::strings::StringDestroy(kTexts + 20);
    tavo::online::strings::StringDestroy(key_text);
  }
  // A default address is of kind 1; kinds 0 and 3 are refused too.
  const uint32_t plain = 0x82653000;
  cm::ConstructEndpointAddress(plain);
  EXPECT_EQ(cm::GetAddressSchemeKind(plain), 1);
  EXPECT_FALSE(ch::AcceptsAddress(transport_, plain));
  for (const int32_t kind : {0, 3}) {
    cm::SetAddressSchemeKind(plain, kind);
    EXPECT_FALSE(ch::AcceptsAddress(transport_, plain)) << kind;
  }
  cm::DestroyEndpointAddress(plain);
  EXPECT_EQ(ReadString(ch::GetTransportName(transport_)), "WrappingTransport");
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, ItsFixedAnswersAndTheInnerTransportsOperations) {
  // Not supported: 0x80050001 in the result.
  for (const uint32_t slot : {22u, 23u, 24u, 25u}) {
    PlantU32(kResult, 0);
    vdk::guest::Call<void(uint32_t, uint32_t)>(vdk::guest::MethodAddress(transport_, slot),
                                               kResult, transport_);
    EXPECT_EQ(ReadU32(kResult), 0x80050001u) << slot;
  }
  // The registration notices answer 0.
  for (const uint32_t slot : {10u, 11u, 14u, 15u}) EXPECT_EQ(Slot(slot, 5, connection_), 0u);
  // Without an inner transport the passed operations answer 0.
  EXPECT_EQ(Slot(12, 1, 2), 0u);
  PlantU32(kInner, kInnerDouble.Table());
  std::vector<std::array<uint32_t, 3>> seen;
  RegisterDouble<Slot8>(Double(0), [&](uint32_t t, uint32_t a, uint32_t b, uint32_t, uint32_t,
                                       uint32_t, uint32_t, uint32_t) {
    seen.push_back({t, a, b});
    return 0x1212u;
  });
  RegisterDouble<Slot8>(Double(1), [&](uint32_t t, uint32_t a, uint32_t b, uint32_t, uint32_t,
                                       uint32_t, uint32_t, uint32_t) {
    seen.push_back({t, a, b});
    return 0x3636u;
  });
  ch::SetInnerTransport(transport_, kInner);
  EXPECT_EQ(ch::GetInnerTransport(transport_), kInner);
  EXPECT_EQ(Slot(12, 0xAA, 0xBB), 0x1212u);
  // Slot 26 asks its own slot 36 (passed on) with the context's second and first words.
  EXPECT_EQ(Slot(26), 0x3636u);
  ch::SetConnectionContext(transport_, kContext);
  PlantU32(kContext + kFirstWord, 0xF1);
  PlantU32(kContext + kSecondWord, 0x52);
  EXPECT_EQ(Slot(26), 0x3636u);
  EXPECT_EQ(seen, (std::vector<std::array<uint32_t, 3>>{
                      {kInner, 0xAA, 0xBB}, {kInner, 0, 0}, {kInner, 0x52, 0xF1}}));
  ch::SetConnectionContext(transport_, 0);
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, TheRightTicketRecordsThePrincipalInTheConnection) {
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal();
  const uint32_t nonce = 0x10203040;
  const auto [installed, answer] = Install(Request(nonce));
  EXPECT_TRUE(installed);
  EXPECT_EQ(answer, Block(Le32(nonce + 1)));
  EXPECT_TRUE(Check(answer, nonce));
  EXPECT_EQ(ReadU32(connection_ + kRegB), kPrincipalId);
  EXPECT_EQ(ReadU32(connection_ + kRegA), kSecondIdentity);
  // The entry through a cell holding the transport, and the slot of the class, do the same.
  PlantU32(kCell, transport_);
  const uint32_t in = Buffer(Request(7));
  const uint32_t out = Buffer({});
  EXPECT_TRUE(ch::InstallRegistrationsThrough(kCell, in, out, connection_));
  EXPECT_EQ(BufferContent(out), Block(Le32(8)));
  fn::RefCountedReleaseCall(in);
  fn::RefCountedReleaseCall(out);
  cp::DeleteTicket(kTicket, 0);
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, RefusedRequestsRecordNothing) {
  MakeTicket(kOtherServerKey, kTicketKey);
  MakePrincipal();
  const Bytes other_key = Request(5);
  cp::DeleteTicket(kTicket, 0);
  MakeTicket(kServerKey, kTicketKey);
  Bytes broken = Request(5);
  broken[44 + 3] ^= 0x40;  // a byte of the sealed authenticator
  const Bytes right = Request(5);
  struct Case {
    const char* name;
    Bytes request;
  };
  const Case cases[] = {
      {"a ticket sealed with another key", other_key},
      {"an authenticator that does not open", broken},
      {"a truncated ticket block", Bytes(right.begin(), right.begin() + 20)},
      {"a truncated authenticator block", Bytes(right.begin(), right.end() - 1)},
      {"no authenticator block", Bytes(right.begin(), right.begin() + 40)},
      {"an announced count past the bytes", ticket_bytes::Cat({Le32(0xFFFFFFF0), {1, 2, 3}})},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [installed, answer] = Install(c.request);
    EXPECT_FALSE(installed);
    EXPECT_EQ(answer, Block(Le32(0)));
    EXPECT_FALSE(Check(answer, 5));
    EXPECT_EQ(ReadU32(connection_ + kRegA), 0u);
    EXPECT_EQ(ReadU32(connection_ + kRegB), 0u);
  }
  // No request buffer: false, nothing written.
  const uint32_t out = Buffer({});
  EXPECT_FALSE(ch::InstallRegistrations(transport_, 0, out, connection_));
  EXPECT_TRUE(BufferContent(out).empty());
  fn::RefCountedReleaseCall(out);
  cp::DeleteTicket(kTicket, 0);
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, WithoutAServerKeyEveryTicketIsRefused) {
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal();
  const Bytes request = Request(9);
  for (const char* setting : {"", "6be10c953fa872dd", "not hexadecimal digits at all!!"}) {
    SCOPED_TRACE(setting);
    vdk::cvar::Library().net_ticket_server_key.Set(setting);
    ch::DestroyTransportConnection(transport_, connection_);
    ch::DeleteWrappingTransport(transport_, 1);
    transport_ = ch::CreateWrappingTransport();
    connection_ = ch::CreateConnection(transport_, DefaultAddress());
    const auto [installed, answer] = Install(request);
    // The 16-digit key is a key of 8 bytes, just not the server's.
    EXPECT_FALSE(installed);
    EXPECT_EQ(answer, Block(Le32(0)));
    EXPECT_EQ(ReadU32(connection_ + kRegB), 0u);
  }
  cp::DeleteTicket(kTicket, 0);
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, NoSecretIsLeftInGuestMemoryOnceTheTransportIsGone) {
  MakeTicket(kServerKey, kTicketKey);
  MakePrincipal();
  ASSERT_TRUE(Install(Request(3)).first);
  ASSERT_TRUE(Install(Request(4)).first);
  // The scan sees the client's ticket key while its ticket holds it.
  EXPECT_TRUE(HeapHolds(kTicketKey));
  cp::DeleteTicket(kTicket, 0);
  ch::DestroyTransportConnection(transport_, connection_);
  connection_ = 0;
  ch::DeleteWrappingTransport(transport_, 1);
  transport_ = 0;
  EXPECT_FALSE(HeapHolds(kServerKey));
  EXPECT_FALSE(HeapHolds(kTicketKey));
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineWrappingTransportTest, ATicketSealedWithTheSettingsKeyArrayIsAccepted) {
  ASSERT_TRUE(ch::TicketServerKeyArray(kKeyArray));
  EXPECT_EQ(ByteArrayContent(kKeyArray), kServerKey);
  // The client's ticket sealed with it, as a server that hands out tickets does.
  PlantBytes(kScratch, kTicketKey);
  const uint32_t value = 0x82653100;
  cr::ByteArrayFromBytes(value, kScratch, static_cast<uint32_t>(kTicketKey.size()));
  for (uint32_t i = 0; i < kTicketKey.size(); ++i) PlantU8(kScratch + i, 0);
  cp::ConstructTicketToSeal(kTicket, kPrincipalId, 0, value);
  cr::ByteArrayDestroy(value);
  cp::SealTicket(kTicket, kKeyArray);
  cr::ByteArrayDestroy(kKeyArray);
  MakePrincipal();
  EXPECT_TRUE(Install(Request(11)).first);
  EXPECT_EQ(ReadU32(connection_ + kRegB), kPrincipalId);
  cp::DeleteTicket(kTicket, 0);
  // No key in the setting: false and an empty array.
  vdk::cvar::Library().net_ticket_server_key.Set("");
  EXPECT_FALSE(ch::TicketServerKeyArray(kKeyArray));
  EXPECT_TRUE(ByteArrayContent(kKeyArray).empty());
  cr::ByteArrayDestroy(kKeyArray);
  ch::DestroyConnectionContext(kContext);
}

}  // namespace
