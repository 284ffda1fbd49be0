// The ticket request's steps: the step texts, the prerequisites, the start of a request (and the
// failure when its authenticator cannot be sealed), the answer check that finishes the operation;
// the address entries of its resolved targets.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "game/online_ticket_bytes.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/tickets/ticket_request_methods.h"
#include "online/call_handlers/tickets/ticket_request_steps.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fd = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using ticket_bytes::Bytes;
using ticket_bytes::kTicketKey;
using ticket_bytes::Le32;

constexpr uint32_t kOp = 0x82650000;         // 112 bytes
constexpr uint32_t kContext = 0x82650100;    // 36 bytes
constexpr uint32_t kPrincipal = 0x82650200;  // header, identity word, attached object
constexpr uint32_t kTicket = 0x82650300;     // 60 bytes
constexpr uint32_t kAnswer = 0x82650400;     // a bit stream
constexpr uint32_t kPending = 0x82650440;    // a reference-counted object
constexpr uint32_t kKeyArray = 0x82650500;
constexpr uint32_t kKeyBytes = 0x82650600;
constexpr uint32_t kInput = 0x82650700;
constexpr uint32_t kOutput = 0x82650740;
constexpr uint32_t kEntry = 0x82651000;      // 84 bytes each
constexpr uint32_t kCopy = 0x82651100;
constexpr uint32_t kAddressText = 0x82651200;
constexpr uint32_t kCallback = ch::kTicketRequestMethods.Address(48);
// Operation fields.
constexpr uint32_t kOpStep = 56;
constexpr uint32_t kOpRequest = 60;
constexpr uint32_t kOpTicket = 64;
constexpr uint32_t kOpFirst = 68;
constexpr uint32_t kOpSecond = 72;
constexpr uint32_t kOpAnswer = 76;
constexpr uint32_t kOpNonce = 80;
constexpr uint32_t kOpResult = 84;
constexpr uint32_t kOpPending = 96;
constexpr uint32_t kOpContext = 100;
constexpr uint32_t kOpCallback = 16;
// Entry fields.
constexpr uint32_t kEntryAddress = 4;
constexpr uint32_t kEntryTag = 80;

constexpr uint32_t kSucceeded = 0x00010001;
constexpr ticket_bytes::Scratch kScratchAt{kInput, kOutput, kKeyArray, kKeyBytes};

class OnlineTicketRequestStepsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(
        kCallback, [this](uint32_t op, uint32_t) { callbacks_.push_back(op); });
  }
  // An operation with a success outcome, the callback, the context of the principal and the
  // ticket whose key is `ticket_key`.
  void MakeOperation(const Bytes& ticket_key) {
    cr::AsyncOperationInit(kOp, 0);
    PlantU32(kOp + kOpCallback, kCallback);
    PlantU32(kOp + kOpResult, kSucceeded);
    PlantU32(kPrincipal, 0);
    PlantU32(kPrincipal + 4, 1);
    PlantU32(kPrincipal + 8, 0x11223344);
    PlantU32(kPrincipal + 12, 0);
    ch::ConstructConnectionContextWith(kContext, 0, kPrincipal);
    PlantU32(kOp + kOpContext, kContext);
    PlantBytes(kKeyBytes, ticket_key);
    cr::ByteArrayFromBytes(kKeyArray, kKeyBytes, static_cast<uint32_t>(ticket_key.size()));
    cp::ConstructTicketToSeal(kTicket, 0xA1B2C3D4, 0, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    // Sealed for a server (the client never opens it).
    PlantBytes(kKeyBytes, Bytes(16, 0x42));
    cr::ByteArrayFromBytes(kKeyArray, kKeyBytes, 16);
    cp::SealTicket(kTicket, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    PlantU32(kOp + kOpTicket, kTicket);
  }
  void FreeOperation() {
    const uint32_t stream = ReadU32(kOp + kOpRequest);
    if (stream != 0) {
      fd::ResetHeldReference(stream);
      cr::FrameworkDelete(stream);
    }
    cp::DeleteTicket(kTicket, 0);
    ch::DestroyConnectionContext(kContext);
  }
  Bytes Open(const Bytes& sealed) {
    return ticket_bytes::Transform(kScratchAt, false, sealed, kTicketKey);
  }
  // An answer stream whose buffer received `bytes` but whose limit was not set.
  void MakeReceivedAnswer(const Bytes& bytes) {
    se::BitStreamInit(kAnswer);
    const uint32_t buffer = ReadU32(kAnswer + 4);
    const uint32_t data = ReadU32(buffer + 8);
    PlantBytes(data, bytes);
    PlantU32(buffer + 12, static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(ReadU32(kAnswer + 16), 0u);
    PlantU32(kOp + kOpAnswer, kAnswer);
  }
  std::vector<uint32_t> callbacks_;
};

TEST_F(OnlineTicketRequestStepsTest, EachStepHasItsTextAndAnyOtherValueTheSeventh) {
  cr::AsyncOperationInit(kOp, 0);
  std::set<std::string> texts;
  for (uint32_t step = 0; step < 6; ++step) {
    PlantU32(kOp + kOpStep, step);
    texts.insert(vdk::guest::ReadString(ch::GetTicketRequestStateText(kOp), 64));
  }
  EXPECT_EQ(texts.size(), 6u);
  PlantU32(kOp + kOpStep, 6);
  const uint32_t other = ch::GetTicketRequestStateText(kOp);
  EXPECT_EQ(texts.count(vdk::guest::ReadString(other, 64)), 0u);
  PlantU32(kOp + kOpStep, 0xFFFFFFFF);
  EXPECT_EQ(ch::GetTicketRequestStateText(kOp), other);
}

TEST_F(OnlineTicketRequestStepsTest, ARequestIsReadyOnlyWithBothPrerequisitesAndTheTicket) {
  cr::AsyncOperationInit(kOp, 0);
  for (uint32_t mask = 0; mask < 8; ++mask) {
    PlantU32(kOp + kOpFirst, (mask & 1) != 0 ? 0x82659000 : 0);
    PlantU32(kOp + kOpSecond, (mask & 2) != 0 ? 0x82659100 : 0);
    PlantU32(kOp + kOpTicket, (mask & 4) != 0 ? 0x82659200 : 0);
    EXPECT_EQ(ch::TicketRequestReady(kOp), mask == 7) << mask;
  }
}

TEST_F(OnlineTicketRequestStepsTest, EachStartReplacesTheRequestStreamWithANewRequest) {
  MakeOperation(kTicketKey);
  const Bytes ticket_bytes = BufferContent(kTicket + 12);
  ASSERT_EQ(ticket_bytes.size(), 36u);
  ASSERT_TRUE(ch::BeginTicketRequestMessage(kOp));
  const size_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  for (int start = 0; start < 3; ++start) {
    ASSERT_TRUE(ch::BeginTicketRequestMessage(kOp));
    EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live);  // the old stream freed
    const uint32_t stream = ReadU32(kOp + kOpRequest);
    ASSERT_NE(stream, 0u);
    const Bytes request = BufferContent(ReadU32(stream + 4));
    ASSERT_EQ(request.size(), 4u + 36u + 4u + 28u);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 4), Le32(36));
    EXPECT_EQ(Bytes(request.begin() + 4, request.begin() + 40), ticket_bytes);
    EXPECT_EQ(Bytes(request.begin() + 40, request.begin() + 44), Le32(28));
    // The authenticator: the principal's identity, no attached object, the nonce stored.
    const Bytes plain = Open(Bytes(request.begin() + 44, request.end()));
    Bytes expected = Le32(0x11223344);
    for (const Bytes& chunk : {Le32(0), Le32(ReadU32(kOp + kOpNonce))})
      expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(plain, expected);
  }
  EXPECT_TRUE(callbacks_.empty());
  EXPECT_EQ(ReadU32(kOp + kOpResult), kSucceeded);
  FreeOperation();
}

TEST_F(OnlineTicketRequestStepsTest, ARequestThatCannotBeSealedIsNotSentAndFailsTheOperation) {
  MakeOperation(Bytes{1, 2, 3, 4});  // a key sealing refuses
  cp::ClearTicketValueIfOpened(kTicket);
  EXPECT_FALSE(ch::BeginTicketRequestMessage(kOp));
  EXPECT_EQ(ReadU32(kOp + kOpRequest), 0u);  // no stream to send
  EXPECT_EQ(ReadU32(kOp + kOpResult), 0x80010001u);
  EXPECT_EQ(ReadU32(kOp + kOpStep), 5u);
  EXPECT_EQ(callbacks_, std::vector<uint32_t>{kOp});
  FreeOperation();
}

TEST_F(OnlineTicketRequestStepsTest, FinishingChecksTheReceivedAnswerAgainstTheNonce) {
  struct Case {
    const char* name;
    uint32_t outcome;  // before the finish
    Bytes answer;
    uint32_t expected;
  };
  const uint32_t nonce = 0x01020304;
  auto block = [](uint32_t value) {
    Bytes out = Le32(4);
    const Bytes word = Le32(value);
    out.insert(out.end(), word.begin(), word.end());
    return out;
  };
  const std::vector<Case> cases{
      {"nonce + 1", kSucceeded, block(nonce + 1), kSucceeded},
      {"refusal", kSucceeded, block(0), 0x8005000A},
      {"nonce + 2", kSucceeded, block(nonce + 2), 0x8005000A},
      {"truncated", kSucceeded, Bytes{4, 0, 0, 0, 5}, 0x8005000A},
      {"count past the end", kSucceeded, Le32(0xFFFFFFFF), 0x8005000A},
      {"nothing received", kSucceeded, Bytes{}, 0x8005000A},
      {"a longer block led by nonce + 1", kSucceeded,
       Bytes{8, 0, 0, 0, 5, 3, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE}, kSucceeded},
      {"earlier failure kept", 0x80030064, block(nonce + 2), 0x80030064},
      {"earlier failure, right answer", 0x80030064, block(nonce + 1), 0x80030064},
  };
  for (const Case& c : cases) {
    callbacks_.clear();
    cr::AsyncOperationInit(kOp, 0);
    PlantU32(kOp + kOpCallback, kCallback);
    PlantU32(kOp + kOpResult, c.outcome);
    PlantU32(kOp + kOpNonce, nonce);
    MakeReceivedAnswer(c.answer);
    ch::FinishTicketRequest(kOp);
    EXPECT_EQ(ReadU32(kOp + kOpResult), c.expected) << c.name;
    EXPECT_EQ(ReadU32(kOp + kOpStep), 5u) << c.name;
    EXPECT_EQ(ReadU32(kOp + 28), 5u) << c.name;  // the operation finished
    EXPECT_EQ(callbacks_, std::vector<uint32_t>{kOp}) << c.name;
    fd::ResetHeldReference(kAnswer);
  }
}

TEST_F(OnlineTicketRequestStepsTest, FinishingReleasesThePendingObjectOnce) {
  cr::AsyncOperationInit(kOp, 0);
  PlantU32(kOp + kOpResult, 0x80030064);
  fd::RefCountedInit(kPending);
  fd::RefCountedAddRef(kPending);
  PlantU32(kOp + kOpPending, kPending);
  ch::FinishTicketRequest(kOp);
  EXPECT_EQ(ReadU32(kPending + 4), 1u);
  EXPECT_EQ(ReadU32(kOp + kOpPending), 0u);
  ch::FinishTicketRequest(kOp);  // none left: only the release is skipped
  EXPECT_EQ(ReadU32(kPending + 4), 1u);
  EXPECT_EQ(ReadU32(kOp + kOpStep), 5u);
}

TEST_F(OnlineTicketRequestStepsTest, FinishingWithoutAnAnswerStreamRefuses) {
  cr::AsyncOperationInit(kOp, 0);
  PlantU32(kOp + kOpCallback, kCallback);
  PlantU32(kOp + kOpResult, kSucceeded);
  PlantU32(kOp + kOpAnswer, 0);
  ch::FinishTicketRequest(kOp);
  EXPECT_EQ(ReadU32(kOp + kOpResult), 0x8005000Au);
  EXPECT_EQ(ReadU32(kOp + kOpStep), 5u);
  EXPECT_EQ(callbacks_, std::vector<uint32_t>{kOp});
}

TEST_F(OnlineTicketRequestStepsTest, ARequestWithoutAConnectionContextIsNotSent) {
  MakeOperation(kTicketKey);
  PlantU32(kOp + kOpContext, 0);
  EXPECT_FALSE(ch::BeginTicketRequestMessage(kOp));
  EXPECT_EQ(ReadU32(kOp + kOpRequest), 0u);
  EXPECT_EQ(ReadU32(kOp + kOpResult), 0x80010001u);
  EXPECT_EQ(ReadU32(kOp + kOpStep), 5u);
  EXPECT_EQ(callbacks_, std::vector<uint32_t>{kOp});
  FreeOperation();
}

TEST_F(OnlineTicketRequestStepsTest, AddressEntriesCopyTheirAddressAndTagAndFreeThemselves) {
  ch::ConstructAddressEntry(kEntry);
  EXPECT_EQ(ReadU32(kEntry), ch::AddressEntryTable());
  EXPECT_NE(ch::AddressEntryTable(), ch::AddressEntryBaseTable());
  EXPECT_EQ(ReadU32(ch::AddressEntryTable()), ch::kDeleteAddressEntryEntry.kAddress);
  EXPECT_EQ(ReadU32(ch::AddressEntryBaseTable()), ch::kDeleteAddressEntryEntry.kAddress);
  ch::DestroyAddressEntry(kEntry);
  EXPECT_EQ(ReadU32(kEntry), ch::AddressEntryBaseTable());

  // A source with an address text and a tag.
  const std::string text = "udp://address=10.0.0.5;port=80";
  PlantBytes(kAddressText, Bytes(text.begin(), text.end()));
  PlantU32(kAddressText + static_cast<uint32_t>(text.size()), 0);
  PlantU32(kEntry, ch::AddressEntryTable());
  cm::ConstructEndpointAddressFromText(kEntry + kEntryAddress, kAddressText);
  PlantU32(kEntry + kEntryTag, 0x5A5A1234);
  ch::ConstructAddressEntryCopy(kCopy, kEntry);
  EXPECT_EQ(ReadU32(kCopy), ch::AddressEntryTable());
  EXPECT_EQ(ReadU32(kCopy + kEntryTag), 0x5A5A1234u);
  const std::string source_text =
      vdk::guest::ReadString(cm::GetAddressText(kEntry + kEntryAddress), 256);
  EXPECT_NE(source_text.find("10.0.0.5"), std::string::npos);
  EXPECT_EQ(vdk::guest::ReadString(cm::GetAddressText(kCopy + kEntryAddress), 256), source_text);
  EXPECT_EQ(ch::ConstructAddressEntryInStorage(0, kEntry), 0u);

  // The deleting form frees an entry of the framework's allocator on flags bit 0 only.
  const size_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  const uint32_t entry = cr::FrameworkNew(84, cr::kNoSourceFile, 0);
  ASSERT_EQ(ch::ConstructAddressEntryInStorage(entry, kEntry), entry);
  EXPECT_EQ(ch::DeleteAddressEntry(entry, 1), entry);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live);
  ch::DeleteAddressEntry(kCopy, 0);
  ch::DestroyAddressEntry(kEntry);
}

TEST_F(OnlineTicketRequestStepsTest, HoldersDestroyTheirValueAndFreeThemselvesWithOperatorDelete) {
  const std::string text = "udp://address=10.0.0.5;port=80";
  PlantBytes(kAddressText, Bytes(text.begin(), text.end()));
  PlantU32(kAddressText + static_cast<uint32_t>(text.size()), 0);
  PlantU32(kEntry, ch::AddressEntryTable());
  cm::ConstructEndpointAddressFromText(kEntry + kEntryAddress, kAddressText);
  PlantU32(kEntry + kEntryTag, 7);
  // The first copy of an address takes storage that stays for later ones; count after it.
  ch::ConstructAddressEntryCopy(kCopy, kEntry);
  ch::DestroyAddressEntry(kCopy);
  const size_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  // The value after the holder's first two words.
  for (const uint32_t flags : {0u, 1u}) {
    const uint32_t entry_holder = vdk::crt::OperatorNew(ch::kHeldValueOffset + 84);
    const uint32_t address_holder = vdk::crt::OperatorNew(ch::kHeldValueOffset + 76);
    ASSERT_NE(entry_holder, 0u);
    ASSERT_NE(address_holder, 0u);
    ch::ConstructAddressEntryCopy(entry_holder + 8, kEntry);
    cm::ConstructEndpointAddressCopy(address_holder + 8, kEntry + kEntryAddress);
    EXPECT_EQ(ch::DeleteAddressEntryHolder(entry_holder, flags), entry_holder);
    EXPECT_EQ(ch::DeleteEndpointAddressHolder(address_holder, flags), address_holder);
    if (flags == 0) {
      EXPECT_EQ(ReadU32(entry_holder + 8), ch::AddressEntryBaseTable());
      vdk::crt::OperatorDelete(entry_holder);
      vdk::crt::OperatorDelete(address_holder);
    }
    EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live) << flags;
  }
  ch::DestroyAddressEntry(kEntry);
}

}  // namespace
