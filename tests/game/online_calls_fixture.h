// OnlineCallsTest: OnlineTest with a live framework root for instance 0, planted at a literal
// address: its framework core (built by the core's constructor, a stopped pool of its own) and its
// pending-call table, registered in slot 3. Helpers make call contexts and classes whose methods
// are doubles at addresses of the calls group's own run.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/online_methods.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "game/online_fixture.h"

class OnlineCallsTest : public OnlineTest {
 protected:
  // The root's record and the registration inside it.
  static constexpr uint32_t kRoot = 0x82700000;
  // Method tables the tests plant, and the code addresses of their doubles: the second half of
  // the calls group's run of subsystem 49.
  static constexpr uint32_t kTables = 0x82710000;
  static constexpr vdk::own::Block kRun =
      tavo::online::MethodRun(49, tavo::online::MethodGroup::kObjectsAndResults);
  static constexpr uint32_t kFirstDouble = 32;

  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(PlantFrameworkRoot(kRoot, core_, table_));
  }

 public:
  // A framework root at `root` with a new core (its master lock) and pending-call table,
  // registered in slot 3 as the framework registers its root; false when the slot is refused.
  static bool PlantFrameworkRoot(uint32_t root, uint32_t& core, uint32_t& table);

 protected:
  void TearDown() override {
    if (table_ != 0) tavo::online::serialisation::DestroyPendingCallTable(table_);
    OnlineTest::TearDown();
  }

  // A call context of the framework's own class, from the allocator.
  uint32_t NewContext();

  // The code address of the test's n-th double.
  static constexpr uint32_t DoubleAddress(uint32_t n) { return kRun.Address(kFirstDouble + n); }

  // A method table at `table` holding `slots` code addresses (copied from the class given, when
  // one is given, then overridden by the test).
  void PlantTableCopy(uint32_t table, uint32_t source_table, uint32_t slots) {
    for (uint32_t slot = 0; slot < slots; ++slot)
      PlantU32(table + 4 * slot, ReadU32(source_table + 4 * slot));
  }

  // A connection at `connection` whose send (slot 23 of its class at `table`, the double at
  // `code`) keeps each message's payload after its length header in `sent` and answers success.
  void PlantRecordingConnection(uint32_t connection, uint32_t table, uint32_t code,
                                std::vector<std::vector<uint8_t>>& sent) {
    PlantU32(connection, table);
    PlantU32(table + 4 * 23, code);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        code, [this, &sent](uint32_t out, uint32_t, uint32_t buffer, uint32_t) {
          const std::vector<uint8_t> all = ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
          sent.emplace_back(all.begin() + 4, all.end());
          PlantU32(out, 0x00010001);
          PlantU32(out + 8, 27);
        });
  }

  // What the framework root holds.
  uint32_t core_ = 0;
  uint32_t table_ = 0;
};
