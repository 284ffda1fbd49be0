// The console C runtime's maths routines, on the host C library. The double forms take and return
// doubles; the single-precision forms take the float argument (the register's double narrowed to
// single) and return the result rounded to single precision, which the calling convention hands
// back in f1 as the double of that float. When a guest thread is bound, each routine first puts
// the host FP unit in the scalar mode (denormals kept) that the recompiled code's scalar
// instructions use.
#pragma once

#include <cstdint>

namespace vdk::crt {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Asin(double x);
double Acos(double x);
double Atan(double x);
double Atan2(double y, double x);
double Sqrt(double x);
double Pow(double x, double y);
double Exp(double x);
double Log(double x);
double Log10(double x);
double Floor(double x);
double Ceil(double x);
double Fabs(double x);
double Fmod(double x, double y);
double Sinh(double x);
double Cosh(double x);
double Tanh(double x);
double Ldexp(double x, int32_t exponent);

float Sinf(float x);
float Cosf(float x);
float Tanf(float x);
float Asinf(float x);
float Acosf(float x);
float Atanf(float x);
float Atan2f(float y, float x);
float Sqrtf(float x);
float Powf(float x, float y);
float Expf(float x);
float Logf(float x);
float Log10f(float x);
float Floorf(float x);
float Ceilf(float x);
float Fabsf(float x);
float Fmodf(float x, float y);

// abs and labs (32-bit): the most negative value stays as it is.
int32_t Abs(int32_t x);

}  // namespace vdk::crt
