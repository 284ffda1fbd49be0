// One resolved sub-step of the collision move: push-out, the horizontal sweep and the step-up
// sweep down to the ground probe, the choice of ground, blocker and pusher, and the outcome
// (moved horizontally, unsupported, slid along a crease, set on the ground, pushed), recursing on
// the motion that is left.
#include <cmath>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/camera/moves/moves_internal.h"
#include "motion/camera/moves/moves_records.h"

namespace tavo::motion::camera {

using namespace moves;  // NOLINT: the folder's own helpers

namespace {

// The initial squared distance of the blocker search.
inline constexpr auto kBlockerSearchLimit = image::kFarDistance;
// The contact summary flag word's floor bit.
inline constexpr uint32_t kSummaryFloor = kStatusFloor;
// However the guest's nesting counter is changed under it, a sub-step never nests deeper.
inline constexpr int kHostNestingGuard = 8;
// Counts the live ResolveMoveStep calls on this thread, independently of the guest counter, which
// guest code can change.
thread_local int host_nesting = 0;

// The working state of one call, on the guest stack: the callees take its addresses.
struct MoveStepFrame {
  // The lower end of the downward sweep. It starts as a copy of the current transform, and Sweep
  // replaces only its translation.
  Transform probe;
  // Used twice by Sweep: first as the end of the level sweep, then raised as the start of the
  // downward one.
  Transform step_up;
  Transform start_copy;
  vdk::be_s32 sweep_count;
  vdk::be_s32 second_count;
  vdk::be_s32 query_count;
  Vector3 up;
  Vector3 start_point;
  // h_ and d_ are mirrored here and in rest because callees take guest addresses, not host
  // vectors.
  Vector3 horizontal;
  Vector3 target;
  Vector3 rest;
  // The result of FilteredPush as well as of direct combinations, so a later query step overwrites
  // it.
  Vector3 push_a;
  Vector3 push_b;
  Vector3 slide;
  Vector3 scratch;
  vdk::be_u8 height_flag;
};

uint32_t NodeTypeFlags(uint32_t node) {
  return engine::objects::kGetNodeBehaviourFlags(engine::objects::component::NodeRef(node));
}

// A live contact of a pushing game object (not one of the top type class). A contacted node
// that no game object owns pushes nothing.
bool IsPushingContact(const ContactRecord& c) {
  // The owner is tested for 0 first because the two lookups below take it as their node.
  if ((c.flags & kContactPushes) == 0 || c.owner == 0) return false;
  if (kHasObjectTypeTopFlag(c.owner) != 0) return false;
  const uint32_t owner = kFindGameObjectAncestor(c.owner);
  return owner != 0 && (NodeTypeFlags(owner) & kObjectTypePusher) != 0;
}

// Holds the state of one entry; a recursion builds a new object. What passes between the levels is
// the record, the nesting counter, the active flag and the one contact buffer. Each Query refills
// that buffer from its start, so ground_, blocker_ and pusher_, which are addresses inside it,
// must be read before the next Query.
class MoveStep {
 public:
  MoveStep(RecordPtr r, uint32_t node, float dt)
      : r_(r), node_(node), dt_(dt), buffer_(*kContactBufferPointer) {}

  void Run();

 private:
  static uint32_t At(const void* field) { return vdk::guest::AddressOf(field); }
  Transform& Start() { return vdk::guest::At<Transform>(start_); }
  HostVec StartPoint() { return TranslationOf(Start()); }
  int32_t Counter() const { return *kMoveNestingCounter; }
  void SetState(uint32_t bits) { r_->state_flags = r_->state_flags | bits; }
  void ClearState(uint32_t bits) { r_->state_flags = r_->state_flags & ~bits; }
  bool HasState(uint32_t bits) const { return (r_->state_flags & bits) != 0; }
  // support_node belongs to the full part, hence the order of the tests.
  bool MeasuresFromSupport() const {
    return HasState(kStateMeasureFromSupport) && HasFullPart(*r_) && r_->support_node != 0;
  }
  uint32_t Current() const { return r_.Field(&MotionRecord::current).address(); }
  QueryResult Query(uint32_t from, uint32_t to, int32_t limit = kContactBufferRecords) {
    return Collide(At(&f_->query_count), buffer_, r_.address(), node_, from, to, 1, limit);
  }
  // The push-out of the contacts the query left, after the step's two filters.
  HostVec FilteredPush(int32_t count) {
    // Both filters mark contacts as discarded, so they have to run before the push-outs are
    // combined.
    kFilterStepContacts(count, buffer_, r_.address());
    DiscardNullCorrectionContacts(count, buffer_);
    kCombineContactMotion(At(&f_->push_a), r_.address(), count, buffer_, count);
    return Load(f_->push_a);
  }
  // Overwrites the frame's scratch vector, so a value kept there does not survive this call.
  void Translate(uint32_t transform, HostVec by) {
    Store(f_->scratch, by);
    engine::transform::kTranslateTransform(vdk::GuestPtr<Transform>(transform),
                                           vdk::GuestPtr<Vector3>(At(&f_->scratch)));
  }
  void PushOutOfContacts(uint32_t transform);
  bool SetUp();
  void Sweep();
  void Select();
  void Outcome();
  void Unsupported();
  void Finish() { kComputeVelocityFromDisplacement(r_.address(), dt_); }
  // The nested call works from the transforms left in the record. Finish then derives the velocity
  // again from the final displacement, replacing whatever velocity the nested call stored.
  void Recurse() {
    ResolveMoveStep(r_, node_, dt_);
    Finish();
  }
  void BlockedWithoutGround();
  void OnGround();
  void Pushed();
  void GroundAndWall();

  RecordPtr r_;
  uint32_t node_;
  float dt_;
  uint32_t buffer_;
  vdk::guest::StackLocal<MoveStepFrame> f_;
  uint32_t start_ = 0;
  HostVec d_{};  // the motion of the step
  HostVec n_{};  // the up vector
  HostVec p_{};  // the vertical part of the motion
  HostVec h_{};  // the horizontal part
  float h_len_ = 0;
  int32_t sweep_count_ = 0;
  // Counts both sweeps' records, discarded ones included: the level sweep's come first and the
  // downward sweep's follow at index sweep_count_.
  int32_t total_count_ = 0;
  uint32_t ground_ = 0;
  uint32_t blocker_ = 0;
  uint32_t pusher_ = 0;
  int32_t last_index_ = 0;
};

// Start and end are the same transform, so the query reports what the volume touches in place, and
// the transform is moved out of it.
void MoveStep::PushOutOfContacts(uint32_t transform) {
  const QueryResult q = Query(transform, transform);
  if (q.found == 0) return;
  Translate(transform, FilteredPush(q.count));
}

// Steps 1 to 8 of the entry; false when the call ends there.
bool MoveStep::SetUp() {
  const float zero = *image::kZero;
  const float one = *image::kOne;
  f_->probe = r_->current;
  f_->step_up = r_->previous;
  start_ = r_.Field(&MotionRecord::previous).address();
  // From here on start_ may name a frame copy instead of the record's previous transform; writes
  // through Start() then do not reach the record.
  if (engine::objects::kGetNodeModeByte(engine::objects::component::NodeRef(node_)) >= 2 &&
      HasExtendedPart(*r_)) {
    f_->start_copy = r_->previous;
    PlaceTransform(f_->start_copy, Load(r_->saved_position));
    start_ = At(&f_->start_copy);
  }
  // Measured before the push-out below, so moving the start out of a contact shifts the path but
  // does not change the motion asked for.
  d_ = TranslationOf(r_->current) - StartPoint();

  if (HasState(kStateGroundProbe) && Counter() == 0) PushOutOfContacts(start_);

  *kMoveNestingCounter = Counter() + 1;
  // The counter has just been raised, so entries 1 to 3 are resolved and a fourth gives up: the
  // object is pushed out at its start and left there without velocity.
  if (Counter() > kMoveNestingLimit || host_nesting > kHostNestingGuard) {
    SetState(kStateBlocked);
    PushOutOfContacts(start_);
    PlaceTransform(r_->current, StartPoint());
    Store(r_->velocity, HostVec{zero, zero, zero});
    return false;
  }
  // A NaN or infinite move is not made: unsupported, back at the start with no velocity (the
  // unsupported ending itself would keep such a place and derive the velocity from it).
  if (!std::isfinite(d_.x) || !std::isfinite(d_.y) || !std::isfinite(d_.z)) {
    SetState(kStateBlocked);
    PlaceTransform(r_->current, StartPoint());
    ClearState(kStateSupported);
    Store(r_->velocity, HostVec{zero, zero, zero});
    return false;
  }

  // World up serves when there is no status, during a ground probe, or when the stored floor
  // normal is all zero; a zero up vector would make the whole motion count as horizontal.
  n_ = {zero, zero, one};
  const uint32_t status = StatusOf(*r_);
  if (status != 0 && !HasState(kStateGroundProbe)) {
    // The status keeps the last floor contact's first words: its normal is the up vector.
    const auto& floor = vdk::guest::At<ContactRecord>(status + offsetof(MotionStatus, floor_contact));
    // Masking the sign bit makes -0.0 count as zero.
    const auto bits = [](const vdk::be_f32& v) {
      return vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&v)) & 0x7FFFFFFFu;
    };
    if (bits(floor.normal.x) != 0 || bits(floor.normal.y) != 0 || bits(floor.normal.z) != 0)
      n_ = Load(floor.normal);
  }
  Store(f_->up, n_);

  // For a unit n_ this splits the motion: with n_ (0,0,1) and d_ (3,4,-2), p_ is (0,0,-2), h_ is
  // (3,4,0) and h_len_ is 5.
  p_ = n_ * Dot(n_, d_);
  h_ = d_ - p_;
  h_len_ = Length(h_);
  Store(f_->horizontal, h_);
  Store(f_->rest, d_);

  // The first entry sets the active flag from the blocked bit an earlier step left, so the bit may
  // be cleared only afterwards. Deeper entries can raise the flag but do not lower it.
  if (Counter() == 1) {
    const bool active = h_len_ > *image::kImageFloat56A0 || HasState(kStateBlocked) ||
                        HasState(kStateGroundProbe);
    *kMoveActiveFlag = active ? 1 : 0;
    ClearState(kStateBlocked);
  } else if (*kMoveActiveFlag == 0 && HasState(kStateBlocked)) {
    *kMoveActiveFlag = 1;
  }

  if (MeasuresFromSupport()) {
    // The target is the displacement since last_current with its part along the up vector removed,
    // not the horizontal part of this step.
    const HostVec diff = TranslationOf(r_->current) - TranslationOf(r_->last_current);
    Store(f_->target, diff - n_ * Dot(n_, diff));
  } else {
    Store(f_->target, h_);
  }

  const float vertical_only = *kVerticalOnlyLength;
  // A motion that is almost purely vertical goes to the ground probe and skips the sweeps. The
  // probe sets kStateGroundProbe itself, so the bit is cleared again here to keep it from
  // affecting the next step.
  if (vertical_only > h_len_ && Length(p_) > vertical_only && !MeasuresFromSupport() &&
      !HasState(kStateGroundProbe)) {
    MoveObjectVertically(r_, node_, dt_);
    ClearState(kStateGroundProbe);
    if ((kContactSummary->flags & kSummaryFloor) != 0 &&
        GetContactFactor(r_, kContactSummary.Field(&ContactSummary::floor_contact).address()) ==
            zero)
      SetState(kStateNoVerticalStep);
    return false;
  }
  return true;
}

void MoveStep::Sweep() {
  const float step = *image::kImageFloat93B0;
  const float slope = r_->slope_factor;
  // The sweep reaches down by the larger of slope times h_len_ and the fixed step: slope 0.5 and
  // length 2 give -1.0 unless the step is larger. The negated test also turns a NaN into the fixed
  // step.
  float depth = -slope * h_len_;
  if (!(depth < -step)) depth = -step;
  // While probing for ground, a fast fall extends the reach to the distance covered in dt.
  if (HasState(kStateGroundProbe) && depth > r_->velocity.z * dt_) depth = r_->velocity.z * dt_;
  Store(f_->start_point, StartPoint());
  // The vertical part p_ is left out: the sweep's height comes from the slope and step limits, not
  // from the motion asked for.
  PlaceTransform(f_->probe, StartPoint() + h_);
  Translate(At(&f_->probe), n_ * depth);

  f_->sweep_count = 0;
  kSetTransformTranslationSum(At(&f_->step_up), At(&f_->start_point), At(&f_->horizontal));
  const QueryResult first = Collide(At(&f_->sweep_count), buffer_, r_.address(), node_, start_,
                                    At(&f_->step_up), 1, kContactBufferRecords);
  sweep_count_ = first.count;
  if (first.found != 0) {
    // The level sweep contributes walls only; floors and ceilings are taken from the downward
    // sweep.
    for (int32_t i = 0; i < sweep_count_; ++i) {
      const uint32_t address = ContactAt(buffer_, i);
      auto& c = vdk::guest::At<ContactRecord>(address);
      if (!IsDiscardedContact(c) && kIsWallNormal(r_, NormalOf(address)) == 0)
        c.kind = render::collision::kContactDiscarded;
    }
    kClassifyContacts(r_.address(), node_, sweep_count_, buffer_, sweep_count_);
  }

  // The lift mirrors the depth, so the downward sweep starts as far above the level path as the
  // slope or step allows the object to climb.
  float height = h_len_ * slope;
  if (!(height > step)) height = step;
  PlaceTransform(f_->step_up, StartPoint() + h_);
  Translate(At(&f_->step_up), n_ * height);

  // The second run is appended behind the first: after 10 records it starts at index 10. The
  // shared capacity is lowered to the remaining room for this query, which keeps it from writing
  // past the buffer, and must be restored for later queries.
  const int32_t room = kContactBufferRecords - sweep_count_;
  *render::collision::kContactCapacity = room;
  const uint32_t second = ContactAt(buffer_, sweep_count_);
  const QueryResult down = Collide(At(&f_->second_count), second, r_.address(), node_,
                                   At(&f_->step_up), At(&f_->probe), 1, room);
  *render::collision::kContactCapacity = kContactBufferRecords;
  total_count_ = sweep_count_ + down.count;
}

void MoveStep::Select() {
  // Ground is picked from the downward sweep's records alone, the run of m contacts at c2.
  const int32_t m = total_count_ - sweep_count_;
  const uint32_t c2 = ContactAt(buffer_, sweep_count_);
  f_->height_flag = 0;
  ground_ = kPickGroundContact(r_.address(), m, c2, At(&f_->horizontal), At(&f_->height_flag));
  const uint32_t edge =
      ground_ == 0 ? 0 : kIsGroundEdgeContact(r_.address(), m, c2, ground_, At(&f_->target));
  // Slide-off is decided on the first entry only, and not for an edge ground that the run confirms
  // against the target. With ground_ 0 the call looks for a floor contact itself.
  if (edge == 0 && Counter() == 1) ApplyGroundContact(r_, m, c2, ground_);
  if (f_->height_flag != 0) kCullRepeatedWallContacts(total_count_, buffer_, r_.address());
  // These filters cover both runs and must precede the search below, which skips discarded
  // contacts.
  kCullContactsByGround(total_count_, buffer_, r_.address(), ground_);
  CullContactsForMove(total_count_, buffer_, r_, At(&f_->target), ground_);
  if (kHasObjectTypeTopFlag(node_) != 0 && Counter() == 1)
    kDetectCrushContacts(r_.address(), total_count_, buffer_);

  blocker_ = 0;
  pusher_ = 0;
  last_index_ = 0;
  float best = *kBlockerSearchLimit;
  const HostVec start = StartPoint();
  for (int32_t i = 0; i < total_count_; ++i) {
    const uint32_t address = ContactAt(buffer_, i);
    auto& c = vdk::guest::At<ContactRecord>(address);
    if (IsDiscardedContact(c)) continue;
    if (kIsFloorNormal(r_, NormalOf(address)) != 0) {
      if (address == ground_) last_index_ = i;
      continue;
    }
    if (pusher_ == 0 && IsPushingContact(c)) {
      pusher_ = address;
      // Discarding the pushing ceiling hides it from later passes over the buffer, but this
      // iteration goes on, so it can still become the blocker.
      if (kIsCeilingContact(r_, vdk::GuestPtr<ContactRecord>(address)) != 0 && Counter() == 1)
        c.kind = render::collision::kContactDiscarded;
    }
    // The wall nearest to the start in the horizontal plane wins: offset (3,4) gives 25. Other
    // contacts do not touch best, so a wall replaces a ceiling chosen earlier, while a ceiling is
    // taken only when there is no blocker yet.
    if (kIsWallNormal(r_, NormalOf(address)) != 0) {
      const float dx = c.point.x - start.x;
      const float dy = c.point.y - start.y;
      const float d2 = dx * dx + dy * dy;
      if (d2 < best) {
        best = d2;
        blocker_ = address;
        last_index_ = i;
      }
    } else if (blocker_ == 0) {
      blocker_ = address;
      last_index_ = i;
    }
  }
  kClassifyContacts(r_.address(), node_, m, c2, last_index_);
}

void MoveStep::Unsupported() {
  SetState(kStateBlocked);
  // The writes to the current transform are ordered, and the later one wins: the probe place when
  // falling, then the level move for horizontal-only records, and from the second entry on the
  // start itself, so a nested step without contacts adds no motion.
  if (Length(p_) > *image::kImageFloat56A0 && *image::kZero > p_.z) r_->current = f_->probe;
  if (HasState(kStateHorizontalOnly)) PlaceTransform(r_->current, StartPoint() + h_);
  if (Counter() >= 2) {
    // The start's whole translation row, its fourth word included, as raw words.
    for (int k = 12; k < 16; ++k) r_->current.matrix.m[k] = Start().matrix.m[k];
  }
  ClearState(kStateSupported);
  Finish();
}

void MoveStep::BlockedWithoutGround() {
  const int32_t m = total_count_ - sweep_count_;
  const uint32_t c2 = ContactAt(buffer_, sweep_count_);
  const float zero = *image::kZero;
  // push_a corrects for the downward sweep's contacts and push_b for the level sweep's walls.
  kCombineContactMotion(At(&f_->push_a), r_.address(), m, c2, m);
  if (sweep_count_ == 0) {
    Store(f_->push_b, HostVec{zero, zero, zero});
  } else {
    kCombineContactMotion(At(&f_->push_b), r_.address(), sweep_count_, buffer_, sweep_count_);
  }
  HostVec a = Load(f_->push_a);
  const HostVec b = Load(f_->push_b);
  if (sweep_count_ == 0 || kIsNearZeroVector(At(&f_->push_a)) != 0 ||
      kIsNearZeroVector(At(&f_->push_b)) != 0) {
    a = a + b;
  } else {
    const float l = Length(b);
    const HostVec u = b * (*image::kOne / l);
    const float d = Dot(u, a);
    // Avoids counting a shared correction twice. With b (2,0,0) and a (1,1,0), l is 2 and d is 1,
    // so a becomes (2,1,0) and not the sum (3,1,0). When a already reaches as far along b, it is
    // kept unchanged.
    if (l > d) a = b + (a - u * d);
  }
  const HostVec point = TranslationOf(f_->probe) + a;
  SetState(kStateBlocked);
  // What is left of the motion after reaching point; the slide takes its part along the crease of
  // the up plane and the blocker.
  Store(f_->rest, d_ - (point - StartPoint()));
  PlaceTransform(r_->current, point);
  kSlideAlongCrease(At(&f_->slide), r_.address(), At(&f_->rest), At(&f_->up), NormalOf(blocker_),
                    dt_, 0);
  // The slide has already moved the current transform, so a negligible one is undone by placing
  // point again; a larger one is resolved by another entry.
  if (AllBelow(Load(f_->slide), *image::kImageFloat5DA0)) {
    PlaceTransform(r_->current, point);
    Finish();
  } else {
    Recurse();
  }
}

void MoveStep::Pushed() {
  SetState(kStateBlocked);
  // Copied now because the query below overwrites the record ground_ points to.
  const HostVec n = Load(vdk::guest::At<ContactRecord>(ground_).normal);
  QueryResult q = Query(start_, start_);
  uint32_t pushing = 0;
  if (q.found != 0) {
    kFilterStepContacts(q.count, buffer_, r_.address());
    DiscardNullCorrectionContacts(q.count, buffer_);
    for (int32_t i = 0; i < q.count && pushing == 0; ++i) {
      const uint32_t address = ContactAt(buffer_, i);
      const auto& c = vdk::guest::At<ContactRecord>(address);
      if (!IsDiscardedContact(c) && (c.flags & kContactPushes) != 0) pushing = address;
    }
  }
  if (pushing != 0) {
    const HostVec v = Load(vdk::guest::At<ContactRecord>(pushing).push_out);
    // Removes the push along the ground normal except for the tolerance t: with n (0,0,1) and v
    // (0.3,0,0.2) the object moves by (0.3,0,t), sideways and barely off the ground.
    const float k = Dot(n, v) - *image::kImageFloat5DA0;
    PlaceTransform(r_->current, StartPoint() + v - n * k);
    q = Query(start_, Current());
    if (q.found != 0) {
      // Called for push_a, which it fills. The start then moves to the pushed place plus that
      // correction, and the current transform becomes the new start plus the step's full motion,
      // so the motion is replayed from there.
      FilteredPush(q.count);
      Store(f_->scratch, TranslationOf(r_->current));
      kSetTransformTranslationSum(start_, At(&f_->scratch), At(&f_->push_a));
      Store(f_->start_point, StartPoint());
      kSetTransformTranslationSum(Current(), At(&f_->start_point), At(&f_->rest));
    }
  }
  if (AllBelow(d_, *image::kImageFloat5DA0)) {
    Finish();
  } else {
    Recurse();
  }
}

void MoveStep::GroundAndWall() {
  const uint32_t status = StatusOf(*r_);
  if (HasState(kStateStandingMark) && status != 0 &&
      (vdk::guest::At<MotionStatus>(status).previous_status & kPreviousStatusWall) == 0)
    ClearState(kStateStandingMark);
  SetState(kStateBlocked);
  // The crease slide moves the current transform by its result, so that transform has to be back
  // at the start first.
  PlaceTransform(r_->current, StartPoint());
  kSlideAlongCrease(At(&f_->slide), r_.address(), At(&f_->rest), NormalOf(ground_),
                    NormalOf(blocker_), dt_, 0);
  // With a support node the slide is not resolved by recursion; a single push-out at the place it
  // reached ends the step.
  if (MeasuresFromSupport()) {
    const QueryResult q = Query(Current(), Current());
    if (q.found == 0) {
      Finish();
      return;
    }
    kFilterStepContacts(q.count, buffer_, r_.address());
    DiscardNullCorrectionContacts(q.count, buffer_);
    for (int32_t i = 0; i < q.count; ++i) {
      const uint32_t address = ContactAt(buffer_, i);
      auto& c = vdk::guest::At<ContactRecord>(address);
      // Ceilings that push are dropped here only if Select found no pusher.
      if (IsDiscardedContact(c) || pusher_ != 0 || !IsPushingContact(c)) continue;
      if (kIsCeilingContact(r_, vdk::GuestPtr<ContactRecord>(address)) != 0)
        c.kind = render::collision::kContactDiscarded;
    }
    kCombineContactMotion(At(&f_->push_a), r_.address(), q.count, buffer_, q.count);
    engine::transform::kTranslateTransform(r_.Field(&MotionRecord::current),
                                           vdk::GuestPtr<Vector3>(At(&f_->push_a)));
    Finish();
    return;
  }
  // Recursing on a zero slide would repeat the step without progress, so the object stays at the
  // start instead.
  if (kIsNearZeroVector(At(&f_->slide)) == 0) {
    Recurse();
  } else {
    PlaceTransform(r_->current, StartPoint());
    Finish();
  }
}

void MoveStep::OnGround() {
  if (GetContactFactor(r_, ground_) == *image::kZero) SetState(kStateNoVerticalStep);
  if (blocker_ == 0) {
    const HostVec point =
        TranslationOf(f_->probe) + Load(vdk::guest::At<ContactRecord>(ground_).push_out);
    PlaceTransform(r_->current, point);
    // The start is set back from the new place by exactly h_. Where it is the record's previous
    // transform, Finish yields h_ / dt, so the height gained or lost by following the ground does
    // not enter the velocity.
    PlaceTransform(Start(), point - h_);
    const uint32_t status = StatusOf(*r_);
    if (Counter() == 1 && status != 0 &&
        (vdk::guest::At<MotionStatus>(status).previous_status & kPreviousStatusWall) == 0)
      SetState(kStateStandingMark);
    // Pushing is handled on the first entry only; a nested entry with the same pusher takes the
    // ground-and-wall slide, so Pushed does not recurse into itself.
    Finish();
  } else if (pusher_ != 0 && Counter() == 1) {
    Pushed();
  } else {
    GroundAndWall();
  }
}

void MoveStep::Outcome() {
  // Tested before the ground: an object sliding off an edge ignores the ground it still touches
  // and keeps its level motion, unless something blocks it.
  if (HasState(kStateEdgeSlideOff) && HasState(kStateHorizontalOnly) && blocker_ == 0) {
    PlaceTransform(r_->current, StartPoint() + h_);
    Finish();
  } else if (ground_ == 0 && blocker_ == 0) {
    Unsupported();
  } else if (ground_ == 0) {
    BlockedWithoutGround();
  } else {
    OnGround();
  }
}

void MoveStep::Run() {
  // On false the record already holds its final place, from giving up, a non-finite move or the
  // vertical probe.
  if (!SetUp()) return;
  Sweep();
  // Without records there is nothing to select. A run whose contacts are all discarded still goes
  // through Select and can reach the same ending through Outcome.
  if (total_count_ == 0) {
    Unsupported();
    return;
  }
  Select();
  Outcome();
}

}  // namespace

void ResolveMoveStep(RecordPtr r, uint32_t node, float dt) {
  vdk::guest::Enter(kResolveMoveStep);
  ++host_nesting;
  // The destructor lowers the count on each way out, so an early return inside Run cannot leave it
  // raised.
  struct Leave {
    ~Leave() { --host_nesting; }
  } leave;
  MoveStep(r, node, dt).Run();
}
VDK_GUEST_FUNCTION(kResolveMoveStep, ResolveMoveStep);

}  // namespace tavo::motion::camera
