#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <immintrin.h>

#include <vdk/ppc/fpu.h>

namespace {

using vdk::PPCContext;
namespace ppc = vdk::ppc;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

// The sticky exception flags in the low six bits change with every computation.
constexpr uint32_t kMxcsrStatusFlags = 0x3F;

uint32_t HostControl() {
  return _mm_getcsr() & ~kMxcsrStatusFlags;
}

// Hides a value from the optimiser, so arithmetic on it runs at run time, after the control
// register was loaded, and is not folded at compile time.
double Opaque(double value) {
  asm volatile("" : "+x"(value));
  return value;
}

// Every test here changes the thread's MXCSR; it is put back afterwards.
class FpModeTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = _mm_getcsr();
    ppc::ResetFpMode(ctx_);
  }
  void TearDown() override { _mm_setcsr(saved_); }

  PPCContext ctx_{};

 private:
  uint32_t saved_ = 0;
};

// ---- Mode switches ----

TEST_F(FpModeTest, VectorModeSetsFlushAndDenormalsZeroInImageAndHost) {
  ppc::EnsureVectorFpMode(ctx_);
  EXPECT_EQ(ctx_.fpcr, ppc::kDefaultFpcr | 0x8040);
  EXPECT_EQ(HostControl(), ctx_.fpcr);

  ppc::EnsureScalarFpMode(ctx_);
  EXPECT_EQ(ctx_.fpcr, ppc::kDefaultFpcr);
  EXPECT_EQ(HostControl(), ctx_.fpcr);
}

TEST_F(FpModeTest, EitherDenormalBitAloneCountsAsVectorMode) {
  for (uint32_t bit : {ppc::kMxcsrFlushToZero, ppc::kMxcsrDenormalsAreZero}) {
    ctx_.fpcr = ppc::kDefaultFpcr | bit;
    _mm_setcsr(ctx_.fpcr);
    ppc::EnsureScalarFpMode(ctx_);
    EXPECT_EQ(ctx_.fpcr, ppc::kDefaultFpcr);
    EXPECT_EQ(HostControl(), ppc::kDefaultFpcr);

    ctx_.fpcr = ppc::kDefaultFpcr | bit;
    _mm_setcsr(ctx_.fpcr);
    ppc::EnsureVectorFpMode(ctx_);
    EXPECT_EQ(ctx_.fpcr, ppc::kDefaultFpcr | 0x8040);
    EXPECT_EQ(HostControl(), ctx_.fpcr);
  }
}

TEST_F(FpModeTest, SwitchLoadsTheHostRegisterOnlyWhenTheImageChanges) {
  // The image says scalar mode; a host register that disagrees shows whether it was reloaded.
  const uint32_t marker = ppc::kDefaultFpcr | 0x8040;
  _mm_setcsr(marker);
  ppc::EnsureScalarFpMode(ctx_);
  EXPECT_EQ(HostControl(), marker);
  EXPECT_EQ(ctx_.fpcr, ppc::kDefaultFpcr);

  ctx_.fpcr = marker;
  _mm_setcsr(ppc::kDefaultFpcr);
  ppc::EnsureVectorFpMode(ctx_);
  EXPECT_EQ(HostControl(), ppc::kDefaultFpcr);
  EXPECT_EQ(ctx_.fpcr, marker);
}

TEST_F(FpModeTest, VectorModeFlushesDenormalsAndScalarModeKeepsThem) {
  const double denormal = std::numeric_limits<double>::denorm_min() * 4;
  // Compared as bits: with denormals-are-zero in force a denormal would also compare equal to 0.
  ppc::EnsureVectorFpMode(ctx_);
  EXPECT_EQ(std::bit_cast<uint64_t>(Opaque(Opaque(denormal) * Opaque(1.0))), 0u);
  ppc::EnsureScalarFpMode(ctx_);
  EXPECT_EQ(std::bit_cast<uint64_t>(Opaque(Opaque(denormal) * Opaque(1.0))),
            std::bit_cast<uint64_t>(denormal));
}

TEST_F(FpModeTest, SwitchesKeepTheRoundingMode) {
  ppc::SetFpscrRounding(ctx_, 1);
  ppc::EnsureVectorFpMode(ctx_);
  ppc::EnsureScalarFpMode(ctx_);
  EXPECT_EQ(ppc::FpscrRounding(ctx_), 1u);
  EXPECT_EQ(HostControl() & ppc::kMxcsrRoundingField, 0x6000u);
}

// ---- Rounding mode ----

TEST_F(FpModeTest, GuestRoundingModesMapToTheHostTableAndGovernArithmetic) {
  struct Case {
    uint32_t guest_mode;
    uint32_t host_bits;
    uint64_t third;          // 1.0 / 3.0
    uint64_t third_times_3;  // (1.0 / 3.0) * 3.0
  } cases[] = {
      {0, 0x0000, 0x3FD5555555555555, 0x3FF0000000000000},  // to nearest: exactly 1
      {1, 0x6000, 0x3FD5555555555555, 0x3FEFFFFFFFFFFFFF},  // toward zero: just below 1
      {2, 0x4000, 0x3FD5555555555556, 0x3FF0000000000001},  // toward +infinity
      {3, 0x2000, 0x3FD5555555555555, 0x3FEFFFFFFFFFFFFF},  // toward -infinity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "guest mode " << c.guest_mode);
    ppc::SetFpscrRounding(ctx_, c.guest_mode);
    EXPECT_EQ(ctx_.fpcr, (ppc::kDefaultFpcr & ~ppc::kMxcsrRoundingField) | c.host_bits);
    EXPECT_EQ(HostControl(), ctx_.fpcr);
    EXPECT_EQ(ppc::FpscrRounding(ctx_), c.guest_mode);

    const double third = Opaque(Opaque(1.0) / Opaque(3.0));
    const double product = Opaque(third * Opaque(3.0));
    EXPECT_EQ(std::bit_cast<uint64_t>(third), c.third);
    EXPECT_EQ(std::bit_cast<uint64_t>(product), c.third_times_3);
  }
}

TEST_F(FpModeTest, RoundingWriteLeavesOtherControlBitsAlone) {
  ppc::EnsureVectorFpMode(ctx_);
  ppc::SetFpscrRounding(ctx_, 3);
  ppc::SetFpscrRounding(ctx_, 2);
  EXPECT_EQ(ctx_.fpcr, ppc::kDefaultFpcr | 0x8040 | 0x4000);
  EXPECT_EQ(HostControl(), ctx_.fpcr);
}

TEST_F(FpModeTest, CurrentModeConversionRoundsBeforeSaturating) {
  struct Case {
    uint32_t guest_mode;
    double value;
    int32_t result;
  } cases[] = {
      {0, 2.5, 2},
      {0, 3.5, 4},
      {0, -2.5, -2},
      {1, 2.7, 2},
      {1, -2.7, -2},
      {2, 2.1, 3},
      {2, -2.9, -2},
      {3, 2.9, 2},
      {3, -2.1, -3},
      {0, 2147483647.4, kIntMax},
      {2, 2147483646.5, kIntMax},
      {0, kNan, kIntMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.guest_mode << " value " << c.value);
    ppc::SetFpscrRounding(ctx_, c.guest_mode);
    EXPECT_EQ(ppc::ConvertToInt32(Opaque(c.value)), c.result);
  }
  ppc::SetFpscrRounding(ctx_, 3);
  EXPECT_EQ(ppc::ConvertToInt64(Opaque(-0.5)), -1);
}

// ---- Conversions toward zero ----

TEST(FpConvert, Int32SaturatesAsTheConsole) {
  struct Case {
    double value;
    int32_t result;
  } cases[] = {
      {kNan, kIntMin},
      {-kNan, kIntMin},
      {3.0e9, kIntMax},
      {2147483647.0, kIntMax},
      {2147483646.9, 2147483646},
      {kInf, kIntMax},
      {-2.5, -2},
      {2.5, 2},
      {-0.0, 0},
      {0.999, 0},
      {-3.0e9, kIntMin},
      {-2147483648.0, kIntMin},
      {-2147483648.9, kIntMin},
      {-2147483647.9, -2147483647},
      {-kInf, kIntMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(ppc::ConvertToInt32TowardZero(c.value), c.result);
  }
  EXPECT_EQ(static_cast<uint32_t>(ppc::ConvertToInt32TowardZero(kNan)), 0x80000000u);
}

TEST(FpConvert, Int64SaturatesAsTheConsole) {
  struct Case {
    double value;
    int64_t result;
  } cases[] = {
      {kNan, kLongMin},
      {9223372036854775808.0, kLongMax},  // 2^63 itself
      {1.0e19, kLongMax},
      {kInf, kLongMax},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {-9223372036854775808.0, kLongMin},
      {-1.0e19, kLongMin},
      {-kInf, kLongMin},
      {4294967296.75, 4294967296},
      {-2.5, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(ppc::ConvertToInt64TowardZero(c.value), c.result);
  }
  EXPECT_EQ(static_cast<uint64_t>(ppc::ConvertToInt64TowardZero(kNan)), 0x8000000000000000u);
}

// ---- Single precision and multiply-add ----

// A plain multiply then add in guest code, compiled with the project's flags. Out of line and fed
// at run time so the compiler would have to contract it itself to fuse it.
[[gnu::noinline]] double MultiplyThenAdd(double a, double b, double c) {
  return a * b + c;
}

TEST(FpMultiplyAdd, OnlyTheHelpersFuse) {
  // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60: the last term is lost when the product is rounded first.
  const double a = Opaque(1.0 + std::ldexp(1.0, -30));
  const double c = Opaque(-(1.0 + std::ldexp(1.0, -29)));
  EXPECT_EQ(MultiplyThenAdd(a, a, c), 0.0) << "a plain multiply-add was fused by the compiler";
  EXPECT_EQ(ppc::MultiplyAdd(a, a, c), std::ldexp(1.0, -60));
  EXPECT_EQ(ppc::MultiplySubtract(a, a, -c), std::ldexp(1.0, -60));
  EXPECT_EQ(ppc::NegativeMultiplyAdd(a, a, c), -std::ldexp(1.0, -60));
  EXPECT_EQ(ppc::NegativeMultiplySubtract(a, a, -c), -std::ldexp(1.0, -60));
}

TEST(FpMultiplyAdd, FormsFollowTheInstructions) {
  struct Case {
    double fmadd, fmsub, fnmadd, fnmsub;
  };
  // a = 2, b = 3, c = 1
  const Case want{7.0, 5.0, -7.0, -5.0};
  EXPECT_EQ(ppc::MultiplyAdd(2, 3, 1), want.fmadd);
  EXPECT_EQ(ppc::MultiplySubtract(2, 3, 1), want.fmsub);
  EXPECT_EQ(ppc::NegativeMultiplyAdd(2, 3, 1), want.fnmadd);
  EXPECT_EQ(ppc::NegativeMultiplySubtract(2, 3, 1), want.fnmsub);
  EXPECT_EQ(ppc::MultiplyAddSingle(2, 3, 1), want.fmadd);
  EXPECT_EQ(ppc::MultiplySubtractSingle(2, 3, 1), want.fmsub);
  EXPECT_EQ(ppc::NegativeMultiplyAddSingle(2, 3, 1), want.fnmadd);
  EXPECT_EQ(ppc::NegativeMultiplySubtractSingle(2, 3, 1), want.fnmsub);
  // A zero result is negated too: -(0) is -0.
  EXPECT_TRUE(std::signbit(ppc::NegativeMultiplyAdd(0, 1, 0)));
}

TEST(FpMultiplyAdd, NegatedFormsLeaveTheSignOfNanAlone) {
  const double nan = Opaque(kNan);
  for (double r : {ppc::NegativeMultiplyAdd(nan, 1, 1), ppc::NegativeMultiplySubtract(1, nan, 1),
                   ppc::NegativeMultiplyAddSingle(1, 1, nan),
                   ppc::NegativeMultiplySubtractSingle(nan, 1, 1)}) {
    EXPECT_TRUE(std::isnan(r));
    EXPECT_FALSE(std::signbit(r));
  }
}

TEST(FpMultiplyAdd, SubtractedNanKeepsItsSign) {
  const double nan = Opaque(kNan);
  for (double r : {ppc::MultiplySubtract(1, 1, nan), ppc::MultiplySubtractSingle(2, 3, nan),
                   ppc::NegativeMultiplySubtract(1, 1, nan),
                   static_cast<double>(ppc::Fmsub(2, 3, static_cast<float>(nan))),
                   static_cast<double>(ppc::Fnmsub(2, 3, static_cast<float>(nan)))}) {
    EXPECT_TRUE(std::isnan(r));
    EXPECT_FALSE(std::signbit(r));
  }
}

TEST(FpMultiplyAdd, SingleFormsRoundTheFusedResultOnce) {
  const double third = Opaque(1.0 / 3.0);
  // 3 * third is 1 - 2^-54 exactly; fused, the -1 leaves -2^-54, a value single precision holds.
  EXPECT_EQ(ppc::MultiplyAddSingle(Opaque(3.0), third, -1.0), -std::ldexp(1.0, -54));
  EXPECT_EQ(MultiplyThenAdd(Opaque(3.0), third, -1.0), 0.0);
  // The sum 1 + 2^-30 needs more bits than single precision has.
  EXPECT_EQ(ppc::MultiplyAdd(1, 1, std::ldexp(1.0, -30)), 1.0 + std::ldexp(1.0, -30));
  EXPECT_EQ(ppc::MultiplyAddSingle(1, 1, std::ldexp(1.0, -30)), 1.0);
}

// The float forms, as guest code keeping single-precision values in floats calls them.
[[gnu::noinline]] float FloatMultiplyThenAdd(float a, float b, float c) {
  return a * b + c;
}

TEST(FpMultiplyAdd, FloatFormsFuseAsTheRegisterForms) {
  // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: the last term is a tie that a rounded product loses.
  const float a = static_cast<float>(Opaque(1.0 + std::ldexp(1.0, -12)));
  const float c = static_cast<float>(Opaque(1.0 + std::ldexp(1.0, -11)));
  EXPECT_EQ(FloatMultiplyThenAdd(a, a, -c), 0.0f) << "a plain float multiply-add was fused";
  EXPECT_EQ(ppc::Fmadd(a, a, -c), std::ldexp(1.0f, -24));
  EXPECT_EQ(ppc::Fmsub(a, a, c), std::ldexp(1.0f, -24));
  EXPECT_EQ(ppc::Fnmsub(a, a, c), -std::ldexp(1.0f, -24));
  EXPECT_EQ(ppc::Fmadd(2, 3, 1), 7.0f);
  EXPECT_EQ(ppc::Fmsub(2, 3, 1), 5.0f);
  EXPECT_EQ(ppc::Fnmsub(2, 3, 1), -5.0f);
  // Fused in double, then rounded to single: + 2^-60 vanishes in the double, leaving the tie
  // 1 + 2^-11 + 2^-24, which rounds to even (a single rounding of the exact sum would go up).
  EXPECT_EQ(ppc::Fmadd(a, a, std::ldexp(1.0f, -60)), 1.0f + std::ldexp(1.0f, -11));
  const float nan = static_cast<float>(Opaque(kNan));
  EXPECT_TRUE(std::isnan(ppc::Fnmsub(nan, 1, 1)));
  EXPECT_FALSE(std::signbit(ppc::Fnmsub(nan, 1, 1)));
}

TEST(FpSingle, RoundToSingleGivesTheNearestFloat) {
  struct Case {
    double value, rounded;
  } cases[] = {
      {0.1, static_cast<double>(0.1f)},
      {1.0 + std::ldexp(1.0, -24), 1.0},  // a tie goes to even
      {1.0 + std::ldexp(1.0, -23) + std::ldexp(1.0, -24), 1.0 + std::ldexp(1.0, -22)},
      {1.0e39, kInf},
      {-1.0e39, -kInf},
      {1.0e-50, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(ppc::RoundToSingle(c.value), c.rounded);
  }
  EXPECT_TRUE(std::isnan(ppc::RoundToSingle(kNan)));
}

TEST(FpSingle, SquareRoots) {
  EXPECT_EQ(ppc::SquareRoot(2.0), std::sqrt(2.0));
  EXPECT_EQ(ppc::SquareRootSingle(2.0), static_cast<double>(std::sqrt(2.0f)));
  EXPECT_NE(ppc::SquareRootSingle(2.0), ppc::SquareRoot(2.0));
  EXPECT_TRUE(std::isnan(ppc::SquareRoot(-1.0)));
}

TEST(FpVector, Log2EstimateWorksPerLane) {
  vdk::PPCVRegister v{};
  v.f32[0] = 1.0f;
  v.f32[1] = 8.0f;
  v.f32[2] = 0.5f;
  v.f32[3] = 0.0f;
  const vdk::PPCVRegister r = ppc::VectorLog2Estimate(v);
  EXPECT_EQ(r.f32[0], 0.0f);
  EXPECT_EQ(r.f32[1], 3.0f);
  EXPECT_EQ(r.f32[2], -1.0f);
  EXPECT_EQ(r.f32[3], -std::numeric_limits<float>::infinity());
  v.f32[0] = -1.0f;
  EXPECT_TRUE(std::isnan(ppc::VectorLog2Estimate(v).f32[0]));
}

}  // namespace
