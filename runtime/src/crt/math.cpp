/*
 * Forwards the C math functions, in double and float forms, to the host's standard library. Most
 * wrappers go through Run, which calls ScalarMode before the library function, so the result is
 * computed under the same denormal handling as the recompiled scalar code. On a thread without a
 * guest context the host's current mode is left as it is.
 */
#include <cmath>

#include <vdk/guest/thread.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

namespace vdk::crt {

namespace {

// The scalar FP mode of the recompiled code's scalar instructions (denormals kept), when the
// caller is a guest thread.
inline void ScalarMode() {
  // The check comes first because guest::Ctx() is wanted only where a guest thread is current.
  if (guest::HasCurrentThread()) ppc::EnsureScalarFpMode(guest::Ctx());
}

// Fn is a template argument, so callers must name one overload with a static_cast; a bare std::sin
// would be ambiguous. The mode has to be set before Fn runs, since it affects the arithmetic
// inside.
template <auto Fn, typename... T>
inline auto Run(T... args) {
  ScalarMode();
  return Fn(args...);
}

}  // namespace

double Sin(double x) {
  return Run<static_cast<double (*)(double)>(std::sin)>(x);
}
double Cos(double x) {
  return Run<static_cast<double (*)(double)>(std::cos)>(x);
}
double Tan(double x) {
  return Run<static_cast<double (*)(double)>(std::tan)>(x);
}
double Asin(double x) {
  return Run<static_cast<double (*)(double)>(std::asin)>(x);
}
double Acos(double x) {
  return Run<static_cast<double (*)(double)>(std::acos)>(x);
}
double Atan(double x) {
  return Run<static_cast<double (*)(double)>(std::atan)>(x);
}
double Atan2(double y, double x) {
  return Run<static_cast<double (*)(double, double)>(std::atan2)>(y, x);
}
double Sqrt(double x) {
  return Run<static_cast<double (*)(double)>(std::sqrt)>(x);
}
double Pow(double x, double y) {
  return Run<static_cast<double (*)(double, double)>(std::pow)>(x, y);
}
double Exp(double x) {
  return Run<static_cast<double (*)(double)>(std::exp)>(x);
}
double Log(double x) {
  return Run<static_cast<double (*)(double)>(std::log)>(x);
}
double Log10(double x) {
  return Run<static_cast<double (*)(double)>(std::log10)>(x);
}
double Floor(double x) {
  return Run<static_cast<double (*)(double)>(std::floor)>(x);
}
double Ceil(double x) {
  return Run<static_cast<double (*)(double)>(std::ceil)>(x);
}
// Only the sign changes, so no rounding or denormal handling is involved and the mode is not
// touched.
double Fabs(double x) {
  return std::fabs(x);
}
// The result takes the sign of x: Fmod(-5.5, 2.0) is -1.5.
double Fmod(double x, double y) {
  return Run<static_cast<double (*)(double, double)>(std::fmod)>(x, y);
}
double Sinh(double x) {
  return Run<static_cast<double (*)(double)>(std::sinh)>(x);
}
double Cosh(double x) {
  return Run<static_cast<double (*)(double)>(std::cosh)>(x);
}
double Tanh(double x) {
  return Run<static_cast<double (*)(double)>(std::tanh)>(x);
}
// The result may be denormal even for ordinary input, as in Ldexp(1.0, -1074), hence the mode call
// here too.
double Ldexp(double x, int32_t exponent) {
  ScalarMode();
  return std::ldexp(x, exponent);
}

// The casts in the float wrappers pick the float overloads, so values are not widened to double
// and rounded back.
float Sinf(float x) {
  return Run<static_cast<float (*)(float)>(std::sin)>(x);
}
float Cosf(float x) {
  return Run<static_cast<float (*)(float)>(std::cos)>(x);
}
float Tanf(float x) {
  return Run<static_cast<float (*)(float)>(std::tan)>(x);
}
float Asinf(float x) {
  return Run<static_cast<float (*)(float)>(std::asin)>(x);
}
float Acosf(float x) {
  return Run<static_cast<float (*)(float)>(std::acos)>(x);
}
float Atanf(float x) {
  return Run<static_cast<float (*)(float)>(std::atan)>(x);
}
float Atan2f(float y, float x) {
  return Run<static_cast<float (*)(float, float)>(std::atan2)>(y, x);
}
float Sqrtf(float x) {
  return Run<static_cast<float (*)(float)>(std::sqrt)>(x);
}
float Powf(float x, float y) {
  return Run<static_cast<float (*)(float, float)>(std::pow)>(x, y);
}
float Expf(float x) {
  return Run<static_cast<float (*)(float)>(std::exp)>(x);
}
float Logf(float x) {
  return Run<static_cast<float (*)(float)>(std::log)>(x);
}
float Log10f(float x) {
  return Run<static_cast<float (*)(float)>(std::log10)>(x);
}
float Floorf(float x) {
  return Run<static_cast<float (*)(float)>(std::floor)>(x);
}
float Ceilf(float x) {
  return Run<static_cast<float (*)(float)>(std::ceil)>(x);
}
float Fabsf(float x) {
  return std::fabs(x);
}
float Fmodf(float x, float y) {
  return Run<static_cast<float (*)(float, float)>(std::fmod)>(x, y);
}

// Negates in unsigned arithmetic, where wrapping is defined. INT32_MIN has no positive counterpart
// and comes back unchanged: 0 - 0x80000000 is 0x80000000 again.
int32_t Abs(int32_t x) {
  const uint32_t bits = static_cast<uint32_t>(x);
  return static_cast<int32_t>(x < 0 ? 0u - bits : bits);
}

}  // namespace vdk::crt
