// Contact arrays as a level query may leave them: any fractions, normals (NaN included), points,
// element and material words (none, zero, real materials with any flags, wild addresses), owner
// nodes, flag words and kinds, and any count, past the 75 records a list holds. The list is one
// checking-heap block of exactly 75 records, the motion record one of its variant's size. The
// list goes through the crease search, the pruning filters, the completion, the classification,
// the combination, the merge with a second list and the collision step with a query that reports
// any count. Nothing may be written past a block and every block is given back
// (fuzz_heap_checks.h).
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/helpers/object_contacts_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/camera_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace camera = tavo::motion::camera;

constexpr uint32_t kRecords = 75;
constexpr uint32_t kListBytes = kRecords * 104;
constexpr uint32_t kNode = 0x82950000;       // the moving object's node, object and holder
constexpr uint32_t kElements = 0x82951000;   // eight elements with their materials
constexpr uint32_t kOwners = 0x82952000;     // a chain of owner nodes
constexpr uint32_t kScratch = 0x82953000;    // count word, vectors, transforms
constexpr uint32_t kSegments = 0x82C89B80;
constexpr uint32_t kSegmentCount = 0x82B3CC14;

void Put32(uint32_t a, uint32_t v) { vdk::guest::At<vdk::be_u32>(a) = v; }
uint32_t Get32(uint32_t a) { return vdk::guest::At<vdk::be_u32>(a); }
float GetF(uint32_t a) { return vdk::guest::At<vdk::be_f32>(a); }

// The neighbouring routines not built here, as their descriptions give them.
uint32_t NearZero(uint32_t v) {
  return std::fabs(GetF(v)) < 1e-4f && std::fabs(GetF(v + 4)) < 1e-4f &&
         std::fabs(GetF(v + 8)) < 1e-4f;
}
uint32_t TopFlag(uint32_t h) { return h & 0x10 ? 1 : 0; }
void Notify(uint32_t, uint32_t contact) { FuzzCheck(contact == 0x82C3BC9C, "the object slot"); }

int32_t g_query_count = 0;
const uint8_t* g_query = nullptr;
size_t g_query_size = 0;
int32_t Query(uint32_t buffer, uint32_t, uint32_t, uint32_t) {
  std::memcpy(vdk::guest::HostOf(buffer), g_query, g_query_size);
  return g_query_count;
}

template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

class ContactPipelineWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  ContactPipelineWorld() {
    uint8_t* base = guest_.base();
    Bind<&NearZero>(base, camera::kIsNearZeroVector.kAddress);
    Bind<&TopFlag>(base, camera::kHasOwnerClassBit31.kAddress);
    Bind<&Notify>(base, camera::kNotifyContactTarget.kAddress);
    Bind<&Query>(base, tavo::engine::helpers::kCollectObjectContacts.kAddress);
    vdk::guest::At<vdk::be_f32>(0x82005390) = 0.0f;
    vdk::guest::At<vdk::be_f32>(0x82005388) = 1.0f;
    vdk::guest::At<vdk::be_f32>(0x8200538C) = 2.0f;
    vdk::guest::At<vdk::be_f32>(0x82005DA0) = 1e-4f;
    vdk::guest::At<vdk::be_f32>(0x820093C4) = 0.5f;
    vdk::guest::At<vdk::be_f32>(0x82009D68) = 1.0f;
    vdk::guest::At<vdk::be_f32>(0x820092EC) = 0.01f;
    Put32(0x828748B4, kRecords);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k) w = w << 8 | byte();
      return w;
    };
    const uint32_t state = word(), behaviour = word(), limit_bits = word();
    const int32_t count = static_cast<int32_t>(word());
    const int32_t index_limit = static_cast<int8_t>(byte());
    const uint8_t switch_byte = byte();
    const int32_t segments = static_cast<int32_t>(word());
    const uint32_t size_bytes = (state & 4) ? 808 : (state & 2) ? 468 : 332;
    const uint32_t motion = heap.Allocate(size_bytes);
    const uint32_t list = heap.Allocate(kListBytes);
    const uint32_t other = heap.Allocate(kListBytes);
    FuzzCheck(motion != 0 && list != 0 && other != 0, "the blocks");
    std::memset(vdk::guest::HostOf(motion), 0, size_bytes);
    Put32(motion + 12, state);
    Put32(motion + 8, behaviour);
    Put32(motion + 24, limit_bits);
    if (size_bytes == 808) {
      Put32(motion + 636, byte() & 1 ? kOwners : 0);
      Put32(motion + 484, word());
    }
    vdk::guest::At<vdk::be_u8>(0x82837EFC) = switch_byte;

    // Elements: 0..3 real materials with input flags, 4 no material, 5 a zero material word,
    // 6 and 7 wild material words; element words pick one of them or a wild address.
    for (uint32_t e = 0; e < 8; ++e) {
      const uint32_t element = kElements + 32 * e;
      const uint32_t material = e < 4 ? element + 8 : e == 4 ? 0xFFFFFFFFu : e == 5 ? 0u : word();
      Put32(element + 4, material);
      vdk::guest::At<vdk::be_u16>(element + 10) = static_cast<uint16_t>(word());
    }
    for (uint32_t n = 0; n < 4; ++n) {
      Put32(kOwners + 32 * n, byte() & 1 ? 2 : 1);
      Put32(kOwners + 32 * n + 28, n < 3 ? kOwners + 32 * (n + 1) : 0);
      Put32(kOwners + 32 * n + 36, kOwners + 0x100);
    }
    Put32(kNode + 4, byte() & 1 ? kNode + 0x40 : word());
    Put32(kNode + 0x40 + 12, kNode + 0x80);

    // The records: raw input bytes, their element and owner words remapped by a selector.
    std::memset(vdk::guest::HostOf(list), 0, kListBytes);
    const size_t body = size > at ? size - at : 0;
    const size_t copied = body < kListBytes ? body : kListBytes;
    if (copied != 0) std::memcpy(vdk::guest::HostOf(list), data + at, copied);
    for (uint32_t i = 0; i < kRecords; ++i) {
      const uint32_t r = list + 104 * i;
      const uint32_t pick = Get32(r + 88);
      const auto element_of = [&](uint32_t sel, uint32_t raw) {
        return sel < 8 ? kElements + 32 * sel : sel == 8 ? 0u : raw;
      };
      Put32(r + 28, element_of(pick & 0xF, Get32(r + 28)));
      Put32(r + 32, element_of(pick >> 4 & 0xF, Get32(r + 32)));
      const uint32_t owner_sel = pick >> 8 & 3;
      Put32(r + 36, owner_sel == 0 ? 0 : owner_sel == 1 ? kOwners + 32 * (pick >> 10 & 3)
                                                        : Get32(r + 36));
      if (pick >> 12 & 1) vdk::guest::At<vdk::be_u16>(r + 46) = 99;
    }
    // The touched edges: raw bytes behind the records, any count.
    for (uint32_t k = 0; k < 50; ++k) {
      const size_t from = (at + k * 28) % (size == 0 ? 1 : size);
      for (uint32_t b = 0; b < 28; ++b)
        vdk::guest::At<uint8_t>(kSegments + 28 * k + b) = size == 0 ? 0 : data[(from + b) % size];
      const int32_t index = static_cast<int32_t>(Get32(kSegments + 28 * k + 24));
      if ((index & 0x100) == 0) Put32(kSegments + 28 * k + 24, static_cast<uint32_t>(index & 0x7F));
    }

    // A copy of the records for the query and for the merge's second list.
    std::memcpy(vdk::guest::HostOf(other), vdk::guest::HostOf(list), kListBytes);
    static uint8_t saved[kListBytes];
    std::memcpy(saved, vdk::guest::HostOf(list), kListBytes);

    const uint32_t vector = kScratch, result = kScratch + 16, count_word = kScratch + 32;
    const uint32_t start = kScratch + 0x100, end = kScratch + 0x200;
    for (uint32_t k = 0; k < 3; ++k) Put32(vector + 4 * k, word());
    std::memcpy(vdk::guest::HostOf(start), vdk::guest::HostOf(motion + 120), 84);
    std::memcpy(vdk::guest::HostOf(end), vdk::guest::HostOf(motion + 204), 84);
    vdk::guest::At<vdk::be_s32>(kSegmentCount) = segments;

    camera::kFilterBodyContacts(motion, count, list);
    camera::kFilterStepContacts(count, list, motion);
    camera::kFilterCeilingClingContacts(count, list, motion, vector);
    camera::kFilterSlideContacts(count, list, motion);
    camera::kDiscardFlaggedFloorContacts(count, list, motion);
    camera::kFinishContactRecords(count, list, vector);
    camera::kClassifyContacts(motion, kNode, count, list, index_limit);
    camera::kCombineContactMotion(result, motion, count, list, index_limit);
    vdk::guest::At<vdk::be_s32>(count_word) = count;
    camera::MergeContactLists(count_word, list, count, other);
    FuzzCheck(vdk::guest::At<vdk::be_s32>(count_word) <= static_cast<int32_t>(kRecords),
              "a merged list holds at most 75 records");
    tavo::fuzz::HeapChecks::AfterStep(heap);

    g_query = saved;
    g_query_size = kListBytes;
    g_query_count = count;
    camera::kCollideMovingObject(count_word, list, motion, kNode, start, end, behaviour & 1);
    tavo::fuzz::HeapChecks::AfterStep(heap);

    FuzzCheck(heap.Free(other), "the second list is live");
    FuzzCheck(heap.Free(list), "the list is live");
    FuzzCheck(heap.Free(motion), "the motion record is live");
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ContactPipelineWorld>(data, size);
}
