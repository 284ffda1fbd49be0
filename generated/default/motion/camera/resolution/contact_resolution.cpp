// The resolution pass of one move: where the object ends up after the contacts of the move. The
// current transform goes to the resolved position, the start transform behind it by the
// response, so that the next query of the move sees the deflected remainder.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>

#include "engine/objects/objects_component_api.h"
#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera {

using namespace resolution;
using engine::transform::Vector3;

namespace {

constexpr int32_t kContactFlagPenetrating = 0x2;
constexpr uint32_t kClassPusher = 0x4000000;

ContactPtr FirstPenetrating(uint32_t contacts, int32_t count) {
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (IsLiveContact(*c) && (c->flags & kContactFlagPenetrating) != 0) return c;
  }
  return ContactPtr();
}

// A penetrating contact with a fast-moving object of the pushing class starts the restart.
bool HasPushTrigger(uint32_t contacts, int32_t count) {
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (!IsLiveContact(*c) || (c->flags & kContactFlagPenetrating) == 0 || c->owner == 0) continue;
    if (kHasOwnerClassBit31(c->owner) != 1) continue;
    const uint32_t owner = kFindOwnerNode(c->owner);
    if (owner == 0) continue;  // no game object: no class flags to read
    if ((engine::objects::kGetNodeBehaviourFlags(engine::objects::component::NodeRef(owner)) &
         kClassPusher) != 0) {
      return true;
    }
  }
  return false;
}

// The restart from a penetrating start (first pass only): pushed out of the trigger along its
// push-out, the displacement kept. False when the re-query found nothing, so that the pass goes on
// with the (replaced) list.
bool RestartFromPenetration(RecordPtr m, uint32_t node, vdk::be_s32& count, uint32_t count_word,
                            uint32_t contacts, float dt) {
  const uint32_t record = m.address();
  const uint32_t start = StartTransform(m);
  if (kCollideMovingObject(count_word, contacts, record, node, start, start, 1) == 0) return false;
  kFilterStepContacts(BoundedContactCount(count), contacts, record);
  kDiscardNullCorrectionContacts(BoundedContactCount(count), contacts);
  const ContactPtr p = FirstPenetrating(contacts, count);
  if (p) {
    const HostVec d = CurrentOf(m) - StartOf(m);
    PlaceTranslation(m->current, StartOf(m) + Load(p->push_out));
    if (kCollideMovingObject(count_word, contacts, record, node, start, CurrentTransform(m), 1) !=
        0) {
      const int32_t n = BoundedContactCount(count);
      kFilterStepContacts(n, contacts, record);
      kDiscardNullCorrectionContacts(n, contacts);
      vdk::guest::StackLocal<Vector3> k;
      kCombineContactMotion(k.address(), record, n, contacts, n);
      PlaceTranslation(m->previous, CurrentOf(m) + Load(*k));
      PlaceTranslation(m->current, StartOf(m) + d);
    } else {
      PlaceTranslation(m->previous, CurrentOf(m) - d);
    }
  }
  kMoveObjectVertically(RecordPtr(record), node, dt);
  return true;
}

// The contact whose edge runs most nearly along its normal gives the normal of a floor met on
// edges only.
HostVec AlignWithEdges(const HostVec& n, uint32_t contacts, int32_t count) {
  HostVec chosen = n;
  float best = kAlignmentStart;
  const int32_t total = BoundedContactCount(count);
  for (int32_t i = 0; i < total; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (!IsLiveContact(*c)) continue;
    HostVec g = (Load(c->point) - Load(c->second_point)) + Load(c->edge_vector);
    if (!AllBelow(g, NearZero())) g = g * (One() / Length(g));
    const float a = Dot(Load(c->normal), g);
    if (a > best) {
      best = a;
      chosen = Load(c->normal);
    }
  }
  return chosen;
}

// Along a wall, the response is redirected so that it carries the attempted vertical motion.
HostVec RedirectAlongWall(const HostVec& r, const HostVec& n, const HostVec& d) {
  const float ratio = d.z / r.z;
  if (RedirectGuard() == 0 && !(ratio > kAlignmentStart)) return r;
  if (!(ratio > One())) return r * ratio;
  const float z = Zero();
  const HostVec v{z * n.z - n.y, n.x - z * n.z, z * n.y - z * n.x};
  const HostVec w = Cross(n, v);
  return n * Dot(r, n) + v * Dot(r, v) + w * (d.z / w.z);
}

}  // namespace

void ResolveMotionContacts(uint32_t record, uint32_t node, int32_t count_in, uint32_t contacts,
                           float dt) {
  vdk::guest::Enter(kResolveMotionContacts);
  const RecordPtr m(record);
  const bool attached = (m->state_flags & kOptionAttached) != 0;
  *kMotionPassCounter += 1;
  vdk::guest::StackLocal<vdk::be_s32> count_word;
  vdk::be_s32& count = *count_word;
  count = count_in;

  if (*kMotionPassCounter == 1 && count > 0 && HasPushTrigger(contacts, count) &&
      RestartFromPenetration(m, node, count, count_word.address(), contacts, dt)) {
    return;
  }

  // Floors: ignored during an edge slide-off, else the first one may hand the move over.
  ContactChoice choice;
  const int32_t n = BoundedContactCount(count);
  if ((m->state_flags & kOptionEdgeSlideOff) != 0) {
    for (int32_t i = 0; i < n; ++i) {
      const ContactPtr c = ContactAt(contacts, i);
      if (IsLiveContact(*c) && IsFloor(record, c)) Discard(c);
    }
  } else if (count > 0) {
    for (int32_t i = 0; i < n; ++i) {
      const ContactPtr c = ContactAt(contacts, i);
      if (IsLiveContact(*c) && IsFloor(record, c) && !IsEdgeTransparent(c)) {
        choice.floor = c;
        choice.floor_index = i;
        break;
      }
    }
    if (choice.floor && (m->state_flags & kOptionContactMove) != 0 &&
        (SummaryFlags() & kContactSummaryHandOver) == 0) {
      kResolveMoveStep(RecordPtr(record), node, dt);
      SummaryFlags() &= ~kContactSummaryHandOver;
      return;
    }
  }

  ChooseFirstContact(choice, contacts, count);
  if (!choice.first) return;
  const int32_t start = EventStart(choice);
  kClassifyContacts(record, node, n, contacts, start);
  const ContactPtr first = choice.first;

  // The normal.
  const bool sliding_off = (m->state_flags & kOptionEdgeSlideOff) != 0;
  vdk::guest::StackLocal<Vector3> normal_cell;
  HostVec normal = ChooseNormal(choice, contacts, count, choice.all_edges && !sliding_off);
  if (choice.all_edges && !sliding_off) {
    Store(*normal_cell, normal);
    if (kIsFloorContact(m, normal_cell.address()) != 0 &&
        !(choice.floor && !IsEdgeKind(choice.floor->kind)) && count > 0) {
      normal = AlignWithEdges(normal, contacts, count);
    }
  }

  // The response.
  const float slide = kGetContactFactor(RecordPtr(record), first.address());
  const float rebound = GetReboundFactor(m, first.address());
  const float limit = m->floor_limit;
  const float nz = normal.z + Zero() * normal.x + Zero() * normal.y;
  const bool floor_like = nz >= limit;
  const bool wall_like = -limit <= nz && nz <= limit;
  const HostVec s_t = StartOf(m);
  const HostVec c_t = CurrentOf(m);
  const HostVec d = c_t - s_t;
  HostVec response = ResponseVector(normal, d, slide, rebound);
  const HostVec u = UnitOrZero(d);
  if ((m->behaviour_flags & kStateWallRedirect) != 0 && !floor_like && wall_like &&
      response.z != Zero()) {
    response = RedirectAlongWall(response, normal, d);
  }

  // The end position.
  vdk::guest::StackLocal<Vector3> correction;
  Store(*correction, {Zero(), Zero(), Zero()});
  kCombineContactMotion(correction.address(), record, n, contacts, start);
  HostVec k = Load(*correction);
  const uint32_t options = m->state_flags;
  if ((options & kOptionNoVerticalPush) != 0) k.z = Zero();
  const bool contact_move = (options & kOptionContactMove) != 0;
  HostVec p = c_t + k;
  if (contact_move && IsEdgeKind(first->kind) && first->fraction < Zero() &&
      Dot(normal, u) < kEdgeApproachLimit) {
    p = s_t;
  }
  bool clamped = false;
  if (contact_move && p.z > CeilingHeight() - kCeilingMargin) {
    p.z = s_t.z;
    clamped = true;
  }
  const float fraction = first->fraction;
  const float h = fraction < Zero() ? Zero() : One() - fraction;
  HostVec s = response * h;
  const float slide_limit = first->value;
  const float length = Length(s);
  if (length > slide_limit) s = s * (slide_limit / length);
  if (clamped) s = Flatten(s);
  const HostVec q = p + s;
  const bool keep_slide = (Dot(q - s_t, normal) > NearZero() && floor_like && rebound > Zero()) ||
                          !choice.floor || IsFloor(record, first) ||
                          (options & kOptionEdgeSlideOff) != 0;
  const HostVec e = keep_slide ? q : p;

  // Write-back.
  PlaceTranslation(m->current, e);
  PlaceTranslation(m->previous, e - response);
  if (attached) PlaceTranslation(m->last_current, e - response);
  kComputeVelocityFromDisplacement(record, dt);
}
VDK_GUEST_FUNCTION(kResolveMotionContacts, ResolveMotionContacts);

}  // namespace tavo::motion::camera
