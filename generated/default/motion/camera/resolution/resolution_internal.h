// What the resolution routines share: the bounded walk of a contact run, the contact tests by
// kind and material, the plain dot and cross products of host vectors and the placement of a
// translation.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/host_vector.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/resolution/resolution_records.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera::resolution {

using render::collision::ContactRecord;
using ContactPtr = vdk::GuestPtr<ContactRecord>;

inline ContactPtr ContactAt(uint32_t first, int32_t index) {
  return ContactPtr(first) + index;
}

inline void Discard(ContactPtr c) {
  c->kind = render::collision::kContactDiscarded;
}
inline uint32_t NormalOf(ContactPtr c) {
  return c.Field(&ContactRecord::normal).address();
}
inline bool IsFloor(uint32_t record, ContactPtr c) {
  return kIsFloorContact(RecordPtr(record), NormalOf(c)) != 0;
}
inline bool IsWall(uint32_t record, ContactPtr c) {
  return kIsWallContact(RecordPtr(record), NormalOf(c)) != 0;
}
inline bool IsCeiling(uint32_t record, ContactPtr c) {
  return kIsCeilingContact(RecordPtr(record), c) != 0;
}

// A material flag of a geometry element (through the contact tests' ElementMaterialFlags: no
// flags through an element or material word of 0, -1 or one naming no guest memory).
inline constexpr uint16_t kEdgeTransparentMaterial = 0x4000;
inline bool ElementHasMaterialFlag(uint32_t element, uint16_t flag) {
  uint16_t flags = 0;
  return ElementMaterialFlags(element, flags) && (flags & flag) != 0;
}
// Both elements (+32 and +28) carry the edge-transparent material flag.
inline bool IsEdgeTransparent(ContactPtr c) {
  return ElementHasMaterialFlag(c->element_b, kEdgeTransparentMaterial) &&
         ElementHasMaterialFlag(c->element_a, kEdgeTransparentMaterial);
}

inline float Dot(const HostVec& a, const HostVec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline HostVec Cross(const HostVec& a, const HostVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const HostVec& v) {
  return vdk::crt::Sqrtf(Dot(v, v));
}

inline float One() {
  return *image::kOne;
}
inline float Zero() {
  return *image::kZero;
}
inline float NearZero() {
  return *image::kImageFloat5DA0;
}

// The start (+120) and current (+204) transforms' translations.
inline HostVec StartOf(RecordPtr m) {
  return {m->previous.matrix.m[12], m->previous.matrix.m[13], m->previous.matrix.m[14]};
}
inline HostVec CurrentOf(RecordPtr m) {
  return {m->current.matrix.m[12], m->current.matrix.m[13], m->current.matrix.m[14]};
}
inline uint32_t StartTransform(RecordPtr m) {
  return m.Field(&MotionRecord::previous).address();
}
inline uint32_t CurrentTransform(RecordPtr m) {
  return m.Field(&MotionRecord::current).address();
}

// A translation written into a transform as every motion routine writes one.
inline void PlaceTranslation(engine::transform::Transform& t, const HostVec& p) {
  PlaceTransform(t, p.x, p.y, p.z);
}

// The contact summary's flag word; kContactSummaryHandOver guards the hand-over to the recursive
// move.
inline vdk::be_u32& SummaryFlags() {
  return kContactSummary->flags;
}

// The ceiling height (the word of the last edge-transparent contact's height, read as a float)
// and the count of the first updates the height limit applies to.
inline float CeilingHeight() {
  return *kCeilingHeight;
}
inline int32_t WarmupCount() {
  return *kMotionWarmupCounter;
}
inline constexpr int32_t kWarmupUpdates = kMotionObjectCounterLimit;
// The redirect guard: the word at the stop switch's address, read whole.
inline uint32_t RedirectGuard() {
  return *kStopAtTopTypeContact.As<vdk::be_u32>();
}

// +12 bits the resolution routines read.
inline constexpr uint32_t kOptionAttached = 0x4;       // full record, attached transform +640
inline constexpr uint32_t kOptionGroundProbe = 0x10;   // the ground probe is running
inline constexpr uint32_t kOptionEdgeSlideOff = 0x40;  // floors are ignored
inline constexpr uint32_t kOptionOwnsStatus = 0x4000;
inline constexpr uint32_t kOptionSupported = 0x10000;
inline constexpr uint32_t kOptionSqueezed = 0x80000;
inline constexpr uint32_t kOptionContactMove = 0x100000;
inline constexpr uint32_t kOptionNoVerticalPush = 0x400000;
// +8 bit: slide redirection along walls.
inline constexpr uint32_t kStateWallRedirect = 0x100;

// How a run's contacts stand for a response: the first live contact, the first live floor, the
// event start and the edge marks.
struct ContactChoice {
  ContactPtr first;
  int32_t first_index = 0;
  ContactPtr floor;
  int32_t floor_index = 0;
  int32_t edge_index = 0;
  bool all_edges = true;
  bool any_edge = false;
  int32_t event_start = 0;
};
// first, edge_index and the edge marks over the live contacts; floor as the caller found it.
void ChooseFirstContact(ContactChoice& choice, uint32_t contacts, int32_t count);
// The largest of the first index, the floor's index and the edge index.
int32_t EventStart(const ContactChoice& choice);
// The first's normal, or with all_edges the unit sum of the live normals (the first's normal when
// the sum is zero).
HostVec ChooseNormal(const ContactChoice& choice, uint32_t contacts, int32_t count, bool sum_edges);
// A * sliding part + B * reflected part of d against the unit normal n.
HostVec ResponseVector(const HostVec& n, const HostVec& d, float slide, float rebound);
// d / |d|, or zero when every component of d is below the near-zero tolerance.
HostVec UnitOrZero(const HostVec& d);
// s keeps its length and loses its vertical part (its z only when it has no horizontal one).
HostVec Flatten(const HostVec& s);

}  // namespace tavo::motion::camera::resolution
