// The thirty-method service's calls by local delivery, ratio in one run, for five methods of
// different shapes: 19 (a u32 in, three u64 out), 24 (three strings in, nothing out), 9 (a u32 in,
// a bool and an object out), 10 (a list of 1,000 u32 in, a bool and a list of ten objects out)
// and 7 (nothing in, a result and the method-7 record out). The guest side sends each call with
// the method's wrapper on a proxy bound to local delivery; the framework's protocol host serves
// it through the service's dispatcher and handler on a bench implementation of the service (its
// operations compute the out-values from the in-values), and the proxy's reply dispatch reads the
// reply into the call's places before the call ends Succeeded. The host side does the same steps
// on native-endian host buffers with host structs and std::string: the request (length, protocol
// header, call id, method word, inputs), the dispatch by protocol id and method word, the handler
// reading the inputs, the implementation called through a virtual table, the reply body and the
// reply, read back through the pending call found by id; objects are host objects made on the
// heap as the guest's factory makes them; the same byte layout written and read.
// - Service30Method19VsHost, ...24..., ...9..., ...7...: 1,000 calls per pass on each side.
// - Service30Method10VsHost: 100 calls per pass on each side.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "online_root_bench.h"
#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/remote_calls/service30_call_wrappers.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_lists.h"
#include "online/remote_calls/service30_methods.h"
#include "online/remote_calls/service30_reply_dispatch.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
namespace pt = tavo::online::protocol_types;
using tavo::bench::Get;
using tavo::bench::Put;
using vdk::guest::At;

constexpr uint16_t kProtocol = 41;
constexpr uint32_t kListLength = 1000;
constexpr uint32_t kObjectsOut = 10;
constexpr uint32_t kResultCode = 0x00010001;
const char* const kTexts[3] = {"first name", "second", "a somewhat longer third string"};
const char* const kRecordTexts[4] = {"alpha", "", "gamma delta", "epsilon zeta eta"};

// --- What both implementations compute -------------------------------------------------------

uint64_t Out19(uint32_t v, int i) {
  return i == 0 ? uint64_t{v} * 3 + 1 : i == 1 ? (uint64_t{v} << 32 | v) : ~uint64_t{v};
}
uint32_t Tag9(uint32_t v) { return v + 1; }
bool Answer9(uint32_t v) { return (v & 1) == 0; }
// The tag of out-object k of method 10: the sum of its hundred in-values (never 0 here).
constexpr uint32_t kChunk = kListLength / kObjectsOut;
struct Record7 {
  uint32_t n1 = 0x71, n2 = 0x72;
  uint64_t v1 = 0x0102030405060708ull, v2 = 0x1112131415161718ull, v3 = 0x2122232425262728ull;
};

// --- The guest side: the bench implementation and its holder factory -------------------------

// Places the operations read (guest C strings of the record's texts) and what method 24's
// operation counts.
struct GuestState {
  uint32_t record_texts[4] = {};
  uint64_t text_bytes = 0;
};
GuestState* g_state = nullptr;

uint32_t MakeObject(uint32_t tag) {
  const uint32_t object = on::core_runtime::FrameworkNew(sizeof(pt::IdRecordFields), 0, 0);
  if (object == 0) return 0;
  pt::ConstructIdValue(object);
  At<pt::IdRecordFields>(object).id = tag;
  return object;
}
uint32_t TagOf(uint32_t object) {
  return object == 0 ? 0 : static_cast<uint32_t>(At<pt::IdRecordFields>(object).id);
}
// Calls `visit` with the element address of each node of the framework list at `list`, in
// order, for at most its recorded size.
template <typename Visit>
void ForEachListElement(uint32_t list, Visit&& visit) {
  const auto& header = At<on::strings::LinkedList>(list);
  const uint32_t head = header.head;
  const uint32_t count = header.size;
  uint32_t node = head != 0 ? uint32_t{At<on::strings::ListNode>(head).next} : 0;
  for (uint32_t i = 0; i < count && node != head; ++i, node = At<on::strings::ListNode>(node).next)
    visit(i, node + on::strings::kListElement);
}
uint32_t TextLength(uint32_t string) {
  const uint32_t chars = Get(string);
  return chars == 0 ? 0
                    : static_cast<uint32_t>(std::strlen(
                          reinterpret_cast<const char*>(vdk::guest::HostOf(chars))));
}

inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(19),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kOperation19Entry;
inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(24),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kOperation24Entry;
inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(9),
                                   bool(uint32_t, uint32_t, uint32_t)>
    kOperation9Entry;
inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(10),
                                   bool(uint32_t, uint32_t, uint32_t)>
    kOperation10Entry;
inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(7),
                                   void(uint32_t, uint32_t, uint32_t)>
    kOperation7Entry;
inline constexpr vdk::guest::Entry<rc::kService30TestFactoryWriteAddress,
                                   void(uint32_t, uint32_t, uint32_t)>
    kFactoryWriteEntry;
inline constexpr vdk::guest::Entry<rc::kService30TestFactoryReadAddress,
                                   void(uint32_t, uint32_t, uint32_t)>
    kFactoryReadEntry;

void Operation19(uint32_t, uint32_t value, uint32_t out1, uint32_t out2, uint32_t out3) {
  const uint32_t v = Get(value);
  At<vdk::be_u64>(out1) = Out19(v, 0);
  At<vdk::be_u64>(out2) = Out19(v, 1);
  At<vdk::be_u64>(out3) = Out19(v, 2);
}
VDK_GUEST_FUNCTION(kOperation19Entry, Operation19);

void Operation24(uint32_t, uint32_t text1, uint32_t text2, uint32_t text3) {
  g_state->text_bytes += TextLength(text1) + TextLength(text2) + TextLength(text3);
}
VDK_GUEST_FUNCTION(kOperation24Entry, Operation24);

bool Operation9(uint32_t, uint32_t value, uint32_t holder) {
  const uint32_t v = Get(value);
  pt::DestroyOwningPointer(holder);
  pt::ConstructOwningPointer(holder, MakeObject(Tag9(v)));
  return Answer9(v);
}
VDK_GUEST_FUNCTION(kOperation9Entry, Operation9);

bool Operation10(uint32_t, uint32_t list, uint32_t holders) {
  uint32_t sum = 0;
  ForEachListElement(list, [&](uint32_t i, uint32_t element) {
    sum += Get(element);
    if ((i + 1) % kChunk == 0) {
      rc::AppendToHolderList(holders, MakeObject(sum));
      sum = 0;
    }
  });
  return true;
}
VDK_GUEST_FUNCTION(kOperation10Entry, Operation10);

void Operation7(uint32_t result, uint32_t, uint32_t record) {
  const Record7 values;
  auto& r = At<on::call_handlers::Method7Record>(record);
  r.first_number = values.n1;
  r.second_number = values.n2;
  r.first_value = values.v1;
  r.second_value = values.v2;
  r.third_value = values.v3;
  on::strings::StringAssignCStr(vdk::guest::AddressOf(&r.first_text), g_state->record_texts[0]);
  on::strings::StringAssignCStr(vdk::guest::AddressOf(&r.second_text), g_state->record_texts[1]);
  on::strings::StringAssignCStr(vdk::guest::AddressOf(&r.third_text), g_state->record_texts[2]);
  on::strings::StringAssignCStr(vdk::guest::AddressOf(&r.fourth_text), g_state->record_texts[3]);
  on::foundation::StoreResult(result, kResultCode);
}
VDK_GUEST_FUNCTION(kOperation7Entry, Operation7);

// The factory's form of an object: its u32 tag (0 for none).
void FactoryWrite(uint32_t, uint32_t stream, uint32_t object) {
  vdk::guest::StackLocal<vdk::be_u32> tag;
  *tag = TagOf(object);
  on::serialisation::StreamWrite(stream, tag.address(), 4, 1);
}
VDK_GUEST_FUNCTION(kFactoryWriteEntry, FactoryWrite);

void FactoryRead(uint32_t, uint32_t stream, uint32_t out) {
  Put(out, 0);
  vdk::guest::StackLocal<vdk::be_u32> tag;
  if (!on::serialisation::StreamRead(stream, tag.address(), 4, 1) || *tag == 0) return;
  Put(out, MakeObject(*tag));
}
VDK_GUEST_FUNCTION(kFactoryReadEntry, FactoryRead);

// The service, its host and the proxy bound to local delivery, made for one benchmark and taken
// down at its end.
class GuestService {
 public:
  GuestService() {
    g_state = &state_;
    host_ = tavo::bench::OnlineRootBench::NewProtocolHost();
    // The holder factory: {table, spare, write, read}.
    factory_ = Allocate(16);
    Put(factory_, factory_ + 4);
    Put(factory_ + 4, 0);
    Put(factory_ + 8, kFactoryWriteEntry.kAddress);
    Put(factory_ + 12, kFactoryReadEntry.kAddress);
    factory_cell_ = pt::InstallDefaultHolderFactory();
    Put(factory_cell_, factory_);
    // The service: the default class with the five operations replaced.
    table_ = Allocate(4 * rc::kService30SlotCount);
    const uint32_t defaults = rc::Service30Table();
    for (uint32_t slot = 0; slot < rc::kService30SlotCount; ++slot)
      Put(table_ + 4 * slot, Get(defaults + 4 * slot));
    const std::pair<uint32_t, uint32_t> operations[] = {
        {19, kOperation19Entry.kAddress}, {24, kOperation24Entry.kAddress},
        {9, kOperation9Entry.kAddress},   {10, kOperation10Entry.kAddress},
        {7, kOperation7Entry.kAddress}};
    for (const auto& [n, address] : operations) Put(table_ + 4 * rc::Service30OperationSlot(n), address);
    service_ = on::core_runtime::FrameworkNew(rc::kService30ObjectSize, 0, 0);
    cp::ConstructPeerProtocolClient(service_, cp::kEndpointDefaultFlags);
    Put(service_, table_);
    cp::SetProtocolId(service_, kProtocol);
    cp::AddHostEndpoint(host_, service_);
    // The proxy: its reply reader the service's reply dispatch.
    proxy_ = Allocate(60);
    for (uint32_t offset = 0; offset < 60; offset += 4) Put(proxy_ + offset, 0);
    cp::ConstructProtocolClient(proxy_, 1);
    proxy_table_ = Allocate(4 * (cp::kEndpointDispatchSlot + 1));
    for (uint32_t slot = 0; slot <= cp::kEndpointDispatchSlot; ++slot)
      Put(proxy_table_ + 4 * slot, Get(Get(proxy_) + 4 * slot));
    Put(proxy_table_ + 4 * cp::kEndpointDispatchSlot, rc::kDispatchReplyReaderEntry.kAddress);
    proxy_class_ = Get(proxy_);
    Put(proxy_, proxy_table_);
    cp::SetProtocolId(proxy_, kProtocol);
    cp::SetHost(proxy_, host_);
    cp::SetExplicitTarget(proxy_, 0, 0);
    for (int i = 0; i < 4; ++i) state_.record_texts[i] = CString(kRecordTexts[i]);
    call_ = Allocate(96);
    cp::ConstructClientCall(call_, 0);
  }
  ~GuestService() {
    cp::DeleteClientCall(call_, 0);
    Put(proxy_, proxy_class_);
    cp::DestroyProtocolClient(proxy_);
    cp::RemoveHostEndpoint(host_, service_);
    Put(service_, cp::PeerProtocolClientTable());
    cp::DeletePeerProtocolClient(service_, 1);
    cp::DestroyFrameworkProtocolHost(host_);
    Put(factory_cell_, 0);
    g_state = nullptr;
  }
  GuestService(const GuestService&) = delete;
  GuestService& operator=(const GuestService&) = delete;

  static uint32_t Allocate(uint32_t size) { return tavo::bench::OnlineRootBench::Allocate(size); }
  // A guest copy of the C string `text`.
  static uint32_t CString(const char* text) {
    const uint32_t size = static_cast<uint32_t>(std::strlen(text)) + 1;
    const uint32_t chars = Allocate(size);
    std::memcpy(vdk::guest::HostOf(chars), text, size);
    return chars;
  }
  // A framework string holding `text`.
  static uint32_t NewString(const char* text) {
    const uint32_t string = Allocate(4);
    on::strings::StringFromCString(string, CString(text));
    return string;
  }

  uint32_t proxy() const { return proxy_; }
  uint32_t call() const { return call_; }
  bool Succeeded() const { return Get(call_ + 12) == 2; }
  uint64_t text_bytes() const { return state_.text_bytes; }

 private:
  GuestState state_;
  uint32_t host_ = 0;
  uint32_t factory_ = 0;
  uint32_t factory_cell_ = 0;
  uint32_t table_ = 0;
  uint32_t service_ = 0;
  uint32_t proxy_ = 0;
  uint32_t proxy_table_ = 0;
  uint32_t proxy_class_ = 0;
  uint32_t call_ = 0;
};

// --- The host side: the same bytes on host buffers --------------------------------------------

using Bytes = std::vector<uint8_t>;
void PutLe32(Bytes& bytes, uint32_t value) {
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
void PutLe64(Bytes& bytes, uint64_t value) {
  for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
// Every read is bounded by the bytes left, as the guest's stream is; a short read sets `error`.
struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  bool error = false;
  bool Has(size_t n) {
    if (static_cast<size_t>(end - at) >= n) return true;
    error = true;
    return false;
  }
  uint8_t U8() { return Has(1) ? *at++ : 0; }
  uint32_t U32() {
    if (!Has(4)) return 0;
    const uint32_t value = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 |
                           uint32_t{at[3]} << 24;
    at += 4;
    return value;
  }
  uint64_t U64() {
    const uint64_t low = U32();
    return low | uint64_t{U32()} << 32;
  }
  // A string field: a u16 count of the bytes with the closing zero (0: none), then the bytes.
  std::string String() {
    if (!Has(2)) return {};
    const size_t count = size_t{at[0]} | size_t{at[1]} << 8;
    at += 2;
    if (count == 0 || !Has(count)) return {};
    std::string text(reinterpret_cast<const char*>(at), count - 1);
    at += count;
    return text;
  }
};
void PutString(Bytes& bytes, const std::string& text) {
  const size_t count = text.size() + 1;
  bytes.push_back(static_cast<uint8_t>(count));
  bytes.push_back(static_cast<uint8_t>(count >> 8));
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

// The host object a holder owns, and the factory's form of it: its u32 tag.
struct HostObject {
  uint32_t tag;
};
using HostHolder = std::unique_ptr<HostObject>;
void PutObject(Bytes& bytes, const HostHolder& object) { PutLe32(bytes, object ? object->tag : 0); }
HostHolder GetObject(Reader& in) {
  const uint32_t tag = in.U32();
  return tag == 0 || in.error ? nullptr : std::make_unique<HostObject>(HostObject{tag});
}
struct HostRecord7 {
  uint32_t n1 = 0;
  std::string t1;
  uint32_t n2 = 0;
  std::string t2;
  uint64_t v1 = 0, v2 = 0;
  std::string t3;
  uint64_t v3 = 0;
  std::string t4;
};
void PutRecord(Bytes& bytes, const HostRecord7& r) {
  PutLe32(bytes, r.n1);
  PutString(bytes, r.t1);
  PutLe32(bytes, r.n2);
  PutString(bytes, r.t2);
  PutLe64(bytes, r.v1);
  PutLe64(bytes, r.v2);
  PutString(bytes, r.t3);
  PutLe64(bytes, r.v3);
  PutString(bytes, r.t4);
}
void GetRecord(Reader& in, HostRecord7& r) {
  r.n1 = in.U32();
  r.t1 = in.String();
  r.n2 = in.U32();
  r.t2 = in.String();
  r.v1 = in.U64();
  r.v2 = in.U64();
  r.t3 = in.String();
  r.v3 = in.U64();
  r.t4 = in.String();
}

// The implementation, called through its virtual table as the guest's through its class.
class HostService {
 public:
  virtual ~HostService() = default;
  virtual void Method19(uint32_t v, uint64_t& o1, uint64_t& o2, uint64_t& o3) = 0;
  virtual void Method24(const std::string& a, const std::string& b, const std::string& c) = 0;
  virtual bool Method9(uint32_t v, HostHolder& out) = 0;
  virtual bool Method10(const std::vector<uint32_t>& in, std::vector<HostHolder>& out) = 0;
  virtual uint32_t Method7(HostRecord7& out) = 0;
};
class HostBenchService final : public HostService {
 public:
  void Method19(uint32_t v, uint64_t& o1, uint64_t& o2, uint64_t& o3) override {
    o1 = Out19(v, 0);
    o2 = Out19(v, 1);
    o3 = Out19(v, 2);
  }
  void Method24(const std::string& a, const std::string& b, const std::string& c) override {
    text_bytes += a.size() + b.size() + c.size();
  }
  bool Method9(uint32_t v, HostHolder& out) override {
    out = std::make_unique<HostObject>(HostObject{Tag9(v)});
    return Answer9(v);
  }
  bool Method10(const std::vector<uint32_t>& in, std::vector<HostHolder>& out) override {
    uint32_t sum = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      sum += in[i];
      if ((i + 1) % kChunk == 0) {
        out.push_back(std::make_unique<HostObject>(HostObject{sum}));
        sum = 0;
      }
    }
    return true;
  }
  uint32_t Method7(HostRecord7& out) override {
    const Record7 values;
    out.n1 = values.n1;
    out.n2 = values.n2;
    out.v1 = values.v1;
    out.v2 = values.v2;
    out.v3 = values.v3;
    out.t1 = kRecordTexts[0];
    out.t2 = kRecordTexts[1];
    out.t3 = kRecordTexts[2];
    out.t4 = kRecordTexts[3];
    return kResultCode;
  }
  uint64_t text_bytes = 0;
};

// The caller's places of one call: what the reply is read into.
struct HostPlaces {
  uint64_t u64[3] = {};
  uint8_t answer = 0;
  uint32_t result = 0;
  HostHolder object;
  std::vector<HostHolder> objects;
  HostRecord7 record;
};

// The serving side's handler of one method: reads the inputs (a request that does not read whole
// is answered with nothing), calls the implementation, writes the reply body.
void Serve(HostService& service, uint32_t method, Reader& in, Bytes& body) {
  switch (method) {
    case 19: {
      const uint32_t v = in.U32();
      if (in.error) return;
      uint64_t o[3] = {};
      service.Method19(v, o[0], o[1], o[2]);
      PutLe32(body, 0x8000 | method);
      for (const uint64_t value : o) PutLe64(body, value);
      return;
    }
    case 24: {
      const std::string a = in.String();
      const std::string b = in.String();
      const std::string c = in.String();
      if (in.error) return;
      service.Method24(a, b, c);
      PutLe32(body, 0x8000 | method);
      return;
    }
    case 9: {
      const uint32_t v = in.U32();
      if (in.error) return;
      HostHolder out;
      const bool answer = service.Method9(v, out);
      PutLe32(body, 0x8000 | method);
      body.push_back(answer ? 1 : 0);
      PutObject(body, out);
      return;
    }
    case 10: {
      const uint32_t count = in.U32();
      if (in.error || !in.Has(size_t{count} * 4)) return;
      std::vector<uint32_t> values;
      for (uint32_t i = 0; i < count; ++i) values.push_back(in.U32());
      std::vector<HostHolder> out;
      const bool answer = service.Method10(values, out);
      PutLe32(body, 0x8000 | method);
      body.push_back(answer ? 1 : 0);
      PutLe32(body, static_cast<uint32_t>(out.size()));
      for (const HostHolder& object : out) PutObject(body, object);
      return;
    }
    case 7: {
      HostRecord7 out;
      const uint32_t code = service.Method7(out);
      PutLe32(body, 0x8000 | method);
      PutLe32(body, code);
      PutRecord(body, out);
      return;
    }
    default:
      return;
  }
}

// The caller's reply reader of one method: the values in reply order into the places.
void ReadBack(uint32_t method, Reader& in, HostPlaces& places) {
  if (in.U32() != (0x8000 | method)) return;
  switch (method) {
    case 19:
      for (uint64_t& value : places.u64) value = in.U64();
      return;
    case 9:
      places.answer = in.U8();
      places.object = GetObject(in);
      return;
    case 10: {
      places.answer = in.U8();
      const uint32_t count = in.U32();
      places.objects.clear();
      if (in.error || !in.Has(size_t{count} * 4)) return;
      for (uint32_t i = 0; i < count && !in.error; ++i) places.objects.push_back(GetObject(in));
      return;
    }
    case 7:
      places.result = in.U32();
      GetRecord(in, places.record);
      return;
    default:
      return;
  }
}

// Each message in a buffer of its own, made for it and dropped after it, as the guest's pooled
// messages.
Bytes NewMessage() {
  Bytes bytes;
  bytes.reserve(on::shared_objects::kLargestPooledStorage);
  return bytes;
}

struct HostCall {
  uint32_t state = 0;
  uint32_t id = 0;
  uint32_t method = 0;
  HostPlaces* places = nullptr;
};

struct HostSide {
  std::mutex lock;
  std::unordered_map<uint32_t, HostCall*> pending;
  std::map<uint16_t, HostService*> serving;
  uint32_t next_id = 1;
  HostBenchService service;

  HostSide() { serving.emplace(kProtocol, &service); }

  // The call: its request written by `write_inputs`, delivered, its reply read into `places`.
  template <typename WriteInputs>
  void Call(HostCall& call, uint32_t method, HostPlaces& places, WriteInputs&& write_inputs) {
    const std::lock_guard<std::mutex> hold(lock);
    Bytes request = NewMessage();
    PutLe32(request, 0);
    request.push_back(static_cast<uint8_t>(0x80 | kProtocol));
    call.state = 1;
    call.id = next_id++;
    call.method = method;
    call.places = &places;
    pending.emplace(call.id, &call);
    PutLe32(request, call.id);
    PutLe32(request, method);
    write_inputs(request);
    const uint32_t length = static_cast<uint32_t>(request.size() - 4);
    std::memcpy(request.data(), &length, 4);
    Deliver(request);
  }
  void Deliver(const Bytes& request) {
    Reader in{request.data() + 4, request.data() + request.size()};
    const auto found = serving.find(in.U8() & 0x7F);
    if (found == serving.end()) return;
    const uint32_t id = in.U32();
    const uint32_t method = in.U32() & 0xFFFF;
    Bytes body = NewMessage();
    Serve(*found->second, method, in, body);
    Bytes reply = NewMessage();
    PutLe32(reply, 0);
    reply.push_back(1);
    PutLe32(reply, id);
    reply.insert(reply.end(), body.begin(), body.end());
    Answer(reply);
  }
  void Answer(const Bytes& reply) {
    Reader in{reply.data() + 4, reply.data() + reply.size()};
    if (in.U8() != 1) return;
    const auto found = pending.find(in.U32());
    if (found == pending.end()) return;
    HostCall* call = found->second;
    ReadBack(call->method, in, *call->places);
    pending.erase(found);
    call->state = 2;
  }
};

// --- The benchmarks ----------------------------------------------------------------------------

// Times `calls` calls per pass of the host body and the guest body; each returns a checksum of
// what its calls read back, which must agree.
template <typename HostBody, typename GuestBody>
void RunPair(benchmark::State& state, uint32_t calls, HostBody host_body, GuestBody guest_body,
             const GuestService& guest) {
  uint64_t host_sum = 0;
  uint64_t guest_sum = 0;
  tavo::bench::TimePair(
      state, calls, [&] { host_sum += host_body(); }, [&] { guest_sum += guest_body(); },
      "host_buffers_ns", "service_call_ns");
  if (!guest.Succeeded() || guest_sum != host_sum) {
    state.SkipWithError("the guest and host calls gave different results");
  }
}

// What every benchmark here runs on: the framework, the guest service and the host side.
struct BenchWorld {
  tavo::bench::OnlineRootBench framework;
  std::optional<GuestService> guest;
  HostSide host;
  HostCall host_call;
  HostPlaces places;

  // False, the benchmark skipped, when the framework cannot run.
  bool Start(benchmark::State& state) {
    if (const char* reason = framework.SkipReason()) {
      state.SkipWithError(reason);
      return false;
    }
    guest.emplace();
    return true;
  }
};

constexpr uint32_t kCalls = 1000;

void Service30Method19VsHost(benchmark::State& state) {
  BenchWorld world;
  if (!world.Start(state)) return;
  GuestService& guest = *world.guest;
  HostSide& host = world.host;
  HostCall& host_call = world.host_call;
  HostPlaces& places = world.places;
  const uint32_t value = GuestService::Allocate(4);
  const uint32_t outs = GuestService::Allocate(24);
  RunPair(
      state, kCalls,
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kCalls; ++i) {
          host.Call(host_call, 19, places, [i](Bytes& request) { PutLe32(request, i); });
          sum += places.u64[0] + places.u64[1] + places.u64[2];
        }
        return sum;
      },
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kCalls; ++i) {
          Put(value, i);
          rc::CallMethod19(guest.proxy(), guest.call(), value, outs, outs + 8, outs + 16);
          sum += At<vdk::be_u64>(outs) + At<vdk::be_u64>(outs + 8) + At<vdk::be_u64>(outs + 16);
        }
        return sum;
      },
      guest);
}
BENCHMARK(Service30Method19VsHost)->Iterations(20);

void Service30Method24VsHost(benchmark::State& state) {
  BenchWorld world;
  if (!world.Start(state)) return;
  GuestService& guest = *world.guest;
  HostSide& host = world.host;
  HostCall& host_call = world.host_call;
  HostPlaces& places = world.places;
  uint32_t texts[3];
  for (int i = 0; i < 3; ++i) texts[i] = GuestService::NewString(kTexts[i]);
  const std::string host_texts[3] = {kTexts[0], kTexts[1], kTexts[2]};
  RunPair(
      state, kCalls,
      [&] {
        const uint64_t before = host.service.text_bytes;
        for (uint32_t i = 0; i < kCalls; ++i) {
          host.Call(host_call, 24, places, [&](Bytes& request) {
            for (const std::string& text : host_texts) PutString(request, text);
          });
        }
        return host.service.text_bytes - before;
      },
      [&] {
        const uint64_t before = guest.text_bytes();
        for (uint32_t i = 0; i < kCalls; ++i)
          rc::CallMethod24(guest.proxy(), guest.call(), texts[0], texts[1], texts[2]);
        return guest.text_bytes() - before;
      },
      guest);
  for (const uint32_t text : texts) on::strings::StringDestroy(text);
}
BENCHMARK(Service30Method24VsHost)->Iterations(20);

void Service30Method9VsHost(benchmark::State& state) {
  BenchWorld world;
  if (!world.Start(state)) return;
  GuestService& guest = *world.guest;
  HostSide& host = world.host;
  HostCall& host_call = world.host_call;
  HostPlaces& places = world.places;
  const uint32_t value = GuestService::Allocate(4);
  const uint32_t answer = GuestService::Allocate(4);
  const uint32_t holder = GuestService::Allocate(8);
  pt::ConstructOwningPointer(holder, 0);
  RunPair(
      state, kCalls,
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kCalls; ++i) {
          host.Call(host_call, 9, places, [i](Bytes& request) { PutLe32(request, i); });
          sum += places.answer + (places.object ? places.object->tag : 0);
        }
        return sum;
      },
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kCalls; ++i) {
          Put(value, i);
          rc::CallMethod9(guest.proxy(), guest.call(), answer, value, holder);
          sum += At<uint8_t>(answer) + TagOf(pt::OwnedObject(holder));
        }
        return sum;
      },
      guest);
  pt::DestroyOwningPointer(holder);
}
BENCHMARK(Service30Method9VsHost)->Iterations(20);

void Service30Method10VsHost(benchmark::State& state) {
  constexpr uint32_t kListCalls = 100;
  BenchWorld world;
  if (!world.Start(state)) return;
  GuestService& guest = *world.guest;
  HostSide& host = world.host;
  HostCall& host_call = world.host_call;
  HostPlaces& places = world.places;
  const uint32_t list = GuestService::Allocate(8);
  rc::ConstructU32List(list);
  std::vector<uint32_t> host_values;
  for (uint32_t i = 0; i < kListLength; ++i) {
    rc::AppendToU32List(list, i * 7);
    host_values.push_back(i * 7);
  }
  const uint32_t answer = GuestService::Allocate(4);
  const uint32_t holders = GuestService::Allocate(8);
  rc::ConstructHolderList(holders);
  RunPair(
      state, kListCalls,
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kListCalls; ++i) {
          host.Call(host_call, 10, places, [&](Bytes& request) {
            PutLe32(request, static_cast<uint32_t>(host_values.size()));
            for (const uint32_t v : host_values) PutLe32(request, v);
          });
          sum += places.answer;
          for (const HostHolder& object : places.objects) sum += object ? object->tag : 0;
        }
        return sum;
      },
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kListCalls; ++i) {
          rc::CallMethod10(guest.proxy(), guest.call(), answer, list, holders);
          sum += At<uint8_t>(answer);
          ForEachListElement(holders, [&sum](uint32_t, uint32_t element) {
            sum += TagOf(pt::OwnedObject(element));
          });
        }
        return sum;
      },
      guest);
  rc::DestroyHolderList(holders);
  rc::DestroyU32List(list);
}
BENCHMARK(Service30Method10VsHost)->Iterations(20);

void Service30Method7VsHost(benchmark::State& state) {
  BenchWorld world;
  if (!world.Start(state)) return;
  GuestService& guest = *world.guest;
  HostSide& host = world.host;
  HostCall& host_call = world.host_call;
  HostPlaces& places = world.places;
  const uint32_t result = GuestService::Allocate(12);
  const uint32_t record = GuestService::Allocate(sizeof(on::call_handlers::Method7Record));
  on::call_handlers::ConstructMethod7Record(record);
  RunPair(
      state, kCalls,
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kCalls; ++i) {
          host.Call(host_call, 7, places, [](Bytes&) {});
          const HostRecord7& r = places.record;
          sum += places.result + r.n1 + r.n2 + r.v1 + r.v2 + r.v3 + r.t1.size() + r.t2.size() +
                 r.t3.size() + r.t4.size();
        }
        return sum;
      },
      [&] {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kCalls; ++i) {
          rc::CallMethod7(guest.proxy(), guest.call(), result, record);
          const auto& r = At<on::call_handlers::Method7Record>(record);
          sum += Get(result) + r.first_number + r.second_number + r.first_value + r.second_value +
                 r.third_value + TextLength(vdk::guest::AddressOf(&r.first_text)) +
                 TextLength(vdk::guest::AddressOf(&r.second_text)) +
                 TextLength(vdk::guest::AddressOf(&r.third_text)) +
                 TextLength(vdk::guest::AddressOf(&r.fourth_text));
        }
        return sum;
      },
      guest);
  on::call_handlers::DestroyMethod7Record(record);
}
BENCHMARK(Service30Method7VsHost)->Iterations(20);

}  // namespace
