// Mesh part groups: the group count and its box array (preset empty), the rebuild of every
// group's box, a group's box, a part's group id whatever its kind, and the part table's kind and
// slot count.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using collision::CountOf;
using collision::Holds;
using detail::KindCell;
using detail::PartCell;

namespace {

// The empty box: every coordinate of the minimum corner at the first constant, of the maximum
// corner at the second (moved as words).
void PresetBox(BoxPtr box) {
  const uint32_t low = *image::kFarDistance.As<vdk::be_u32>();
  const uint32_t high = *image::kImageFloat93B8.As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> min = box.Field(&BoundingBox::min).As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> max = box.Field(&BoundingBox::max).As<vdk::be_u32>();
  for (int32_t axis = 0; axis < 3; ++axis) {
    min[axis] = low;
    max[axis] = high;
  }
}

// The address of the 16-bit group id of the part in slot, 0 for a kind outside 1 to 9.
U16Ptr GroupIdCell(MeshPtr mesh, int16_t slot) {
  const uint16_t kind = *KindCell(mesh, slot);
  if (!IsHeaderKind(kind)) return U16Ptr();
  return U16Ptr(*PartCell(mesh, slot) + kGroupIdOffset[kind]);
}

}  // namespace

void SetMeshGroupCount(MeshPtr mesh, uint16_t n) {
  vdk::guest::Enter<"SetMeshGroupCount">();
  mesh->groupCount = n;
  if (n == 0 || mesh->groupBoxes) return;
  const BoxPtr boxes(detail::Allocate(
      detail::ArrayBytes(static_cast<int16_t>(n), sizeof(BoundingBox)), detail::kFirstChannel));
  mesh->groupBoxes = boxes;
  if (!boxes) return;
  const int32_t count = CountOf(n);
  for (int32_t g = 0; g < count; ++g)
    PresetBox(boxes + g);
}

void BuildMeshGroupBoxes(MeshPtr mesh) {
  vdk::guest::Enter<"BuildMeshGroupBoxes">();
  const uint16_t count = mesh->groupCount;
  if (count == 0) return;
  if (!mesh->groupBoxes) SetMeshGroupCount(mesh, count);
  const int32_t groups = CountOf(count);
  for (int32_t g = 0; g < groups; ++g)
    ComputeGroupBox(mesh, static_cast<int16_t>(g));
}

BoxPtr GetMeshGroupBox(MeshPtr mesh, int16_t group) {
  vdk::guest::Enter<"GetMeshGroupBox">();
  // A negative group or a mesh without its box array has no box either.
  if (!Holds(mesh->groupCount, group) || !mesh->groupBoxes) return BoxPtr();
  return mesh->groupBoxes.get() + group;
}

uint32_t GetPartGroupId(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetPartGroupId">();
  const U16Ptr cell = GroupIdCell(mesh, slot);
  return cell ? static_cast<uint32_t>(*cell) : 0xFFFFFFFFu;
}

void SetPartGroupId(MeshPtr mesh, int16_t slot, uint16_t group) {
  vdk::guest::Enter<"SetPartGroupId">();
  const U16Ptr cell = GroupIdCell(mesh, slot);
  if (cell) *cell = group;
}

uint16_t GetPartKind(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"GetPartKind">();
  return *KindCell(mesh, slot);
}

uint16_t GetPartSlotCount(MeshPtr mesh) {
  vdk::guest::Enter<"GetPartSlotCount">();
  return static_cast<uint16_t>(mesh->partSlotCount);
}

}  // namespace tavo::render::spatial
