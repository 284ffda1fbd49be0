// The shared effect emitter's entry: it copies the caller's vectors into its frame, resets the
// particle animation speed, and runs the handling its decision table gives the id.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/emitters/shared/shared_emitters_api.h"
#include "effects/particles/emitters/shared/shared_emitters_internal.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {
namespace {

using H = SharedEffectHandling;

// Routes an effect id to one of the handler families by binary search in a sorted table, with a
// default particle as the fallback. EmitSharedEffect gathers the arguments and the guest addresses
// of its frame's vectors into one SharedEffectCall, and that record is what every family receives.
// A family reports whether it served the id, and a false result leads to the same default particle
// as an id the table does not list. The vectors exist only while the entry's frame does, so the
// addresses in the call must not be kept after it returns. The two helpers at the end serve the
// handlers in the other sources.
struct TableRow {
  uint32_t id;
  SharedEffectHandling handling;
};

// Every id the table lists, in id order; an id not here takes the default particle.
constexpr auto kTable = std::to_array<TableRow>({
    {68, H::kBurst},           {69, H::kBurst},           {71, H::kSingleParticle},
    {72, H::kScreen},          {83, H::kScreen},          {99, H::kBurst},
    {100, H::kNothing},        {101, H::kNothing},        {102, H::kNothing},
    {103, H::kNothing},        {104, H::kScreen},         {105, H::kNothing},
    {110, H::kSingleParticle}, {120, H::kScreen},         {125, H::kScreen},
    {132, H::kBurst},          {151, H::kSingleParticle}, {155, H::kBurst},
    {156, H::kSingleParticle}, {157, H::kSingleParticle}, {158, H::kScreen},
    {163, H::kSingleParticle}, {167, H::kScreen},         {170, H::kNothing},
    {171, H::kNothing},        {175, H::kBurst},          {176, H::kBurst},
    {177, H::kSingleParticle}, {178, H::kSingleParticle}, {260, H::kScreen},
    {261, H::kNothing},        {262, H::kScreen},         {300, H::kNothing},
    {500, H::kScreen},         {1201, H::kSingleParticle}, {1202, H::kScreen},
    {1203, H::kScreen},        {1204, H::kScreen},        {1205, H::kScreen},
    {1242, H::kNothing},       {2021, H::kScreen},        {2022, H::kSingleParticle},
    {2023, H::kInstance},      {2024, H::kNothing},       {2025, H::kSingleParticle},
    {2026, H::kSingleParticle}, {2027, H::kScreen},       {2028, H::kInstance},
    {2029, H::kSingleParticle}, {2030, H::kSingleParticle}, {2031, H::kBurst},
    {2032, H::kNothing},       {2033, H::kNothing},       {2034, H::kNothing},
    {2900, H::kScreen},        {2901, H::kNothing},       {2902, H::kNothing},
    {3000, H::kScreen},        {3001, H::kInstance},      {3002, H::kScreen},
    {3003, H::kInstance},      {3004, H::kInstance},      {3005, H::kInstance},
    {3006, H::kInstance},      {3007, H::kInstance},      {3008, H::kNothing},
    {3009, H::kInstance},      {3010, H::kNothing},       {3014, H::kScreen},
    {3015, H::kScreen},        {3016, H::kScreen},        {3017, H::kScreen},
    {3018, H::kScreen},        {3019, H::kScreen},        {3020, H::kNothing},
    {3030, H::kNothing},       {3031, H::kSingleParticle}, {3100, H::kInstance},
    {3101, H::kInstance},      {3102, H::kInstance},      {3200, H::kInstance},
    {3201, H::kInstance},      {3251, H::kNothing},       {3252, H::kSingleParticle},
    {3299, H::kNothing},       {3300, H::kScreen},        {3301, H::kInstance},
    {3400, H::kInstance},      {3450, H::kSingleParticle}, {3500, H::kInstance},
    {4000, H::kScreen},        {4001, H::kScreen},        {4002, H::kScreen},
    {4003, H::kInstance},      {4010, H::kInstance},      {4011, H::kInstance},
    {4012, H::kSingleParticle}, {4500, H::kNothing},      {4600, H::kNothing},
    {4601, H::kNothing},       {4602, H::kScreen},        {4603, H::kNothing},
    {4604, H::kSingleParticle}, {4605, H::kBurst},        {4606, H::kScreen},
    {4607, H::kBurst},         {4608, H::kScreen},        {5000, H::kScreen},
    {5001, H::kNothing},       {5002, H::kScreen},        {5003, H::kNothing},
    {5004, H::kNothing},       {5005, H::kNothing},       {5006, H::kNothing},
    {5007, H::kScreen},        {5008, H::kScreen},        {5009, H::kNothing},
    {5010, H::kNothing},       {5011, H::kScreen},        {5012, H::kScreen},
    {5013, H::kScreen},        {5606, H::kScreen},        {7000, H::kScreen},
    {7001, H::kNothing},       {7002, H::kNothing},       {7005, H::kScreen},
    {7006, H::kScreen},        {7007, H::kScreen},        {7008, H::kSingleParticle},
});

// Uses >= so that a repeated id fails as well as one out of order. SharedEffectHandlingOf relies
// on this order for its binary search, and a misplaced row would otherwise make some ids silently
// take the default particle.
constexpr bool IsSorted() {
  for (size_t i = 1; i < kTable.size(); ++i)
    if (kTable[i - 1].id >= kTable[i].id) return false;
  return true;
}
static_assert(IsSorted(), "the decision table is kept in id order, each id once");

// lp, ld and the five scratch vectors, 16 bytes each.
constexpr uint32_t kLocalVectors = 7;
// Room for three floats and a fourth, so that the seven vectors take 7 * 16 = 112 bytes.
constexpr uint32_t kVectorBytes = 16;

}  // namespace

SharedEffectHandling SharedEffectHandlingOf(uint32_t id) {
  // Finds the first row whose id is not below the key, which need not be a match: 70 lands on the
  // row of 71.
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), id,
                                   [](const TableRow& row, uint32_t key) { return row.id < key; });
  // The end test must come first, because an id above the last row, such as 7009, yields end(),
  // which cannot be dereferenced.
  if (it != kTable.end() && it->id == id) return it->handling;
  return H::kDefaultParticle;
}

void EmitSharedDefaultParticle(const SharedEffectCall& call) {
  shared::WriteCallParticle(call, 0x04010000, call.local_position, 0, *image::kTwo, *image::kOne,
                            *image::kOne);
}

void EmitSharedEffect(uint32_t id, uint32_t position, uint32_t direction, uint32_t material,
                      float scale) {
  vdk::guest::Enter(kEmitSharedEffect);
  // The local vectors live in the emitter's guest frame: handlers pass their addresses on.
  vdk::guest::StackFrame frame(kLocalVectors * kVectorBytes);
  // Only the first 12 bytes of lp and ld are copied below, so this clearing is what makes their
  // fourth floats, and all the scratch vectors, start at 0.0.
  std::memset(vdk::guest::HostOf(frame.locals()), 0, kLocalVectors * kVectorBytes);

  SharedEffectCall call{};
  call.id = id;
  call.position = position;
  call.direction = direction;
  call.material = material;
  call.scale = scale;
  // Layout of the frame: lp at offset 0, ld at 16, and scratch i at (2 + i) * 16, so sa is at 32
  // and se at 96, ending exactly at 112.
  call.local_position = frame.locals();
  call.local_direction = frame.locals() + kVectorBytes;
  for (uint32_t i = 0; i < 5; ++i) call.scratch[i] = frame.locals() + (2 + i) * kVectorBytes;

  // Must precede the dispatch, because some handlers store their own speed (id 156, for one) and a
  // later reset would wipe it. It also takes effect for ids whose handling is kNothing.
  shared::CopyWord(kParticleAnimSpeed.address(), image::kOne.address());
  // Taken before any handler runs, since a handler may rewrite P or D in place.
  shared::CopyVector3(call.local_position, position);
  shared::CopyVector3(call.local_direction, direction);

  bool handled = true;
  switch (SharedEffectHandlingOf(id)) {
    case H::kNothing:
      // Leaves at once rather than breaking out, so these ids get no default particle either.
      return;
    case H::kDefaultParticle:
      handled = false;
      break;
    case H::kSingleParticle:
      handled = EmitSharedSingleParticleEffect(call);
      break;
    case H::kBurst:
      handled = EmitSharedBurstEffect(call);
      break;
    case H::kInstance:
      handled = EmitSharedInstanceEffect(call);
      break;
    case H::kScreen:
      handled = EmitSharedScreenEffect(call);
      break;
  }
  // Reached with false for unlisted ids and for a listed id that its family turns down; the family
  // has changed nothing by then, so the default particle starts from untouched vectors.
  if (!handled) EmitSharedDefaultParticle(call);
}

VDK_GUEST_FUNCTION(kEmitSharedEffect, EmitSharedEffect);

namespace shared {

// Adds the call's material as the last argument. A result of 0 means there is no record, so
// callers test it before any follow-up write.
uint32_t WriteCallParticle(const SharedEffectCall& call, uint32_t type, uint32_t position,
                           uint32_t velocity, float life, float width, float length) {
  return kWriteParticle(type, position, velocity, life, width, length, call.material);
}

uint32_t LowWordOf(float value) {
  // Going through 64 bits keeps the whole unsigned range and defines negative input: 3.9 gives 3,
  // 3000000000.0 stays 3000000000, and -1.5 gives 0xFFFFFFFF.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value));
}

}  // namespace shared
}  // namespace tavo::effects::particles
