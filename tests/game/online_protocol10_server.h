// Protocol10ServerTest<Base>: a serving double of protocol 10 (the named-buffer service) for any
// fixture built on GuestTest. The serving endpoint's class kProtocol10ServerClass has the
// protocol's real dispatcher (DispatchNamedBufferCall) in slot 22 and the six service operations
// after it, each a double at entries 48 to 53 of the cached object proxy's run; the doubles answer
// from the fixture's tables, on whichever instance serves the call:
//
//   method 3 (first, second) -> protocol10_objects_[{first, second}]: its result code and bytes;
//            a pair not listed: 0x80010001 and no bytes
//   method 4 (name)          -> protocol10_ids_[name], 0 for a name not listed
//   method 5 (id)            -> the name listed with that id, empty when none
//   methods 1, 2, 6          -> result code 0x80010001, every out-value as it stands
//
// Every call is counted by method (protocol10_calls_[n]) and method 3's inputs are kept in order
// (protocol10_pairs_). Call InstallProtocol10Server() in SetUp after Base::SetUp(); then serve an
// endpoint of the class (its protocol id 10) on the serving host, e.g. OnlineLoopbackPairTest's
// ServeEndpoint(10, kProtocol10ServerClass.Table()).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/named_buffer_service.h"
#include "online/client_proxies/small_protocol_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/remote_calls/request_tasks/cached_object_proxy.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/strings/framework_string.h"

namespace online_protocol10 {

// The double of method n (1 to 6): entry 47 + n of the run.
constexpr uint32_t Operation(uint32_t method) {
  return tavo::online::remote_calls::kCachedObjectProxyMethods.Address(
      tavo::online::remote_calls::kFirstCachedObjectProxyTestEntry + method - 1);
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

}  // namespace online_protocol10

template <class Base>
class Protocol10ServerTest : public Base {
 protected:
  void InstallProtocol10Server() {
    namespace p10 = online_protocol10;
    using u32 = uint32_t;
    // 1 and 2: (result, service, name, value*, buffer, record, text[, holder]).
    this->template RegisterDouble<void(u32, u32, u32, u32, u32, u32, u32)>(
        p10::Operation(1), [this](u32 result, u32, u32, u32, u32, u32, u32) {
          Served(1);
          this->PlantU32(result, p10::kServedFailure);
        });
    this->template RegisterDouble<void(u32, u32, u32, u32, u32, u32, u32, u32)>(
        p10::Operation(2), [this](u32 result, u32, u32, u32, u32, u32, u32, u32) {
          Served(2);
          this->PlantU32(result, p10::kServedFailure);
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
            const u32 chars = Scratch(static_cast<u32>(name.size() + 1));
            this->PlantString(chars, name);
            tavo::online::strings::StringAssignCStr(out, chars);
            Unscratch(chars);
            return;
          }
        });
    // 6: (result, service, holder, value*, buffer, record).
    this->template RegisterDouble<void(u32, u32, u32, u32, u32, u32)>(
        p10::Operation(6), [this](u32 result, u32, u32, u32, u32, u32) {
          Served(6);
          this->PlantU32(result, p10::kServedFailure);
        });
  }

  std::map<std::pair<uint32_t, uint32_t>, online_protocol10::StoredObject> protocol10_objects_;
  std::map<std::string, uint32_t> protocol10_ids_;
  std::array<uint32_t, 7> protocol10_calls_{};
  std::vector<std::pair<uint32_t, uint32_t>> protocol10_pairs_;

 private:
  void Served(uint32_t method) { ++protocol10_calls_[method]; }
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
    tavo::online::shared_objects::PooledBufferWrite(buffer, source,
                                                    static_cast<uint32_t>(bytes.size()),
                                                    0xFFFFFFFF);
    Unscratch(source);
  }
};
