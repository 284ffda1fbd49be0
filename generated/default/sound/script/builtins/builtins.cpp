// The script built-ins by number, and those with a numeric or handle result: random numbers,
// absolute values, remainders, conversions, pitch to ratio, floor, trigonometry, logarithms,
// powers, the tick count and the handles of sound objects.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/script/builtins/builtins_api.h"
#include "sound/script/builtins/builtins_internal.h"
#include "sound/script/cursor/result_writers_api.h"

namespace tavo::sound::script {

namespace {

using builtins::ArgumentCells;

// Maps rand's 0..32767 onto 0..1; 32767 itself maps to 1, so RandomInt(n) can return n.
constexpr float kRandomScale = 1.0f / 32767.0f;

// Pitch steps per octave (semitones) and the constants of the step interpolation, chosen so that
// PitchToRatio(x) is 2^(x / 12).
constexpr double kStepsPerOctave = 12.0;
constexpr double kOctaveScaleD = 1.0 / kStepsPerOctave;
constexpr float kOctaveScaleF = static_cast<float>(1.0 / kStepsPerOctave);
constexpr double kStepScale = 0.69314718055994530942 / kStepsPerOctave;  // ln 2 / 12
constexpr float kPitchHalf = 0.5f;
constexpr float kPitchOne = 1.0f;
constexpr float kPitchTwo = 2.0f;
// 2^(i / 12) rounded to single, for i = 0..11.
constexpr std::array<float, 12> kStepRatios = {
    0x1.000000p+0f, 0x1.0f38fap+0f, 0x1.1f59acp+0f, 0x1.306fe0p+0f, 0x1.428a30p+0f, 0x1.55b810p+0f,
    0x1.6a09e6p+0f, 0x1.7f910ep+0f, 0x1.965feap+0f, 0x1.ae89fap+0f, 0x1.c823e0p+0f, 0x1.e3437ep+0f};

float Single(double value) {
  return static_cast<float>(value);
}

// The low 32 bits of the value truncated toward zero with saturation to 64 bits.
uint32_t LowWordOfInt64(double value) {
  return static_cast<uint32_t>(static_cast<uint64_t>(vdk::ppc::ConvertToInt64TowardZero(value)));
}

// Binds a result slot of the type to the destination argument that follows the call and, when a
// writable destination was found, stores compute()'s value there.
template <typename Compute>
void IntResult(CursorPtr cursor, Compute compute) {
  ResultSlot slot;
  slot.cursor = cursor;
  if (BindIntResult(slot)) WriteIntResult(slot, compute());
}
template <typename Compute>
void FloatResult(CursorPtr cursor, Compute compute) {
  ResultSlot slot;
  slot.cursor = cursor;
  if (BindFloatResult(slot)) WriteFloatResult(slot, compute());
}

// The ratio 2^(x / 12) without the power function: a table step, a quadratic interpolation
// inside the step and one doubling or halving per octave.
float PitchRatio(float x) {
  const bool negative = x < 0.0f;
  const double y = negative ? -static_cast<double>(x) : static_cast<double>(x);

  const double r = Single(vdk::crt::Fmod(y, kStepsPerOctave));
  const double s = vdk::crt::Floor(r);
  const double f = r - s;
  uint32_t step = LowWordOfInt64(s);
  if (step >= kStepRatios.size()) step = 0;  // NaN and infinity: fmod gave NaN

  const uint32_t octaves =
      negative ? LowWordOfInt64(vdk::crt::Floor(y * kOctaveScaleD))
               : LowWordOfInt64(vdk::crt::Floor(Single(y * static_cast<double>(kOctaveScaleF))));

  const double t = kStepRatios[step];
  const double a = Single(f * kStepScale);
  const double u = Single(a * t);
  const double v = vdk::ppc::MultiplyAddSingle(u, kPitchHalf, kPitchOne);
  const double w = vdk::ppc::MultiplyAddSingle(v, u, t);
  float ratio = negative ? Single(kPitchOne / w) : Single(w);

  // One single-precision multiplication per octave. Once the ratio is 0, infinite or NaN, further
  // multiplications leave it as it is, so the loop stops there: an octave count of up to 2^32 - 1
  // (a huge input) takes at most a few hundred steps.
  const float factor = negative ? kPitchHalf : kPitchTwo;
  for (uint32_t k = 0; k < octaves; ++k) {
    if (ratio == 0.0f || !std::isfinite(ratio)) break;
    ratio = ratio * factor;
  }
  return ratio;
}

}  // namespace

void ScriptBuiltinRandomInt(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinRandomInt">();
  const ArgumentCells cells(cursor, arguments);
  ResultSlot slot;
  slot.cursor = cursor;
  const bool bound = BindIntResult(slot);
  // Drawn whether or not the destination is writable.
  const float drawn = static_cast<float>(vdk::crt::Rand());
  if (!bound) return;
  const float product = drawn * static_cast<float>(cells.Int(0));
  WriteIntResult(slot, vdk::ppc::ConvertToInt32TowardZero(product * kRandomScale));
}

void ScriptBuiltinRandomFloat(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinRandomFloat">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] {
    const float low = cells.Float(0);
    const float span = cells.Float(1) - low;
    const float scaled = static_cast<float>(vdk::crt::Rand()) * span;
    return Single(vdk::ppc::MultiplyAddSingle(scaled, kRandomScale, low));
  });
}

void ScriptBuiltinHandleById(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinHandleById">();
  const ArgumentCells cells(cursor, arguments);
  if (!cells.present()) return;  // the destination argument is not read
  vdk::guest::StackLocal<framework::SoundId> id;
  id->high = cells.Word(0);
  id->low = cells.Word(1);
  const uint32_t object =
      framework::SoundIdRegistryLookupObject(framework::kGetSoundIdRegistry(), id.ptr());

  HandleResultSlot slot;
  slot.cursor = cursor;
  if (!BindHandleResult(slot)) return;
  if (object == 0) {
    WriteHandleResult(slot, 0);
    return;
  }
  const uint32_t handle = framework::kSoundObjectScriptHandleSlot(object);
  const uint32_t source = cursor->source_record;
  if (source != 0) kRegisterScriptHandle(source, handle, cursor->host_object, 1);
  WriteHandleResult(slot, handle);
  if (source != 0) kReleaseScriptHandle(source, handle);
}

void ScriptBuiltinAbsFloat(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinAbsFloat">();
  const ArgumentCells cells(cursor, arguments);
  ResultSlot slot;
  slot.cursor = cursor;
  if (!BindFloatResult(slot)) return;
  // The sign flipped on the word: -0 stays -0, a NaN comes back with the other sign.
  const uint32_t bits = cells.Word(0);
  const bool keep = std::bit_cast<float>(bits) >= 0.0f;
  WriteFloatResultBits(slot, keep ? bits : bits ^ 0x80000000u);
}

void ScriptBuiltinAbsInt(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinAbsInt">();
  const ArgumentCells cells(cursor, arguments);
  IntResult(cursor, [&] {
    const uint32_t x = cells.Word(0);
    const uint32_t sign = static_cast<uint32_t>(cells.Int(0) >> 31);
    return static_cast<int32_t>((x ^ sign) - sign);  // the smallest integer stays itself
  });
}

void ScriptBuiltinModFloat(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinModFloat">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] {
    const float b = cells.Float(1);
    if (b == 0.0f) return 0.0f;
    return Single(vdk::crt::Fmod(cells.Float(0), b));
  });
}

void ScriptBuiltinModInt(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinModInt">();
  const ArgumentCells cells(cursor, arguments);
  IntResult(cursor, [&] {
    const int32_t a = cells.Int(0);
    const int32_t b = cells.Int(1);
    if (b == 0 || b == -1) return 0;  // -1 divides everything (and the smallest by -1 overflows)
    return a % b;
  });
}

void ScriptBuiltinIntToFloat(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinIntToFloat">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return static_cast<float>(cells.Int(0)); });
}

void ScriptBuiltinPitchToRatio(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinPitchToRatio">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return PitchRatio(cells.Float(0)); });
}

void ScriptBuiltinNoOpA(CursorPtr, uint32_t) {
  vdk::guest::Enter<"ScriptBuiltinNoOpA">();
}

void ScriptBuiltinNoOpB(CursorPtr, uint32_t) {
  vdk::guest::Enter<"ScriptBuiltinNoOpB">();
}

void ScriptBuiltinFloor(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinFloor">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return Single(vdk::crt::Floor(cells.Float(0))); });
}

void ScriptBuiltinFloorToInt(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinFloorToInt">();
  const ArgumentCells cells(cursor, arguments);
  IntResult(cursor, [&] {
    return vdk::ppc::ConvertToInt32TowardZero(Single(vdk::crt::Floor(cells.Float(0))));
  });
}

void ScriptBuiltinCos(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinCos">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return Single(vdk::crt::Cos(cells.Float(0))); });
}

void ScriptBuiltinSin(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinSin">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return Single(vdk::crt::Sin(cells.Float(0))); });
}

void ScriptBuiltinLog10(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinLog10">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] {
    const float x = cells.Float(0);
    return x > 0.0f ? Single(vdk::crt::Log10(x)) : 0.0f;  // NaN included in the 0 case
  });
}

void ScriptBuiltinLn(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinLn">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] {
    const float x = cells.Float(0);
    return x > 0.0f ? Single(vdk::crt::Log(x)) : 0.0f;
  });
}

void ScriptBuiltinExp(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinExp">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return Single(vdk::crt::Exp(cells.Float(0))); });
}

void ScriptBuiltinSelf(CursorPtr cursor, uint32_t) {
  vdk::guest::Enter<"ScriptBuiltinSelf">();
  HandleResultSlot slot;
  slot.cursor = cursor;
  if (BindHandleResult(slot)) WriteHandleResult(slot, cursor->host_object);
}

void ScriptBuiltinPow(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinPow">();
  const ArgumentCells cells(cursor, arguments);
  FloatResult(cursor, [&] { return Single(vdk::crt::Pow(cells.Float(0), cells.Float(1))); });
}

void ScriptBuiltinTickCount(CursorPtr cursor, uint32_t) {
  vdk::guest::Enter<"ScriptBuiltinTickCount">();
  ResultSlot slot;
  slot.cursor = cursor;
  BindIntResult(slot);
  // Written without testing the binding: a refused slot stores nothing.
  WriteIntResult(slot, static_cast<int32_t>(playback::kSoundGetTickCount()));
}

ScriptBuiltin GetScriptBuiltin(int32_t number) {
  static constexpr std::array<ScriptBuiltin, kScriptBuiltinCount> kBuiltins = {
      ScriptBuiltinRandomInt,    ScriptBuiltinRandomFloat, ScriptBuiltinPrint,
      ScriptBuiltinHandleById,   ScriptBuiltinAbsFloat,    ScriptBuiltinAbsInt,
      ScriptBuiltinModFloat,     ScriptBuiltinModInt,      ScriptBuiltinIntToFloat,
      ScriptBuiltinPitchToRatio, ScriptBuiltinNoOpA,       ScriptBuiltinNoOpB,
      ScriptBuiltinFloor,        ScriptBuiltinFloorToInt,  ScriptBuiltinCos,
      ScriptBuiltinSin,          ScriptBuiltinLog10,       ScriptBuiltinLn,
      ScriptBuiltinExp,          ScriptBuiltinSelf,        ScriptBuiltinPow,
      ScriptBuiltinTickCount,    ScriptBuiltinStringToInt, ScriptBuiltinLeft,
      ScriptBuiltinRight,        ScriptBuiltinMid};
  const uint32_t index = static_cast<uint32_t>(number) - 1;
  return index < kBuiltins.size() ? kBuiltins[index] : nullptr;
}

}  // namespace tavo::sound::script
