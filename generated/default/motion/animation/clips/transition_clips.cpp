// Transition clips: creation with their slot and scheduled channel state changes, release, the
// blended root translation and the decoding of the frame sample.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_pool_api.h"
#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/clips/transition_clips_api.h"
#include "motion/animation/state/state_records.h"
#include "script/typed_values/object_procedure_records.h"

namespace tavo::motion::animation {

using engine::transform::Vector3;

namespace {

// Memory channel passed to each allocation and free below; a block has to go back to the channel
// it was taken from.
inline constexpr uint32_t kSecondChannel = 1;
// Non-zero while a transition must carry no root rotation or translation.
inline constexpr auto& kTransitionWithoutRootMotion =
    script::typed_values::kAnimationStart870;

// kEngineFree takes the address of a cell that holds the block's address, not the block itself, so
// a bare address is first put in a temporary guest cell. Pair blocks don't need this, since the
// clip's own field serves as the cell.
void FreeBlock(uint32_t block) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  engine::memory::kEngineFree(cell.ptr(), kSecondChannel);
}

// The translation of the frame record, or null for none (also when the slot carries no root
// motion or the index lies outside the vectors).
vdk::GuestPtr<Vector3> RootTranslation(const BankView& bank, vdk::GuestPtr<FrameRecord> r,
                                       vdk::GuestPtr<TransitionSlot> slot) {
  if (r->root_translation == kNoBankIndex || slot->no_root_motion != 0)
    return vdk::GuestPtr<Vector3>(0);
  return bank.Checked<Vector3>(kBankVectors, r->root_translation);
}

// The schedule of one channel: a record per transition frame while there is room.
void ScheduleChannel(ClipPairRecord (&pairs)[kMaxTransitionPairs], uint32_t& n, uint16_t channel,
                     uint16_t value, uint16_t length) {
  // n runs on across channels, so the 64 records are shared and a late channel may be cut short.
  // With two channels of 40 frames, the first fills records 0 to 39 and the second gets only its
  // frames 0 to 23.
  for (uint32_t f = 0; f < length && n < kMaxTransitionPairs; ++f, ++n) {
    ClipPairRecord& p = pairs[n];
    p = ClipPairRecord{};
    p.channel = channel;
    p.frame = static_cast<uint16_t>(f);
    p.made_by_transition = 1;
    p.target_state_value = value;
    // Integer percentage, rounded down: frame 3 of 8 gives 300 / 8 = 37. As f stays below length,
    // the result never reaches 100, and a length of 0 never enters the loop to divide.
    p.progress_percent = static_cast<uint8_t>(f * 100 / length);
  }
}

}  // namespace

// A transition's id is its slot index, while an ordinary clip's id is an animation index in the
// bank. The kind is not tested here, so callers must pass a transition: an ordinary id below 32
// would also name a slot.
vdk::GuestPtr<TransitionSlot> TransitionSlotOf(vdk::GuestPtr<AnimationClip> clip) {
  const uint16_t index = clip->id;
  if (index >= kTransitionSlotCount) return vdk::GuestPtr<TransitionSlot>(0);
  return vdk::GuestPtr<TransitionSlot>(engine::objects::kGetTransitionSlot(index));
}

uint16_t GetTransitionTargetFrame(vdk::GuestPtr<AnimationClip> clip) {
  const auto slot = TransitionSlotOf(clip);
  return slot.address() == 0 ? 0 : uint16_t{slot->frame_b};
}

// Blends from A's translation at frame_a to B's at its frame 0; frame_b plays no part here. The 0
// results come before the shared cell is written, so they leave its previous contents in place.
uint32_t GetTransitionRootTranslation(vdk::GuestPtr<AnimationClip> clip, uint32_t frame) {
  vdk::guest::Enter(kGetTransitionRootTranslation);
  const uint16_t f = static_cast<uint16_t>(frame);
  // Also turns away a clip of zero frames, which keeps the division below from having a zero
  // divisor.
  if (f >= clip->frame_count) return 0;
  const auto slot = TransitionSlotOf(clip);
  if (slot.address() == 0) return 0;
  const BankView bank = BankView::Current();
  const auto desc_a = bank.Desc(slot->animation_a);
  const auto desc_b = bank.Desc(slot->animation_b);
  if (desc_a.address() == 0 || desc_b.address() == 0) return 0;
  const auto r_a = bank.Frame(desc_a, slot->frame_a);
  const auto r_b = bank.Frame(desc_b, 0);
  if (r_a.address() == 0 || r_b.address() == 0) return 0;

  const float zero = *image::kZero;
  // Runs from 0 to just under 1: the last of 10 frames gives 0.9, so B's translation is approached
  // but not reached.
  float t = static_cast<float>(f) / static_cast<float>(uint16_t{clip->frame_count});
  if (t != zero) {
    const float k = slot->ease;
    // Computes t * (k * t + 1 - k), which keeps 0 and 1 fixed. An ease of 0 leaves t linear and an
    // ease of 1 squares it; with k = 0.5, t = 0.5 becomes 0.5 * 0.75 = 0.375.
    t = t * (vdk::ppc::Fmadd(k, t, *image::kOne) - k);
  }
  const auto to = RootTranslation(bank, r_b, slot);
  const auto from = RootTranslation(bank, r_a, slot);
  // A missing translation counts as zero on each axis. When both are missing, as with
  // no_root_motion, the caller still gets the cell's address, holding zeros, and not 0.
  const float to_c[3] = {to.address() ? float{to->x} : zero, to.address() ? float{to->y} : zero,
                         to.address() ? float{to->z} : zero};
  const float from_c[3] = {from.address() ? float{from->x} : zero,
                           from.address() ? float{from->y} : zero,
                           from.address() ? float{from->z} : zero};
  const vdk::GuestPtr<vdk::be_f32> out(kTransitionRootTranslation.address());
  for (int32_t c = 0; c < 3; ++c) {
    // Going from 2 to 6 at t = 0.25 gives a product of 1 and a result of 3.
    const float product = (to_c[c] - from_c[c]) * t;
    out[c] = product + from_c[c];
  }
  return kTransitionRootTranslation.address();
}
VDK_GUEST_FUNCTION(kGetTransitionRootTranslation, GetTransitionRootTranslation);

// Animation A's start frame for every frame of the transition; refused for a slot outside the 32.
void DecodeTransitionFrameSample(uint32_t /*unused*/, vdk::GuestPtr<FrameSample> sample,
                                 vdk::GuestPtr<AnimationClip> clip, uint32_t frame) {
  vdk::guest::Enter(kDecodeTransitionFrameSample);
  const uint16_t f = static_cast<uint16_t>(frame);
  if (f >= clip->frame_count) return;
  // The sample is keyed by clip address and frame, so a repeated request does no work. The other
  // early returns leave the sample's earlier contents untouched too.
  if (sample->clip == clip.address() && sample->frame == f) return;
  const auto slot = TransitionSlotOf(clip);
  if (slot.address() == 0) return;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(slot->animation_a);
  if (desc.address() == 0) return;
  WriteFrameSample(bank, sample, clip, f, desc, bank.Frame(desc, slot->frame_a),
                   slot->no_root_motion != 0, nullptr);
}
VDK_GUEST_FUNCTION(kDecodeTransitionFrameSample, DecodeTransitionFrameSample);

// The frame records are indexed without the frame base. Channel i of b is the same position in
// b's channel run; a channel past b's channel count schedules nothing.
uint32_t CreateTransitionClip(vdk::GuestPtr<AnimationClip> a, vdk::GuestPtr<AnimationClip> b,
                              uint32_t from_frame, uint32_t to_frame, uint32_t length,
                              float easing) {
  vdk::guest::Enter(kCreateTransitionClip);
  // Kind 1 marks a transition, whose id is a slot index and cannot be looked up in the bank as an
  // animation.
  if (a->kind == 1) return 0;
  const BankView bank = BankView::Current();
  if (!IsAnimationSound(bank, a->id) || !IsAnimationSound(bank, b->id)) return 0;
  const auto desc_a = bank.Desc(a->id);
  const auto desc_b = bank.Desc(b->id);
  const auto r_a = bank.Frame(desc_a, static_cast<uint16_t>(from_frame));
  const auto r_b = bank.Frame(desc_b, static_cast<uint16_t>(to_frame));
  // The source checks all come before the first allocation, so refusing here leaves nothing to
  // release.
  if (r_a.address() == 0 || r_b.address() == 0) return 0;
  const uint16_t frames = static_cast<uint16_t>(length);

  const vdk::GuestPtr<AnimationClip> c(
      engine::memory::kEngineAlloc(sizeof(AnimationClip), kSecondChannel));
  if (c.address() == 0) return 0;
  c->frame_count = frames;
  c->frame_rate = a->frame_rate;
  c->channel_count = a->channel_count;
  c->first_event = 0;
  c->event_count = 0;

  // Records are gathered locally first, so the guest block can be sized to the exact count.
  ClipPairRecord pairs[kMaxTransitionPairs];
  uint32_t n = 0;
  for (uint32_t i = 0; i < desc_a->channel_count && n < kMaxTransitionPairs; ++i) {
    const auto channel_a = bank.Channel(desc_a, i);
    const auto channel_b = bank.Channel(desc_b, i);
    if (channel_b.address() == 0) continue;
    const auto ka = bank.StateKey(channel_a, r_a);
    const auto kb = bank.StateKey(channel_b, r_b);
    if (ka.address() == 0 || kb.address() == 0) continue;
    // Only channels whose two keys have mode 0 and different state values are scheduled; each
    // record then carries B's value as its target.
    if (ka->mode != 0 || kb->mode != 0 || kb->state_value == ka->state_value || frames == 0) continue;
    ScheduleChannel(pairs, n, static_cast<uint16_t>(i), kb->state_value, frames);
  }
  // Zero means no pair block; both release paths test this field before freeing.
  c->first_clip_pair = 0;
  if (n != 0) {
    const uint32_t block = engine::memory::kEngineAlloc(n * sizeof(ClipPairRecord), kSecondChannel);
    c->first_clip_pair = block;
    if (block != 0)
      std::memcpy(vdk::guest::HostOf(block), pairs, n * sizeof(ClipPairRecord));
  }
  c->kind = 1;
  vdk::crt::Memcpy(c.address(), kTransitionClipHeader, kTransitionClipHeaderSize);

  // The slot index reaches the clip through the address of its id field. This stays after the
  // header copy so that the copy cannot overwrite the index.
  const vdk::GuestPtr<TransitionSlot> slot(
      engine::objects::kAllocateSharedSlot(c.Field(&AnimationClip::id)));
  if (slot.address() == 0) {
    // The pair block goes first because its address is stored in the clip.
    if (c->first_clip_pair != 0)
      engine::memory::kEngineFree(c.Field(&AnimationClip::first_clip_pair), kSecondChannel);
    FreeBlock(c.address());
    return 0;
  }
  // The slot keeps animation ids rather than clip addresses, so later lookups go through the bank
  // and don't need a or b to stay alive.
  slot->animation_a = a->id;
  slot->animation_b = b->id;
  slot->frame_a = static_cast<uint16_t>(from_frame);
  slot->frame_b = static_cast<uint16_t>(to_frame);
  slot->clip_pair_count = static_cast<uint16_t>(n);
  slot->ease = easing;
  // Sampled once at creation; changing the global later does not alter this transition.
  slot->no_root_motion = *kTransitionWithoutRootMotion;
  return c.address();
}
VDK_GUEST_FUNCTION(kCreateTransitionClip, CreateTransitionClip);

// A slot index outside the 32 names no slot: the shared-slot release would take it modulo 32
// and free another transition's slot.
void FreeTransitionClip(vdk::GuestPtr<AnimationClip> clip) {
  vdk::guest::Enter(kFreeTransitionClip);
  if (clip->id < kTransitionSlotCount) engine::objects::kFreeSharedSlot(clip->id);
  if (clip->first_clip_pair != 0)
    engine::memory::kEngineFree(clip.Field(&AnimationClip::first_clip_pair), kSecondChannel);
  // Must come last, since the slot index and the pair block's address are both read from the clip.
  FreeBlock(clip.address());
}
VDK_GUEST_FUNCTION(kFreeTransitionClip, FreeTransitionClip);

}  // namespace tavo::motion::animation
