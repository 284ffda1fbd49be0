// The contact choice and the response vector that the resolution pass and the contact-move mode
// share.
#include <cmath>
#include <cstdint>

#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera::resolution {

// Reduces a run of contacts to the facts a response needs, and splits a displacement into sliding
// and reflected motion. ChooseFirstContact fills the choice that EventStart and ChooseNormal read,
// so it must run before them. It leaves the floor fields alone, and first_index too when no
// contact is live.
void ChooseFirstContact(ContactChoice& choice, uint32_t contacts, int32_t count) {
  const int32_t n = BoundedContactCount(count);
  choice.first = ContactPtr();
  choice.edge_index = 0;
  choice.all_edges = true;
  choice.any_edge = false;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (!IsLiveContact(*c)) continue;
    if (!choice.first) {
      choice.first = c;
      choice.first_index = i;
    }
    // Index 0 leaves the mark at 0, so a later contact can still set it.
    if (choice.edge_index == 0 && IsEdgeTransparent(c)) choice.edge_index = i;
    if (IsEdgeKind(c->kind)) {
      choice.any_edge = true;
    } else {
      choice.all_edges = false;
    }
  }
}

int32_t EventStart(const ContactChoice& choice) {
  int32_t start = choice.first_index;
  // The floor index counts only when a floor is set: first 1, floor 3, edge 2 gives 3.
  if (choice.floor && start < choice.floor_index) start = choice.floor_index;
  if (start < choice.edge_index) start = choice.edge_index;
  return start;
}

HostVec ChooseNormal(const ContactChoice& choice, uint32_t contacts, int32_t count,
                     bool sum_edges) {
  // Needs a live first contact, even when summing.
  const HostVec first = Load(choice.first->normal);
  if (!sum_edges) return first;
  HostVec sum{Zero(), Zero(), Zero()};
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (IsLiveContact(*c)) sum = sum + Load(c->normal);
  }
  // Opposite normals can cancel exactly, and scaling by 1 / length would then divide by zero.
  if (IsExactlyZero(sum)) return first;
  return sum * (One() / Length(sum));
}

HostVec ResponseVector(const HostVec& n, const HostVec& d, float slide, float rebound) {
  const float dn = Dot(n, d);
  const HostVec sliding = d - n * dn;
  // With n (0,0,1) and d (1,0,-2), dn is -2, sliding is (1,0,0) and reflected is (1,0,2).
  const HostVec reflected = d - n * (2.0f * dn);
  return sliding * slide + reflected * rebound;
}

HostVec UnitOrZero(const HostVec& d) {
  if (AllBelow(d, NearZero())) return {Zero(), Zero(), Zero()};
  return d * (One() / Length(d));
}

HostVec Flatten(const HostVec& s) {
  const float eps = NearZero();
  if (std::fabs(s.x) < eps && std::fabs(s.y) < eps) return {s.x, s.y, Zero()};
  const float length = Length(s);
  const HostVec horizontal{s.x, s.y, Zero()};
  // The full length is put back on the horizontal direction, so (3,0,4) becomes (5,0,0).
  return horizontal * (One() / Length(horizontal)) * length;
}

}  // namespace tavo::motion::camera::resolution
