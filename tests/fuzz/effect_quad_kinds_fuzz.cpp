// The billboard and quad effect kinds (sprite lines, ring bursts, the shell burst, the spike
// star) on instances as hostile as guest memory may hold: any live count, keys, points, sizes,
// handles and element counts, any spawn floats, segment counts and quad budgets. The shell
// burst's quad array lives in the effect heap itself, with the heap's moving mode on for half the
// inputs (every block moves at each allocation and free, the space left poisoned); the heap's
// invariant must hold after every run, and the guest heap's checking mode stays on. The
// renderer's calls are answered without effect.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/ring_burst/ring_burst_api.h"
#include "effects/classes/kinds/shell_burst/shell_burst_api.h"
#include "effects/classes/kinds/spike_star/spike_star_api.h"
#include "effects/classes/kinds/sprite_line/sprite_line_api.h"
#include "effect_kind_fuzz_support.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

namespace fx = tavo::effects::classes;
using tavo::fuzz::FuzzCheck;
using namespace tavo::fuzz::effect_kinds;

// The request vectors, outside the effect heap.
constexpr uint32_t kDirection = 0x82570000;
constexpr uint32_t kPosition = 0x82570010;

void SetAlpha(double) {}
uint32_t Billboard(uint32_t, uint32_t, float, float, float, float, float, float, uint32_t,
                   uint32_t) {
  return 0;
}
void Quad(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void TexturedQuad(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, float,
                  uint32_t) {}
void Perpendicular(uint32_t, uint32_t b, uint32_t c) {
  for (uint32_t k = 0; k < 3; ++k) {
    PutFloat(b + 4 * k, k == 0 ? 1.0f : 0.0f);
    PutFloat(c + 4 * k, k == 1 ? 1.0f : 0.0f);
  }
}

// Image constants of ordinary sizes: the loops' bounds and steps come from the image.
void PlantConstants() {
  const struct {
    uint32_t address;
    float value;
  } constants[] = {
      {0x82005388, 1.0f},   {0x8200538C, 2.0f},  {0x82005390, 0.0f},         {0x8200539C, 3.0f},
      {0x820056A4, 0.25f},  {0x820056A8, 0.5f},  {0x82005D9C, 0.5f},         {0x82005DB8, 255.0f},
      {0x82005DBC, -1.0f},  {0x82005DCC, 2.0f},  {0x820091D0, 3.0f},         {0x820091D4, 4.0f},
      {0x820092EC, 0.1f},   {0x82009388, 0.9f},  {0x8200938C, 6.28f},        {0x82009390, 4.0f},
      {0x82009398, 3.0f},   {0x820093B4, 2.0f},  {0x820099AC, 0.25f},        {0x82009A80, 12.0f},
      {0x82009B40, 16.0f},  {0x82009B88, 0.75f}, {0x82009F18, 1.0f / 32768}, {0x8200DD54, 9.0f},
      {0x8200F404, 0.57f},  {0x8200F408, 4.0f},  {0x8200F40C, 0.5f},         {0x8200F414, 0.5f},
      {0x8200F41C, 0.25f},  {0x8200F424, 9.8f},  {0x8200F464, 0.5f},         {0x8200F470, 0.2f},
      {0x8200F4A8, 0.8f},   {0x8200F508, 3.0f},  {0x8200FBB8, 0.5f},         {0x8200FC54, 0.5f},
      {0x8200FE90, 0.125f}, {0x8200FEA0, 2.0f},  {0x8200FEA4, 1.0f},         {0x8200FEA8, 1.5f},
      {0x8200FEAC, 2.5f},   {0x8200FEB8, 0.3f},  {0x8200FEBC, 3.5f},         {0x8200FEC0, 0.05f},
      {0x8200FEC4, 4.5f},   {0x8200FEC8, 2.0f},  {0x8200FECC, 255.0f},       {0x8200FED0, 50.0f},
      {0x8200FED4, -0.9f},  {0x8200FED8, 0.6f},  {0x8200FEDC, 0.8f},         {0x8200FEE0, 0.6f},
      {0x8200FEE4, 0.8f},   {0x8200FEE8, 0.8f},  {0x8200FEEC, 0.6f},         {0x8200FEF0, -0.57f},
  };
  for (const auto& c : constants)
    PutFloat(c.address, c.value);
  vdk::guest::At<vdk::be_f64>(0x8200FEB0) = 1.5;
}

class QuadKindsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  QuadKindsWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::Bind<&SetAlpha>(base, 0x821EC988);
    tavo::fuzz::Bind<&Billboard>(base, 0x821E9618);
    tavo::fuzz::Bind<&Quad>(base, 0x821E85C0);
    tavo::fuzz::Bind<&TexturedQuad>(base, 0x821EA0C8);
    tavo::fuzz::Bind<&Perpendicular>(base, 0x8218AC50);
    PlantConstants();
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    Input in(data, size);
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto real = [&] { return in.Real(); };
    const uint8_t ops = byte();
    fx::SetEffectHeapMovingMode((ops & 64) != 0);
    fx::kResetEffectHeap();
    // Another object first, so that the array has a neighbour to move past.
    const uint32_t neighbour = fx::kAllocEffectObject(byte() * 4u);
    const uint32_t live = word();
    const float f1 = real();
    const float f2 = real();
    const float f3 = real();
    const float shrink = real();
    // Segment counts small enough to run quickly, but any sign, NaN or infinity.
    const uint8_t segment_byte = byte();
    const float segments = segment_byte >= 0xF0 ? real() : static_cast<float>(segment_byte % 40);
    const uint32_t budget = word();
    PutFloat(0x8288B40C, real());
    PutFloat(0x8288B414, real());
    // The instance table's first records from the rest of the input.
    std::memset(vdk::guest::HostOf(fx::kEffectInstanceTableAddress), 0, 4 * 208);
    const size_t used = in.Used();
    const size_t rest = size - used < 4 * 208 ? size - used : 4 * 208;
    if (rest != 0)
      std::memcpy(vdk::guest::HostOf(fx::kEffectInstanceTableAddress), data + used, rest);
    *fx::kEffectInstanceCount = live;
    PutFloat(kDirection + 4, shrink);
    PutFloat(kDirection + 8, segments);

    const uint32_t a = fx::kEffectInstanceTableAddress;
    const uint32_t b = a + 208;
    const uint32_t c = a + 2 * 208;
    fx::kCreateSpriteLine(10, c, kPosition, kDirection, 0, 0, 0, 0, 0, 0, f1, f2, f3, 0, 0, 0);
    if (ops & 1) fx::kDrawFlickerSpriteLine(a);
    if (ops & 2) fx::kDrawSteadySpriteLine(b);
    fx::kLowerLineAndFinish(c);
    fx::kCreateRingBurst(11, b, kPosition, kDirection, 0, 0, 0, 0, 0, 0, f1, f2, f3, 0, 0, 0);
    if (ops & 4) fx::kDrawRingBurst(b);
    if (ops & 8) fx::kDrawSpiralRingBurst(a);
    fx::kSetupSpikeStar(16, c, kPosition, kDirection, 0, 0, 0, 0, 0, 0, f1, f2, f3, 0, 0, 0);
    if (ops & 16) fx::kDrawSpikeStar(c);
    fx::kExpireSpikeStar(c);

    // The spawn copies the direction into the record before the set-up, which reads that copy.
    const uint32_t shell = a + 3 * 208;
    PutFloat(shell + 0x4C, shrink);
    PutFloat(shell + 0x50, segments);
    fx::kSetupShellBurst(14, shell, kPosition, kDirection, 0, 0, 0, 0, 0, 0, f1, f2, f3, 0, 0,
                         budget);
    if (ops & 32) Put32(shell + 0x74, word());  // a forged element count
    for (int step = 0; step < 3; ++step)
      fx::kUpdateShellBurst(shell);
    fx::kFreeEffectObject(neighbour);
    fx::kUpdateShellBurst(a);  // whatever handle and count the input holds
    fx::kUpdateShellBurst(shell);

    FuzzCheck(fx::CheckEffectHeap().empty(), "the effect heap's invariant");
    fx::SetEffectHeapMovingMode(false);
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<QuadKindsWorld>(data, size);
}
