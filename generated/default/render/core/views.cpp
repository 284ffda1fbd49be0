// The view lookups: view ids, the group table and the views of a group, each range-checked so
// that a missing or out-of-range group or slot reads as none.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

vdk::GuestPtr<RenderViewGroup> FindRenderViewGroup(int32_t group) {
  if (group < 0 || group >= static_cast<int32_t>(kViewGroupCount)) return {};
  return kRenderViewTable->groups[group].get();
}

vdk::GuestPtr<RenderView> FindRenderView(int16_t id) {
  const int32_t slot = ViewSlotOf(id);
  if (slot < 0) return {};
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(ViewGroupOf(id));
  if (group.address() == 0) return {};
  return group->views[slot].get();
}

uint32_t GetRenderViewGroup(int16_t group) {
  vdk::guest::Enter(kGetRenderViewGroup);
  return FindRenderViewGroup(group).address();
}
VDK_GUEST_FUNCTION(kGetRenderViewGroup, GetRenderViewGroup);

uint32_t IsRenderViewGroupValid(int16_t group) {
  vdk::guest::Enter<"IsRenderViewGroupValid">();
  return FindRenderViewGroup(group).address() != 0 ? 1 : 0;
}

uint32_t GetViewInGroup(int16_t group, int16_t slot) {
  vdk::guest::Enter<"GetViewInGroup">();
  const vdk::GuestPtr<RenderViewGroup> record = FindRenderViewGroup(group);
  if (record.address() == 0 || slot < 0 || slot >= static_cast<int16_t>(kViewsPerGroup)) return 0;
  return record->views[slot].get().address();
}

uint32_t RenderViewExists(int16_t id) {
  vdk::guest::Enter<"RenderViewExists">();
  return FindRenderView(id).address() != 0 ? 1 : 0;
}

}  // namespace tavo::render::core
