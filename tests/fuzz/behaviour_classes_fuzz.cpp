// Every behaviour class as effect requests make it: any id (1 to 34, 999, 0 and ids past the
// table), any position and second vector (finite, NaN, infinities, huge), scale and value floats
// (counts from floats: NaN, 1e30, negative, 2^27 and around it), material words, the spawn
// parameter vectors and block, caption texts (up to the buffer's size, or with no terminator), then
// frames of the real registry (update, draw for a view, reap), the full effect pass, triggers,
// image constants changed under live objects, other heap objects allocated and freed between the
// requests, and the destruction of all. The classes, the factory and the registry are the real
// ones on the real effect heap, in its moving mode for half the inputs (every block moves on
// every allocation and free and the space left is poisoned); routines outside the effect
// subsystems are stand-ins answering 0 that check no argument points into the heap's poisoned
// free space (a stale object address). After every step: the effect heap's invariant, the
// checking heap's reports and the guard words around the target's fixed data.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../game/effects_scenes_addresses.h"
#include "effect_kind_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/frame/frame_api.h"
#include "effects/classes/heap/heap_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::effect_kinds::Get32;
using tavo::fuzz::effect_kinds::Input;
using tavo::fuzz::effect_kinds::OtherObjects;
using tavo::fuzz::effect_kinds::Put32;
using tavo::fuzz::effect_kinds::PutFloat;
namespace fx = tavo::effects::behaviours;
namespace heap = tavo::effects::classes;

// The effect heap's region: fixed data lies outside it.
constexpr uint32_t kHeapBegin = 0x828A3E18;
constexpr uint32_t kHeapEnd = 0x829A3E18;

constexpr uint32_t kTable = 0x8288B4D8;
constexpr uint32_t kOpenSlots = 96;
constexpr uint32_t kForged = 0xFFFF0000;
constexpr uint32_t kFrameCounter = 0x82C06284;
constexpr uint32_t kEffectClock = 0x8288B40C;
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kFramePeriod = 0x82C062DC;
constexpr uint32_t kSingletonWordsBegin = 0x8288D5B4;
constexpr uint32_t kSingletonWordsEnd = 0x8288D664;
constexpr uint32_t kOverrideFlag = 0x8288B3E4;
constexpr uint32_t kOverrideWord = 0x8288B3EC;
constexpr uint32_t kOverrideParams = 0x82C1D550;
constexpr uint32_t kOverrideParamsSize = 0x40;
constexpr uint32_t kCaptionText = 0x82837ED0;
constexpr uint32_t kRippleDrift = 0x82837ED8;
constexpr uint32_t kRippleGrowth = 0x82837EDC;
constexpr uint32_t kSineTablePointer = 0x82837E90;
constexpr uint32_t kCaptionFormat = 0x8200FC74;

// The target's own data, outside the effect heap: arguments, spawn vectors, the view, the
// camera, the sine table, the label text.
constexpr uint32_t kPosition = 0x82571000;
constexpr uint32_t kSecond = 0x82571010;
constexpr uint32_t kFirstFloat = 0x82571020;
constexpr uint32_t kVectorB = 0x82571030;
constexpr uint32_t kView = 0x82571100;
constexpr uint32_t kCameraSlot = 0x82571200;
constexpr uint32_t kCamera = 0x82571300;
constexpr uint32_t kLabel = 0x82571500;
constexpr uint32_t kSineTable = 0x82572000;  // 512 floats
constexpr uint32_t kGuards[] = {0x8257100C, 0x8257101C, 0x82571024, 0x8257103C, 0x825710FC,
                                0x82571600, 0x82572800};

// Every class's method table as the image holds it (deleting destructor, Release, Trigger, Update,
// Draw). Slots the classes' tests leave empty take the factory's plain deleting destructor and
// the plain Trigger, so that no call lands on address 0.
constexpr uint32_t kPlainDelete = 0x821A2FA8;
constexpr uint32_t kPlainTrigger = 0x82197188;
constexpr uint32_t kIdle = 0x82196EE0;
struct MethodTable {
  uint32_t table;
  uint32_t methods[5];
};
constexpr MethodTable kMethodTables[] = {
    {0x8200F9A4, {kPlainDelete, 0x82196EF0, kPlainTrigger, kIdle, 0x82197168}},  // base, id 1
    {0x8200F9B8, {kPlainDelete, 0x82197388, kPlainTrigger, 0x821973C8, 0x821974E0}},
    {0x8200F9CC, {0x82197578, 0x82197568, kPlainTrigger, kIdle, 0x82197B78}},
    {0x8200F9E0, {0x821975E0, 0x821975D0, kPlainTrigger, 0x821978B0, 0x82197A68}},
    {0x8200F9F4, {kPlainDelete, 0x82197648, kPlainTrigger, 0x82197948, 0x82197AF0}},
    {0x8200FA08, {0x82197C20, 0x82197C10, 0x82197D50, kIdle, 0x82197D60}},
    {0x8200FA1C, {0x82198408, 0x821983F8, 0x821984B0, kIdle, 0x821984C0}},
    {0x8200FA30, {kPlainDelete, 0x821985B8, 0x821985B8, 0x821987D8, 0x82198A48}},
    {0x8200FA54, {kPlainDelete, 0x82198D00, 0x82198D00, 0x82198F08, 0x82199190}},
    {0x8200FA74, {kPlainDelete, 0x82196EF0, kPlainTrigger, 0x821995B8, 0x821995E8}},
    {0x8200FAAC, {kPlainDelete, 0x8219AFD0, kPlainTrigger, 0x8219B080, 0x8219B118}},
    {0x8200FAC0, {kPlainDelete, 0x8219B1A0, kPlainTrigger, 0x8219B220, 0x8219B2A8}},
    {0x8200FAD4, {kPlainDelete, 0x8219B320, 0x8219B4B8, 0x8219B4D8, 0x8219B318}},
    {0x8200FAE8, {kPlainDelete, 0x8219B668, 0x8219B658, kIdle, 0x8219B890}},
    {0x8200FAFC, {kPlainDelete, 0x8219BA70, 0x8219BA68, 0x8219BC88, 0x8219BFB0}},
    {0x8200FB38, {kPlainDelete, 0x8219C0D8, kPlainTrigger, 0x8219C218, 0x8219C528}},
    {0x8200FB4C, {kPlainDelete, 0x8219C680, kPlainTrigger, 0x8219C730, 0x8219CC80}},
    {0x8200FB64, {kPlainDelete, 0x8219CE88, kPlainTrigger, 0x8219CF40, 0x8219D4D0}},
    {0x8200FB8C, {kPlainDelete, 0x8219D638, kPlainTrigger, 0x8219DAB8, 0x8219E098}},
    {0x8200FBBC, {kPlainDelete, 0x821A2FF0, kPlainTrigger, 0x8219E280, 0x8219E2E0}},
    {0x8200FBE8, {kPlainDelete, 0x821A0600, kPlainTrigger, 0x821A0FA0, 0x821A0FE0}},
    {0x8200FC18, {kPlainDelete, 0x821A10B0, kPlainTrigger, 0x821A1168, 0x821A11C8}},
    {0x8200FC2C, {0x821A12D8, 0x821A12C8, kPlainTrigger, 0x821A1648, 0x821A1928}},
    {0x8200FC40, {kPlainDelete, 0x821A19F8, 0x821A19E8, 0x821A1A90, 0x821A1AA0}},
    {0x8200FC60, {kPlainDelete, 0x821A1E38, kPlainTrigger, 0x821A1EB8, 0x821A1E50}},
    {0x8200FC80, {kPlainDelete, 0x821A21C8, kPlainTrigger, 0x821A2918, 0x821A2978}},
    {0x8200FC94, {kPlainDelete, 0x821A2EC8, kPlainTrigger, 0x821980A8, 0x82198320}},
    {0x8200FD1C, {kPlainDelete, 0x821A31D8, kPlainTrigger, 0x82199D58, 0x8219A140}},
    {0x8200FDA0, {0x821A3380, 0x8219A3D8, kPlainTrigger, 0x8219A9C8, 0x8219AD60}},
    {0x8200FE2C, {0x82196EF0, 0x8219E7F8, kPlainTrigger, 0x8219F2C0, 0x82197168}},
};

// Routines outside the behaviours the classes reach besides the scenes' list: renderer, text,
// camera and material services.
constexpr uint32_t kMoreOutsideRoutines[] = {
    0x821EB488,  // AddRotatedMaterialBillboard
    0x821E86A0,  // DrawMaterialBeam
    0x821EC660,  // DrawTimedColoredMaterialBillboard
    0x821E6D18,  // DrawRotatedOrientedQuad
    0x821E9F68,  // DrawColoredMaterialOrientedQuad
    0x821EA3F8,  // AddMaterialQuadCornerAlpha
    0x821EA740,  // AddFadedMaterialStrip
    0x821E7808,  // SuspendDepthTest
    0x821E7878,  // RestoreDepthTest
    0x821D26A0,  // SetMaterialBlendMode11
    0x821CA840,  // SetMaterialUvMotion
    0x821CA880,  // GetMaterialUvMotion
    0x821D3920,  // ComputeNormalizedAxes
    0x821C1720,  // GetCameraTransform
    0x821BD688,  // CopyRenderViewGroup
    0x82225C00,  // ResetTextStyle
    0x82225ED8,  // DrawTextColoured
    0x8221C470, 0x8221E080, 0x82140468, 0x82140688,  // text and sound services
};
constexpr uint32_t kGetLocalizedText = 0x82133348;
constexpr uint32_t kMeasureText = 0x82226768;
constexpr uint32_t kSpawnEffect = 0x821949C0;
// The effect pass's calls into the particles and the effect classes (stand-ins: the pass is run
// for its behaviour registry part).
constexpr uint32_t kComputeEffectTime = 0x8218A100;
constexpr uint32_t kPassStandIns[] = {0x8218A0A8, 0x8218B868, 0x8218B938, 0x8218B450,
                                      0x8218AF48, 0x8218A298};

// Image constants the classes read, with plain values (the loaded image's are of the same
// order); the input may change any of them between steps.
struct Constant {
  uint32_t address;
  float value;
};
constexpr Constant kConstants[] = {
    {0x82005388, 1.0f},    {0x8200538C, 2.0f},   {0x82005390, 0.0f},    {0x8200539C, 1.0f},
    {0x820056A0, 0.1f},    {0x820056A4, 0.125f}, {0x820056A8, 0.5f},    {0x82005D9C, 0.25f},
    {0x82005DA0, 0.001f},  {0x82005DA4, 0.5f},   {0x82005DA8, 0.75f},   {0x82005DB8, 1.0f},
    {0x82005DBC, -1.0f},   {0x82005DC0, 1.0f},   {0x82005DCC, 2.0f},    {0x82005DD0, 1.0f},
    {0x82009198, 0.25f},   {0x820091A0, 0.5f},   {0x820091D0, 120.0f},  {0x820091D4, 0.5f},
    {0x820092B0, 0.5f},    {0x820092CC, 100.0f}, {0x820092EC, 0.1f},    {0x82009388, 0.9f},
    {0x8200938C, 1.0f},    {0x82009390, 1.0f},   {0x82009394, 0.5f},    {0x82009398, 0.5f},
    {0x820093A0, 0.01f},   {0x820093AC, 2.0f},   {0x820093B0, 0.25f},   {0x820093B4, 2.0f},
    {0x820093C0, 6.2831855f}, {0x820093C4, 0.5f}, {0x8200940C, 1.0f},   {0x82009450, 0.001f},
    {0x82009990, 0.5f},    {0x820099AC, 0.25f},  {0x820099DC, 0.5f},    {0x820099EC, 0.75f},
    {0x82009A80, 12.0f},   {0x82009B40, 16.0f},  {0x82009B88, 0.75f},   {0x82009BD0, 0.5f},
    {0x82009C2C, 1.0f / 32768.0f}, {0x82009CE4, 160.0f}, {0x82009D60, 0.75f},
    {0x82009D88, 10.0f},   {0x82009F18, 1.0f / 32768.0f}, {0x8200F400, 0.5f},
    {0x8200F404, 0.57f},   {0x8200F408, 4.0f},   {0x8200F40C, 0.5f},    {0x8200F414, 0.5f},
    {0x8200F41C, 0.25f},   {0x8200F424, 9.8f},   {0x8200F464, 0.5f},    {0x8200F470, 0.25f},
    {0x8200F478, 2.0f},    {0x8200F4A4, 3.0f},   {0x8200F4A8, 0.8f},    {0x8200F4B4, 0.25f},
    {0x8200F4E4, 0.25f},   {0x8200F4F8, 0.5f},   {0x8200F4FC, -2.0f},   {0x8200F500, 0.5f},
    {0x8200F508, 3.0f},    {0x8200F510, 2.0f},   {0x8200F514, 4.0f},    {0x8200F6F4, 0.1f},
    {0x8200F8E8, 0.5f},    {0x8200F8F4, 0.25f},  {0x8200F980, 1.0f},    {0x8200F984, 0.5f},
    {0x8200F988, 0.25f},   {0x8200F98C, 0.125f}, {0x8200F99C, 4.0f},    {0x8200FA44, 100.0f},
    {0x8200FA48, 150.0f},  {0x8200FA4C, 50.0f},  {0x8200FA50, 0.25f},   {0x8200FA68, 2.0f},
    {0x8200FA6C, 200.0f},  {0x8200FA70, 0.125f}, {0x8200FA90, 128.0f},  {0x8200FA98, 128.0f},
    {0x8200FAA0, 1.0f / 32768.0f}, {0x8200FAA4, 4.0f}, {0x8200FAA8, 1.0f}, {0x8200FB60, 16.0f},
    {0x8200FB78, 0.13f},   {0x8200FB7C, 0.11f},  {0x8200FB84, 6.2831855f}, {0x8200FB88, 0.3f},
    {0x8200FBA0, 0.5f},    {0x8200FBA4, 0.3f},   {0x8200FBA8, 2.0f},    {0x8200FBAC, 0.5f},
    {0x8200FBB0, 2.0f},    {0x8200FBB4, 0.5f},   {0x8200FBB8, 0.5f},    {0x8200FBD0, 0.3333f},
    {0x8200FBD8, 0.5f},    {0x8200FBFC, 4.0f},   {0x8200FC00, 3.0f},    {0x8200FC04, 0.0625f},
    {0x8200FC08, 0.125f},  {0x8200FC0C, 2.0f},   {0x8200FC10, 0.25f},   {0x8200FC14, 0.5f},
    {0x8200FC54, 0.5f},    {0x8200FC58, -0.999f}, {0x8200FC5C, 0.999f}, {0x8200FD18, 0.25f},
    {0x8200FE28, 256.0f},  {0x82837E98, 1.0f},
};

// ---- Stand-ins

void ReturnZero(vdk::PPCContext& c, uint8_t*) {
  c.r3.u64 = 0;
  c.f1.f64 = 0.0;
}
// A draw routine whose argument registers in Points (bit n: rn) are addresses of points it reads:
// none may lie in the effect heap's poisoned free space (a stale object address).
template <uint32_t Points>
void DrawPoints(vdk::PPCContext& c, uint8_t*) {
  for (int r = 3; r <= 10; ++r) {
    if ((Points & (1u << r)) == 0) continue;
    const uint32_t v = c.Gpr(r).u32;
    if (v < kHeapBegin || v >= kHeapEnd) continue;
    FuzzCheck(Get32(v & ~3u) != heap::kEffectHeapPoison,
              "no point handed to a draw lies in the heap's free space");
  }
  c.r3.u64 = 0;
  c.f1.f64 = 0.0;
}
constexpr uint32_t kR3 = 1u << 3, kR4 = 1u << 4, kCorners = 0xFu << 4;
struct PointRoutine {
  uint32_t address;
  vdk::GuestFunction fn;
};
const PointRoutine kPointRoutines[] = {
    {0x821E9618, &DrawPoints<kR3>},         // AddMaterialBillboard
    {0x821EC558, &DrawPoints<kR3>},         // DrawTimedMaterialBillboard
    {0x821EB488, &DrawPoints<kR3>},         // AddRotatedMaterialBillboard
    {0x821EC660, &DrawPoints<kR3>},         // DrawTimedColoredMaterialBillboard
    {0x821EC738, &DrawPoints<kR3>},         // DrawTimedMaterialFlatQuad
    {0x821EAF10, &DrawPoints<kR4>},         // AddSpriteSheetBillboard
    {0x821E9DE0, &DrawPoints<kR3>},         // DrawMaterialOrientedQuad
    {0x821E9F68, &DrawPoints<kR3>},         // DrawColoredMaterialOrientedQuad
    {0x821E6D18, &DrawPoints<kR3>},         // DrawRotatedOrientedQuad
    {0x821EB990, &DrawPoints<kR3 | kR4>},   // AddMaterialBeam
    {0x821E86A0, &DrawPoints<kR3 | kR4>},   // DrawMaterialBeam
    {0x821EA740, &DrawPoints<kCorners>},    // AddFadedMaterialStrip
    {0x821EA0C8, &DrawPoints<kCorners>},    // AddMaterialQuad
    {0x821EA3F8, &DrawPoints<kCorners>},    // AddMaterialQuadCornerAlpha
    {0x821E85C0, &DrawPoints<kCorners>},    // QueueMaterialQuad
};
void ReturnLabel(vdk::PPCContext& c, uint8_t*) {
  c.r3.u64 = kLabel;
}
void MeasureText(vdk::PPCContext& c, uint8_t*) {
  for (const uint32_t out : {c.r4.u32, c.r5.u32}) {
    if (vdk::guest::HoldsBytes(out, 4)) PutFloat(out, 10.0f);
  }
}
float g_clock = 10.0f;
void EffectTime(vdk::PPCContext& c, uint8_t*) {
  c.f1.f64 = g_clock;
}
// The effect spawn: now and then a block of the effect heap (which moves every object in the
// moving mode), as a real effect's own objects would.
OtherObjects g_spawned;
Input* g_input = nullptr;
uint32_t g_spawns = 0;
void SpawnEffect(vdk::PPCContext& c, uint8_t* base) {
  DrawPoints<kR4 | (1u << 5)>(c, base);  // the position and the second vector
  if (g_input != nullptr && g_spawns < 16 && (g_input->Byte() & 3) == 0) {
    ++g_spawns;
    g_spawned.Alloc(*g_input);
  }
}

// Ids the requests name: every table id, the chain's, and ids around and past them.
constexpr uint32_t kIds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                             14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                             28, 29, 30, 31, 32, 33, 34, 35, 999, 998, 1000, 0xFFFFFFFF,
                             0x80000000, 0x7FFFFFFF};

class BehaviourClassesWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  BehaviourClassesWorld() {
    uint8_t* base = guest_.base();
    for (const uint32_t a : effects_scenes_test::kOutsideRoutines)
      vdk::runtime::WriteFunctionTable(base, a, &ReturnZero);
    for (const uint32_t a : kMoreOutsideRoutines)
      vdk::runtime::WriteFunctionTable(base, a, &ReturnZero);
    for (const uint32_t a : kPassStandIns)
      vdk::runtime::WriteFunctionTable(base, a, &ReturnZero);
    for (const PointRoutine& p : kPointRoutines) vdk::runtime::WriteFunctionTable(base, p.address, p.fn);
    vdk::runtime::WriteFunctionTable(base, kComputeEffectTime, &EffectTime);
    vdk::runtime::WriteFunctionTable(base, kGetLocalizedText, &ReturnLabel);
    vdk::runtime::WriteFunctionTable(base, kMeasureText, &MeasureText);
    vdk::runtime::WriteFunctionTable(base, kSpawnEffect, &SpawnEffect);
    for (const MethodTable& t : kMethodTables) {
      for (uint32_t slot = 0; slot < 5; ++slot) Put32(t.table + 4 * slot, t.methods[slot]);
    }
    // Integer words of the image: the trails' size table, the combo's slot counts, doubles.
    for (int j = -18; j <= 50; ++j) Put32(0x8200F560 + 4 * j, static_cast<uint32_t>(100 + j));
    Put32(0x8200F978, 5);
    Put32(0x8200F97C, 5);
    vdk::guest::At<vdk::be_f64>(0x82009278) = 0.5;
    vdk::guest::At<vdk::be_f64>(0x8200FBE0) = 0.5;
    const char format[] = "Note: %s";
    for (uint32_t i = 0; i < sizeof format; ++i)
      vdk::guest::At<vdk::be_u8>(kCaptionFormat + i) = static_cast<uint8_t>(format[i]);
    const char label[] = "Label";
    for (uint32_t i = 0; i < sizeof label; ++i)
      vdk::guest::At<vdk::be_u8>(kLabel + i) = static_cast<uint8_t>(label[i]);
    Put32(kSineTablePointer, kSineTable);
    for (uint32_t k = 0; k < 512; ++k) PutFloat(kSineTable + 4 * k, ((k * 37) % 128) / 64.0f - 1.0f);
    Put32(kView + 104, kCameraSlot);
    Put32(kCameraSlot, kCamera);
    for (uint32_t k = 0; k < 16; ++k) PutFloat(kCamera + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    g_input = &in;
    g_spawns = 0;
    const uint8_t mode = in.Byte();
    const heap::ScopedEffectHeapMoving moving{(mode & 1) != 0};
    Reset(in.Word());
    for (const uint32_t g : kGuards) Put32(g, tavo::fuzz::effect_kinds::kGuard);
    for (int step = 0; step < 64 && in.More(); ++step) {
      const uint8_t op = in.Byte();
      switch (op % 12) {
        case 0:
        case 1:
        case 2:
          Spawn(in, op);
          break;
        case 3:
          SetCaption(in);
          break;
        case 4:
          SetConstant(in);
          break;
        case 5:  // a trigger of a live object
          Trigger(in);
          break;
        case 6:
          if ((op & 0x10) != 0) {
            others_.FreeOne(in);
          } else {
            others_.Alloc(in);
          }
          break;
        case 7:
          PutFloat(kFrameDelta, (op & 0x20) != 0 ? Number(in) : in.Byte() / 64.0f);
          PutFloat(kFramePeriod, (op & 0x40) != 0 ? Number(in) : 1.0f / 32.0f);
          break;
        case 8:
          if ((op & 0x30) == 0x30) {
            fx::kDestroyAllEffectBehaviours();
          } else {
            g_clock += 1.0f / 30.0f;
            fx::kRunEffectsFrame(kView);
          }
          break;
        default:
          Frame();
          break;
      }
      CheckStep();
    }
    Frame();
    CheckStep();
    fx::kDestroyAllEffectBehaviours();
    CheckStep();
    for (uint32_t i = 0; i < 2048; ++i) {
      FuzzCheck(Get32(kTable + 4 * i) == (i < kOpenSlots ? 0 : kForged + i),
                "every behaviour destroyed with the rest, the forged slots kept");
    }
    others_.Clear();
    g_spawned.Clear();
    g_input = nullptr;
    vdk::guest::At<vdk::be_u8>(kOverrideFlag) = 0;
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // A float: mostly small, else one of the hostile values, else any bits.
  static float Number(Input& in) {
    const uint8_t kind = in.Byte();
    if (kind < 160) return static_cast<float>(static_cast<int8_t>(in.Byte())) / 4.0f;
    if (kind < 224) {
      static constexpr float kHostile[] = {
          __builtin_nanf(""), __builtin_inff(), -__builtin_inff(), 1e30f, -1e30f, -1.0f,
          134217728.0f,  // 2^27: times 32 is 2^32
          134217736.0f, 67108864.0f, 4294967296.0f, 2147483648.0f, -2147483648.0f, 65536.0f,
          1e-30f, -0.0f, 3.0e38f};
      return kHostile[kind % (sizeof kHostile / sizeof kHostile[0])];
    }
    return in.Real();
  }
  static void Vector(Input& in, uint32_t address) {
    for (uint32_t i = 0; i < 3; ++i) PutFloat(address + 4 * i, Number(in));
  }
  // A material or parameter word: small, or any word that does not name the heap (a word the
  // stand-ins would take for an address there).
  static uint32_t Material(Input& in) {
    const uint8_t kind = in.Byte();
    if (kind < 192) return kind & 15;
    const uint32_t w = in.Word();
    return w >= kHeapBegin && w < kHeapEnd ? w - kHeapBegin : w;
  }

  void Spawn(Input& in, uint8_t op) {
    const uint32_t id = kIds[in.Byte() % (sizeof kIds / sizeof kIds[0])];
    if ((op & 0x10) != 0) Vector(in, kPosition);
    if ((op & 0x20) != 0) Vector(in, kSecond);
    const bool first = (op & 0x40) != 0;
    if (first) PutFloat(kFirstFloat, Number(in));
    const bool vector_b = (op & 0x80) != 0;
    if (vector_b) Vector(in, kVectorB);
    // The spawn parameter block, on for some requests.
    const uint8_t extras = in.Byte();
    vdk::guest::At<vdk::be_u8>(kOverrideFlag) = (extras & 1) != 0 ? 1 : 0;
    if ((extras & 1) != 0) {
      for (uint32_t o = 0; o < kOverrideParamsSize; o += 4)
        PutFloat(kOverrideParams + o, (extras & 2) != 0 ? Number(in) : 0.5f);
      Put32(kOverrideWord, Material(in));
    }
    const uint32_t material = Material(in);
    const float value = Number(in);
    const float extra = Number(in);
    fx::kCreateEffectBehaviour(id, kPosition, kSecond, material, 0, first ? kFirstFloat : 0,
                               vector_b ? kVectorB : 0, Material(in), value, extra);
    vdk::guest::At<vdk::be_u8>(kOverrideFlag) = 0;
  }

  // The caption text: up to the 7 characters its 8-byte buffer holds before the next globals
  // (the ripple rings' two floats, then the effect heap's words), or 8 characters with no
  // terminator, the ripple floats' bytes non-zero too, so that the caption's length walk runs on
  // into the words after them.
  static void SetCaption(Input& in) {
    const uint8_t kind = in.Byte();
    const bool unterminated = kind >= 0xE0;
    const uint32_t length = unterminated ? 8 : kind % 8;
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t c = in.Byte();
      vdk::guest::At<vdk::be_u8>(kCaptionText + i) = c == 0 ? 'x' : c;
    }
    if (unterminated) {
      Put32(kRippleDrift, 0x41414141);
      Put32(kRippleGrowth, 0x3F424344);
    } else {
      vdk::guest::At<vdk::be_u8>(kCaptionText + length) = 0;
    }
  }

  static void SetConstant(Input& in) {
    const Constant& c = kConstants[in.Byte() % (sizeof kConstants / sizeof kConstants[0])];
    PutFloat(c.address, Number(in));
  }

  static void Trigger(Input& in) {
    const uint32_t start = in.Byte() * 8u;
    for (uint32_t n = 0; n < 2048; ++n) {
      const uint32_t h = Get32(kTable + 4 * ((start + n) % 2048));
      if (h == 0) continue;
      const uint32_t object = heap::kResolveEffectHandle(h);
      if (object != 0) vdk::guest::Method<2, uint32_t(uint32_t)>{}(object);
      return;
    }
  }

  static void Frame() {
    Put32(kFrameCounter, Get32(kFrameCounter) + 1);
    g_clock += 1.0f / 30.0f;
    PutFloat(kEffectClock, g_clock);
    fx::kUpdateEffectBehaviours();
    fx::kDrawEffectBehaviours(kView);
    fx::kReapFinishedEffectBehaviours();
  }

  void CheckStep() {
    const std::string problem = heap::CheckEffectHeap();
    if (!problem.empty()) std::fprintf(stderr, "effect heap: %s\n", problem.c_str());
    FuzzCheck(problem.empty(), "the effect heap's invariant holds");
    for (const uint32_t g : kGuards)
      FuzzCheck(Get32(g) == tavo::fuzz::effect_kinds::kGuard,
                "nothing around the target's data is written");
    checks_.AfterStep(*vdk::heap::ProcessHeap());
  }

  void Reset(uint32_t seed) {
    heap::kResetEffectHeap();
    vdk::crt::Srand(seed);
    // Slots from kOpenSlots on hold handles the heap does not know, so that a chain or a burst of
    // requests fills the table after some dozens of objects (every allocation of the moving mode
    // moves every block: thousands of objects would make an input take seconds).
    for (uint32_t i = 0; i < 2048; ++i) Put32(kTable + 4 * i, i < kOpenSlots ? 0 : kForged + i);
    for (uint32_t w = kSingletonWordsBegin; w <= kSingletonWordsEnd; w += 4) Put32(w, 0);
    for (const Constant& c : kConstants) PutFloat(c.address, c.value);
    for (uint32_t i = 0; i < 3; ++i) {
      PutFloat(kPosition + 4 * i, static_cast<float>(i));
      PutFloat(kSecond + 4 * i, i == 1 ? 1.0f : 0.0f);
      PutFloat(kVectorB + 4 * i, 0.5f);
    }
    g_clock = 10.0f;
    PutFloat(kEffectClock, g_clock);
    PutFloat(kFrameDelta, 1.0f / 30.0f);
    PutFloat(kFramePeriod, 1.0f / 32.0f);
    for (uint32_t i = 0; i < 8; ++i) vdk::guest::At<vdk::be_u8>(kCaptionText + i) = 0;
    Put32(kRippleDrift, 0);
    Put32(kRippleGrowth, 0);
    others_.Clear();
    g_spawned.Clear();
  }

  OtherObjects others_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<BehaviourClassesWorld>(data, size);
}
