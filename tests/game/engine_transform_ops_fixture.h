// Shared parts of the tests of the axes, scale, rotation, orthonormalisation and comparison
// operations: one exact transform of each kind, and doubles for the error records that count
// the library's report of an unsupported kind 8.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine_transform_fixture.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::transform::test {

using Vec = std::array<float, 3>;

// One transform of each kind (any other number: kind 8), with exact values. Kinds 5 to 7 hold the
// quarter turn R with rows (0, 1, 0), (-1, 0, 0), (0, 0, 1), times (2, 2, 2) or (2, 4, 8). Kind
// 8's matrix rows have lengths 1, 2 and 3 and its quaternion (0, 0, 2, 0) is a half turn about Z
// once normalised (rows (-1, 0, 0), (0, -1, 0), (0, 0, 1)), unrelated to the matrix.
inline TransformValue OfKind(uint32_t kind) {
  switch (kind) {
    case 1:
      return TransformValue{};
    case 2:
      return MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, {1, 1, 1, 1});
    case 3:
      return MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 2, 3}, {2, 2, 2, 1});
    case 4:
      return MakeTransform(4, {2, 0, 0, 0, 4, 0, 0, 0, 8}, {1, 2, 3}, {2, 4, 8, 1});
    case 5:
      return MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 3}, {1, 1, 1, 1});
    case 6:
      return MakeTransform(6, {0, 2, 0, -2, 0, 0, 0, 0, 2}, {1, 2, 3}, {2, 2, 2, 1});
    case 7:
      return MakeTransform(7, {0, 2, 0, -4, 0, 0, 0, 0, 8}, {1, 2, 3}, {2, 4, 8, 1});
    default:
      return MakeTransform(8, {0, 1, 0, 0, 0, 2, 3, 0, 0}, {1, 2, 3}, {0, 0, 2, 0});
  }
}

inline Vec TranslationOf(const TransformValue& t) {
  return {t.m[12], t.m[13], t.m[14]};
}

// The expected form of a result: kind, rows 0 to 2 (column 3 zero), the translation of the
// input and the trailing floats.
struct Expected {
  uint32_t kind;
  std::array<float, 9> rows;
  std::array<float, 4> extra;
};
inline TransformValue Build(const Expected& e, const TransformValue& input) {
  return MakeTransform(e.kind, e.rows, TranslationOf(input), e.extra);
}

class TransformOpsTest : public TransformTest {
 protected:
  using Report = std::tuple<uint16_t, uint8_t, uint32_t, uint16_t, uint32_t>;

  void SetUp() override {
    TransformTest::SetUp();
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t, uint32_t, uint32_t, uint32_t extra) {
                     reports_.push_back({fatal_below, module, context, code, extra});
                     error_calls_.push_back("raise");
                   });
    RegisterDouble(script::errors::kClearError, [this](uint32_t context) {
      error_calls_.push_back("clear " + std::to_string(context));
    });
  }

  void PlantMatrix(uint32_t address, const std::array<float, 16>& m) {
    PlantFloats(address, m.data(), 16);
  }
  std::array<float, 16> ReadMatrix(uint32_t address) const {
    std::array<float, 16> m{};
    for (int i = 0; i < 16; ++i)
      m[i] = ReadFloat(address + 4 * static_cast<uint32_t>(i));
    return m;
  }

  // Error 5 reported once (fatal below 4, the module byte, context 0, extra 0), then cleared.
  void ExpectOneGeneralKindReport() {
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], (Report{4, 0xFF, 0, 5, 0}));
    EXPECT_EQ(error_calls_, (std::vector<std::string>{"raise", "clear 0"}));
    reports_.clear();
    error_calls_.clear();
  }

  std::vector<Report> reports_;
  std::vector<std::string> error_calls_;
};

}  // namespace tavo::engine::transform::test
