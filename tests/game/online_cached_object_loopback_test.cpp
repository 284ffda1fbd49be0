// The cached object fetch between two framework instances over the loopback transport: the
// protocol-10 proxy of the fetch (constructed with id 10, so a second instance of its class reads
// the protocol's replies in the calling instance's registry) bound to the pair's connection, the
// protocol's serving double on the other instance. A good reply decoded, cached and answered; the
// same key then answered from the cache with nothing sent; a reply whose byte count passes the
// 1,024-byte buffer refused by the reader (Succeeded, slot 0, nothing cached); a failure code
// (Failed with the default failure); a caller gone before the reply (nothing of it touched, the
// object cached all the same); another method's reply read through the same class; the serving
// double's record methods; and forged replies to the fetch's own call (refused) or to another call
// or protocol (not taken for it).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_loopback_pair.h"
#include "game/online_protocol10_server.h"
#include "game/online_service30_test_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/cached_object_proxy.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace conn = tavo::online::connections;
namespace rc = tavo::online::remote_calls;
namespace p10 = online_protocol10;

// Literal offsets: a call context's state (+12: 1 in progress, 2 succeeded, 3 failed) and its
// result code (+36); a pooled buffer object's count +4, data +8, size +12; the owner's 20 bytes.
constexpr uint32_t kState = 12, kCode = 36, kCallId = 48;
// The fetch task's request call (+112).
constexpr uint32_t kFetchRequestCall = 112;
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
      for (const uint32_t object : held_)
        on::foundation::RefCountedReleaseCall(object);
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
    In(kClient,
       [&] { issued = rc::IssueCachedObjectFetch(owner_, caller, kArgument, key, slot_); });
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
  // A fetch of `key` by a new caller, run until the caller ends: the caller (0 when it did not).
  uint32_t FetchToEnd(uint32_t key = kKey) {
    const uint32_t caller = Caller();
    if (!Fetch(caller, key) || !Run([&] { return Ended(caller); })) return 0;
    return caller;
  }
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

TEST_F(OnlineCachedObjectLoopbackTest,
       AFetchedObjectIsCachedAndTheSecondFetchIsAnsweredFromTheCache) {
  Store("twelve bytes");
  const uint32_t first = FetchToEnd();
  ASSERT_NE(first, 0u);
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
  const uint32_t second = FetchToEnd();
  ASSERT_NE(second, 0u);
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
  const uint32_t caller = FetchToEnd();
  ASSERT_NE(caller, 0u);
  EXPECT_EQ(protocol10_calls_[3], 1u);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(slot_), 0u);
  EXPECT_EQ(Cached(), 0u);
  // Nothing was cached: the next fetch asks again, and 1,024 bytes fill the buffer exactly.
  Store(std::string(1024, 'y'));
  const uint32_t again = FetchToEnd();
  ASSERT_NE(again, 0u);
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
    const uint32_t caller = FetchToEnd();
    ASSERT_NE(caller, 0u) << c.listed;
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
  for (uint32_t offset = 0; offset < 64; offset += 4)
    PlantU32(caller + offset, 0xA5A5A5A5);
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
  // The clone: a new proxy of the same class, given back by its deleting destructor (slot 0).
  In(kClient, [&] {
    const uint32_t clone = vdk::guest::CallMethod<uint32_t(uint32_t)>(21, proxy_);
    ASSERT_NE(clone, 0u);
    EXPECT_NE(clone, proxy_);
    EXPECT_NE(clone, registered);
    EXPECT_EQ(ReadU32(clone), rc::CachedObjectProxyTable());
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, clone, 1);
  });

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

TEST_F(OnlineCachedObjectLoopbackTest, TheServingDoubleAnswersTheRecordMethodsFromItsTables) {
  protocol10_records_["player"] = {0x00010001, 42, {'a', 'b', 'c'}, "answer text"};
  protocol10_held_answer_ =
      online_protocol10::StoredRecord{0x00010001, 9, {'h', 'e', 'l', 'd'}, ""};
  // Places of each call's out-values, each a block of its own size (a record is 164 bytes).
  const uint32_t p = Allocate(64);  // the first result +0, its value +12, the second result +32
  const uint32_t buffer = Allocate(20), record = Allocate(164), text = Allocate(4);
  const uint32_t name = Allocate(4), chars = Allocate(16);
  const uint32_t held_result = Allocate(12), held_value = Allocate(4), held_buffer = Allocate(20);
  const uint32_t held_record = Allocate(164), holder = Allocate(8);
  const uint32_t first = NewClientCall();
  const uint32_t unknown = NewClientCall();
  const uint32_t held = NewClientCall();
  In(kClient, [&] {
    on::protocol_types::InstallDefaultHolderFactory();
    on::shared_objects::PooledBufferCreate(buffer, 1024);
    cp::ConstructAddressPairRecord(record);
    on::strings::StringInitEmpty(text);
    on::strings::StringInitEmpty(name);
    PlantString(chars, "player");
    on::strings::StringAssignCStr(name, chars);
    EXPECT_TRUE(cp::CallGetRecordForName(proxy_, first, p, name, p + 12, buffer, record, text));
    on::strings::StringDestroy(name);
    on::strings::StringInitEmpty(name);
    PlantString(chars, "nobody");
    on::strings::StringAssignCStr(name, chars);
    EXPECT_TRUE(cp::CallGetRecordForName(proxy_, unknown, p + 32, name, 0, 0, 0, 0));
    on::shared_objects::PooledBufferCreate(held_buffer, 1024);
    cp::ConstructAddressPairRecord(held_record);
    on::protocol_types::ConstructOwningPointer(holder, s30::detail::MakeObject(0x77));
    EXPECT_TRUE(cp::CallGetRecordWithHolder(proxy_, held, held_result, holder, held_value,
                                            held_buffer, held_record));
  });
  ASSERT_TRUE(Drive([&] {
    return ReadU32(first + kState) != kInProgress && ReadU32(unknown + kState) != kInProgress &&
           ReadU32(held + kState) != kInProgress;
  }));
  EXPECT_EQ(protocol10_names_, (std::vector<std::string>{"player", "nobody"}));
  EXPECT_EQ(protocol10_calls_[1], 2u);
  EXPECT_EQ(protocol10_calls_[6], 1u);
  EXPECT_EQ(ReadU32(first + kState), kSucceeded);
  EXPECT_EQ(ReadU32(p), 0x00010001u);
  EXPECT_EQ(ReadU32(p + 12), 42u);
  EXPECT_EQ(ReadString(ReadU32(buffer + 8), ReadU32(buffer + 12)), "abc");
  EXPECT_EQ(ReadString(ReadU32(text)), "answer text");
  EXPECT_EQ(ReadU32(unknown + kState), kSucceeded);
  EXPECT_EQ(ReadU32(p + 32), 0x80010001u);
  EXPECT_EQ(ReadU32(held + kState), kSucceeded);
  EXPECT_EQ(ReadU32(held_result), 0x00010001u);
  EXPECT_EQ(ReadU32(held_value), 9u);
  EXPECT_EQ(ReadString(ReadU32(held_buffer + 8), ReadU32(held_buffer + 12)), "held");
  In(kClient, [&] {
    on::shared_objects::PooledBufferDestroy(buffer);
    on::shared_objects::PooledBufferDestroy(held_buffer);
    cp::DestroyAddressPairRecord(record);
    cp::DestroyAddressPairRecord(held_record);
    on::strings::StringDestroy(text);
    on::strings::StringDestroy(name);
    on::protocol_types::DestroyOwningPointer(holder);
  });
}

// Forged replies the serving side sends ahead of the real one: those for the fetch's call that do
// not read whole are refused (Succeeded, slot 0, nothing cached); those for another call id or
// another protocol are not taken for it (the real reply answers).
TEST_F(OnlineCachedObjectLoopbackTest, ForgedRepliesAreRefusedOrNotTakenForTheFetch) {
  using Bytes = std::vector<uint8_t>;
  const auto le32 = [](uint32_t v) {
    return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* name;
    uint8_t header;    // the protocol's reply header byte (0x0A for protocol 10)
    uint32_t id_skew;  // added to the fetch call's id
    Bytes body;        // after the status byte and the call id
    bool taken;        // refused for the fetch (else the real reply answers)
  };
  const std::vector<Case> cases = {
      {"count past the bytes", 0x0A, 0, join({le32(0x8003), le32(0x00010001), le32(10), {1, 2, 3}}),
       true},
      {"count 0xFFFFFFFF", 0x0A, 0, join({le32(0x8003), le32(0x00010001), le32(0xFFFFFFFF), {1}}),
       true},
      {"count past the buffer", 0x0A, 0,
       join({le32(0x8003), le32(0x00010001), le32(1025), Bytes(1025, 0x41)}), true},
      {"no count", 0x0A, 0, join({le32(0x8003), le32(0x00010001)}), true},
      {"only the number", 0x0A, 0, le32(0x8003), true},
      // Method 1's reader would store its value into the fetch's buffer header.
      {"method 1's number", 0x0A, 0, join({le32(0x8001), le32(0x00010001), le32(7)}), true},
      {"another call id", 0x0A, 100, join({le32(0x8003), le32(0x00010001), le32(2), {'x', 'y'}}),
       false},
      {"another protocol", 0x0B, 0, join({le32(0x8003), le32(0x00010001), le32(2), {'x', 'y'}}),
       false},
  };
  uint32_t key = 0x100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++key;
    protocol10_objects_[{kArgument, key}] = {p10::kServedSuccess, {'r', 'e', 'a', 'l'}};
    PlantU32(slot_, kUntouched);
    const uint32_t caller = Caller();
    ASSERT_TRUE(Fetch(caller, key));
    In(kClient, [&] { conn::RunScheduler(rc::GetFrameworkCore(), -1, 0); });
    const uint32_t id = ReadU32(caller + kCallId) + 1;
    uint32_t request = 0;
    In(kClient, [&] { request = rc::FindPendingCallContext(id); });
    ASSERT_NE(request, 0u);
    ASSERT_EQ(ReadU32(request - kFetchRequestCall), rc::CachedObjectFetchTaskTable());
    ASSERT_EQ(SendMessage(kServer, server_connection_,
                          join({{c.header, 0x01}, le32(id + c.id_skew), c.body})),
              0x00010001u);
    ASSERT_TRUE(Run([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
    if (c.taken) {
      EXPECT_EQ(ReadU32(slot_), 0u);
      EXPECT_EQ(Cached(key), 0u);
    } else {
      const uint32_t object = ReadU32(slot_);
      ASSERT_NE(object, 0u);
      held_.push_back(object);
      EXPECT_EQ(ObjectBytes(object), "real");
    }
    // The serving side answered every request; nothing is left in flight.
    ASSERT_TRUE(Drive([&] { return protocol10_pairs_.size() == size_t(key - 0x100); }));
  }
}

}  // namespace
