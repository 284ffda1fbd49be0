// The object state record's sample histories (two of vectors, one of weights; entry 0 the
// oldest) with their weighted averages, and the list of scene nodes faded while the view object's
// scene is drawn.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

using component::StateRef;
using component::VectorRef;

namespace {

// Shared by both vector histories and the weights; weight i belongs to vector i of either history.
inline constexpr uint32_t kSamples = 8;
inline constexpr vdk::Lsb0Bit<uint32_t, 3> kNodeMaskFaded;  // cleared while the node is faded
static_assert(kNodeMaskFaded.kMask == 0x00000008);

// The weighted average of a history over the weight window.
void AverageHistory(StateRef r, VectorRef history, VectorRef out, float window) {
  // Has to run before the first read below, since it is handed the same record whose weights and
  // vectors the loop uses.
  kInitStateTrail(r);
  const float zero = *image::kZero;
  float x = zero;
  float y = zero;
  float z = zero;
  float total = zero;
  for (uint32_t i = 0; i < kSamples; ++i) {
    const float w = r->weights[i];
    // A zero weight skips its sample but does not end the loop; later samples still count.
    if (w == zero) continue;
    const VectorRef v = history + i;
    const float vx = v->x;
    const float vy = v->y;
    const float vz = v->z;
    // An all-zero vector counts as an empty entry. Skipping it before the weight is added keeps it
    // from pulling the average towards zero.
    if (vx == 0.0f && vy == 0.0f && vz == 0.0f) continue;
    total = total + w;
    // Multiply and add are rounded once, as the PowerPC instruction does; a separate product and
    // sum could differ in the last bit.
    x = vdk::ppc::MultiplyAddSingle(vx, w, x);
    y = vdk::ppc::MultiplyAddSingle(vy, w, y);
    z = vdk::ppc::MultiplyAddSingle(vz, w, z);
    // Samples are taken from the oldest on until their weights reach the window. With weights of
    // 0.5 each and a window of 1.0, entries 0 and 1 bring the total to 1.0 and entry 2 is not
    // read. The sample that reaches the window counts with its full weight.
    if (!(total < window)) break;
  }
  // Divides by the weight really gathered, not by the window, so a history that falls short of the
  // window still gives a true average. With no usable sample the division is skipped and the
  // result is the zero vector.
  if (total != zero) {
    const float scale = *image::kOne / total;
    x = x * scale;
    y = y * scale;
    z = z * scale;
  }
  out->x = x;
  out->y = y;
  out->z = z;
}

// The index is not tested here; callers keep it below kFadeEntrySlots.
vdk::GuestPtr<FadeEntry> Fade(StateRef r, uint32_t i) {
  return r.Field(&ObjectStateRecord::fades).As<FadeEntry>() + i;
}

// Entries 0 .. count-1, at most the ten the record holds.
uint32_t FadeCount(StateRef r) {
  const uint32_t count = r->fade_count;
  return count < kFadeEntrySlots ? count : kFadeEntrySlots;
}

}  // namespace

void PushPositionSample(StateRef r, VectorRef sample) {
  vdk::guest::Enter(kPushPositionSample);
  const vdk::GuestPtr<vdk::be_u32> history =
      r.Field(&ObjectStateRecord::history_b).As<vdk::be_u32>();
  // Moves 21 words down by three, lowest first because source and destination overlap: word 3 goes
  // to 0, and word 23 to 20. Copying words rather than floats keeps each bit pattern exact.
  for (uint32_t i = 0; i < 3 * (kSamples - 1); ++i)
    history[i] = static_cast<uint32_t>(history[i + 3]);
  const vdk::GuestPtr<vdk::be_u32> source = sample.As<vdk::be_u32>();
  for (uint32_t k = 0; k < 3; ++k)
    history[3 * (kSamples - 1) + k] = static_cast<uint32_t>(source[k]);
}
VDK_GUEST_FUNCTION(kPushPositionSample, PushPositionSample);

// The averages pair weight i with vector i, so a weight pushed without a matching vector shifts
// every pairing by one.
void PushWeightSample(StateRef r, float weight) {
  vdk::guest::Enter(kPushWeightSample);
  const vdk::GuestPtr<vdk::be_u32> weights = r.Field(&ObjectStateRecord::weights).As<vdk::be_u32>();
  for (uint32_t i = 0; i + 1 < kSamples; ++i)
    weights[i] = static_cast<uint32_t>(weights[i + 1]);
  r->weights[kSamples - 1] = weight;
}
VDK_GUEST_FUNCTION(kPushWeightSample, PushWeightSample);

// Averages the trail that PushStateTrailOffset fills; AverageHistoryB uses the one filled by
// PushPositionSample. Both use the same weights.
void AverageHistoryA(StateRef r, VectorRef out, float window) {
  vdk::guest::Enter(kAverageHistoryA);
  AverageHistory(r, r.Field(&ObjectStateRecord::history_a).As<transform::Vector3>(), out, window);
}
VDK_GUEST_FUNCTION(kAverageHistoryA, AverageHistoryA);

void AverageHistoryB(StateRef r, VectorRef out, float window) {
  vdk::guest::Enter(kAverageHistoryB);
  AverageHistory(r, r.Field(&ObjectStateRecord::history_b).As<transform::Vector3>(), out, window);
}
VDK_GUEST_FUNCTION(kAverageHistoryB, AverageHistoryB);

// ---- The faded-node list
// -------------------------------------------------------------------------

void ResetFadeEntries(StateRef r) {
  vdk::guest::Enter(kResetFadeEntries);
  for (uint32_t i = 0; i < kFadeEntrySlots; ++i) {
    const vdk::GuestPtr<FadeEntry> e = Fade(r, i);
    e->node = 0;
    e->saved_mask = 0;
    e.Field(&FadeEntry::saved_level).As<vdk::be_u32>()[0] =
        static_cast<uint32_t>(*image::kZero.As<vdk::be_u32>());
    // The starting level is the same constant that ApplyFadeEntries takes as full, so a fresh
    // entry begins undimmed.
    e.Field(&FadeEntry::level).As<vdk::be_u32>()[0] =
        static_cast<uint32_t>(*image::kColourByteScale.As<vdk::be_u32>());
    e->fading_out = 0;
  }
  r->fade_count = 0;
}
VDK_GUEST_FUNCTION(kResetFadeEntries, ResetFadeEntries);

// Entries keep their node and level: later ApplyFadeEntries calls raise the level step by step and
// free the entry once it is full.
void ReleaseFadeEntries(StateRef r) {
  vdk::guest::Enter(kReleaseFadeEntries);
  for (uint32_t i = 0; i < FadeCount(r); ++i)
    Fade(r, i)->fading_out = 0;
}
VDK_GUEST_FUNCTION(kReleaseFadeEntries, ReleaseFadeEntries);

void ApplyFadeEntries(StateRef r) {
  vdk::guest::Enter(kApplyFadeEntries);
  // The change per pass grows with the frame time: a count of 2 at a rate of 4 moves a level by 8.
  const float step =
      static_cast<float>(static_cast<uint32_t>(*game::kFrameTimeCount)) * r->fade_rate;
  const float full = *image::kColourByteScale;
  for (uint32_t i = 0; i < FadeCount(r); ++i) {
    const vdk::GuestPtr<FadeEntry> e = Fade(r, i);
    if (e->node == 0) continue;
    float level;
    if (e->fading_out == 0) {
      const float raised = e->level + step;
      level = raised > full ? full : raised;
      e->level = level;
      if (!(full > level)) {
        e->node = 0;  // back at the full level: the entry is free, and this frame's pass ends
        return;
      }
    } else {
      // The level stops at lowest_fade and stays there for as long as fading_out is set.
      const float lowered = e->level - step;
      const float lowest = r->lowest_fade;
      level = lowered < lowest ? lowest : lowered;
      e->level = level;
    }
    const vdk::GuestPtr<scene::SceneNode> node(e->node);
    // Mask and opacity are saved before they are changed, on each pass. RestoreFadedNodes must run
    // before the next pass, or the faded values would be saved as the node's own.
    e->saved_mask = node->category_mask;
    e.Field(&FadeEntry::saved_level).As<vdk::be_u32>()[0] =
        static_cast<uint32_t>(*node.Field(&scene::SceneNode::opacity).As<vdk::be_u32>());
    // Clears bit 3 alone: a mask of 0x0F becomes 0x07.
    kNodeMaskFaded.Set(node->category_mask, false);
    node->opacity = level;
  }
}
VDK_GUEST_FUNCTION(kApplyFadeEntries, ApplyFadeEntries);

void RestoreFadedNodes(StateRef r) {
  vdk::guest::Enter(kRestoreFadedNodes);
  for (uint32_t i = 0; i < FadeCount(r); ++i) {
    const vdk::GuestPtr<FadeEntry> e = Fade(r, i);
    if (e->node == 0) continue;
    const vdk::GuestPtr<scene::SceneNode> node(e->node);
    // The whole word is put back, so a change made to the mask since ApplyFadeEntries is lost. The
    // entry keeps its node and level, and the next pass goes on from there.
    node->category_mask = e->saved_mask;
    node.Field(&scene::SceneNode::opacity).As<vdk::be_u32>()[0] =
        static_cast<uint32_t>(*e.Field(&FadeEntry::saved_level).As<vdk::be_u32>());
  }
}
VDK_GUEST_FUNCTION(kRestoreFadedNodes, RestoreFadedNodes);

}  // namespace tavo::engine::objects
