// The contact-move mode (+12 bit 0x100000): the move queries its own contacts; a floor among them
// hands the move to the recursive move, otherwise one response in the manner of the resolution
// pass places the object, kept under the ceiling height during the first updates, and a move
// that ends against another plane is taken back.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>

#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera {

using namespace resolution;
using engine::transform::Transform;
using engine::transform::Vector3;

namespace {

// Any contact, discarded or not, whose second element is edge-transparent.
bool HasTransparentSecondElement(uint32_t contacts, int32_t count) {
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    if (ElementHasMaterialFlag(ContactAt(contacts, i)->element_b, kEdgeTransparentMaterial)) {
      return true;
    }
  }
  return false;
}

// P brought down to the height h within the plane of the normal (straight down when the plane is
// level).
HostVec LowerWithinPlane(HostVec p, const HostVec& normal, float h) {
  const float nz = normal.z + Zero() * normal.x + Zero() * normal.y;
  const HostVec up = HostVec{Zero(), Zero(), One()} - normal * nz;
  const float square = Dot(up, up);
  if (square == 0.0f) {
    p.z = h;
    return p;
  }
  return p + up * ((h - p.z) / square);
}

}  // namespace

void BehaviourRoutine100000(uint32_t record, uint32_t node, float dt) {
  vdk::guest::Enter(kBehaviourRoutine100000);
  const RecordPtr m(record);
  const uint32_t contacts = *kContactBufferPointer;

  // The query, from the saved position when the object's state asks for it (a record without
  // the extended part has none and moves from its start).
  vdk::guest::StackLocal<Transform> from;
  uint32_t start = StartTransform(m);
  if (engine::objects::kGetNodeModeByte(engine::objects::component::NodeRef(node)) >= 2 &&
      HasExtendedPart(*m)) {
    *from = m->previous;
    PlaceTranslation(*from, Load(m->saved_position));
    start = from.address();
  }
  vdk::guest::StackLocal<vdk::be_s32> count_word;
  const uint32_t below = (m->state_flags & kOptionNoVerticalPush) != 0 ? 1 : 0;
  const uint32_t found = kCollideMovingObject(count_word.address(), contacts, record, node, start,
                                              CurrentTransform(m), below);
  // The query records the ceiling height (and restarts the warm-up count) as it meets
  // edge-transparent contacts: both are read after it.
  const float ceiling = CeilingHeight() - kCeilingMargin;
  if (found == 0) {
    m->state_flags &= ~kOptionSupported;
    if (WarmupCount() < kWarmupUpdates && m->current.matrix.m[14] > ceiling) {
      vdk::guest::StackLocal<Vector3> lift;
      Store(*lift, {Zero(), Zero(), ceiling - m->current.matrix.m[14]});
      engine::transform::kTranslateTransform(engine::transform::TransformPtr(CurrentTransform(m)),
                                             engine::transform::Vector3Ptr(lift.address()));
    }
    return;
  }
  const int32_t count = *count_word;
  const int32_t n = BoundedContactCount(count);

  // A floor hands the move over while the guard bit is clear.
  ContactChoice choice;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (IsLiveContact(*c) && IsFloor(record, c)) {
      choice.floor = c;
      choice.floor_index = i;
      break;
    }
  }
  if (choice.floor && (SummaryFlags() & kContactSummaryHandOver) == 0) {
    kResolveMoveStep(RecordPtr(record), node, dt);
    SummaryFlags() &= ~kContactSummaryHandOver;
    return;
  }

  const bool transparent_second = HasTransparentSecondElement(contacts, count);
  ChooseFirstContact(choice, contacts, count);
  if (!choice.first) return;
  const int32_t event_start = EventStart(choice);
  kClassifyContacts(record, node, n, contacts, event_start);
  const ContactPtr first = choice.first;

  // The response.
  const HostVec normal = ChooseNormal(choice, contacts, count, choice.all_edges);
  const float slide = kGetContactFactor(RecordPtr(record), first.address());
  const float rebound = GetReboundFactor(m, first.address());
  const HostVec s_t = StartOf(m);
  const HostVec d = CurrentOf(m) - s_t;
  const HostVec response = ResponseVector(normal, d, slide, rebound);
  const HostVec u = UnitOrZero(d);

  // Edges only, met against their normal: the object stays where the move started.
  if (choice.all_edges && Dot(normal, u) < kStopLimit) {
    PlaceTranslation(m->current, s_t);
    m->velocity.x = *image::kZero;
    m->velocity.y = *image::kZero;
    m->velocity.z = *image::kZero;
    return;
  }

  vdk::guest::StackLocal<Vector3> correction;
  Store(*correction, {Zero(), Zero(), Zero()});
  kCombineContactMotion(correction.address(), record, n, contacts, event_start);
  HostVec p = CurrentOf(m) + Load(*correction);

  bool clamped = false;
  if (WarmupCount() < kWarmupUpdates && p.z > ceiling) {
    clamped = true;
    if (!IsEdgeTransparent(first)) p = LowerWithinPlane(p, Load(first->normal), ceiling);
  }
  const float fraction = first->fraction;
  const float h = fraction < Zero() ? Zero() : One() - fraction;
  HostVec s = response * h;
  if (clamped || transparent_second) s = Flatten(s);
  const HostVec e = p + s;

  // Write-back, and the move taken back when its end meets a plane of another normal.
  const HostVec first_normal = Load(first->normal);  // the array is refilled by the check's query
  PlaceTranslation(m->current, e);
  if ((m->state_flags & kOptionAttached) != 0) PlaceTranslation(m->last_current, StartOf(m));
  if (!choice.any_edge && kCollideMovingObject(count_word.address(), contacts, record, node,
                                               StartTransform(m), CurrentTransform(m), 0) != 0) {
    const int32_t checked = BoundedContactCount(*count_word);
    const float eps = NearZero();
    for (int32_t i = 0; i < checked; ++i) {
      const ContactPtr c = ContactAt(contacts, i);
      if (!IsLiveContact(*c) || IsEdgeTransparent(c)) continue;
      const HostVec delta = Load(c->normal) - first_normal;
      if (std::fabs(delta.x) >= eps || std::fabs(delta.y) >= eps || std::fabs(delta.z) >= eps) {
        PlaceTranslation(m->current, s_t);
        PlaceTranslation(m->previous, s_t);
        break;
      }
    }
  }
  kComputeVelocityFromDisplacement(record, dt);
}
VDK_GUEST_FUNCTION(kBehaviourRoutine100000, BehaviourRoutine100000);

}  // namespace tavo::motion::camera
