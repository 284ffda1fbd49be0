// The effect instance table driven by input bytes: creations of any kind (registered or not,
// 50 and above), kills by kind and tag, update and drawing passes, wild live counts and kinds
// written into records, the start-up, lookups and record copies. The kinds' routines are stand-ins
// that, as the input says, refuse, mark their record, create further instances or clear the
// drawn words from inside a pass, and keep heap objects of any size, or forged handles, in their
// records. The effect heap is the real one, its moving mode on for half the inputs; records to
// copy lie outside the heap, inside a heap object or nowhere. Nothing may be written outside the
// instance, kind and drawn-flag tables, the count stays in range after every pass, the heap's
// invariant holds after every step, and every pass ends.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/classes/registry/registry_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/passes/passes_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::classes;

constexpr uint32_t kTable = 0x82C08FC0;
constexpr uint32_t kTableEnd = kTable + 300 * 208;
constexpr uint32_t kCount = 0x8288D6B0;
constexpr uint32_t kKinds = 0x82C183C0;
constexpr uint32_t kKindsEnd = kKinds + 50 * 28;
constexpr uint32_t kDrawnFlagsEnd = 0x82C19140 + 50;
constexpr uint32_t kVectors = 0x82570000;  // outside the effect heap, like every fixed address here
constexpr uint32_t kRecord = 0x82571000;  // a 6072-byte record to copy
constexpr uint32_t kSentinel = 0x5EA15EA1;

void Put32(uint32_t address, uint32_t value) { vdk::guest::At<vdk::be_u32>(address) = value; }
uint32_t Get32(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

// The input the stand-ins read from, as a cursor that gives zeros once used up.
struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};
Input input;
uint32_t depth = 0;  // nested creations from inside routines
uint32_t forged = 1;  // handles written without an allocation

uint32_t Create(uint32_t kind, uint32_t material, uint32_t count) {
  return fx::kCreateEffectInstance(kind, kVectors, kVectors + 16, kVectors + 32, kVectors + 48,
                                   kVectors + 64, kVectors + 80, material, 0, 1.0f, 2.0f, 3.0f,
                                   4.0f, 0, count);
}

// What a routine does besides returning: by one input byte.
void Act(uint32_t instance) {
  const uint8_t what = input.Byte();
  if ((what & 3) == 1) Put32(instance, Get32(instance) | 1);
  if ((what & 12) == 4 && depth < 4) {
    ++depth;
    Create(input.Byte() % 24, input.Byte() % 3, input.Byte());
    --depth;
  }
  if ((what & 48) == 16) {
    for (uint32_t i = 0; i < 300; ++i) Put32(kTable + 208 * i + 0x2C, 0);
  }
  if ((what & 192) == 64) Put32(instance + 0x70, forged++);
  if ((what & 192) == 128) Put32(instance + 0x70, fx::kAllocEffectObject(input.Byte() * 64u));
}

uint32_t Setup(uint32_t, uint32_t instance, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
               uint32_t, uint32_t, uint32_t, float, float, float, float, uint32_t, uint32_t) {
  Act(instance);
  return input.Byte() & 1;
}
void Routine(uint32_t instance) { Act(instance); }
void Batch(uint32_t) {}
float GetAlpha() { return 1.0f; }
void SetAlpha(double) {}
void Flush() {}

// A record to copy: outside the heap, 8 bytes into (or at the header of) a heap object that the
// copy's allocation may move, or at an address with no memory.
uint32_t CopySource(uint8_t how) {
  switch (how % 4) {
    case 0: return kRecord;
    case 1:
    case 2: {
      const uint32_t handle = fx::kAllocEffectObject(6072 + 64);
      const uint32_t data = fx::kResolveEffectHandle(handle);
      if (data == 0) return kRecord;
      return how % 4 == 1 ? data + 8 : data - 16;
    }
    default: return 0xFFFFF000u;
  }
}

class EffectInstancesWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  EffectInstancesWorld() {
    uint8_t* base = guest_.base();
    Bind<&GetAlpha>(base, tavo::render::passes::kGetRenderAlpha.kAddress);
    Bind<&SetAlpha>(base, tavo::render::passes::kSetRenderAlpha.kAddress);
    Bind<&Flush>(base, tavo::render::passes::kFlushImmediateBatch.kAddress);
    // Every routine the registration writes answers with a stand-in.
    fx::kRegisterEffectKinds();
    for (uint32_t kind = 1; kind < 20; ++kind) {
      const uint32_t e = kKinds + 28 * kind;
      Bind<&Setup>(base, Get32(e));
      for (const uint32_t w : {8u, 16u, 20u, 24u}) {
        const uint32_t routine = Get32(e + w);
        if (routine != 0 && routine != fx::kResolveInstanceObject.kAddress)
          Bind<&Routine>(base, routine);
      }
      for (const uint32_t w : {4u, 12u}) {
        if (Get32(e + w) != 0) Bind<&Batch>(base, Get32(e + w));
      }
    }
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    input = {data, size, 0};
    forged = 1;
    fx::ScopedEffectHeapMoving moving{(input.Byte() & 1) != 0};
    fx::kRegisterEffectKinds();
    Put32(kTableEnd, kSentinel);
    Put32(kKindsEnd, kSentinel);
    vdk::guest::At<vdk::be_u8>(kDrawnFlagsEnd) = 0;
    std::memset(vdk::guest::HostOf(kVectors), 0, 96);
    for (uint32_t steps = 0; steps < 256 && input.at < input.size; ++steps) {
      const uint8_t op = input.Byte();
      const uint8_t arg = input.Byte();
      switch (op % 11) {
        case 0: Create(arg % 56, input.Byte() % 3, input.Byte()); break;
        case 1: fx::kKillEffectInstances(arg % 24); break;
        case 2: fx::kKillTaggedEffectInstances(arg % 24, input.Byte() % 2); break;
        case 3: fx::kUpdateEffectInstances(); break;
        case 4: fx::kDrawEffectInstances(0x82574000); break;
        case 5: {
          const uint32_t counts[] = {0, 1, 299, 300, 301, 0x7FFFFFFF, 0xFFFFFFFF, arg};
          Put32(kCount, counts[arg % 8]);
          break;
        }
        case 6: Put32(kTable + 208 * (arg % 300) + 4, 0xFFFFFF00u | input.Byte()); break;
        case 7: Put32(kTable + 208 * (arg % 300) + 8, arg & 1); break;
        case 8: fx::kFindEffectInstance(arg % 56); break;
        case 9: fx::kStoreEffectRecordCopy(CopySource(arg)); break;
        default: fx::kClearEffectRecordCopies(); break;
      }
      if (op % 11 == 3) FuzzCheck(Get32(kCount) <= 300, "the count stays in the table");
      FuzzCheck(Get32(kTableEnd) == kSentinel, "nothing written past the instance table");
      FuzzCheck(Get32(kKindsEnd) == kSentinel, "nothing written past the kind table");
      FuzzCheck(vdk::guest::At<vdk::be_u8>(kDrawnFlagsEnd) == 0, "nothing past the drawn flags");
      FuzzCheck(fx::CheckEffectHeap().empty(), "the effect heap's invariant holds");
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    Put32(kCount, 0);
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectInstancesWorld>(data, size);
}
