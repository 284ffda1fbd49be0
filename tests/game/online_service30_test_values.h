// The thirty-method service's values on the host, for tests and fuzz targets: a value of the
// method table's forms as its numbers and texts, makers for each form, the value a handler builds
// before reading, and the reading and writing of a value through the guest pointer a handler
// passes to an operation. No test framework is used here.
//
// Value (the form and its numbers and texts):
//   byte, u32, u64 -> numbers {v};        string -> texts {t};
//   object -> numbers {tag} (0: the holder is empty);      pair -> numbers {first, second};
//   method-7 record -> numbers {u32, u32, u64, u64, u64}, texts {four texts} (wire order);
//   u32 list -> numbers; holder list -> numbers (tags, 0 for an empty holder);
//   id-string list -> numbers (ids) and texts, pairwise.
// A string reads as its characters (an empty or a null string both read as ""). Objects are id
// records whose id is the tag (the test holder factory's objects: on the wire the u32 tag).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/call_handlers/thirty_method_service/id_string_entries.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/remote_calls/service30_lists.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/strings/text/framework_string.h"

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
inline bool AssignText(uint32_t string, const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
  const uint32_t scratch =
      on::core_runtime::FrameworkAllocate(size, on::core_runtime::AllocationCategory::kObject);
  if (scratch == 0) return false;
  vdk::guest::WriteString(scratch, text, size);
  on::strings::StringAssignCStr(string, scratch);
  on::core_runtime::FrameworkRelease(scratch, on::core_runtime::AllocationCategory::kObject);
  return true;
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

// Writes `value` through the out-pointer `place` of form `form`. False when the value is of
// another form (nothing written) or guest memory refused a text.
inline bool WriteValue(Form form, uint32_t place, const Value& value) {
  namespace rc = on::remote_calls;
  if (value.form != form) return false;
  bool written = true;
  auto number = [&](size_t i) { return i < value.numbers.size() ? value.numbers[i] : 0; };
  auto text = [&](size_t i) { return i < value.texts.size() ? value.texts[i] : std::string(); };
  switch (form) {
    case Form::kByte:
    case Form::kBool: At<vdk::be_u8>(place) = static_cast<uint8_t>(number(0)); break;
    case Form::kU32: At<vdk::be_u32>(place) = static_cast<uint32_t>(number(0)); break;
    case Form::kU64: At<vdk::be_u64>(place) = number(0); break;
    case Form::kString: written = AssignText(place, text(0)); break;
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
      written = AssignText(vdk::guest::AddressOf(&r.first_text), text(0)) &&
                AssignText(vdk::guest::AddressOf(&r.second_text), text(1)) &&
                AssignText(vdk::guest::AddressOf(&r.third_text), text(2)) &&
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
      if (entry == 0) return false;
      for (size_t i = 0; i < value.numbers.size(); ++i) {
        on::call_handlers::ConstructIdStringEntry(entry);
        At<vdk::be_u32>(entry + 4) = static_cast<uint32_t>(value.numbers[i]);
        written = AssignText(entry + 8, text(i)) && written;
        rc::AppendToIdStringList(place, entry);
        on::call_handlers::DestroyIdStringEntry(entry);
      }
      on::core_runtime::FrameworkRelease(entry, on::core_runtime::AllocationCategory::kObject);
      break;
    }
  }
  return written;
}
}  // namespace detail

}  // namespace s30
