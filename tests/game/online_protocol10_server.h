// Protocol10ServerTest<Base>: a serving double of protocol 10 (the named-buffer service) for any
// fixture built on GuestTest. The serving endpoint's class kProtocol10ServerClass has the
// protocol's real dispatcher (DispatchNamedBufferCall) in slot 22 and the six service operations
// after it, each a double at entries 48 to 53 of the request tasks' small members' run
// (request_task_member_methods.h); the doubles answer from the fixture's tables, on whichever
// instance serves the call:
//
//   methods 1, 2 (name[, data object]) -> protocol10_records_[name]: result code, value, bytes
//            (the buffer) and text; a name not listed: 0x80010001, every out-value as it stands
//   method 3 (first, second) -> protocol10_objects_[{first, second}]: its result code and bytes;
//            a pair not listed: 0x80010001 and no bytes
//   method 4 (name)          -> protocol10_ids_[name], 0 for a name not listed
//   method 5 (id)            -> the name listed with that id, empty when none
//   method 6 (data object)   -> protocol10_held_answer_ (result code, value, bytes) when set, else
//            0x80010001
//
// The address-pair record of methods 1, 2 and 6 is left as it stands. Every call is counted by
// method (protocol10_calls_[n]); method 3's inputs are kept in order (protocol10_pairs_) and the
// names of methods 1 and 2 (protocol10_names_). Call InstallProtocol10Server() in SetUp after
// Base::SetUp(); then serve an endpoint of the class (its protocol id 10) on the serving host, e.g.
// OnlineLoopbackPairTest's ServeEndpoint(10, kProtocol10ServerClass.Table()).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/remote_calls/request_tasks/cached_object_proxy.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace online_protocol10 {

// The double of method n (1 to 6): entry 47 + n of the run.
constexpr uint32_t Operation(uint32_t method) {
  return tavo::online::remote_calls::kRequestTaskMemberMethods.Address(
      tavo::online::remote_calls::kFirstRequestTaskMemberTestEntry + method - 1);
}
inline constexpr auto kServerSlots = tavo::online::client_proxies::ServingEndpointSlots(
    tavo::online::client_proxies::kDeletePeerProtocolClientEntry.kAddress,
    tavo::online::client_proxies::kDispatchNamedBufferCallEntry.kAddress,
    std::array<uint32_t, 6>{Operation(1), Operation(2), Operation(3), Operation(4), Operation(5),
                            Operation(6)});
constinit inline const tavo::online::foundation::FrameworkClass kProtocol10ServerClass{
    "Protocol10TestServer", kServerSlots};

inline constexpr uint32_t kServedSuccess = 0x00010001;
inline constexpr uint32_t kServedFailure = 0x80010001;

// Method 3's answer for one pair.
struct StoredObject {
  uint32_t code = kServedSuccess;
  std::vector<uint8_t> bytes;
};
// The answer of methods 1, 2 and 6 (the text only for 1 and 2).
struct StoredRecord {
  uint32_t code = kServedSuccess;
  uint32_t value = 0;
  std::vector<uint8_t> bytes;
  std::string text;
};

}  // namespace online_protocol10

template <class Base>
class Protocol10ServerTest : public Base {
 protected:
  void InstallProtocol10Server() {
    namespace p10 = online_protocol10;
    using u32 = uint32_t;
    // 1 and 2: (result, service, name, value*, buffer, record, text[, holder]).
    this->template RegisterDouble<void(u32, u32, u32, u32, u32, u32, u32)>(
        p10::Operation(1), [this](u32 result, u32, u32 name, u32 value, u32 buffer, u32, u32 text) {
          Served(1);
          AnswerRecord(result, name, value, buffer, text);
        });
    this->template RegisterDouble<void(u32, u32, u32, u32, u32, u32, u32, u32)>(
        p10::Operation(2),
        [this](u32 result, u32, u32 name, u32 value, u32 buffer, u32, u32 text, u32) {
          Served(2);
          AnswerRecord(result, name, value, buffer, text);
        });
    // 3: (result, service, first, second, buffer).
    this->template RegisterDouble<void(u32, u32, u32, u32, u32)>(
        p10::Operation(3), [this](u32 result, u32, u32 first, u32 second, u32 buffer) {
          Served(3);
          protocol10_pairs_.emplace_back(first, second);
          const auto found = protocol10_objects_.find({first, second});
          if (found == protocol10_objects_.end()) {
            this->PlantU32(result, p10::kServedFailure);
            return;
          }
          this->PlantU32(result, found->second.code);
          WriteBytes(buffer, found->second.bytes);
        });
    // 4: (service, name) -> id.
    this->template RegisterDouble<u32(u32, u32)>(p10::Operation(4), [this](u32, u32 name) {
      Served(4);
      const auto found = protocol10_ids_.find(TextOf(name));
      return found != protocol10_ids_.end() ? found->second : 0u;
    });
    // 5: (out string, service, id).
    this->template RegisterDouble<void(u32, u32, u32)>(
        p10::Operation(5), [this](u32 out, u32, u32 id) {
          Served(5);
          for (const auto& [name, listed] : protocol10_ids_) {
            if (listed != id) continue;
            SetText(out, name);
            return;
          }
        });
    // 6: (result, service, holder, value*, buffer, record).
    this->template RegisterDouble<void(u32, u32, u32, u32, u32, u32)>(
        p10::Operation(6), [this](u32 result, u32, u32, u32 value, u32 buffer, u32) {
          Served(6);
          if (!protocol10_held_answer_.has_value()) {
            this->PlantU32(result, p10::kServedFailure);
            return;
          }
          this->PlantU32(result, protocol10_held_answer_->code);
          this->PlantU32(value, protocol10_held_answer_->value);
          WriteBytes(buffer, protocol10_held_answer_->bytes);
        });
  }

  std::map<std::pair<uint32_t, uint32_t>, online_protocol10::StoredObject> protocol10_objects_;
  std::map<std::string, online_protocol10::StoredRecord> protocol10_records_;
  std::optional<online_protocol10::StoredRecord> protocol10_held_answer_;
  std::map<std::string, uint32_t> protocol10_ids_;
  std::vector<std::string> protocol10_names_;
  std::array<uint32_t, 7> protocol10_calls_{};
  std::vector<std::pair<uint32_t, uint32_t>> protocol10_pairs_;

 private:
  void Served(uint32_t method) { ++protocol10_calls_[method]; }
  void AnswerRecord(uint32_t result, uint32_t name, uint32_t value, uint32_t buffer,
                    uint32_t text) {
    const std::string asked = TextOf(name);
    protocol10_names_.push_back(asked);
    const auto found = protocol10_records_.find(asked);
    if (found == protocol10_records_.end()) {
      this->PlantU32(result, online_protocol10::kServedFailure);
      return;
    }
    this->PlantU32(result, found->second.code);
    this->PlantU32(value, found->second.value);
    WriteBytes(buffer, found->second.bytes);
    SetText(text, found->second.text);
  }
  void SetText(uint32_t string, const std::string& text) {
    const uint32_t chars = Scratch(static_cast<uint32_t>(text.size() + 1));
    if (chars == 0) return;
    this->PlantString(chars, text);
    tavo::online::strings::StringAssignCStr(string, chars);
    Unscratch(chars);
  }
  std::string TextOf(uint32_t string) {
    const uint32_t chars = this->ReadU32(string);
    return chars == 0 ? std::string() : this->ReadString(chars);
  }
  // A framework block of the serving instance for a copy's source, given back at once after.
  uint32_t Scratch(uint32_t size) {
    return tavo::online::core_runtime::FrameworkAllocate(
        size, tavo::online::core_runtime::AllocationCategory::kObject);
  }
  void Unscratch(uint32_t block) {
    if (block != 0)
      tavo::online::core_runtime::FrameworkRelease(
          block, tavo::online::core_runtime::AllocationCategory::kObject);
  }
  void WriteBytes(uint32_t buffer, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    const uint32_t source = Scratch(static_cast<uint32_t>(bytes.size()));
    if (source == 0) return;
    for (size_t i = 0; i < bytes.size(); ++i)
      this->PlantU8(source + static_cast<uint32_t>(i), bytes[i]);
    tavo::online::shared_objects::PooledBufferWrite(
        buffer, source, static_cast<uint32_t>(bytes.size()), 0xFFFFFFFF);
    Unscratch(source);
  }
};
