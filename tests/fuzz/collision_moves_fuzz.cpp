// Contact arrays as a level could give them to the collision moves: any number of records (the
// reported count past the buffer's 75 or negative), any kinds and flag words, NaN and zero
// normals and fractions, with any record flags, positions and size variant. The record is one
// checking-heap block of exactly its variant's size and the contact buffer one block of 75
// records, so a write past either is caught (fuzz_heap_checks.h); the routines the moves call in
// the rest of the subsystem are answered by doubles that stay inside the buffer, some of them
// re-entering the resolver through the ground probe. Every move runs: the resolver, the two
// sub-stepped moves, the swept move, the edge slide-off and the move's contact filters.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "motion/camera/moves/moves_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace camera = tavo::motion::camera;

constexpr uint32_t kNode = 0x82950000;
constexpr uint32_t kScratch = 0x82950100;  // the ground double's target vector
constexpr uint32_t kRecords = 75;
constexpr uint32_t kStride = 104;

// The input, read as the doubles need it; past its end everything reads 0.
struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w = (w << 8) | Byte();
    return w;
  }
  float Float() {
    const uint32_t w = Word();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
};

Input input;
uint32_t buffer = 0;
uint8_t options = 0;
int reentries = 0;

float F(uint32_t a) { return vdk::guest::At<vdk::be_f32>(a); }
uint32_t W(uint32_t a) { return vdk::guest::At<vdk::be_u32>(a); }
void PutW(uint32_t a, uint32_t v) { vdk::guest::At<vdk::be_u32>(a) = v; }
void PutF(uint32_t a, float v) { vdk::guest::At<vdk::be_f32>(a) = v; }
uint32_t BufferEnd() { return buffer + kRecords * kStride; }
// The records from first that lie in the buffer, at most count.
int32_t RunLength(int32_t count, uint32_t first) {
  if (count <= 0 || first < buffer || first >= BufferEnd()) return 0;
  const int32_t room = static_cast<int32_t>((BufferEnd() - first) / kStride);
  return count < room ? count : room;
}

// The contact query: records from the input into the room left in the buffer, any count.
uint32_t Collide(uint32_t count_word, uint32_t first, uint32_t, uint32_t, uint32_t, uint32_t,
                 uint32_t) {
  const uint8_t n = input.Byte();
  const int32_t room = RunLength(kRecords, first);
  const int32_t written = n % 8 < room ? n % 8 : room;
  for (int32_t i = 0; i < written; ++i) {
    const uint32_t c = first + kStride * static_cast<uint32_t>(i);
    for (uint32_t k = 0; k < kStride; k += 4) PutW(c + k, input.Word());
    // Mostly the kinds the moves know, so that the branches behind them run.
    const uint8_t kind = input.Byte();
    vdk::guest::At<vdk::be_u16>(c + 46) = kind < 200 ? kind % 10 + (kind % 3 == 0 ? 90 : 0) : kind;
  }
  int32_t reported = written;
  if ((n & 0x40) != 0) reported = static_cast<int32_t>(input.Word());
  PutW(count_word, static_cast<uint32_t>(reported));
  return (n & 0x80) != 0 ? 0 : (written > 0 ? 1 : 0);
}
uint32_t IsFloor(uint32_t r, uint32_t normal) { return F(r + 24) > F(normal + 8) ? 0 : 1; }
uint32_t IsWall(uint32_t r, uint32_t normal) {
  return (-F(r + 24) < F(normal + 8) && F(normal + 8) < F(r + 24)) ? 1 : 0;
}
uint32_t IsCeiling(uint32_t r, uint32_t c) { return F(c + 12) < -F(r + 24) ? 1 : 0; }
uint32_t NearZero(uint32_t v) {
  return std::fabs(F(v)) < 0.001f && std::fabs(F(v + 4)) < 0.001f && std::fabs(F(v + 8)) < 0.001f;
}
void Classify(uint32_t, uint32_t, int32_t count, uint32_t first, int32_t) {
  FuzzCheck(RunLength(count, first) == count || count <= 0, "classified within the buffer");
}
uint32_t Combine(uint32_t out, uint32_t, int32_t count, uint32_t first, int32_t) {
  FuzzCheck(count <= static_cast<int32_t>(kRecords), "a push over at most the buffer");
  float x = 0, y = 0, z = 0;
  for (int32_t i = 0; i < RunLength(count, first); ++i) {
    const uint32_t c = first + kStride * static_cast<uint32_t>(i);
    x += F(c + 48), y += F(c + 52), z += F(c + 56);
  }
  PutF(out, x), PutF(out + 4, y), PutF(out + 8, z);
  return 1;
}
void Filter(int32_t count, uint32_t first, uint32_t) {
  for (int32_t i = 0; i < RunLength(count, first); ++i)
    if ((options & 1) != 0 && i % 3 == 0)
      vdk::guest::At<vdk::be_u16>(first + kStride * static_cast<uint32_t>(i) + 46) = 99;
}
void FilterWithGround(int32_t count, uint32_t first, uint32_t r, uint32_t) {
  Filter(count, first, r);
}
void Crush(uint32_t, int32_t count, uint32_t first) {
  FuzzCheck(count <= static_cast<int32_t>(kRecords), "crush test within the buffer");
  (void)first;
}
uint32_t PickGround(uint32_t, int32_t count, uint32_t first, uint32_t, uint32_t flag) {
  vdk::guest::At<vdk::be_u8>(flag) = input.Byte() & 1;
  const int32_t n = RunLength(count, first);
  const uint8_t pick = input.Byte();
  if (n == 0 || pick % 4 == 0) return 0;
  return first + kStride * static_cast<uint32_t>(pick % n);
}
uint32_t GroundEdge(uint32_t, int32_t, uint32_t, uint32_t, uint32_t) { return input.Byte() & 1; }
uint32_t TopFlag(uint32_t) { return input.Byte() & 1; }
uint32_t Ancestor(uint32_t) { return (input.Byte() & 1) != 0 ? kNode : 0; }
uint32_t NodeFlags(uint32_t) { return input.Word(); }
uint8_t ModeByte(uint32_t) { return input.Byte() % 4; }
void Slide(uint32_t out, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t) {
  PutF(out, input.Float()), PutF(out + 4, 0), PutF(out + 8, 0);
}
void Sum(uint32_t t, uint32_t a, uint32_t b) {
  if (W(t) == 1) PutW(t, 2);
  PutF(t + 52, F(a) + F(b)), PutF(t + 56, F(a + 4) + F(b + 4)), PutF(t + 60, F(a + 8) + F(b + 8));
}
void Velocity(uint32_t r, float dt) {
  for (uint32_t k = 0; k < 12; k += 4) PutF(r + 60 + k, (F(r + 256 + k) - F(r + 172 + k)) / dt);
}
// The resolution pass of the probe: sometimes back into the resolver, as the real one may.
void ResolveContacts(uint32_t r, uint32_t node, int32_t count, uint32_t contacts, float dt) {
  FuzzCheck(RunLength(count, contacts) == count || count <= 0, "resolved within the buffer");
  if ((options & 2) != 0 && reentries++ < 64) camera::kMoveAndSlide(camera::RecordPtr(r), node, dt);
}

template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

class CollisionMovesWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  CollisionMovesWorld() {
    uint8_t* base = guest_.base();
    // The rest of the subsystem and the object layer, by address.
    Bind<&Collide>(base, 0x821BC068);
    Bind<&IsFloor>(base, 0x821B1E58);
    Bind<&IsWall>(base, 0x821B1E18);
    Bind<&IsCeiling>(base, 0x821B1E78);
    Bind<&NearZero>(base, 0x821AE4F8);
    Bind<&Classify>(base, 0x821BB050);
    Bind<&Combine>(base, 0x821BB528);
    Bind<&Filter>(base, 0x821B2D80);
    Bind<&Filter>(base, 0x821B3A50);
    Bind<&FilterWithGround>(base, 0x821B3BA0);
    Bind<&Crush>(base, 0x821BBF68);
    Bind<&PickGround>(base, 0x821B4230);
    Bind<&GroundEdge>(base, 0x821B4420);
    Bind<&TopFlag>(base, 0x821B1C88);
    Bind<&Ancestor>(base, 0x821B3518);
    Bind<&NodeFlags>(base, 0x82125120);  // the object's type flags
    Bind<&ModeByte>(base, 0x82122690);   // the object's state byte
    Bind<&Slide>(base, 0x821B5AF0);
    Bind<&Sum>(base, 0x821B05A0);
    Bind<&Velocity>(base, 0x821B25A0);
    Bind<&ResolveContacts>(base, 0x821B4B78);
    // The image constants the moves read.
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f},  {0x82005390, 0.0f},  {0x82005DA0, 0.001f},
                     {0x820056A0, 0.1f},  {0x820056A8, 0.5f},  {0x8200FFD0, 0.01f},
                     {0x8200FF8C, 1.0f},  {0x820093B0, 0.25f}, {0x820092CC, 100.0f},
                     {0x82837EEC, 4.0f},  {0x82837EF0, 4.0f},  {0x82C062DC, 1.0f}};
    for (const auto& c : constants) PutF(c.address, c.value);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    input = Input{data, size, 0};
    reentries = 0;
    const uint32_t state = input.Word();
    const uint32_t size_bits = state & 0x7;
    const uint32_t record_size = (size_bits & 0x4) != 0 ? 808 : (size_bits & 0x2) != 0 ? 468 : 332;
    const uint32_t record = heap.Allocate(record_size);
    buffer = heap.Allocate(kRecords * kStride);
    const uint32_t status = heap.Allocate(364);
    FuzzCheck(record != 0 && buffer != 0 && status != 0, "the blocks");
    std::memset(vdk::guest::HostOf(record), 0, record_size);
    std::memset(vdk::guest::HostOf(buffer), 0, kRecords * kStride);
    std::memset(vdk::guest::HostOf(status), 0, 364);
    PutW(0x82837EF8, buffer);
    options = input.Byte();
    PutW(record + 8, input.Word());
    PutW(record + 12, state);
    PutW(record + 328, (options & 4) != 0 ? status : 0);
    for (uint32_t k = 16; k < 120; k += 4) PutF(record + k, input.Float());
    for (uint32_t t : {120u, 204u}) {
      PutW(record + t, 1 + input.Byte() % 2);
      for (int k = 0; k < 16; ++k) PutF(record + t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
      for (uint32_t k = 52; k < 64; k += 4) PutF(record + t + k, input.Float());
    }
    for (uint32_t k = 332; k + 4 <= record_size && k < 468; k += 4) PutF(record + k, input.Float());
    for (uint32_t k = 0; k < 64; k += 4) PutF(status + k, input.Float());
    const camera::RecordPtr r(record);
    const float dt = 1.0f / static_cast<float>(1 + input.Byte() % 8);

    const auto reset = [] { vdk::guest::At<vdk::be_s32>(0x829A3E28) = 0; };
    reset();
    camera::kResolveMoveStep(r, kNode, dt);
    reset();
    camera::kMoveObjectInSubsteps(r, kNode, dt);
    reset();
    camera::kMoveWithSubstepsSimple(r, kNode, dt);
    reset();
    camera::SweepMove(r, kNode, dt);
    tavo::fuzz::HeapChecks::AfterStep(heap);

    const int32_t count = static_cast<int32_t>(input.Word());
    const uint8_t pick = input.Byte();
    const uint32_t ground = pick % 2 == 0 ? 0 : buffer + kStride * (pick % kRecords);
    camera::kApplyGroundContact(r, count, buffer, ground);
    camera::kDiscardNullCorrectionContacts(count, buffer);
    PutF(kScratch, input.Float()), PutF(kScratch + 4, input.Float()), PutF(kScratch + 8, 0);
    camera::kCullContactsForMove(count, buffer, r, kScratch, ground);
    FuzzCheck(camera::kCountMoveSubsteps(r, kNode, dt, input.Float()) >= 1, "a sub-step at least");

    FuzzCheck(heap.Free(status), "the status is live");
    FuzzCheck(heap.Free(buffer), "the buffer is live");
    FuzzCheck(heap.Free(record), "the record is live");
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<CollisionMovesWorld>(data, size);
}
