// The test implementation of the thirty-method service: a guest service object whose thirty
// operations are host doubles that record every argument value (read through the pointers the
// handler passes, by the method table's forms), check them against what a test expects, and
// answer with scripted results and out-values; and a holder factory double whose objects are id
// records carrying a tag (on the wire: the u32 tag, 0 for no object).
//
//   Service30TestService service;
//   service.Install([this](uint32_t a, GuestTest::RawHandler h) { RegisterRawDouble(a, h); }, 5);
//   service.SetBool(4, true);
//   service.SetOut(6, {s30::Str("abc")});
//   service.Expect(4, {s30::Str("name")});
//   ... serve a request on service.service() ...
//   EXPECT_EQ(service.calls().size(), 1u);
//   service.Destroy();   // before the test's heap checks (the fixture's TearDown)
//
// Values on the host (Value): the form and its numbers and texts:
//   byte, u32, u64 -> numbers {v};        string -> texts {t};
//   object -> numbers {tag} (0: the holder is empty);      pair -> numbers {first, second};
//   method-7 record -> numbers {u32, u32, u64, u64, u64}, texts {four texts} (wire order);
//   u32 list -> numbers; holder list -> numbers (tags, 0 for an empty holder);
//   id-string list -> numbers (ids) and texts, pairwise.
// A string reads as its characters (an empty or a null string both read as "").
//
// The doubles take the addresses the serving side leaves to tests
// (remote_calls/service30_methods.h: entries 32 to 63 of its run). Objects the factory makes,
// the service object and its table come from the framework's allocator; Destroy gives back the
// service and its table (objects belong to the holders that own them).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/strings.h>

#include "online/call_handlers/call_handlers_value_records.h"
#include "online/call_handlers/id_string_entries.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/client_proxies_value_records.h"
#include "online/client_proxies/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/holder_factory.h"
#include "online/protocol_types/id_records.h"
#include "online/protocol_types/owning_pointer.h"
#include "online/protocol_types/protocol_types_record_root_records.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_lists.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/remote_calls/service30_methods.h"
#include "online/serialisation/message_stream.h"
#include "online/strings/framework_string.h"
#include "support/guest_test.h"

namespace s30 {

using Form = tavo::online::remote_calls::ValueForm;

struct Value {
  Form form = Form::kU32;
  std::vector<uint64_t> numbers;
  std::vector<std::string> texts;
  friend bool operator==(const Value&, const Value&) = default;
};

inline const char* FormName(Form form) {
  switch (form) {
    case Form::kByte: return "byte";
    case Form::kU32: return "u32";
    case Form::kU64: return "u64";
    case Form::kBool: return "bool";
    case Form::kString: return "string";
    case Form::kObject: return "object";
    case Form::kTwoWordRecord: return "pair";
    case Form::kMethod7Record: return "record";
    case Form::kU32List: return "u32 list";
    case Form::kHolderList: return "holder list";
    case Form::kIdStringList: return "id-string list";
  }
  return "?";
}
inline std::ostream& operator<<(std::ostream& out, const Value& value) {
  out << FormName(value.form) << "{";
  for (const uint64_t number : value.numbers) out << number << " ";
  for (const std::string& text : value.texts) out << "\"" << text << "\" ";
  return out << "}";
}

inline Value Byte(uint8_t v) { return {Form::kByte, {v}, {}}; }
inline Value U32(uint32_t v) { return {Form::kU32, {v}, {}}; }
inline Value U64(uint64_t v) { return {Form::kU64, {v}, {}}; }
inline Value Str(std::string text) { return {Form::kString, {}, {std::move(text)}}; }
// An object of tag `tag` (0: none).
inline Value Object(uint32_t tag) { return {Form::kObject, {tag}, {}}; }
inline Value Pair(uint32_t first, uint32_t second) {
  return {Form::kTwoWordRecord, {first, second}, {}};
}
// The method-7 record in wire order.
inline Value Record(uint32_t n1, std::string t1, uint32_t n2, std::string t2, uint64_t v1,
                    uint64_t v2, std::string t3, uint64_t v3, std::string t4) {
  return {Form::kMethod7Record,
          {n1, n2, v1, v2, v3},
          {std::move(t1), std::move(t2), std::move(t3), std::move(t4)}};
}
inline Value EmptyRecord() { return Record(0, "", 0, "", 0, 0, "", 0, ""); }
inline Value U32s(std::vector<uint32_t> values) {
  return {Form::kU32List, {values.begin(), values.end()}, {}};
}
inline Value Objects(std::vector<uint32_t> tags) {
  return {Form::kHolderList, {tags.begin(), tags.end()}, {}};
}
inline Value Entries(const std::vector<std::pair<uint32_t, std::string>>& entries) {
  Value value{Form::kIdStringList, {}, {}};
  for (const auto& [id, text] : entries) {
    value.numbers.push_back(id);
    value.texts.push_back(text);
  }
  return value;
}
// The value a handler builds before reading or before the call: numbers 0, texts empty, holders
// and lists empty, the pair (0, 20), the record empty.
inline Value Constructed(Form form) {
  switch (form) {
    case Form::kString: return Str("");
    case Form::kObject: return Object(0);
    case Form::kTwoWordRecord: return Pair(0, 20);
    case Form::kMethod7Record: return EmptyRecord();
    case Form::kU32List: return U32s({});
    case Form::kHolderList: return Objects({});
    case Form::kIdStringList: return Entries({});
    default: return {form, {0}, {}};
  }
}

// One call of an operation: the method, its in-values and the out-values as the handler built
// them (before the operation wrote them).
struct Call {
  uint32_t method = 0;
  std::vector<Value> in;
  std::vector<Value> out_before;
};

// Guest memory access for the doubles (they run on the test's bound guest thread).
namespace detail {
namespace on = tavo::online;
using vdk::guest::At;

inline std::string ReadText(uint32_t string) {
  const uint32_t chars = At<vdk::be_u32>(string);
  return chars == 0 ? std::string() : vdk::guest::ReadString(chars, 65536);
}
inline void AssignText(uint32_t string, const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
  const uint32_t scratch =
      on::core_runtime::FrameworkAllocate(size, on::core_runtime::AllocationCategory::kObject);
  ASSERT_NE(scratch, 0u);
  vdk::guest::WriteString(scratch, text, size);
  on::strings::StringAssignCStr(string, scratch);
  on::core_runtime::FrameworkRelease(scratch, on::core_runtime::AllocationCategory::kObject);
}
// The tag of an object the factory made (0 for none).
inline uint32_t TagOf(uint32_t object) {
  return object == 0 ? 0
                     : static_cast<uint32_t>(At<on::protocol_types::IdRecordFields>(object).id);
}
// A new object of `tag` (0: none).
inline uint32_t MakeObject(uint32_t tag) {
  if (tag == 0) return 0;
  const uint32_t object = on::core_runtime::FrameworkNew(sizeof(on::protocol_types::IdRecordFields), 0, 0);
  if (object == 0) return 0;
  on::protocol_types::ConstructIdValue(object);
  At<on::protocol_types::IdRecordFields>(object).id = tag;
  return object;
}

inline Value ReadValue(Form form, uint32_t place) {
  namespace rc = on::remote_calls;
  switch (form) {
    case Form::kByte:
    case Form::kBool: return {form, {At<vdk::be_u8>(place)}, {}};
    case Form::kU32: return U32(At<vdk::be_u32>(place));
    case Form::kU64: return U64(At<vdk::be_u64>(place));
    case Form::kString: return Str(ReadText(place));
    case Form::kObject: return Object(TagOf(on::protocol_types::OwnedObject(place)));
    case Form::kTwoWordRecord: {
      const auto& pair = At<on::client_proxies::TwoWordRecordFields>(place);
      return Pair(pair.first, pair.second);
    }
    case Form::kMethod7Record: {
      const auto& r = At<on::call_handlers::Method7Record>(place);
      auto text = [&](const on::strings::FrameworkString& s) {
        return ReadText(vdk::guest::AddressOf(&s));
      };
      return Record(r.first_number, text(r.first_text), r.second_number, text(r.second_text),
                    r.first_value, r.second_value, text(r.third_text), r.third_value,
                    text(r.fourth_text));
    }
    case Form::kU32List: return U32s(rc::U32ListValues(place));
    case Form::kHolderList: {
      std::vector<uint32_t> tags;
      for (const uint32_t holder : rc::HolderListElements(place))
        tags.push_back(TagOf(on::protocol_types::OwnedObject(holder)));
      return Objects(tags);
    }
    case Form::kIdStringList: {
      std::vector<std::pair<uint32_t, std::string>> entries;
      for (const uint32_t entry : rc::IdStringListEntries(place))
        entries.emplace_back(At<vdk::be_u32>(entry + 4), ReadText(entry + 8));
      return Entries(entries);
    }
  }
  return {};
}

// Writes `value` through the out-pointer `place` of form `form`.
inline void WriteValue(Form form, uint32_t place, const Value& value) {
  namespace rc = on::remote_calls;
  EXPECT_EQ(value.form, form) << "scripted out-value of another form";
  if (value.form != form) return;
  auto number = [&](size_t i) { return i < value.numbers.size() ? value.numbers[i] : 0; };
  auto text = [&](size_t i) { return i < value.texts.size() ? value.texts[i] : std::string(); };
  switch (form) {
    case Form::kByte:
    case Form::kBool: At<vdk::be_u8>(place) = static_cast<uint8_t>(number(0)); break;
    case Form::kU32: At<vdk::be_u32>(place) = static_cast<uint32_t>(number(0)); break;
    case Form::kU64: At<vdk::be_u64>(place) = number(0); break;
    case Form::kString: AssignText(place, text(0)); break;
    case Form::kObject:
      on::protocol_types::DestroyOwningPointer(place);
      on::protocol_types::ConstructOwningPointer(place, MakeObject(static_cast<uint32_t>(number(0))));
      break;
    case Form::kTwoWordRecord: {
      auto& pair = At<on::client_proxies::TwoWordRecordFields>(place);
      pair.first = static_cast<uint32_t>(number(0));
      pair.second = static_cast<uint32_t>(number(1));
      break;
    }
    case Form::kMethod7Record: {
      auto& r = At<on::call_handlers::Method7Record>(place);
      r.first_number = static_cast<uint32_t>(number(0));
      r.second_number = static_cast<uint32_t>(number(1));
      r.first_value = number(2);
      r.second_value = number(3);
      r.third_value = number(4);
      AssignText(vdk::guest::AddressOf(&r.first_text), text(0));
      AssignText(vdk::guest::AddressOf(&r.second_text), text(1));
      AssignText(vdk::guest::AddressOf(&r.third_text), text(2));
      AssignText(vdk::guest::AddressOf(&r.fourth_text), text(3));
      break;
    }
    case Form::kU32List:
      for (const uint64_t v : value.numbers) rc::AppendToU32List(place, static_cast<uint32_t>(v));
      break;
    case Form::kHolderList:
      for (const uint64_t tag : value.numbers)
        rc::AppendToHolderList(place, MakeObject(static_cast<uint32_t>(tag)));
      break;
    case Form::kIdStringList: {
      const uint32_t entry = on::core_runtime::FrameworkAllocate(
          16, on::core_runtime::AllocationCategory::kObject);
      ASSERT_NE(entry, 0u);
      for (size_t i = 0; i < value.numbers.size(); ++i) {
        on::call_handlers::ConstructIdStringEntry(entry);
        At<vdk::be_u32>(entry + 4) = static_cast<uint32_t>(value.numbers[i]);
        AssignText(entry + 8, text(i));
        rc::AppendToIdStringList(place, entry);
        on::call_handlers::DestroyIdStringEntry(entry);
      }
      on::core_runtime::FrameworkRelease(entry, on::core_runtime::AllocationCategory::kObject);
      break;
    }
  }
}
}  // namespace detail

class Service30TestService {
 public:
  using Register = std::function<void(uint32_t address, GuestTest::RawHandler handler)>;

  // The doubles registered through `reg`, the holder factory double installed in the framework's
  // cell, and a service object of protocol id `id` made: a peer-shaped endpoint whose class is a
  // copy of the default service class with every operation replaced by its double.
  void Install(const Register& reg, uint32_t id) {
    namespace on = tavo::online;
    namespace rc = on::remote_calls;
    for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n) {
      reg(rc::Service30TestOperationAddress(n),
          [this, n](vdk::PPCContext& ctx, uint8_t*) { Serve(n, ctx); });
    }
    reg(rc::kService30TestFactoryWriteAddress, [](vdk::PPCContext& ctx, uint8_t*) {
      vdk::guest::StackLocal<vdk::be_u32> tag;
      *tag = detail::TagOf(ctx.r5.u32);
      on::serialisation::StreamWrite(ctx.r4.u32, tag.address(), 4, 1);
    });
    reg(rc::kService30TestFactoryReadAddress, [this](vdk::PPCContext& ctx, uint8_t*) {
      const uint32_t out = ctx.r5.u32;
      vdk::guest::At<vdk::be_u32>(out) = 0;
      vdk::guest::StackLocal<vdk::be_u32> tag;
      if (!on::serialisation::StreamRead(ctx.r4.u32, tag.address(), 4, 1) || *tag == 0) return;
      vdk::guest::At<vdk::be_u32>(out) = detail::MakeObject(*tag);
      ++objects_read_;
    });
    factory_ = on::core_runtime::FrameworkAllocate(16, on::core_runtime::AllocationCategory::kObject);
    ASSERT_NE(factory_, 0u);
    vdk::guest::At<vdk::be_u32>(factory_) = factory_ + 4;
    vdk::guest::At<vdk::be_u32>(factory_ + 4) = 0;
    vdk::guest::At<vdk::be_u32>(factory_ + 8) = rc::kService30TestFactoryWriteAddress;
    vdk::guest::At<vdk::be_u32>(factory_ + 12) = rc::kService30TestFactoryReadAddress;
    const uint32_t cell = on::protocol_types::InstallDefaultHolderFactory();
    ASSERT_NE(cell, 0u);
    vdk::guest::At<vdk::be_u32>(cell) = factory_;

    table_ = on::core_runtime::FrameworkAllocate(4 * rc::kService30SlotCount,
                                                 on::core_runtime::AllocationCategory::kObject);
    ASSERT_NE(table_, 0u);
    const uint32_t defaults = rc::Service30Table();
    ASSERT_NE(defaults, 0u);
    for (uint32_t slot = 0; slot < rc::kService30SlotCount; ++slot)
      vdk::guest::At<vdk::be_u32>(table_ + 4 * slot) = vdk::guest::At<vdk::be_u32>(defaults + 4 * slot);
    for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n)
      vdk::guest::At<vdk::be_u32>(table_ + 4 * rc::Service30OperationSlot(n)) =
          rc::Service30TestOperationAddress(n);
    service_ = on::core_runtime::FrameworkNew(rc::kService30ObjectSize, 0, 0);
    ASSERT_NE(service_, 0u);
    on::client_proxies::ConstructPeerProtocolClient(service_, on::client_proxies::kEndpointDefaultFlags);
    vdk::guest::At<vdk::be_u32>(service_) = table_;
    if (id != 0) on::client_proxies::SetProtocolId(service_, id);
  }

  // The service object and its table given back, the factory cell emptied (call before the
  // fixture's heap checks). A test that handed the service to an owner that deletes it calls
  // Forget() first.
  void Destroy() {
    namespace on = tavo::online;
    if (service_ != 0) {
      vdk::guest::At<vdk::be_u32>(service_) = on::client_proxies::PeerProtocolClientTable();
      on::client_proxies::DeletePeerProtocolClient(service_, 1);
      service_ = 0;
    }
    if (table_ != 0) on::core_runtime::FrameworkRelease(table_, on::core_runtime::AllocationCategory::kObject);
    table_ = 0;
    if (factory_ != 0) {
      const uint32_t cell = on::protocol_types::InstallDefaultHolderFactory();
      if (cell != 0) vdk::guest::At<vdk::be_u32>(cell) = 0;
      on::core_runtime::FrameworkRelease(factory_, on::core_runtime::AllocationCategory::kObject);
    }
    factory_ = 0;
  }
  void Forget() { service_ = 0; }

  uint32_t service() const { return service_; }
  uint32_t factory() const { return factory_; }

  // Scripted answers: the result code of a kind-R method (default 0x00010001), the bool of a
  // kind-B method (default true), and the out-values the operation writes (default: none
  // written, the values stay as the handler built them).
  void SetResult(uint32_t method, uint32_t code) { results_[method] = code; }
  void SetBool(uint32_t method, bool value) { bools_[method] = value; }
  void SetOut(uint32_t method, std::vector<Value> out) { outs_[method] = std::move(out); }
  // The in-values the next call of `method` must carry (checked with EXPECT_EQ in the double).
  void Expect(uint32_t method, std::vector<Value> in) { expected_[method] = std::move(in); }

  const std::vector<Call>& calls() const { return calls_; }
  size_t CallsOf(uint32_t method) const {
    size_t count = 0;
    for (const Call& call : calls_) count += call.method == method ? 1 : 0;
    return count;
  }
  void ClearCalls() { calls_.clear(); }
  // Objects the factory double made while reading.
  uint32_t objects_read() const { return objects_read_; }
  // The service object each call ran on (it must be service()).
  const std::vector<uint32_t>& services_seen() const { return services_seen_; }

 private:
  void Serve(uint32_t n, vdk::PPCContext& ctx) {
    namespace rc = tavo::online::remote_calls;
    const rc::Service30Method& row = rc::kService30Methods[n - 1];
    const bool result_kind = row.returns == rc::ReturnForm::kResult;
    std::vector<uint32_t> words;
    for (unsigned r = 3; r <= 10; ++r) words.push_back(ctx.Gpr(r).u32);
    size_t next = result_kind ? 1 : 0;
    services_seen_.push_back(words[next++]);
    Call call{n, {}, {}};
    for (uint32_t i = 0; i < row.in_count; ++i)
      call.in.push_back(detail::ReadValue(row.in[i], words[next++]));
    std::vector<uint32_t> out_places;
    for (uint32_t i = 0; i < row.out_count; ++i) {
      out_places.push_back(words[next]);
      call.out_before.push_back(detail::ReadValue(row.out[i], words[next++]));
    }
    if (auto expected = expected_.find(n); expected != expected_.end()) {
      EXPECT_EQ(call.in, expected->second) << "method " << n;
      expected_.erase(expected);
    }
    calls_.push_back(call);
    if (auto out = outs_.find(n); out != outs_.end()) {
      for (uint32_t i = 0; i < row.out_count && i < out->second.size(); ++i)
        detail::WriteValue(row.out[i], out_places[i], out->second[i]);
    }
    if (result_kind) {
      const auto code = results_.find(n);
      tavo::online::foundation::StoreResult(words[0],
                                            code != results_.end() ? code->second : 0x00010001u);
    } else if (row.returns == rc::ReturnForm::kBool) {
      const auto value = bools_.find(n);
      ctx.r3.u64 = (value == bools_.end() || value->second) ? 1 : 0;
    }
  }

  uint32_t service_ = 0;
  uint32_t table_ = 0;
  uint32_t factory_ = 0;
  uint32_t objects_read_ = 0;
  std::map<uint32_t, uint32_t> results_;
  std::map<uint32_t, bool> bools_;
  std::map<uint32_t, std::vector<Value>> outs_;
  std::map<uint32_t, std::vector<Value>> expected_;
  std::vector<Call> calls_;
  std::vector<uint32_t> services_seen_;
};

}  // namespace s30
