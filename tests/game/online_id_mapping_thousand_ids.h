// The 1,000 ids the id-mapping end-to-end tests map both ways: the serving side's answers (the
// service's methods 1 and 2 over the two host maps) and the client side's round: 1,000 long ids
// mapped to short ids, those mapped back, each map checked. `call_and_wait(method)` makes the
// case's call of method 1 or 2 with the ids and result containers and drives the pair until it
// ended (0 when it was not sent or did not end). ThousandIdsServer<Pair> serves them: the
// serving side's id-mapping endpoint with the test's two operations (doubles at the addresses the
// case gives) in a copy of the service's table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"

namespace online_thousand_ids {

namespace pt = tavo::online::protocol_types;

inline constexpr uint32_t kCount = 1000;
inline uint64_t LongId(uint32_t i) { return 0xC0DE000000000000 + uint64_t{i} * 0x10001 + (i % 7); }
inline uint32_t ShortId(uint32_t i) { return 0x80000000 + 5 * i; }

// The serving side's two maps and its two service operations over them.
struct ThousandIds {
  ThousandIds() {
    for (uint32_t i = 0; i < kCount; ++i) {
      to_short[LongId(i)] = ShortId(i);
      to_long[ShortId(i)] = LongId(i);
    }
  }
  void MapToShort(uint32_t ids, uint32_t map) const {
    pt::ForEachInUInt64List(ids, [&](uint64_t id) {
      if (const auto known = to_short.find(id); known != to_short.end())
        pt::InsertIntoUInt64ToUInt32Map(map, id, known->second);
    });
  }
  void MapToLong(uint32_t ids, uint32_t map) const {
    pt::ForEachInUInt32List(ids, [&](uint32_t id) {
      if (const auto known = to_long.find(id); known != to_long.end())
        pt::InsertIntoUInt32ToUInt64Map(map, id, known->second);
    });
  }
  std::map<uint64_t, uint32_t> to_short;
  std::map<uint32_t, uint64_t> to_long;
};

// The client side's round on the containers at `ids` and `result` (8 bytes each), every
// container step made in the client's instance through `in_client`.
inline void MapThousandIdsBothWays(const ThousandIds& known, uint32_t ids, uint32_t result,
                                   const std::function<void(std::function<void()>)>& in_client,
                                   const std::function<uint32_t(uint32_t)>& call_and_wait,
                                   const std::function<uint32_t(uint32_t)>& call_state) {
  constexpr uint32_t kSucceeded = 2;
  in_client([&] {
    pt::ConstructUInt64List(ids);
    for (uint32_t i = 0; i < kCount; ++i) pt::AppendToUInt64List(ids, LongId(kCount - 1 - i));
    pt::ConstructUInt64ToUInt32Map(result);
  });
  const uint32_t call = call_and_wait(1);
  ASSERT_NE(call, 0u);
  EXPECT_EQ(call_state(call), kSucceeded);
  std::vector<uint32_t> shorts;
  in_client([&] {
    EXPECT_EQ(pt::ContainerCount(result), kCount);
    pt::ForEachInUInt64ToUInt32Map(result, [&](uint64_t id, uint32_t word) {
      EXPECT_EQ(known.to_short.at(id), word);
      shorts.push_back(word);
    });
    pt::DestroyUInt64List(ids);
    pt::DestroyUInt64ToUInt32Map(result);
    pt::ConstructUInt32List(ids);
    for (const uint32_t word : shorts) pt::AppendToUInt32List(ids, word);
    pt::ConstructUInt32ToUInt64Map(result);
  });
  ASSERT_EQ(shorts.size(), kCount);
  const uint32_t back = call_and_wait(2);
  ASSERT_NE(back, 0u);
  EXPECT_EQ(call_state(back), kSucceeded);
  in_client([&] {
    uint32_t seen = 0;
    pt::ForEachInUInt32ToUInt64Map(result, [&](uint32_t word, uint64_t id) {
      EXPECT_EQ(word, ShortId(seen));  // ascending short ids: the order the ids were made in
      EXPECT_EQ(id, LongId(seen));
      ++seen;
    });
    EXPECT_EQ(seen, kCount);
    pt::DestroyUInt32List(ids);
    pt::DestroyUInt32ToUInt64Map(result);
  });
}

// A loopback pair fixture whose serving side serves the 1,000 ids.
template <typename Pair>
class ThousandIdsServer : public Pair {
 protected:
  static constexpr uint32_t kServiceSize = 68;

  // The doubles registered at `map_to_short` and `map_to_long`, the endpoint made and served.
  void ServeThousandIds(uint32_t map_to_short, uint32_t map_to_long) {
    namespace cp = tavo::online::client_proxies;
    namespace rt = tavo::online::core_runtime;
    this->template RegisterDouble<pt::IdMappingOperationSignature>(
        map_to_short, [this](uint32_t, uint32_t ids, uint32_t map) { known_.MapToShort(ids, map); });
    this->template RegisterDouble<pt::IdMappingOperationSignature>(
        map_to_long, [this](uint32_t, uint32_t ids, uint32_t map) { known_.MapToLong(ids, map); });
    this->In(Pair::kServer, [&] {
      service_ = rt::FrameworkAllocate(kServiceSize, rt::AllocationCategory::kObject);
      pt::ConstructIdMappingService(service_);
      table_ = this->Allocate(4 * pt::kIdMappingServiceSlotCount);
      for (uint32_t slot = 0; slot < pt::kIdMappingServiceSlotCount; ++slot)
        this->PlantU32(table_ + 4 * slot, this->ReadU32(pt::IdMappingServiceTable() + 4 * slot));
      this->PlantU32(table_ + 4 * cp::EndpointMethodSlot(1), map_to_short);
      this->PlantU32(table_ + 4 * cp::EndpointMethodSlot(2), map_to_long);
      this->PlantU32(service_, table_);
    });
    ASSERT_TRUE(this->Serve(service_));
  }

  // The endpoint taken off the serving host and deleted (before the pair's TearDown).
  void StopServingThousandIds() {
    namespace cp = tavo::online::client_proxies;
    if (service_ == 0) return;
    this->In(Pair::kServer, [&] {
      cp::RemoveHostEndpoint(this->sides_[Pair::kServer].host, service_);
      this->PlantU32(service_, pt::IdMappingServiceTable());
      cp::DeleteServingPeerEndpoint(service_, 1);
    });
    service_ = 0;
  }

  ThousandIds known_;
  uint32_t service_ = 0;
  uint32_t table_ = 0;
};

}  // namespace online_thousand_ids
