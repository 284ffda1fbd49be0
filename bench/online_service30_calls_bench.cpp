// Calls of five methods of the thirty-method service by local delivery, ratio in one run: each
// call's request built by the client (method word, parameters), served on the serving endpoint of
// the same process (the parameters read, the operation run, the reply body written) and the reply
// read into the call's out-parameters before the call ends Succeeded:
//  - method 5: a u32 in, a bool back;
//  - method 24: three strings in, nothing back;
//  - method 9: a u32 in, a bool and an object back (the holder factory's form);
//  - method 10: a list of 1,000 u32 in, a bool and an object list back;
//  - method 7: nothing in, a result code and the nine-field record back.
// The guest calls go through the service's call wrappers (CallMethodN), its dispatcher and
// handlers on a service whose five operations are this file's, and its client's reply dispatch;
// objects through a holder factory double whose object form is a u32 id.
// Against the same encoding on native-endian host buffers (host_call_messages.h: a byte vector
// made for each message, the serving handler found in a map by protocol id, the pending call in a
// hash map under a mutex), lists as doubly-linked lists as the framework's are, objects and
// strings on the host heap.
// - Service30CallsVsHostBuffers: 200 rounds of the five calls per pass on each side.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "host_call_messages.h"
#include "online/call_handlers/call_handlers_value_methods.h"
#include "online/call_handlers/call_handlers_value_records.h"
#include "online/call_handlers/method7_records.h"
#include "online/client_proxies/call_framing.h"
#include "online/client_proxies/call_values.h"
#include "online/client_proxies/client_call.h"
#include "online/client_proxies/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/protocol_endpoints.h"
#include "online/client_proxies/protocol_host_tables.h"
#include "online/client_proxies/small_protocol_dispatch.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/field_codecs.h"
#include "online/protocol_types/holder_factory.h"
#include "online/protocol_types/id_records.h"
#include "online/protocol_types/owning_pointer.h"
#include "online/protocol_types/string_fields.h"
#include "online/remote_calls/service30_lists.h"
#include "online/remote_calls/service30_call_wrappers.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_methods.h"
#include "online/remote_calls/service30_reply_dispatch.h"
#include "online/serialisation/message_stream.h"
#include "online/serialisation/stream_values.h"
#include "online/strings/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/strings_text_records.h"
#include "online_root_bench.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;
using tavo::bench::Get;
using tavo::bench::Put;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint32_t kRounds = 200;
constexpr uint16_t kProtocol = 301;
constexpr uint32_t kListValues = 1000;
constexpr uint32_t kSuccess = 0x00010001;
// The texts: method 24's three parameters and the record's four texts.
constexpr const char* kTexts[7] = {"player one", "lobby", "a longer third parameter",
                                   "first", "second", "third", "fourth"};

// The service's five operations and the holder factory's write and read: entries the parameter
// classes' run leaves to doubles. An operation's arity is its method's (a result's place first
// for kind R, then the service, its in-values and its out-values).
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(56),
                                   bool(uint32_t service, uint32_t value)>
    kBenchMethod5Entry;
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(57),
                                   void(uint32_t service, uint32_t a, uint32_t b, uint32_t c)>
    kBenchMethod24Entry;
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(58),
                                   bool(uint32_t service, uint32_t value, uint32_t out)>
    kBenchMethod9Entry;
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(59),
                                   bool(uint32_t service, uint32_t list, uint32_t out)>
    kBenchMethod10Entry;
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(60),
                                   void(uint32_t result, uint32_t service, uint32_t out)>
    kBenchMethod7Entry;
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(61),
                                   void(uint32_t, uint32_t, uint32_t)>
    kBenchFactoryWriteEntry;
inline constexpr vdk::guest::Entry<ch::kValueMethods.Address(62),
                                   void(uint32_t, uint32_t, uint32_t)>
    kBenchFactoryReadEntry;

// The guest texts (planted once).
uint32_t g_texts[7] = {};
// Method 24's operation counts the characters it was given.
uint64_t g_characters = 0;

// --- The guest side ------------------------------------------------------------------------

// The factory's object: an id record, written as the low word of its id (0 for none).
uint32_t NewObject(uint32_t id) {
  const uint32_t object = on::core_runtime::FrameworkNew(16, 0, 0);
  if (object == 0) return 0;
  pt::ConstructIdValue(object);
  Put(object + 12, id);
  return object;
}
uint32_t ObjectId(uint32_t object) {
  return object == 0 ? 0 : Get(object + 12);
}
void BenchFactoryWrite(uint32_t, uint32_t message, uint32_t object) {
  StackLocal<vdk::be_u32> word;
  *word = ObjectId(object);
  ser::StreamWrite(message, word.address(), 4, 1);
}
VDK_GUEST_FUNCTION(kBenchFactoryWriteEntry, BenchFactoryWrite);
void BenchFactoryRead(uint32_t, uint32_t message, uint32_t out) {
  StackLocal<vdk::be_u32> word;
  *word = 0;
  Put(out, 0);
  if (pt::ReadU32Array(message, word.address(), 1) && *word != 0) Put(out, NewObject(*word));
}
VDK_GUEST_FUNCTION(kBenchFactoryReadEntry, BenchFactoryRead);

uint32_t StringLength(uint32_t string) {
  const uint32_t chars = Get(string);
  return chars == 0 ? 0 : static_cast<uint32_t>(std::strlen(
                              reinterpret_cast<const char*>(vdk::guest::HostOf(chars))));
}

// The sum of a u32 list's values, walking its nodes (next +0, value +8).
uint32_t ListSum(uint32_t list) {
  const uint32_t head = At<str::LinkedList>(list).head;
  uint32_t sum = 0;
  for (uint32_t node = Get(head); node != head && node != 0; node = Get(node)) {
    sum += Get(node + str::kListElement);
  }
  return sum;
}

// Method 5: whether the value is odd.
bool BenchMethod5(uint32_t, uint32_t value) {
  return (Get(value) & 1) != 0;
}
VDK_GUEST_FUNCTION(kBenchMethod5Entry, BenchMethod5);
// Method 24: the three texts' characters counted.
void BenchMethod24(uint32_t, uint32_t a, uint32_t b, uint32_t c) {
  g_characters += StringLength(a) + StringLength(b) + StringLength(c);
}
VDK_GUEST_FUNCTION(kBenchMethod24Entry, BenchMethod24);
// Method 9: an object holding the value.
bool BenchMethod9(uint32_t, uint32_t value, uint32_t out) {
  StackLocal<pt::OwningPointerRecord> made;
  pt::ConstructOwningPointer(made.address(), NewObject(Get(value)));
  pt::OwningPointerTake(out, made.address());
  pt::DestroyOwningPointer(made.address());
  return true;
}
VDK_GUEST_FUNCTION(kBenchMethod9Entry, BenchMethod9);
// Method 10: one object holding the values' sum.
bool BenchMethod10(uint32_t, uint32_t list, uint32_t out) {
  rc::AppendToHolderList(out, NewObject(ListSum(list)));
  return true;
}
VDK_GUEST_FUNCTION(kBenchMethod10Entry, BenchMethod10);
// Method 7: success and the record filled.
void BenchMethod7(uint32_t result, uint32_t, uint32_t out) {
  on::foundation::StoreResult(result, kSuccess);
  ch::Method7Record& fields = At<ch::Method7Record>(out);
  fields.first_number = 7;
  fields.second_number = 8;
  fields.first_value = 1;
  fields.second_value = 2;
  fields.third_value = 3;
  str::StringAssignCStr(out + offsetof(ch::Method7Record, first_text), g_texts[3]);
  str::StringAssignCStr(out + offsetof(ch::Method7Record, second_text), g_texts[4]);
  str::StringAssignCStr(out + offsetof(ch::Method7Record, third_text), g_texts[5]);
  str::StringAssignCStr(out + offsetof(ch::Method7Record, fourth_text), g_texts[6]);
}
VDK_GUEST_FUNCTION(kBenchMethod7Entry, BenchMethod7);

// --- The host side: the same bytes on host buffers (host_call_messages.h) ------------------

using tavo::bench::host_calls::Bytes;
using tavo::bench::host_calls::GetLe;
using tavo::bench::host_calls::GetLe32;
using tavo::bench::host_calls::GetString;
using tavo::bench::host_calls::LocalCallPath;
using tavo::bench::host_calls::PutLe;
using tavo::bench::host_calls::PutLe32;
using tavo::bench::host_calls::PutString;

struct HostObject {
  uint32_t id;
};
using HostHolder = std::unique_ptr<HostObject>;
void PutObject(Bytes& bytes, const HostHolder& object) {
  PutLe32(bytes, object ? object->id : 0);
}
HostHolder GetObject(const uint8_t*& at) {
  const uint32_t id = GetLe32(at);
  return id == 0 ? nullptr : std::make_unique<HostObject>(HostObject{id});
}
struct HostRecord {
  uint32_t first_number = 0;
  std::string first_text;
  uint32_t second_number = 0;
  std::string second_text;
  uint64_t first_value = 0;
  uint64_t second_value = 0;
  std::string third_text;
  uint64_t third_value = 0;
  std::string fourth_text;
};

// A call's out-values (those of the method it is a call of).
struct HostOuts {
  bool flag = false;
  uint32_t result = 0;
  HostHolder object;
  std::list<HostHolder> objects;
  HostRecord record;
};
struct HostCall {
  uint32_t state = 0;
  uint32_t id = 0;
  HostOuts* outs = nullptr;

  void ReadReply(const uint8_t*& at) {
    HostOuts& o = *outs;
    switch (GetLe32(at)) {
      case cp::ReplyNumber(5):
        o.flag = *at++ != 0;
        break;
      case cp::ReplyNumber(9):
        o.flag = *at++ != 0;
        o.object = GetObject(at);
        break;
      case cp::ReplyNumber(10): {
        o.flag = *at++ != 0;
        o.objects.clear();
        const uint32_t count = GetLe32(at);
        for (uint32_t i = 0; i < count; ++i) o.objects.push_back(GetObject(at));
        break;
      }
      case cp::ReplyNumber(7): {
        o.result = GetLe32(at);
        HostRecord& record = o.record;
        record.first_number = GetLe32(at);
        record.first_text = GetString(at);
        record.second_number = GetLe32(at);
        record.second_text = GetString(at);
        record.first_value = GetLe(at, 8);
        record.second_value = GetLe(at, 8);
        record.third_text = GetString(at);
        record.third_value = GetLe(at, 8);
        record.fourth_text = GetString(at);
        break;
      }
      default:
        break;
    }
  }
};

uint64_t g_host_characters = 0;

void HostServe(const uint8_t*& at, Bytes& body) {
  const uint32_t method = GetLe32(at) & 0xFFFF;
  switch (method) {
    case 5: {
      const uint32_t x = GetLe32(at);
      PutLe32(body, cp::ReplyNumber(5));
      body.push_back((x & 1) != 0 ? 1 : 0);
      break;
    }
    case 24: {
      std::string texts[3];
      for (std::string& text : texts) text = GetString(at);
      for (const std::string& text : texts) g_host_characters += text.size();
      PutLe32(body, cp::ReplyNumber(24));
      break;
    }
    case 9: {
      const HostHolder object = std::make_unique<HostObject>(HostObject{GetLe32(at)});
      PutLe32(body, cp::ReplyNumber(9));
      body.push_back(1);
      PutObject(body, object);
      break;
    }
    case 10: {
      std::list<uint32_t> values;
      const uint32_t count = GetLe32(at);
      for (uint32_t i = 0; i < count; ++i) values.push_back(GetLe32(at));
      uint32_t sum = 0;
      for (const uint32_t value : values) sum += value;
      std::list<HostHolder> objects;
      objects.push_back(std::make_unique<HostObject>(HostObject{sum}));
      PutLe32(body, cp::ReplyNumber(10));
      body.push_back(1);
      PutLe32(body, static_cast<uint32_t>(objects.size()));
      for (const HostHolder& object : objects) PutObject(body, object);
      break;
    }
    case 7: {
      const HostRecord record{7, kTexts[3], 8, kTexts[4], 1, 2, kTexts[5], 3, kTexts[6]};
      PutLe32(body, cp::ReplyNumber(7));
      PutLe32(body, kSuccess);
      PutLe32(body, record.first_number);
      PutString(body, record.first_text);
      PutLe32(body, record.second_number);
      PutString(body, record.second_text);
      PutLe(body, record.first_value, 8);
      PutLe(body, record.second_value, 8);
      PutString(body, record.third_text);
      PutLe(body, record.third_value, 8);
      PutString(body, record.fourth_text);
      break;
    }
    default:
      break;
  }
}

// What a round's out-values add up to (the same on both sides).
uint64_t HostRoundSum(const HostOuts& outs) {
  return uint64_t{outs.flag} + (outs.object ? outs.object->id : 0) +
         (outs.objects.empty() || !outs.objects.front() ? 0 : outs.objects.front()->id) +
         outs.result + outs.record.first_number + outs.record.second_number +
         outs.record.third_value + outs.record.fourth_text.size();
}

void Service30CallsVsHostBuffers(benchmark::State& state) {
  tavo::bench::OnlineRootBench framework;
  if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
  const auto allocate = &tavo::bench::OnlineRootBench::Allocate;
  for (uint32_t i = 0; i < 7; ++i) {
    g_texts[i] = allocate(static_cast<uint32_t>(std::strlen(kTexts[i]) + 1));
    std::memcpy(vdk::guest::HostOf(g_texts[i]), kTexts[i], std::strlen(kTexts[i]) + 1);
  }
  // The holder factory the service's objects are written and read through.
  const uint32_t factory = allocate(16);
  Put(factory, factory + 4);
  Put(factory + 8, kBenchFactoryWriteEntry.kAddress);
  Put(factory + 12, kBenchFactoryReadEntry.kAddress);
  const uint32_t factory_cell = pt::InstallDefaultHolderFactory();
  const uint32_t default_factory = Get(factory_cell);
  Put(factory_cell, factory);

  // The host, the service (the default implementation's class with the five operations
  // replaced) serving its protocol, and the proxy bound to local delivery whose reply reader is
  // the service's reply dispatch.
  const uint32_t host = tavo::bench::OnlineRootBench::NewProtocolHost();
  const uint32_t service = allocate(rc::kService30ObjectSize);
  rc::ConstructService30(service, kProtocol);
  const uint32_t service_table = allocate(4 * rc::kService30SlotCount);
  for (uint32_t slot = 0; slot < rc::kService30SlotCount; ++slot)
    Put(service_table + 4 * slot, Get(rc::Service30Table() + 4 * slot));
  const std::pair<uint32_t, uint32_t> operations[] = {
      {5, kBenchMethod5Entry.kAddress},   {24, kBenchMethod24Entry.kAddress},
      {9, kBenchMethod9Entry.kAddress},   {10, kBenchMethod10Entry.kAddress},
      {7, kBenchMethod7Entry.kAddress}};
  for (const auto& [method, entry] : operations)
    Put(service_table + 4 * rc::Service30OperationSlot(method), entry);
  const uint32_t service_class = Get(service);
  Put(service, service_table);
  cp::AddHostEndpoint(host, service);
  const uint32_t proxy = allocate(60);
  for (uint32_t offset = 0; offset < 60; offset += 4) Put(proxy + offset, 0);
  cp::ConstructProtocolClient(proxy, 1);
  const uint32_t proxy_table = allocate(4 * (cp::kEndpointDispatchSlot + 1));
  for (uint32_t slot = 0; slot <= cp::kEndpointDispatchSlot; ++slot)
    Put(proxy_table + 4 * slot, Get(Get(proxy) + 4 * slot));
  Put(proxy_table + 4 * cp::kEndpointDispatchSlot, rc::kDispatchReplyReaderEntry.kAddress);
  const uint32_t proxy_class = Get(proxy);
  Put(proxy, proxy_table);
  cp::SetProtocolId(proxy, kProtocol);
  cp::SetHost(proxy, host);
  cp::SetExplicitTarget(proxy, 0, 0);

  // The caller's places: the in-values (a u32, three strings, the list of 1,000 values) and the
  // out-values (a bool byte, a result, a holder, a holder list, a record).
  const uint32_t number = allocate(4);
  Put(number, 0x1235);
  const uint32_t strings = allocate(12);
  for (uint32_t i = 0; i < 3; ++i) str::StringFromCString(strings + 4 * i, g_texts[i]);
  const uint32_t values = allocate(sizeof(str::LinkedList));
  rc::ConstructU32List(values);
  std::vector<uint32_t> host_values;
  for (uint32_t i = 0; i < kListValues; ++i) {
    rc::AppendToU32List(values, i * 7 + 1);
    host_values.push_back(i * 7 + 1);
  }
  const uint32_t flag = allocate(4);
  const uint32_t result = allocate(sizeof(on::foundation::FrameworkResult));
  on::foundation::InitResultFailure(result);
  const uint32_t holder = allocate(sizeof(pt::OwningPointerRecord));
  pt::ConstructOwningPointer(holder, 0);
  const uint32_t objects = allocate(sizeof(str::LinkedList));
  rc::ConstructHolderList(objects);
  const uint32_t record = allocate(sizeof(ch::Method7Record));
  ch::ConstructMethod7Record(record);
  const uint32_t call = allocate(96);
  cp::ConstructClientCall(call, 0);
  uint64_t guest_sum = 0;
  bool guest_ok = true;

  LocalCallPath<HostCall> host_path(kProtocol, &HostServe);
  HostCall host_call;
  HostOuts host_outs;
  host_call.outs = &host_outs;
  const std::string host_strings[3] = {kTexts[0], kTexts[1], kTexts[2]};
  const std::list<uint32_t> host_list(host_values.begin(), host_values.end());
  uint64_t host_sum = 0;
  bool host_ok = true;

  tavo::bench::TimePair(
      state, kRounds,
      [&] {
        for (uint32_t round = 0; round < kRounds; ++round) {
          host_path.Send(host_call, 5, [](Bytes& m) { PutLe32(m, 0x1235); });
          host_ok = host_ok && host_call.state == 2;
          host_path.Send(host_call, 24, [&](Bytes& m) {
            for (const std::string& text : host_strings) PutString(m, text);
          });
          host_path.Send(host_call, 9, [](Bytes& m) { PutLe32(m, 0x1235); });
          host_path.Send(host_call, 10, [&](Bytes& m) {
            PutLe32(m, static_cast<uint32_t>(host_list.size()));
            for (const uint32_t value : host_list) PutLe32(m, value);
          });
          host_path.Send(host_call, 7, [](Bytes&) {});
          host_ok = host_ok && host_call.state == 2;
          host_sum += HostRoundSum(host_outs);
        }
      },
      [&] {
        for (uint32_t round = 0; round < kRounds; ++round) {
          guest_ok &= rc::CallMethod5(proxy, call, flag, number);
          guest_ok &= rc::CallMethod24(proxy, call, strings, strings + 4, strings + 8);
          guest_ok &= rc::CallMethod9(proxy, call, flag, number, holder);
          guest_ok &= rc::CallMethod10(proxy, call, flag, values, objects);
          guest_ok &= rc::CallMethod7(proxy, call, result, record);
          const std::vector<uint32_t> listed = rc::HolderListElements(objects);
          const ch::Method7Record& fields = At<ch::Method7Record>(record);
          guest_sum += uint64_t{At<uint8_t>(flag)} + ObjectId(pt::OwnedObject(holder)) +
                       (listed.empty() ? 0 : ObjectId(pt::OwnedObject(listed.front()))) +
                       Get(result) + fields.first_number + fields.second_number +
                       fields.third_value +
                       StringLength(record + offsetof(ch::Method7Record, fourth_text));
        }
      },
      "host_buffers_ns_per_round", "service_calls_ns_per_round");
  // Each round's out-values as the operations make them: the bool, method 9's object (0x1235),
  // method 10's object (the sum of the values), the result, the record's two numbers, its third
  // value and its fourth text's length.
  uint64_t round_sum = 1 + 0x1235 + kSuccess + 7 + 8 + 3 + std::strlen(kTexts[6]);
  for (const uint32_t value : host_values) round_sum += value;
  if (HostRoundSum(host_outs) != round_sum) state.SkipWithError("the host calls read no values");
  if (!guest_ok || !host_ok || Get(call + 12) != 2 || guest_sum != host_sum ||
      g_characters != g_host_characters) {
    state.SkipWithError("the guest and host calls gave different results");
  }
  cp::DeleteClientCall(call, 0);
  ch::DestroyMethod7Record(record);
  rc::DestroyHolderList(objects);
  pt::DestroyOwningPointer(holder);
  rc::DestroyU32List(values);
  for (uint32_t i = 0; i < 3; ++i) str::StringDestroy(strings + 4 * i);
  Put(proxy, proxy_class);
  cp::DestroyProtocolClient(proxy);
  cp::RemoveHostEndpoint(host, service);
  cp::DestroyFrameworkProtocolHost(host);
  Put(service, service_class);
  cp::DestroyPeerProtocolClient(service);
  Put(factory_cell, default_factory);
}
BENCHMARK(Service30CallsVsHostBuffers)->Iterations(10);

}  // namespace
