// Shared fixture of the object pool, element pool and list tests: the registered functions
// installed, every error report and withdrawal recorded in order, and a bump allocator at the
// engine allocator's address (zeroed blocks from kHeap up, each call recorded).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::engine::objects::pool_test {

inline constexpr uint32_t kHeap = 0x82400000;
inline constexpr uint32_t kHeapEnd = 0x82600000;
inline constexpr uint32_t kModuleByte = 0x82836E18;
inline constexpr uint8_t kModule = 7;
inline constexpr uint32_t kPoolAddress = 0x82875AAC;

// One event of the error records: a report (code and its values) or a withdrawal (clear).
struct ErrorEvent {
  bool clear = false;
  uint16_t fatal_below = 0;
  uint8_t module = 0;
  uint16_t code = 0;
  uint32_t a = 0, b = 0, c = 0, extra = 0;
  friend bool operator==(const ErrorEvent&, const ErrorEvent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ErrorEvent& e) {
    if (e.clear) return out << "{clear}";
    return out << "{code " << e.code << ", below " << e.fatal_below << ", module " << int{e.module}
               << ", " << e.a << " " << e.b << " " << e.c << " " << e.extra << "}";
  }
};
// A report with the usual values -1, 255, 255, 0 (or -1, 0, 0, 0 with zeros).
inline ErrorEvent Raised(uint16_t code, bool zeros = false) {
  const uint32_t v = zeros ? 0 : 255;
  return {false, 48, kModule, code, 0xFFFFFFFFu, v, v, 0};
}
inline ErrorEvent Cleared() {
  return {true};
}

struct Allocation {
  uint32_t size;
  uint32_t use_second;
  friend bool operator==(const Allocation&, const Allocation&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Allocation& a) {
    return out << "{" << a.size << ", " << a.use_second << "}";
  }
};

class ObjectPoolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantU8(kModuleByte, kModule);
    InstallRegisteredFunctions();
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     EXPECT_EQ(context, 0u);
                     errors_.push_back({false, fatal_below, module, code, a, b, c, extra});
                   });
    RegisterDouble(script::errors::kClearError, [this](uint32_t context) {
      EXPECT_EQ(context, 0u);
      errors_.push_back(Cleared());
    });
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      if (size > kHeapEnd - next_) return 0u;
      return Allocate(size);
    });
  }

  // Zeroed bytes from the test heap, outside the record of allocator calls.
  uint32_t Allocate(uint32_t size) {
    const uint32_t block = next_;
    next_ = (next_ + size + 15u) & ~15u;
    return block;
  }

  int TrapLines() const {
    int count = 0;
    for (const std::string& line : log_.Lines())
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    return count;
  }

  std::vector<ErrorEvent> TakeErrors() { return std::exchange(errors_, {}); }

  // The pool at kPoolAddress (+0 N, +4 first listed entry, +8 last, +12 count, +16 nodes, +20
  // rows, +24 owner words) with n slots: each node (+0 kind 2) owned by a live 44-byte object
  // (+4), with a local (+32) and a global (+36) transform; empty rows and free owner words.
  // per_slot(i, node) plants what a test adds to each node.
  template <typename PerSlot>
  void BuildPool(uint32_t n, PerSlot per_slot) {
    nodes_ = Allocate(128 * n);
    rows_ = Allocate(44 * n);
    owners_ = Allocate(4 * n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t node = nodes_ + 128 * i;
      PlantU32(node + 0, 2);
      PlantU32(node + 4, Allocate(44));
      PlantU32(node + 32, Allocate(84));
      PlantU32(node + 36, Allocate(84));
      per_slot(i, node);
    }
    PlantU32(kPoolAddress + 0, n);
    PlantU32(kPoolAddress + 16, nodes_);
    PlantU32(kPoolAddress + 20, rows_);
    PlantU32(kPoolAddress + 24, owners_);
  }
  // Appends an entry listing the object under the key (+4 previous, +8 the list, +12 key, +16
  // object) at the end of the pool's listed entries.
  uint32_t ListObject(uint32_t key, uint32_t object) {
    const uint32_t entry = Allocate(20);
    PlantU32(entry + 8, kPoolAddress + 4);
    PlantU32(entry + 12, key);
    PlantU32(entry + 16, object);
    const uint32_t last = ReadU32(kPoolAddress + 8);
    PlantU32(entry + 4, last);
    PlantU32(last == 0 ? kPoolAddress + 4 : last, entry);
    PlantU32(kPoolAddress + 8, entry);
    PlantU32(kPoolAddress + 12, ReadU32(kPoolAddress + 12) + 1);
    return entry;
  }

  std::vector<ErrorEvent> errors_;
  std::vector<Allocation> allocations_;
  uint32_t next_ = kHeap;
  uint32_t nodes_ = 0, rows_ = 0, owners_ = 0;  // the pool BuildPool planted
  tavo::test::LogCapture log_;
};

}  // namespace tavo::engine::objects::pool_test
