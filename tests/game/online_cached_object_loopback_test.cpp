// The cached object fetch between two framework instances over the loopback transport: the
// protocol-10 proxy of the fetch (constructed with id 10, so a second instance of its class reads
// the protocol's replies in the calling instance's registry) bound to the pair's connection, the
// protocol's serving double on the other instance. A good reply decoded, cached and answered; the
// same key then answered from the cache with nothing sent; a reply whose byte count passes the
// 1,024-byte buffer refused by the reader (Succeeded, slot 0, nothing cached); a failure code
// (Failed with the default failure); a caller gone before the reply (nothing of it touched, the
// object cached all the same); and another method's reply read through the same class.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_loopback_pair.h"
#include "game/online_protocol10_server.h"
#include "online/client_proxies/client_call.h"
#include "online/client_proxies/endpoint_object_methods.h"
#include "online/client_proxies/named_buffer_service.h"
#include "online/connections/call_context.h"
#include "online/connections/framework_core.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/cached_object_proxy.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/singleton_access.h"
#include "online/strings/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace conn = tavo::online::connections;
namespace rc = tavo::online::remote_calls;
namespace p10 = online_protocol10;

// Literal offsets: a call context's state (+12: 1 in progress, 2 succeeded, 3 failed) and its
// result code (+36); a pooled buffer object's count +4, data +8, size +12; the owner's 20 bytes.
constexpr uint32_t kState = 12, kCode = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kObjectCount = 4, kObjectData = 8, kObjectSize = 12;
constexpr uint32_t kOwnerSize = 20;
constexpr uint32_t kArgument = 0xA1, kKey = 0x0B;
constexpr uint32_t kUntouched = 0x5A5A5A5A;

class OnlineCachedObjectLoopbackTest : public Protocol10ServerTest<OnlineLoopbackPairTest> {
 protected:
  void SetUp() override {
    Protocol10ServerTest<OnlineLoopbackPairTest>::SetUp();
    InstallProtocol10Server();
    ASSERT_NE(ConnectPair().first, 0u);
    ASSERT_NE(ServeEndpoint(10, p10::kProtocol10ServerClass.Table()), 0u);
    In(kClient, [&] {
      proxy_ = rc::NewCachedObjectProxy(10);
      owner_ = Allocate(kOwnerSize);
      rc::ConstructCachedObjectOwner(owner_, 0, proxy_);
    });
    ASSERT_NE(proxy_, 0u);
    BindToPair(proxy_);
    slot_ = Allocate(4);
    PlantU32(slot_, kUntouched);
  }
  void TearDown() override {
    In(kClient, [&] {
      for (const uint32_t object : held_) on::foundation::RefCountedReleaseCall(object);
      rc::DestroyCachedObjectOwner(owner_);
      for (const uint32_t caller : callers_) {
        if (ReadU32(caller + kState) == kInProgress) conn::MarkCallFailed(caller, caller + kCode);
        conn::DestroyCallContext(caller);
      }
      if (proxy_ != 0) cp::DeleteServiceProtocolClient(proxy_, 1);
    });
    Protocol10ServerTest<OnlineLoopbackPairTest>::TearDown();
  }

  uint32_t Caller() {
    const uint32_t caller = Allocate(sizeof(conn::CallContextRecord));
    In(kClient, [&] { conn::ConstructCallContext(caller); });
    callers_.push_back(caller);
    return caller;
  }
  bool Fetch(uint32_t caller, uint32_t key = kKey) {
    bool issued = false;
    In(kClient, [&] { issued = rc::IssueCachedObjectFetch(owner_, caller, kArgument, key, slot_); });
    return issued;
  }
  // Rounds of the pair with the client's scheduler run once each, until `done`.
  bool Run(const std::function<bool()>& done) {
    return Drive([&] {
      In(kClient, [&] { conn::RunScheduler(rc::GetFrameworkCore(), -1, 0); });
      return done();
    });
  }
  bool Ended(uint32_t caller) { return ReadU32(caller + kState) != kInProgress; }
  std::string ObjectBytes(uint32_t object) {
    return ReadString(ReadU32(object + kObjectData), ReadU32(object + kObjectSize));
  }
  uint32_t Cached(uint32_t key = kKey) {
    uint32_t object = 0;
    In(kClient, [&] { object = rc::FindCachedObject(owner_, key); });
    return object;
  }
  void Store(const std::string& text, uint32_t code = p10::kServedSuccess) {
    protocol10_objects_[{kArgument, kKey}] = {code, std::vector<uint8_t>(text.begin(), text.end())};
  }

  uint32_t proxy_ = 0;
  uint32_t owner_ = 0;
  uint32_t slot_ = 0;
  std::vector<uint32_t> callers_;
  std::vector<uint32_t> held_;
};

TEST_F(OnlineCachedObjectLoopbackTest, AFetchedObjectIsCachedAndTheSecondFetchIsAnsweredFromTheCache) {
  Store("twelve bytes");
  const uint32_t first = Caller();
  ASSERT_TRUE(Fetch(first));
  ASSERT_TRUE(Run([&] { return Ended(first); }));
  EXPECT_EQ(ReadU32(first + kState), kSucceeded);
  EXPECT_EQ(ReadU32(first + kCode), 0x00010001u);
  // The serving side was asked once, with the argument and the key.
  EXPECT_EQ(protocol10_calls_[3], 1u);
  ASSERT_EQ(protocol10_pairs_.size(), 1u);
  EXPECT_EQ(protocol10_pairs_[0], std::make_pair(kArgument, kKey));
  const uint32_t object = ReadU32(slot_);
  ASSERT_NE(object, 0u);
  held_.push_back(object);
  EXPECT_EQ(ObjectBytes(object), "twelve bytes");
  // The cache's reference and the caller's.
  EXPECT_EQ(Cached(), object);
  EXPECT_EQ(ReadU32(object + kObjectCount), 2u);
  const uint32_t received = ReceivedMessages(kServer, 10);

  PlantU32(slot_, kUntouched);
  const uint32_t second = Caller();
  ASSERT_TRUE(Fetch(second));
  ASSERT_TRUE(Run([&] { return Ended(second); }));
  EXPECT_EQ(ReadU32(second + kState), kSucceeded);
  EXPECT_EQ(ReadU32(second + kCode), 0x00010001u);
  EXPECT_EQ(ReadU32(slot_), object);
  held_.push_back(object);
  EXPECT_EQ(ReadU32(object + kObjectCount), 3u);
  // Nothing went out the second time.
  EXPECT_EQ(ReceivedMessages(kServer, 10), received);
  EXPECT_EQ(protocol10_calls_[3], 1u);
}

TEST_F(OnlineCachedObjectLoopbackTest, AReplyTheReaderRefusesEndsTheCallerSucceededWithNoObject) {
  // 1,025 bytes: one past the fetch's buffer.
  Store(std::string(1025, 'x'));
  const uint32_t caller = Caller();
  ASSERT_TRUE(Fetch(caller));
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(protocol10_calls_[3], 1u);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(slot_), 0u);
  EXPECT_EQ(Cached(), 0u);
  // Nothing was cached: the next fetch asks again, and 1,024 bytes fill the buffer exactly.
  Store(std::string(1024, 'y'));
  const uint32_t again = Caller();
  ASSERT_TRUE(Fetch(again));
  ASSERT_TRUE(Run([&] { return Ended(again); }));
  EXPECT_EQ(protocol10_calls_[3], 2u);
  EXPECT_EQ(ReadU32(again + kState), kSucceeded);
  const uint32_t object = ReadU32(slot_);
  ASSERT_NE(object, 0u);
  held_.push_back(object);
  EXPECT_EQ(ObjectBytes(object), std::string(1024, 'y'));
}

TEST_F(OnlineCachedObjectLoopbackTest, AFailureCodeOrAnUnknownPairEndsTheCallerFailed) {
  struct Case {
    bool listed;
    uint32_t code;
  };
  for (const Case c : {Case{true, 0x80030001u}, Case{false, 0}}) {
    protocol10_objects_.clear();
    if (c.listed) Store("bytes", c.code);
    PlantU32(slot_, kUntouched);
    const uint32_t caller = Caller();
    ASSERT_TRUE(Fetch(caller));
    ASSERT_TRUE(Run([&] { return Ended(caller); })) << c.listed;
    EXPECT_EQ(ReadU32(caller + kState), kFailed) << c.listed;
    EXPECT_EQ(ReadU32(caller + kCode), 0x80010001u) << c.listed;
    EXPECT_EQ(ReadU32(slot_), 0u) << c.listed;
    EXPECT_EQ(Cached(), 0u) << c.listed;
  }
  EXPECT_EQ(protocol10_calls_[3], 2u);
}

TEST_F(OnlineCachedObjectLoopbackTest, ACallerGoneBeforeTheReplyIsLeftAloneAndTheObjectIsCached) {
  Store("kept");
  const uint32_t caller = Caller();
  ASSERT_TRUE(Fetch(caller));
  // The request is out: the caller goes, and its memory and slot hold something else.
  ASSERT_TRUE(Run([&] { return protocol10_calls_[3] == 1; }));
  callers_.pop_back();
  In(kClient, [&] { conn::DestroyCallContext(caller); });
  for (uint32_t offset = 0; offset < 64; offset += 4) PlantU32(caller + offset, 0xA5A5A5A5);
  PlantU32(slot_, 0xA5A5A5A5);
  ASSERT_TRUE(Run([&] { return Cached() != 0; }));
  for (uint32_t offset = 0; offset < 64; offset += 4)
    EXPECT_EQ(ReadU32(caller + offset), 0xA5A5A5A5u) << offset;
  EXPECT_EQ(ReadU32(slot_), 0xA5A5A5A5u);
  const uint32_t object = Cached();
  EXPECT_EQ(ObjectBytes(object), "kept");
  EXPECT_EQ(ReadU32(object + kObjectCount), 1u);
}

TEST_F(OnlineCachedObjectLoopbackTest, TheProxyRegistersItsClassAndReadsTheProtocolsOtherReplies) {
  uint32_t registered = 0;
  In(kClient, [&] { registered = rc::FindProtocolInRegistry(sides_[kClient].registry, 10, 0); });
  ASSERT_NE(registered, 0u);
  EXPECT_NE(registered, proxy_);
  EXPECT_EQ(ReadU32(registered), rc::CachedObjectProxyTable());
  EXPECT_EQ(ReadU32(proxy_), rc::CachedObjectProxyTable());
  // Slot 22 is the fetch's reader, slot 21 the clone.
  EXPECT_EQ(ReadU32(rc::CachedObjectProxyTable() + 4 * 22),
            rc::kCachedObjectReplyReaderEntry.kAddress);
  EXPECT_EQ(ReadU32(rc::CachedObjectProxyTable() + 4 * 21),
            rc::kCloneCachedObjectProxyEntry.kAddress);

  // Method 4 through the same proxy: its reply (0x8004, the id) read by the named-buffer reader.
  protocol10_ids_["abc"] = 0x0BADF00D;
  const uint32_t places = Allocate(16);
  const uint32_t call = NewClientCall();
  In(kClient, [&] {
    on::strings::StringInitEmpty(places + 4);
    PlantString(places + 8, "abc");
    on::strings::StringAssignCStr(places + 4, places + 8);
    EXPECT_TRUE(cp::CallGetIdForName(proxy_, call, places, places + 4));
  });
  ASSERT_TRUE(Drive([&] { return ReadU32(call + kState) != kInProgress; }));
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ReadU32(places), 0x0BADF00Du);
  EXPECT_EQ(protocol10_calls_[4], 1u);
  In(kClient, [&] { on::strings::StringDestroy(places + 4); });
}

}  // namespace
