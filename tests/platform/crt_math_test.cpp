// The maths routines through the guest calling convention: single-precision results rounded to
// single, and the scalar FP mode of the recompiled code.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

class CrtMathTest : public GuestTest {
 protected:
  static constexpr uint32_t kEntry = 0x82700000;

  void TearDown() override {
    vdk::ppc::ResetFpMode(ctx());
    GuestTest::TearDown();
  }

  double CallUnary(vdk::GuestFunction fn, double x) {
    RegisterRaw(kEntry, fn);
    ctx().f1.f64 = x;
    CallRaw(kEntry);
    return ctx().f1.f64;
  }
  double CallBinary(vdk::GuestFunction fn, double a, double b) {
    RegisterRaw(kEntry, fn);
    ctx().f1.f64 = a;
    ctx().f2.f64 = b;
    CallRaw(kEntry);
    return ctx().f1.f64;
  }
};

TEST_F(CrtMathTest, SinglePrecisionFormsNarrowTheArgumentAndRoundTheResult) {
  // 0.1 as a double is not a float: the single forms work on the float nearest to it.
  const double x = 0.1;
  const float xf = static_cast<float>(x);
  struct Case {
    const char* name;
    vdk::GuestFunction fn;
    float expected;
  };
  const Case cases[] = {
      {"atanf", vdk::guest::HostFunction<&Atanf>(), std::atan(xf)},
      {"sinf", vdk::guest::HostFunction<&Sinf>(), std::sin(xf)},
      {"cosf", vdk::guest::HostFunction<&Cosf>(), std::cos(xf)},
      {"tanf", vdk::guest::HostFunction<&Tanf>(), std::tan(xf)},
      {"acosf", vdk::guest::HostFunction<&Acosf>(), std::acos(xf)},
      {"sqrtf", vdk::guest::HostFunction<&Sqrtf>(), std::sqrt(xf)},
      {"expf", vdk::guest::HostFunction<&Expf>(), std::exp(xf)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double result = CallUnary(c.fn, x);
    EXPECT_EQ(result, static_cast<double>(c.expected));
    EXPECT_EQ(result, static_cast<double>(static_cast<float>(result)));  // exactly a float
  }
  EXPECT_EQ(CallBinary(vdk::guest::HostFunction<&Powf>(), 1.1, 2.2),
            static_cast<double>(std::pow(1.1f, 2.2f)));
  EXPECT_EQ(CallBinary(vdk::guest::HostFunction<&Atan2f>(), 1.0, -3.0),
            static_cast<double>(std::atan2(1.0f, -3.0f)));
}

TEST_F(CrtMathTest, DoubleFormsKeepDoublePrecision) {
  EXPECT_EQ(CallUnary(vdk::guest::HostFunction<&Sin>(), 0.1), std::sin(0.1));
  EXPECT_EQ(CallUnary(vdk::guest::HostFunction<&Cos>(), 0.1), std::cos(0.1));
  EXPECT_EQ(CallUnary(vdk::guest::HostFunction<&Tan>(), 0.1), std::tan(0.1));
  EXPECT_EQ(CallBinary(vdk::guest::HostFunction<&Atan2>(), 1.0, -3.0), std::atan2(1.0, -3.0));
  EXPECT_EQ(CallBinary(vdk::guest::HostFunction<&Fmod>(), 7.5, 2.0), 1.5);
  EXPECT_EQ(Floor(-1.5), -2.0);
  EXPECT_EQ(Ceil(-1.5), -1.0);
  EXPECT_EQ(Abs(-5), 5);
  EXPECT_EQ(Abs(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

TEST_F(CrtMathTest, RoutinesRunInScalarModeAfterVectorCode) {
  // Vector code left flush-to-zero and denormals-are-zero on; a scalar routine must see the
  // denormal argument as it is.
  vdk::ppc::EnsureVectorFpMode(ctx());
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double result = CallUnary(vdk::guest::HostFunction<&Sqrt>(), tiny);
  EXPECT_EQ(result, std::sqrt(tiny));
  EXPECT_GT(result, 0.0);
  EXPECT_EQ(ctx().fpcr & vdk::ppc::kMxcsrDenormalControl, 0u);
}

}  // namespace
