// The spark burst and fountain kinds (2, 4, 5, 6, 19) and the particle array draws under any
// sequence of set-ups (any element count, the wrapping ones included), updates and draws of eight
// instance records whose handle and count words may be overwritten with any value, with any
// time step, emitter and image constants (NaN and infinities included), and with other objects
// allocated and freed between the calls. The moving mode of the effect heap is on for inputs whose
// first byte is odd. After every call the heap's invariant holds and nothing outside the heap's
// region and the eight records is written (fuzz_heap_checks.h for the guest heap).
#include <cstdint>
#include <iterator>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/fountain/fountain_api.h"
#include "effects/classes/kinds/spark_burst/spark_burst_api.h"
#include "effect_kind_fuzz_support.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using namespace tavo::fuzz::effect_kinds;
namespace classes = tavo::effects::classes;

constexpr uint32_t kRecords = 0x82C08FC0;
constexpr uint32_t kRecordCount = 8;
constexpr uint32_t kRecordSize = 208;
constexpr uint32_t kVectors = 0x82C30000;  // the caller's position and direction
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kEmitter = 0x82C18380;  // direction, then position
// Words just outside the areas the kinds may write.
constexpr uint32_t kGuards[] = {kRecords - 4, kRecords + kRecordCount* kRecordSize,
                                classes::kEffectFreeRangesAddress - 4, classes::kEffectHeapEnd + 4};
// The image constants the kinds read, planted from the input.
constexpr uint32_t kConstants[] = {
    0x82005388, 0x82005390, 0x8200539C, 0x820056A4, 0x820056A8, 0x82005D9C, 0x82005DB8, 0x82005DC0,
    0x82005DCC, 0x820091A0, 0x820091D0, 0x820091D4, 0x82009388, 0x82009398, 0x820093C0, 0x8200940C,
    0x820099DC, 0x82009A20, 0x82009A2C, 0x82009A48, 0x82009A80, 0x82009BD0, 0x82009BE4, 0x82009C1C,
    0x82009C2C, 0x82009C60, 0x82009DB8, 0x82009E50, 0x82009F18, 0x8200F424, 0x8200F42C, 0x8200F470,
    0x8200FE88, 0x8200FE8C, 0x8200FE90, 0x8200FE94};

// The renderer's draws the kinds call (the instance search's stand-in is the shared one).
void Draw(uint32_t, uint32_t, uint32_t, uint32_t, float, float) {}

class FountainKindsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  FountainKindsWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::Bind<&FindInstance>(base, classes::kFindEffectInstance.kAddress);
    tavo::fuzz::Bind<&Draw>(base, 0x821D3DB8);
    tavo::fuzz::Bind<&Draw>(base, 0x821D3A50);
    tavo::fuzz::Bind<&Draw>(base, 0x821D4808);
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    classes::ScopedEffectHeapMoving moving{(byte() & 1) != 0};
    classes::kResetEffectHeap();
    PlantGuards(kGuards, std::size(kGuards));
    for (uint32_t r = 0; r < kRecordCount * kRecordSize; r += 4)
      Put32(kRecords + r, 0);
    // Small sane values by default, any pattern when the input asks for it.
    for (uint32_t address : kConstants) {
      const uint8_t pick = byte();
      Put32(address, pick < 224 ? 0x3F800000u + (pick << 16) : word());
    }
    Put32(kFrameDelta, byte() < 200 ? 0x3D800000u : word());
    for (uint32_t k = 0; k < 8; ++k) {
      Put32(kVectors + 4 * k, word());
      Put32(kEmitter + 4 * k, word());
    }
    OtherObjects fillers;
    for (int op = 0; op < 200 && in.More(); ++op) {
      const uint8_t code = byte();
      const uint32_t record = kRecords + (byte() % kRecordCount) * kRecordSize;
      switch (code % 12) {
        case 0:
        case 1: {
          static constexpr uint32_t kKinds[] = {2, 4, 5, 6, 19};
          const uint32_t kind = kKinds[byte() % 5];
          const uint8_t scale = byte();
          const uint32_t count = scale < 200 ? scale : scale < 250 ? word() % 0x6000 : word();
          g_found_instance = (byte() & 3) == 0 ? record : 0;
          Put32(record + 4, kind);
          Setup(kind, record, count);
          break;
        }
        case 2:
          classes::kMoveSparkBurst(record);
          classes::kFadeSparkBurst(record);
          break;
        case 3:
          classes::kUpdateFountainKind2(record);
          break;
        case 4:
          classes::kUpdateFountainKind19(record);
          break;
        case 5:
          classes::kUpdateWeightedFountain(record);
          break;
        case 6:
          classes::kDrawSparkBurst(record);
          classes::kDrawFountainParticles(record);
          classes::kDrawFlutterFountain(record);
          break;
        case 7:
          Put32(record + 0x74, word());  // any count
          break;
        case 8:
          Put32(record + 0x70, byte() < 128 ? Get32(record + 0x70) + byte() : word());
          break;
        case 9:
          Put32(record + 4, word() % 64);
          break;
        case 10:
          fillers.Alloc(in);
          break;
        default:
          fillers.FreeOne(in);
          break;
      }
      CheckEffectHeapInvariant();
      CheckGuards(kGuards, std::size(kGuards));
    }
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static void Setup(uint32_t kind, uint32_t record, uint32_t count) {
    const uint32_t p = kVectors;
    const uint32_t d = kVectors + 16;
    switch (kind) {
      case 4:
      case 5:
        classes::kSetupSparkBurst(kind, record, p, d, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0,
                                  count);
        break;
      case 6:
        classes::kSetupWeightedFountain(kind, record, p, d, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0, count);
        break;
      default:
        classes::kSetupFountain(kind, record, p, d, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0,
                                count);
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<FountainKindsWorld>(data, size);
}
