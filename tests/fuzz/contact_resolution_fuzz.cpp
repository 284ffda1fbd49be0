// Contact runs as a sweep of any level or object may leave them: any count (negative, past the 75
// records of the contact array), any fractions and normals (NaN and infinities included), any
// kinds and contact bits, elements with and without materials (a material word of 0 among them,
// and element and material words that name unmapped memory), owners with or without a motion
// record and status (a status word into unmapped memory among them). The motion record is a checking-heap block
// of exactly its size variant, the contact array one of exactly 75 records, the touched object's
// status one of 364 bytes; the ground choice, the edge test, both prunings, the squeeze flag, the
// touch notice, the resolution pass, the contact-move mode and the floor-plane clip run over
// them. Nothing may be written past a block (fuzz_heap_checks.h), and nothing is read through a
// status pointer of 0.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/camera/resolution/resolution_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace camera = tavo::motion::camera;

constexpr uint32_t kRecordSize = 104;
constexpr uint32_t kCapacity = 75;
// Fixed records in the image region, away from the data the code reads.
constexpr uint32_t kNode = 0x82950000;
constexpr uint32_t kOwnerNode = 0x82950100;
constexpr uint32_t kElements = 0x82950200;  // 0: no material, 1: plain, 2: 0x4000, 3: material 0,
                                            // 4: material in unmapped memory
constexpr uint32_t kUnmapped = 0x10000000;
constexpr uint32_t kMaterials = 0x82950300;
constexpr uint32_t kVectors = 0x82950400;
constexpr uint32_t kTouchedRecord = 0x82950800;

void Put32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}
void PutF(uint32_t address, float value) {
  vdk::guest::At<vdk::be_f32>(address) = value;
}
uint32_t Get32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
float GetF(uint32_t address) {
  return vdk::guest::At<vdk::be_f32>(address);
}

// The input as a stream of bytes (zero past its end).
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k)
      w = (w << 8) | Byte();
    return w;
  }
  // A float: small values mostly, any bit pattern now and then (NaN, infinities, denormals).
  float Float() {
    const uint8_t how = Byte();
    if (how < 200) return static_cast<float>(static_cast<int8_t>(Byte())) / 32.0f;
    uint32_t bits = Word();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
};

Input* g_input = nullptr;
uint32_t g_contacts = 0;
uint32_t g_touched_status = 0;

// The near-zero test of the vector routines, and owners without a class record behind them.
uint32_t IsNearZeroVector(uint32_t v) {
  for (int k = 0; k < 3; ++k) {
    const float x = GetF(v + 4 * k);
    if (!(x < 1e-4f && x > -1e-4f)) return 0;
  }
  return 1;
}
uint32_t OwnerTest(uint32_t node) {
  return node == kOwnerNode ? 1 : 0;
}
uint32_t Ancestor(uint32_t node) {
  return node == kOwnerNode ? kOwnerNode : 0;
}
uint32_t ClassFlags(uint32_t) {
  return 0x4000000;
}
uint32_t LacksFlag40(uint32_t c) {
  return Get32(c + 36) != 0 ? 1 : 0;
}
uint32_t MotionRecordOf(uint32_t node) {
  return node == kOwnerNode ? kTouchedRecord : 0;
}
uint8_t StateByte(uint32_t) {
  return 2;
}
float ContactFactor(uint32_t r, uint32_t c) {
  return c != 0 && (Get32(r + 8) & 0x80) != 0 ? GetF(r + 28) : 0.0f;
}

// The query refills the array from the input (at most its 75 records) and answers any count.
void FillContacts(Input& in) {
  const uint32_t elements[] = {0,          kElements,      kElements + 16, kElements + 32,
                               kElements + 48, kElements + 64, kUnmapped};
  constexpr uint8_t kChoices = sizeof(elements) / sizeof(elements[0]);
  const uint16_t kinds[] = {0, 7, 8, 99};
  for (uint32_t i = 0; i < kCapacity; ++i) {
    const uint32_t c = g_contacts + kRecordSize * i;
    const uint8_t pick = in.Byte();
    PutF(c, in.Float());
    for (uint32_t k = 0; k < 3; ++k)
      PutF(c + 4 + 4 * k, in.Float());
    for (uint32_t k = 0; k < 3; ++k)
      PutF(c + 16 + 4 * k, in.Float());
    Put32(c + 28, elements[pick % kChoices]);
    Put32(c + 32, elements[(pick / kChoices) % kChoices]);
    Put32(c + 36, (pick & 0x40) != 0 ? kOwnerNode : 0);
    Put32(c + 40, in.Byte());
    const uint8_t kind = in.Byte();
    vdk::guest::At<vdk::be_u16>(c + 46) = kind < 200 ? kinds[kind % 4] : kind;
    for (uint32_t k = 0; k < 10; ++k)
      PutF(c + 48 + 4 * k, in.Float());
  }
}
int32_t Count(Input& in) {
  const uint8_t how = in.Byte();
  if (how < 128) return how % 80;
  return static_cast<int32_t>(in.Word());
}
uint32_t Query(uint32_t count_word, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  Input& in = *g_input;
  const int32_t n = Count(in);
  if ((in.Byte() & 1) != 0) FillContacts(in);
  Put32(count_word, static_cast<uint32_t>(n));
  return n > 0 ? 1 : 0;
}
void Prune(int32_t, uint32_t, uint32_t) {}
void DiscardZeroPush(int32_t, uint32_t) {}
uint32_t PushOut(uint32_t out, uint32_t, int32_t, uint32_t, int32_t) {
  for (uint32_t k = 0; k < 3; ++k)
    PutF(out + 4 * k, g_input->Float());
  return 1;
}
void Events(uint32_t, uint32_t, int32_t, uint32_t, int32_t) {}
void Velocity(uint32_t, float) {}
void MoveStep(uint32_t, uint32_t, float) {}

template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

void PlantIdentity(uint32_t t) {
  Put32(t, 1);
  for (uint32_t k = 0; k < 16; ++k)
    PutF(t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  for (uint32_t k = 0; k < 4; ++k)
    PutF(t + 68 + 4 * k, 1.0f);
}

class ContactResolutionWorld {
 public:
  ContactResolutionWorld() {
    uint8_t* base = guest_.base();
    Bind<&IsNearZeroVector>(base, 0x821AE4F8);
    Bind<&OwnerTest>(base, 0x821B1C88);
    Bind<&Ancestor>(base, 0x821B3518);
    Bind<&ClassFlags>(base, 0x82125120);
    Bind<&LacksFlag40>(base, 0x821B3A08);
    Bind<&MotionRecordOf>(base, 0x821247D0);
    Bind<&StateByte>(base, 0x82122690);
    Bind<&ContactFactor>(base, 0x821B19E8);
    Bind<&Query>(base, 0x821BC068);
    Bind<&Prune>(base, 0x821B2D80);
    Bind<&DiscardZeroPush>(base, 0x821B3228);
    Bind<&PushOut>(base, 0x821BB528);
    Bind<&Events>(base, 0x821BB050);
    Bind<&Velocity>(base, 0x821B25A0);
    Bind<&MoveStep>(base, 0x821B84B8);
    Bind<&MoveStep>(base, 0x821B67F8);
    PutF(0x82005388, 1.0f);
    PutF(0x82005390, 0.0f);
    PutF(0x82005DA0, 1e-4f);
    Put32(kElements + 4, 0xFFFFFFFF);
    Put32(kElements + 20, kMaterials);
    Put32(kElements + 36, kMaterials + 16);
    Put32(kElements + 52, 0);
    Put32(kElements + 68, kUnmapped);
    vdk::guest::At<vdk::be_u16>(kMaterials + 2) = 0x0001;
    vdk::guest::At<vdk::be_u16>(kMaterials + 18) = 0x4000;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    Input in{data, size};
    g_input = &in;
    const uint8_t variant = in.Byte() % 3;
    const uint32_t record_size = variant == 0 ? 332u : variant == 1 ? 468u : 808u;
    const uint32_t record = heap.Allocate(record_size);
    const uint32_t contacts = heap.Allocate(kCapacity * kRecordSize);
    const uint32_t status = heap.Allocate(364);
    FuzzCheck(record != 0 && contacts != 0 && status != 0, "the blocks");
    std::memset(vdk::guest::HostOf(record), 0, record_size);
    std::memset(vdk::guest::HostOf(status), 0, 364);
    g_contacts = contacts;
    Put32(0x82837EF8, contacts);

    // The record: its size bits, the options and states the input gives, its transforms.
    const uint32_t size_bits = variant == 0 ? 0x1u : variant == 1 ? 0x2u : 0x4u;
    Put32(record + 8, in.Word() & 0x1FF);
    Put32(record + 12, (in.Word() & 0x005F0050u) | size_bits | 0x4000u);
    PutF(record + 24, in.Float());
    PutF(record + 28, in.Float());
    PutF(record + 32, in.Float());
    PlantIdentity(record + 120);
    PlantIdentity(record + 204);
    for (uint32_t k = 0; k < 3; ++k)
      PutF(record + 172 + 4 * k, in.Float());
    for (uint32_t k = 0; k < 3; ++k)
      PutF(record + 256 + 4 * k, in.Float());
    Put32(record + 328, (in.Byte() & 1) != 0 ? status : 0);
    if (variant == 2) PlantIdentity(record + 640);

    // The touched object's record: a status or a status pointer of 0.
    std::memset(vdk::guest::HostOf(kTouchedRecord), 0, 808);
    Put32(kTouchedRecord + 12, (in.Byte() & 1) != 0 ? 0x4004u : 0x4u);
    const uint8_t status_pick = in.Byte() % 3;
    g_touched_status = status_pick == 0 ? status : status_pick == 1 ? 0 : kUnmapped;
    Put32(kTouchedRecord + 328, g_touched_status);

    Put32(0x829A3E28, in.Byte() % 3);   // the pass counter
    Put32(0x829A3E3C, in.Byte() % 12);  // the warm-up counter
    PutF(0x829A3E38, in.Float());       // the ceiling height
    Put32(0x82C3BB60, in.Byte() & 0x40);
    Put32(0x82837EFC, in.Byte() & 1);

    FillContacts(in);
    const int32_t count = Count(in);
    for (uint32_t k = 0; k < 6; ++k)
      PutF(kVectors + 4 * k, in.Float());

    const uint32_t ground =
        camera::kPickGroundContact(record, count, contacts, kVectors, kVectors + 32);
    const uint32_t edge_ground =
        ground != 0 ? ground : contacts + kRecordSize * (in.Byte() % kCapacity);
    camera::kIsGroundEdgeContact(record, count, contacts, edge_ground, kVectors + 12);
    uint16_t kinds[kCapacity];
    auto kind_of = [&](uint32_t i) -> uint16_t {
      return vdk::guest::At<vdk::be_u16>(contacts + kRecordSize * i + 46);
    };
    for (uint32_t i = 0; i < kCapacity; ++i)
      kinds[i] = kind_of(i);
    camera::kCullRepeatedWallContacts(count, contacts, record);
    camera::kCullContactsByGround(count, contacts, record, ground);
    // The prunings only discard, and only contacts within the count.
    const uint32_t live = count <= 0                                ? 0u
                          : count < static_cast<int32_t>(kCapacity) ? static_cast<uint32_t>(count)
                                                                    : kCapacity;
    for (uint32_t i = 0; i < kCapacity; ++i) {
      const uint16_t now = kind_of(i);
      FuzzCheck(now == kinds[i] || (now == 99 && i < live),
                "a pruning only discards within the run");
    }
    camera::kDetectCrushContacts(record, count, contacts);
    for (uint32_t i = 0; i < 4; ++i) {
      camera::kNotifyContactTarget(kNode, contacts + kRecordSize * (in.Byte() % kCapacity));
    }
    tavo::fuzz::HeapChecks::AfterStep(heap);

    camera::kResolveMotionContacts(record, kNode, count, contacts, 1.0f / 30.0f);
    FillContacts(in);
    camera::kBehaviourRoutine100000(record, kNode, 1.0f / 30.0f);
    vdk::guest::At<vdk::be_s32>(0x8283D634) = Count(in);
    camera::ClipMotionByGroundPlanes(kVectors + 48, record, kVectors,
                                     (in.Byte() & 1) != 0 ? kVectors + 12 : 0);
    tavo::fuzz::HeapChecks::AfterStep(heap);

    FuzzCheck(heap.Free(status), "the status block is live");
    FuzzCheck(heap.Free(contacts), "the contact block is live");
    FuzzCheck(heap.Free(record), "the record block is live");
    checks_.AfterRun(heap);
    g_input = nullptr;
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ContactResolutionWorld world;
  world.Run(data, size);
  return 0;
}
