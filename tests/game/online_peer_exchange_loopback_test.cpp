// A query task's exchange over the loopback transport: the serving instance answers the data
// protocol's query (protocol 10, method 1) with the server's reply word and a framed exchange reply
// in the reply buffer; the calling instance's query task sends the call through the real proxy,
// reads the reply through the link's exchange member and files the entry it carries. A short
// reply, a forged number and a reply naming another peer end the caller Succeeded with 0x8003006A
// and file nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_loopback_pair.h"
#include "game/online_peer_exchange_frames.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace peer_exchange_loopback_test {

namespace cp = tavo::online::client_proxies;
namespace conn = tavo::online::connections;
namespace fn = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace rt = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;

namespace frames = peer_exchange_frames;
using frames::Bytes;

// Literal offsets: a call context's state +12 (1 in progress, 2 succeeded) and result +36; an
// entry's word +8, number +12, key +16; a pooled buffer's data +8 and size +12.
constexpr uint32_t kCtxState = 12, kCtxResult = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2;
constexpr uint32_t kEntryWord = 8, kEntryNumber = 12, kEntryKey = 16;
constexpr uint32_t kProxySize = 60;

constexpr char kPassword[] = "loopback-password";
constexpr uint32_t kSource = 2;  // the server's reply word
constexpr uint64_t kPeer = 0x0A0B0C0D01020304ull;

constexpr uint32_t kServeQuery =
    rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 12);
constexpr auto kServerSlots = cp::ServingEndpointSlots(
    cp::kDeletePeerProtocolClientEntry.kAddress, cp::kDispatchNamedBufferCallEntry.kAddress,
    std::array<uint32_t, 6>{kServeQuery, 0, 0, 0, 0, 0});
constinit const fn::FrameworkClass kServerClass{"TestExchangeServer", kServerSlots};

Bytes ExchangeKey() { return frames::ExchangeKey(kPassword, kSource); }
Bytes EntryKey() {
  Bytes key;
  for (uint8_t i = 0; i < 16; ++i) key.push_back(static_cast<uint8_t>(0x30 + i));
  return key;
}
Bytes Frame(uint64_t peer, uint32_t number) {
  return frames::Frame(ExchangeKey(), peer, frames::Body(EntryKey(), number, {}));
}

class OnlinePeerExchangeLoopbackTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    // The serving side's query: success, the reply word, the framed reply in the buffer.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kServeQuery, [this](uint32_t result, uint32_t, uint32_t, uint32_t value, uint32_t buffer,
                            uint32_t, uint32_t) {
          PlantU32(result, 0x00010001);
          PlantU32(value, kSource);
          if (!server_reply_.empty()) {
            PlantBytes(server_scratch_, server_reply_);
            so::PooledBufferWrite(buffer, server_scratch_,
                                  static_cast<uint32_t>(server_reply_.size()), 0xFFFFFFFF);
          }
          ++served_;
        });
    ASSERT_NE(ConnectPair().first, 0u);
    server_scratch_ = Allocate(1024);
    ASSERT_NE(ServeEndpoint(10, kServerClass.Table()), 0u);
    In(kClient, [&] {
      proxy_ = rt::FrameworkNew(kProxySize, rt::kNoSourceFile, 0);
      cp::ConstructServiceProxy(proxy_, 0, cp::ServiceProxyClass::kNamedBufferService);
    });
    RegisterClient(proxy_, 10);
    BindToPair(proxy_);
    // The link, a timed service client's record holding it, its reply container, the caller's
    // places (result +0, slot A +16, the address pair record +32 (164 bytes), the text +224, the
    // account name +228), the texts.
    service_ = Allocate(64);
    container_ = Allocate(8);
    places_ = Allocate(256);
    texts_ = Allocate(64);
    caller_ = Allocate(sizeof(conn::CallContextRecord));
    In(kClient, [&] {
      link_ = rt::FrameworkNew(36, rt::kNoSourceFile, 0);
      rc::ConstructPeerLink(link_, 0, 0);
      PlantU32(service_ + 0, rc::TimedServiceClientTable());
      PlantU32(service_ + 4, 1);
      PlantU32(service_ + 8, link_);
      PlantU32(service_ + 16, proxy_);
      PlantU32(container_ + 4, service_);
      cp::ConstructAddressPairRecord(places_ + 32);
      st::StringInitEmpty(places_ + 224);
      PlantString(texts_, kPassword);
      PlantString(texts_ + 32, "player-one");
      st::StringFromCString(places_ + 228, texts_ + 32);
      conn::ConstructCallContext(caller_);
    });
  }
  void TearDown() override {
    In(kClient, [&] {
      fn::RefCountedReleaseCall(link_);
      cp::DestroyAddressPairRecord(places_ + 32);
      st::StringDestroy(places_ + 224);
      st::StringDestroy(places_ + 228);
      conn::DestroyCallContext(caller_);
    });
    OnlineLoopbackPairTest::TearDown();
  }

  // One query task run to its end on the calling side, its reply tasks after it.
  void Query() {
    In(kClient, [&] {
      conn::ResetCallContext(caller_);
      ASSERT_TRUE(rc::StartQueryTask(container_, caller_, places_, places_ + 228, texts_,
                                     places_ + 16, places_ + 32, places_ + 224, 0));
    });
    ASSERT_TRUE(Drive([&] {
      bool ended = false;
      In(kClient, [&] {
        conn::RunReadyJobs(rc::GetFrameworkCore(), 0, 0);
        ended = ReadU32(caller_ + kCtxState) != kInProgress;
      });
      return ended;
    }));
    In(kClient, [&] {
      for (int i = 0; i < 4; ++i) conn::RunReadyJobs(rc::GetFrameworkCore(), 0, 0);
    });
  }
  uint32_t Entry(uint32_t number) {
    return rc::PeerKeyMapFind(rc::PeerExchangeKeyMap(link_), number);
  }

  Bytes server_reply_;
  uint32_t server_scratch_ = 0;
  uint32_t served_ = 0;
  uint32_t proxy_ = 0;
  uint32_t link_ = 0;
  uint32_t service_ = 0, container_ = 0, places_ = 0, texts_ = 0, caller_ = 0;
};

TEST_F(OnlinePeerExchangeLoopbackTest, TheQuerysExchangeReplyIsReadThroughTheLinksMember) {
  server_reply_ = Frame(kPeer, 21);
  Query();
  EXPECT_EQ(served_, 1u);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x00010001u);
  EXPECT_EQ(ReadU32(places_ + 16), kSource);
  const uint32_t member = rc::FindPeerExchangeMember(link_);
  uint64_t id = 0;
  ASSERT_TRUE(rc::PeerExchangeId(member, &id));
  EXPECT_EQ(id, kPeer);
  const uint32_t entry = Entry(21);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadU32(entry + kEntryWord), kSource);
  EXPECT_EQ(ReadU32(entry + kEntryNumber), 21u);
  EXPECT_EQ(ReadBytes(entry + kEntryKey, 16), EntryKey());

  // Then replies that do not read, each over the same link.
  Bytes forged = Frame(kPeer, 22);
  forged[12 + 16] ^= 0x03;  // the number 22 made 21, the code left
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"short", Bytes(server_reply_.begin(), server_reply_.begin() + 30)},
      {"forged number", forged},
      {"another peer", Frame(kPeer ^ 1, 23)},
      {"no reply bytes", {}},
  };
  for (const auto& [name, reply] : bad) {
    SCOPED_TRACE(name);
    server_reply_ = reply;
    PlantU32(places_, 0);
    Query();
    EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
    EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8003006Au);
    EXPECT_EQ(ReadU32(places_), 0x80030065u);
    EXPECT_EQ(Entry(22), 0u);
    EXPECT_EQ(Entry(23), 0u);
    EXPECT_EQ(Entry(21), entry);  // the first entry stays
  }
  EXPECT_EQ(served_, 5u);
}

}  // namespace peer_exchange_loopback_test
