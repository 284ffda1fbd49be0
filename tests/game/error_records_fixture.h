// Shared fixture of the error-record tests: fresh guest memory (the table, the module count and
// the hook start zeroed, as with the data segment), the registered functions installed, and the
// log captured so the debug trap's line can be counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/errors/errors_api.h"
#include "script/errors/errors_records.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::script::errors::test {

// What one table slot holds.
struct Slot {
  uint16_t code;
  uint8_t module;
  uint32_t context;
  friend bool operator==(const Slot&, const Slot&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Slot& s) {
    return out << "{code " << s.code << ", module " << int{s.module} << ", context " << s.context
               << "}";
  }
};

inline constexpr Slot kFree{0, 0, 0};
inline constexpr char kTrapLine[] = "tw/td trap hit (type 22)";

class ErrorRecordsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }

  // Slot i as the table holds it (its module byte even when free).
  Slot SlotAt(int i) const {
    const ErrorRecord& r = kErrorRecordTable[i];
    return {r.code, r.module, r.context};
  }
  std::vector<Slot> Table() const { return {SlotAt(0), SlotAt(1), SlotAt(2)}; }

  // A raise as callers write it: the three unused words -1, 255, 255 and no extra value.
  static void Raise(uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                    uint32_t extra = 0) {
    kRaiseError(fatal_below, module, context, code, 0xFFFFFFFFu, 255, 255, extra);
  }

  int TrapLines() const {
    int count = 0;
    for (const std::string& line : log_.Lines())
      count += line.find(kTrapLine) != std::string::npos;
    return count;
  }

  tavo::test::LogCapture log_;
};

}  // namespace tavo::script::errors::test
