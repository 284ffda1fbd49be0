// The spot states of the behaviour update: the periodic search of states 0 and 1 (a blocked line
// from the source point marks a reachable spot), the periodic recheck of state 1, the move to the
// marked spot in state 2, and the marking itself.
//
// A context without its state record or saved block is left alone.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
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

// The three periods are indices into the counts array, not durations. Entries are two bytes apart,
// so index 2 at +68 puts index 3 at +70 and index 5 at +74.
inline constexpr uint32_t kTuneSearchPeriod = 2;    // counts, +68
inline constexpr uint32_t kTuneRecheckPeriod = 3;   // counts, +70
inline constexpr uint32_t kTuneBlockedPeriod = 5;   // counts, +74
inline constexpr uint16_t kTuneMarkWide = 0x0004;   // word_7c: mark with mode 13
inline constexpr uint16_t kTuneNoRecheck = 0x2000;  // word_7c
// Search modes are sums of bits: 3 = 0x01 + 0x02 tests the lines from the source point and from
// the position. The recheck's 11 adds 0x08, so it accepts only a spot better than the present one.
inline constexpr uint32_t kModeSearch = 3;
inline constexpr uint32_t kModeRecheck = 11;

inline constexpr vdk::GuestPtr<vdk::be_f32> kSettleLimitScale{0x820092F0};
// The state record's byte +380: a recheck is pending.
inline constexpr uint32_t kRecheckPendingOffset = 380;

float FrameTime() {
  return static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
}
// A tuning period (an int16 count) in frame time units.
float Period(uint32_t period_index) {
  // The signed cast matters: a stored 0xFFFF becomes -1, not 65535.
  const auto count =
      static_cast<int16_t>(uint16_t{engine::objects::kMotionParameters->counts[period_index]});
  return static_cast<float>(count) * *image::kImageFloat5DA8 * *engine::game::kFrameTickLength;
}
// Written as a negated less-than, so a timer exactly equal to its period counts as reached.
bool Reached(float timer, uint32_t period_index) {
  return !(timer < Period(period_index));
}
void StoreZero(vdk::be_f32& field) {
  vdk::guest::At<vdk::be_u32>(Address(field)) =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kZero.address())};
}
uint16_t TuneFlags() {
  return engine::objects::kMotionParameters->word_7c;
}
// The distance routine takes guest addresses, so the host vector and a zero point are first
// written to guest stack slots.
bool NearZero(const HostVec3& v) {
  const Local3 point;
  const Local3 zero;
  Store(point.address(), v);
  StoreZeros(zero.address());
  return typed_values::kIsWithinDistance(point.address(), zero.address(),
                                         *image::kTransformTolerance) != 0;
}

// Step 3 of the search: the geometry test is switched off for an object that has settled, or
// whose motion runs along the line to its source.
void SettleGeometryTest(const ObjectMotionContext& c, const ObjectStateRecord& record) {
  // This function only ever clears the flag. A long enough standstill decides on its own, without
  // looking at directions.
  if (record.still_time > *kSettleLimitScale * *engine::game::kFrameTickLength) {
    *kSegmentGeometryTestEnabled = 0;
    return;
  }
  // Without a sub-record the velocity stays zero, and the zero test below then leaves the geometry
  // test as it was.
  HostVec3 a{0.0f, 0.0f, 0.0f};
  if (const uint32_t sub_record = SubRecordOf(c); sub_record != 0)
    a = Load(Address(vdk::guest::At<typed_values::MotionSubRecord>(sub_record).velocity));
  const HostVec3 b = Sub(Load(Address(c.source_point)), Load(Address(c.position)));
  // Both vectors need a usable length before they are normalised; a zero one has no direction to
  // compare.
  if (NearZero(a) || NearZero(b) || IsZero(a) || IsZero(b)) return;
  // The absolute value treats motion straight at the source (dot 1) and straight away from it (dot
  // -1) alike.
  if (std::fabs(Dot(Normalised(a), Normalised(b))) > *image::kImageFloatF40C)
    *kSegmentGeometryTestEnabled = 0;
}

}  // namespace

void MarkReachableSpot(uint32_t context) {
  vdk::guest::Enter(kMarkReachableSpot);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  // 13 = 5 + 0x08: the flag keeps the source line and near-position bits and adds the demand for a
  // better spot.
  const uint32_t mode = (TuneFlags() & kTuneMarkWide) != 0 ? 13 : 5;
  const Local3 point;
  // Answers 1 and 2 are both accepted here. The record is written only after this test, so a
  // failed search leaves state and goal untouched.
  if (kFindReachableCandidate(context, point.address(), mode) == 0) return;
  ObjectStateRecord& record = StateOf(c);
  record.state = kStateMarked;
  CopyWords(Address(record.move_goal), point.address());
}
VDK_GUEST_FUNCTION(kMarkReachableSpot, MarkReachableSpot);

void UpdateSpotSearch(uint32_t context) {
  vdk::guest::Enter(kUpdateSpotSearch);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  // The block and flags are read again at each call, so the second check below sees changes made
  // by the routines called in between.
  const auto stops = [&](uint16_t flags_b) {
    return (BlockAt(c.saved_block).half_72 & flags_b) != 0 ||
           (record.flags_74 & kFlags116Held) != 0;
  };
  if (record.state != kStateIdle && record.state != kStateMoving) return;
  // Returning before the timer is advanced means that stopped time does not count towards the next
  // search.
  if (stops(kFlagsBBothSources)) return;
  record.float_68 = record.float_68 + FrameTime();
  if (!Reached(record.float_68, kTuneSearchPeriod)) return;
  StoreZero(record.float_68);
  // A zero float_6c means that no blocked time has built up, so the geometry test is settled only
  // at the start of a blocked stretch.
  if (record.float_6c == 0.0f) SettleGeometryTest(c, record);
  if ((kIsLineBlockedWide(context, Address(c.source_point), Address(c.position)) & 0xFF) == 0) {
    StoreZero(record.float_6c);
    return;
  }
  // Grows once per due search by a single frame's time: five blocked searches with a frame time of
  // 2 give 10.
  record.float_6c = record.float_6c + FrameTime();
  if (record.float_6c > Period(kTuneBlockedPeriod)) {
    StoreZero(record.float_6c);
    MarkReachableSpot(context);
    return;
  }
  // The fixed flag is tested only now, so a fixed block can still be marked by the blocked timer
  // above but does not start a move below.
  if (stops(kFlagsBBothSources | kFlagsBFixed)) return;
  if ((kIsPointRejected(context, Address(c.spot), kModeSearch) & 0xFF) == 0) return;
  // Also restarts the timer of RecheckSpotPeriodically, which then waits a full period after this
  // relocation.
  StoreZero(record.float_64);
  StoreZero(record.float_6c);
  const Local3 point;
  if (kFindReachableCandidate(context, point.address(), kModeSearch) == 0) {
    // The fallback searches in mode 5 or 13, which drops the line from the position (0x02) and
    // asks for a point near it (0x04) instead.
    MarkReachableSpot(context);
    return;
  }
  kBeginMoveToSpot(context, point.address());
  // While this bit is set, UpdateRetargeting follows the mark instead of orbiting.
  record.flags_75 = record.flags_75 | kFlags117MarkPending;
}
VDK_GUEST_FUNCTION(kUpdateSpotSearch, UpdateSpotSearch);

void RecheckSpotPeriodically(uint32_t context) {
  vdk::guest::Enter(kRecheckSpotPeriodically);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  record.float_64 = record.float_64 + FrameTime();
  if (!Reached(record.float_64, kTuneRecheckPeriod)) return;
  vdk::be_u8& pending =
      vdk::guest::At<vdk::be_u8>(vdk::guest::AddressOf(&record) + kRecheckPendingOffset);
  // The timer is not reset on this exit, so a recheck that becomes pending later runs on the next
  // call instead of waiting another period.
  if ((TuneFlags() & kTuneNoRecheck) != 0 || pending == 0) return;
  StoreZero(record.float_64);
  const Local3 point;
  const uint32_t found = kFindReachableCandidate(context, point.address(), kModeRecheck);
  // The pending byte stays set while the timer is already zero, so the search is repeated after
  // another full period.
  if (found == 0) return;
  if (found == 1) {
    kResetToIdleSpot(context);
  } else {
    kBeginMoveToSpot(context, point.address());
    *kRecheckMovedFlag = (record.flags_75 & kFlags117MarkPending) != 0 ? 1 : 0;
    // Cleared only after its value has been copied to the moved flag; the other order would report
    // 0 every time.
    record.flags_75 = record.flags_75 & ~kFlags117MarkPending;
  }
  pending = 0;
}
VDK_GUEST_FUNCTION(kRecheckSpotPeriodically, RecheckSpotPeriodically);

void MoveToMarkedSpot(uint32_t context) {
  vdk::guest::Enter(kMoveToMarkedSpot);
  ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  if (record.state != kStateMarked) return;
  // This is an address inside the record, not a copy, so the calls below read the goal from the
  // record itself.
  const uint32_t marked = Address(record.move_goal);
  typed_values::kPlaceNodeAt(c.node, marked);
  typed_values::kOrientNodeToward(c.node, Address(c.words_a0[0]), Address(c.words_b8[0]));
  // The context's position must match the node just placed before the move begins, because
  // beginning a move stores its start.
  CopyWords(Address(c.position), marked);
  kBeginMoveToSpot(context, marked);
}
VDK_GUEST_FUNCTION(kMoveToMarkedSpot, MoveToMarkedSpot);

}  // namespace tavo::script::vectors
