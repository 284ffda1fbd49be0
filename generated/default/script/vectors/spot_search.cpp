// The candidate spot search: the heading of a copy of the preferred block swept through a full
// turn at several pitches, each setting's spot a candidate displacement from the lead point,
// scored against the preferred heading, pitch and distance, sorted (the console's qsort, so equal
// scores keep its order), and the first candidate that passes the quick test and the line tests
// taken. Also the point and line tests the behaviour steps share and the sweep back-off point.
//
// The list holds at most its 256 entries (a sweep that would write more stops when it is full);
// a displacement of zero length (or too short for its square) adds no extra candidates, such a
// line is tested unextended and a zero sweep distance backs off to the start, so no stored point
// is ever a non-number.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/sort.h>

#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/spot_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;
using namespace spots;

namespace {

using vdk::guest::StackLocal;
using Local3 = StackLocal<engine::transform::Vector3>;

// Tuning (floats_a by index; counts; word_7c bits).
inline constexpr uint32_t kTuneLineRadiusA = 0;      // +0
inline constexpr uint32_t kTuneLineRadiusB = 1;      // +4
inline constexpr uint32_t kTuneHeadingStep = 4;      // +16
inline constexpr uint32_t kTuneHeadingStepNear = 5;  // +20
inline constexpr uint32_t kTuneSpotClearance = 13;   // +52
inline constexpr uint32_t kTuneNearMargin = 14;      // +56
inline constexpr uint32_t kTuneLineMask = 0;         // counts, +64
inline constexpr uint16_t kTuneNoExtraCandidates = 0x0040;
// RelocateRigIfBlocked compares the rig's distance from the source with this same parameter.
inline constexpr uint32_t kNearRadius = 8;  // the block's +32

// The mode is a set of bits. The first two choose the line tests of IsPointRejected; near changes
// the heading step, the extra candidates and the source line's length; better demands a score that
// beats the present one.
inline constexpr uint32_t kModeFromSource = 0x01;
inline constexpr uint32_t kModeFromPosition = 0x02;
inline constexpr uint32_t kModeNear = 0x04;
inline constexpr uint32_t kModeBetter = 0x08;

// The sweep's last pitch.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSweepPitchB{0x82015164};

// Points closer to the source than this are refused by both the quick test and IsPointRejected.
float NearLimit(const ObjectMotionContext& c) {
  return Param(BlockAt(c.saved_block), kNearRadius) + TuneA(kTuneNearMargin);
}
bool Within(uint32_t a, uint32_t b, float radius) {
  return typed_values::kIsWithinDistance(a, b, radius) != 0;
}
int32_t LineMask() {
  return static_cast<int16_t>(uint16_t{engine::objects::kMotionParameters->counts[kTuneLineMask]});
}
// Passes no subject, whereas TestRigClearance passes the state record.
uint32_t Sweep(uint32_t context, uint32_t from, uint32_t to) {
  return kIsSweepBlocked(context, from, to, TuneA(kTuneLineRadiusA), TuneA(kTuneLineRadiusB),
                         LineMask(), 0);
}

// One difference's score term: two truncations of scaled copies, subtracted as integers.
float ScoreTerm(float x) {
  const int32_t a = vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatA43C * x);
  const int32_t b =
      vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatF4FC * (*image::kImageFloat5DC0 * x));
  // Subtracting as unsigned lets an extreme difference wrap, where a signed overflow would be
  // undefined.
  return static_cast<float>(
      static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}
// Gives the angle's distance from zero in either direction: with a period of 360, 350 and 10 both
// give 10, so the two sides count as equal.
float Fold(float x) {
  return x > *image::kHalfAnglePeriod ? *image::kAnglePeriod - x : x;
}

// Appends a scored entry while there is room.
class CandidateWriter {
 public:
  explicit CandidateWriter(uint32_t context) : context_(context) {}
  bool Full() const { return count_ >= kCandidateCapacity; }
  // The displacement is stored first because ScoreCandidate reads it back from the entry; the
  // score is filled in afterwards. When the list is full the call does nothing.
  void Append(const HostVec3& d) {
    if (Full()) return;
    const uint32_t entry = kCandidateList.address() + count_ * sizeof(CandidateEntry);
    Store(entry, d);
    ++count_;
    const float score = ScoreCandidate(context_, entry);
    kCandidateList[count_ - 1].score = score;
  }
  uint32_t count() const { return count_; }

 private:
  uint32_t context_;
  uint32_t count_ = 0;
};

}  // namespace

// Turns the displacement into a point about the pivot, has its heading, pitch and distance
// measured into a temporary block, and compares those with the alternate block. The alternate
// block therefore has to be current before any scoring.
float ScoreCandidate(uint32_t context, uint32_t displacement) {
  vdk::guest::Enter(kScoreCandidate);
  ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return *image::kZero;
  const Local3 point;
  Store(point.address(), Add(Load(Address(c.reference)), Load(displacement)));
  const StackLocal<ObjectStateBlock> temp;
  const ObjectStateBlock& block = BlockAt(c.saved_block);
  // These three fields are carried over from the saved block before the measurement runs on the
  // temporary one.
  temp->target_node = uint32_t{block.target_node};
  temp->word_6c = uint32_t{block.word_6c};
  temp->byte_78 = uint8_t{block.byte_78};
  const uint32_t saved = c.saved_block;
  // The live context points at a stack block during the measurement. It has to be put back before
  // this function returns, or the context would keep a dead address.
  c.saved_block = temp.address();
  kMeasureDirectionToPoint(context, point.address());
  Context(context).saved_block = saved;
  const ObjectStateBlock& a = *kAlternateStateBlock;
  const ObjectStateBlock& t = *temp;
  const float d_heading = std::fabs(Fold(Param(a, kBaseYaw)) - Fold(Param(t, kBaseYaw)));
  float t_pitch = Param(t, kBasePitch);
  if (t_pitch > *image::kHalfAnglePeriod) t_pitch = t_pitch - *image::kAnglePeriod;
  const float d_pitch = std::fabs(Fold(Param(a, kBasePitch)) - t_pitch);
  const float d_range = std::fabs(Param(a, kDistanceMin) - Param(t, kDistanceMin));
  const float weight = *image::kImageFloat92EC;
  const float half = *image::kImageFloat56A4;
  const float heading_part = weight * ScoreTerm(d_heading);
  const float range_part = weight * ScoreTerm(d_range);
  // With H, P and R as the heading, pitch and distance terms and w as the weight, the score is w*H
  // + half*P + half*w*R. Each fused step rounds once; plain sums could change the last bits and so
  // the order of close candidates.
  return vdk::ppc::Fmadd(half, range_part, vdk::ppc::Fmadd(half, ScoreTerm(d_pitch), heading_part));
}
VDK_GUEST_FUNCTION(kScoreCandidate, ScoreCandidate);

// Fills the shared list and its count unsorted; FindReachableCandidate sorts it. The count is
// cleared first, so a context without records leaves an empty list.
void BuildCandidateList(uint32_t context, uint32_t mode) {
  vdk::guest::Enter(kBuildCandidateList);
  const ObjectMotionContext& c = Context(context);
  *kCandidateCount = 0;
  if (!HasRecords(c)) return;
  // The sweep changes a copy of the alternate block in a context of its own, so the alternate
  // block keeps the preferred settings that scoring compares against.
  const StackLocal<ObjectMotionContext> local;
  typed_values::kBuildBehaviourContext(c.node, local.address());
  const StackLocal<ObjectStateBlock> block;
  vdk::crt::Memcpy(block.address(), kAlternateStateBlock.address(), sizeof(ObjectStateBlock));
  local->saved_block = block.address();
  BlendContextPoints(local.address());
  const float reach = Length(Sub(Load(Address(c.alternate_spot)), Load(Address(c.reference))));
  const float step = TuneA((mode & kModeNear) != 0 ? kTuneHeadingStepNear : kTuneHeadingStep);
  // The quotient is cut to a whole number: a period of 360 and a step of 7 give 51 headings, the
  // last one 350 past the first.
  const auto steps = static_cast<uint32_t>(
      static_cast<uint64_t>(vdk::ppc::ConvertToInt64TowardZero(*image::kAnglePeriod / step)));
  ObjectStateRecord& record = StateOf(c);
  const uint32_t saved_state = record.state;
  // ClampRigAngles takes the pitch from the current block while a move runs, which would defeat
  // the pitches swept here. The state has to be restored before the candidates are tested, since
  // CheckRigMoveLimit lets every point pass when idle.
  record.state = kStateIdle;
  CandidateWriter writer(context);
  ObjectStateBlock& b = *block;
  float heading = Param(b, kBaseYaw);
  // Kept as a raw word, because the inner loop overwrites the pitch and each heading starts again
  // from the preferred one.
  const uint32_t pitch_word = vdk::guest::At<vdk::be_u32>(ParamAddress(b, kBasePitch));
  const bool extras = (engine::objects::kMotionParameters->word_7c & kTuneNoExtraCandidates) == 0;
  const auto spot_displacement = [&]() {
    b.half_72 = b.half_72 | kFlagsBTrial;
    UpdateContextSpot(local.address());
    return Sub(Load(Address(local->spot)), Load(Address(local->reference)));
  };
  // A heading adds four entries, five in near mode and up to six with better as well. At four each
  // the 256 entries last for 64 headings; Append's own check covers a list that fills partway
  // through a heading.
  for (uint32_t i = 0; i < steps && !writer.Full(); ++i) {
    b.parameters[kBaseYaw] = typed_values::kWrapAngle(heading);
    vdk::guest::At<vdk::be_u32>(ParamAddress(b, kBasePitch)) = pitch_word;
    const HostVec3 d = spot_displacement();
    writer.Append(d);
    const float length = Length(d);  // zero also for a displacement too short to square
    if (extras && (mode & kModeNear) != 0 && length != 0.0f) {
      const HostVec3 unit = Scale(d, *image::kOne / length);
      // The extra candidates lie in the same direction as this spot, at set fractions of the
      // alternate spot's distance from the pivot.
      writer.Append(Scale(unit, reach * *image::kHalf));
      if ((mode & kModeBetter) != 0) writer.Append(Scale(unit, reach * *image::kImageFloat9B88));
    }
    for (const float pitch :
         {float{*image::kZero}, float{*image::kImageFloat93A8}, float{*kSweepPitchB}}) {
      b.parameters[kBasePitch] = pitch;
      writer.Append(spot_displacement());
    }
    // The running heading is left unwrapped here and wrapped when it is stored in the block.
    heading = heading + step;
  }
  *kCandidateCount = static_cast<uint16_t>(writer.count());
  record.state = saved_state;
}
VDK_GUEST_FUNCTION(kBuildCandidateList, BuildCandidateList);

// The distance and score tests run here, before TryCandidateSpot spends time on the line tests.
uint32_t IsCandidateAcceptable(uint32_t context, uint32_t entry, uint32_t mode, float score,
                               float reference) {
  vdk::guest::Enter(kIsCandidateAcceptable);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 0;
  const HostVec3 d = Load(entry);
  const Local3 point;
  Store(point.address(), Add(Load(Address(c.source_point)), d));
  if ((mode & kModeBetter) != 0) {
    // The candidate has to score lower than the reference by at least the margin; an equal or
    // higher score fails at once.
    if (reference <= score || reference - score < *image::kImageFloat9394) return 0;
    if ((kCanRetargetTo(context, point.address()) & 0xFF) == 0) return 0;
  }
  if (Length(d) < NearLimit(c)) return 0;
  const float clearance = TuneA(kTuneSpotClearance);
  // Keeps the search from returning a place the rig already has. Modes without near check both the
  // spot and the position, near with better checks the position alone, and plain near checks
  // neither.
  if ((mode & kModeNear) == 0 && Within(point.address(), Address(c.spot), clearance)) return 0;
  if (((mode & kModeNear) == 0 || (mode & kModeBetter) != 0) &&
      Within(point.address(), Address(c.position), clearance)) {
    return 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kIsCandidateAcceptable, IsCandidateAcceptable);

// The output is written on success alone, so a failed try leaves it as it was.
uint32_t TryCandidateSpot(uint32_t context, uint32_t entry, uint32_t out, uint32_t mode) {
  vdk::guest::Enter(kTryCandidateSpot);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 0;
  const Local3 point;
  Store(point.address(), Add(Load(Address(c.reference)), Load(entry)));
  if ((kIsPointRejected(context, point.address(), mode) & 0xFF) != 0) return 0;
  CopyWords(out, point.address());
  return 1;
}
VDK_GUEST_FUNCTION(kTryCandidateSpot, TryCandidateSpot);

// Returns 0 when no candidate passes, 1 for the best scored entry and 2 for a later one. Callers
// that need just success test for non-zero; on 0 the output holds zeros.
uint32_t FindReachableCandidate(uint32_t context, uint32_t out, uint32_t mode) {
  vdk::guest::Enter(kFindReachableCandidate);
  StoreZeros(out);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 0;
  float reference = *image::kZero;
  if ((mode & kModeBetter) != 0) {
    // The score to beat is that of the present position in near mode, otherwise that of the
    // present spot. Without the better bit the reference stays zero and is not read.
    const uint32_t target = (mode & kModeNear) != 0 ? Address(c.position) : Address(c.spot);
    const Local3 d;
    Store(d.address(), Sub(Load(target), Load(Address(c.reference))));
    reference = ScoreCandidate(context, d.address());
  }
  BuildCandidateList(context, mode);
  // The count is read back from guest memory, so it is held to the list's size before the sort and
  // the loop use it.
  const uint32_t count = std::min<uint32_t>(*kCandidateCount, kCandidateCapacity);
  // The key compare by its typed entry: the console's qsort without a guest call per comparison.
  vdk::crt::QsortHost(kCandidateList.address(), count, sizeof(CandidateEntry),
                      [](uint32_t a, uint32_t b) { return kCompareCandidateKeys(a, b); });
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = kCandidateList.address() + i * sizeof(CandidateEntry);
    const float score = kCandidateList[i].score;
    // The list is in ascending order, so the first entry to pass both tests has the lowest score
    // of those that pass. The quick test comes first to spare the sweeps.
    if (IsCandidateAcceptable(context, entry, mode, score, reference) != 0 &&
        TryCandidateSpot(context, entry, out, mode) != 0) {
      return i == 0 ? 1 : 2;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindReachableCandidate, FindReachableCandidate);

// Answers 1 for a context without records, so an unusable context accepts no point. Mode 0 runs
// the distance test alone.
uint32_t IsPointRejected(uint32_t context, uint32_t point, uint32_t mode) {
  vdk::guest::Enter(kIsPointRejected);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 1;
  if (Length(Sub(Load(point), Load(Address(c.source_point)))) < NearLimit(c)) return 1;
  if ((mode & kModeFromSource) != 0) {
    // In near mode the swept line runs on past the point, so an obstacle close behind it also
    // counts.
    const uint32_t blocked = (mode & kModeNear) != 0
                                 ? kIsLineBlockedExtended(context, Address(c.source_point), point)
                                 : kIsLineBlockedWide(context, Address(c.source_point), point);
    if (blocked != 0) return 1;
  }
  if ((mode & kModeFromPosition) != 0 &&
      kIsLineBlockedFromPosition(context, Address(c.position), point) == 1) {
    return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsPointRejected, IsPointRejected);

uint32_t IsLineBlockedFromPosition(uint32_t context, uint32_t from, uint32_t to) {
  vdk::guest::Enter(kIsLineBlockedFromPosition);
  return Sweep(context, from, to);
}
VDK_GUEST_FUNCTION(kIsLineBlockedFromPosition, IsLineBlockedFromPosition);

uint32_t IsLineBlockedExtended(uint32_t context, uint32_t from, uint32_t to) {
  vdk::guest::Enter(kIsLineBlockedExtended);
  const HostVec3 start = Load(from);
  const HostVec3 d = Sub(Load(to), start);
  const float length = Length(d);
  if (length == 0.0f) return Sweep(context, from, to);
  // The end moves along the same direction: for a length of 10 the line ends at 10 plus the
  // constant, measured from the start.
  const float reach = length + *image::kImageFloat93B0;
  const Local3 end;
  Store(end.address(), {vdk::ppc::Fmadd(d.x / length, reach, start.x),
                        vdk::ppc::Fmadd(d.y / length, reach, start.y),
                        vdk::ppc::Fmadd(d.z / length, reach, start.z)});
  return Sweep(context, from, end.address());
}
VDK_GUEST_FUNCTION(kIsLineBlockedExtended, IsLineBlockedExtended);

// Returns 1 with a point just short of the hit, or 0 with zeros when the way is free. A null
// output returns 1 before any sweep is made.
uint32_t FindSweepBackoffPoint(uint32_t context, uint32_t end, uint32_t start, uint32_t out) {
  vdk::guest::Enter(kFindSweepBackoffPoint);
  if (out == 0) return 1;
  const auto translation = [](const StackLocal<engine::transform::Transform>& t, uint32_t at) {
    t->kind = 2;
    // Elements 0, 5, 10 and 15 are the matrix diagonal, and the translation starts at element 12.
    for (uint32_t i : {0u, 5u, 10u, 15u})
      vdk::guest::At<vdk::be_u32>(Address(t->matrix.m[i])) =
          uint32_t{vdk::guest::At<vdk::be_u32>(image::kOne.address())};
    CopyWords(Address(t->matrix.m[12]), at);
  };
  const StackLocal<engine::transform::Transform> from;
  const StackLocal<engine::transform::Transform> to;
  translation(from, start);
  translation(to, end);
  const StackLocal<SweepHitRecord> hit;
  if (kSweepNodeBetween(hit.address(), Context(context).node, from.address(), to.address()) ==
      0) {
    StoreZeros(out);
    return 0;
  }
  const HostVec3 b = Load(start);
  // The vector from the start to the hit: a way of 10 with a fraction of 0.5 gives a length of 5.
  const HostVec3 v = Scale(Sub(Load(end), b), hit->fraction);
  const float length = Length(v);
  const float kept = length - *image::kImageFloat99AC;
  // A hit nearer than the back-off distance would put the point behind the start, so the start
  // itself is used.
  if (kept < *image::kZero || length == 0.0f) {
    CopyWords(out, start);
  } else {
    Store(out, Add(b, Scale(Scale(v, *image::kOne / length), kept)));
  }
  return 1;
}
VDK_GUEST_FUNCTION(kFindSweepBackoffPoint, FindSweepBackoffPoint);

}  // namespace tavo::script::vectors
