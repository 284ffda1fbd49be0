// View groups: creation with the renderer module set-up on first use, destruction, the rebuild
// that keeps a group's views, the display ownership operations and the fatal-error hook.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/core/views/view_heap.h"
#include "render/core/views/view_records.h"
#include "script/errors/errors_api.h"

namespace tavo::render::core {

// Creates, destroys and rebuilds the groups in kRenderViewTable and switches their display-owner
// flag. The first creation sets up the renderer module, which provides the heap the records come
// from. A rebuild saves the header, the view addresses and the kept word, destroys the group and
// creates it again from the saved header. Destruction frees the views unless group_rebuild_guard
// is set, so a rebuild that is to keep them needs the guard at 1 beforehand.
uint32_t CreateRenderViewGroup(uint32_t group_template, uint32_t out);

namespace {

// The renderer heap: its pool-record count.
constexpr uint8_t kRendererHeapPools = 4;

// What a rebuild re-creates the group from.
struct SavedGroup {
  // Held in guest stack memory because creation takes its template as a guest address and writes
  // to it.
  vdk::guest::StackLocal<RenderViewGroupHeader> header;
  // Addresses only: the view records themselves are not copied.
  uint32_t views[kViewsPerGroup] = {};
  uint32_t kept_word = 0;
};

// Must run before destruction, which overwrites the group with the fill byte. The active flag
// isn't saved, so a rebuilt group starts inactive.
void Save(SavedGroup& saved, vdk::GuestPtr<RenderViewGroup> from) {
  vdk::crt::Memcpy(saved.header.address(), from.address(), sizeof(RenderViewGroupHeader));
  for (uint32_t slot = 0; slot < kViewsPerGroup; ++slot)
    saved.views[slot] = from->views[slot].get().address();
  saved.kept_word = from->kept_word;
}

// Destroys group n and creates it again from saved: the views go back into their slots and get
// their rectangles for the new group. Clears the rebuild guard.
uint32_t Recreate(int16_t n, const SavedGroup& saved) {
  // Going first empties the table slot, so a rebuild finds room even when all 16 groups exist.
  DestroyRenderViewGroup(n);
  vdk::guest::StackLocal<vdk::be_u16> number;
  if (CreateRenderViewGroup(saved.header.address(), number.address()) == 0) {
    kViewGuards->group_rebuild_guard = 0;
    return 0;
  }
  // Uses the number that creation reported, not n.
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(*number);
  for (uint32_t slot = 0; slot < kViewsPerGroup; ++slot)
    group->views[slot] = vdk::GuestPtr<RenderView>(saved.views[slot]);
  for (int32_t slot = kViewsPerGroup - 1; slot >= 0; --slot) {
    const vdk::GuestPtr<RenderView> view = group->views[slot];
    if (view.address() != 0) ComputeViewRect(group, view);
  }
  // Has to follow creation, which sets the word to 0.
  group->kept_word = saved.kept_word;
  kViewGuards->group_rebuild_guard = 0;
  return 1;
}

// The change is made to the saved header, never to the live group, and takes effect when creation
// copies that header.
uint32_t RebuildWith(int16_t n, void (*change)(RenderViewGroupHeader&)) {
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  SavedGroup saved;
  Save(saved, group);
  if (change != nullptr) change(*saved.header);
  kViewGuards->group_rebuild_guard = 1;
  return Recreate(n, saved);
}

// Runs body with the rebuild guard set.
template <typename Body>
uint32_t Guarded(Body body) {
  // The guard ends at 0 whatever it was before, so a body run inside a rebuild would end the
  // rebuild's protection of the views.
  kViewGuards->group_rebuild_guard = 1;
  const uint32_t result = body();
  kViewGuards->group_rebuild_guard = 0;
  return result;
}

}  // namespace

uint32_t InitRendererModule() {
  vdk::guest::Enter(kInitRendererModule);
  script::errors::kSetErrorHook(kRendererFatalErrorHook.kAddress);
  RendererModuleGlobals& module = *kRendererModule;
  // The number is taken once. If the timers fail, set_up stays 0 and the next creation runs this
  // function again with the same number.
  if (module.number_taken == 0) {
    module.number = script::errors::kInitErrorRecords();
    module.number_taken = 1;
  }
  engine::memory::CreateHeap(module.number, kRendererHeapPools);
  engine::memory::SetAllocSlot(module.number, 255, 0);
  // Forgets every group in the table, so set-up belongs before the first group is stored.
  vdk::crt::Memset(kRenderViewTable.address(), 0, sizeof(RenderViewTable));
  if (engine::game::kInitTimers() == engine::game::kTimerServiceFailed) {
    ReportRendererError(kErrorStopwatchUnavailable);
    return 0;
  }
  kInitFrameTimer();
  return 1;
}
VDK_GUEST_FUNCTION(kInitRendererModule, InitRendererModule);

// The template is also written to: handles, primary, size, pixel factors and two words may change
// in the caller's record, some of them even when creation fails.
uint32_t CreateRenderViewGroup(uint32_t group_template, uint32_t out) {
  vdk::guest::Enter(kCreateRenderViewGroup);
  const vdk::GuestPtr<RenderViewGroupHeader> t(group_template);
  // First handle 5 with second handle 0 gives 5 in both; two zeros stay zero.
  if (t->second_handle == 0) t->second_handle = t->first_handle;
  if (t->first_handle == 0) t->first_handle = t->second_handle;
  if (kRendererModule->set_up == 0) {
    if (InitRendererModule() == 0) return 0;
    kRendererModule->set_up = 1;
  }
  // An existing owner keeps the display and the new group loses its claim. In a rebuild the old
  // group has already left the table, so it doesn't compete with its own replacement.
  if (t->primary != 0) {
    for (uint32_t n = 0; n < kViewGroupCount; ++n) {
      const vdk::GuestPtr<RenderViewGroup> other = kRenderViewTable->groups[n];
      if (other.address() != 0 && other->header.primary != 0) {
        t->primary = 0;
        break;
      }
    }
  }
  // Comes after the module set-up, which creates the heap.
  const vdk::GuestPtr<RenderViewGroup> group(RendererHeapAlloc(sizeof(RenderViewGroup)));
  if (group.address() == 0) return 0;
  // Zeroes the view slots, which marks them free; the header copy below covers only the first 96
  // bytes.
  vdk::crt::Memset(group.address(), 0, sizeof(RenderViewGroup));
  t->height = t->requested_height;
  t->width = t->requested_width;
  const uint32_t number = FindFreeGroupSlot(out);
  const uint16_t n = vdk::guest::At<vdk::be_u16>(out);
  if (number == 0) {  // a 17th group: the number 0xFFFF is never an index
    RendererHeapFree(group.address());
    return 0;
  }
  kRenderViewTable->groups[n] = group;
  // Copied as a 32-bit pattern, without a floating-point conversion.
  const uint32_t factor = image::kOne.As<vdk::be_u32>()->get();  // the word as it is
  *t.Field(&RenderViewGroupHeader::pixel_factor_x).As<vdk::be_u32>() = factor;
  *t.Field(&RenderViewGroupHeader::pixel_factor_y).As<vdk::be_u32>() = factor;
  t->word_10 = 0;
  t->word_14 = -1;
  // The template must be complete by now, as later writes to it wouldn't reach the group.
  vdk::crt::Memcpy(group.address(), group_template, sizeof(RenderViewGroupHeader));
  group->active = 0;
  group->kept_word = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kCreateRenderViewGroup, CreateRenderViewGroup);

uint32_t DestroyRenderViewGroup(int16_t n) {
  vdk::guest::Enter<"DestroyRenderViewGroup">();
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  // With the guard set, the view records stay allocated but the group's pointers to them are lost,
  // so the caller must hold the addresses.
  if (kViewGuards->group_rebuild_guard == 0) {
    for (uint32_t slot = 0; slot < kViewsPerGroup; ++slot) {
      const vdk::GuestPtr<RenderView> view = group->views[slot];
      if (view.address() == 0) continue;
      vdk::crt::Memset(view.address(), kDestroyedRecordFill, sizeof(RenderView));
      RendererHeapFree(view.address());
      group->views[slot] = vdk::GuestPtr<RenderView>();
    }
  }
  vdk::crt::Memset(group.address(), kDestroyedRecordFill, sizeof(RenderViewGroup));
  RendererHeapFree(group.address());
  // Makes the number free again and lets lookups read it as none.
  kRenderViewTable->groups[n] = vdk::GuestPtr<RenderViewGroup>();
  return 1;
}

uint32_t RebuildRenderViewGroup(int16_t n) {
  vdk::guest::Enter<"RebuildRenderViewGroup">();
  return RebuildWith(n, nullptr);
}

// The record must be a whole RenderViewGroup, not just a header, because its view slots and kept
// word are read too.
uint32_t RebuildRenderViewGroupFrom(int16_t n, uint32_t record) {
  vdk::guest::Enter<"RebuildRenderViewGroupFrom">();
  if (FindRenderViewGroup(n).address() == 0) {
    kViewGuards->group_rebuild_guard = 0;
    return 0;
  }
  SavedGroup saved;
  Save(saved, vdk::GuestPtr<RenderViewGroup>(record));
  // The rebuild query answers 0: it has no effect.
  GroupRebuildQuery(saved.header->primary);
  return Recreate(n, saved);
}

uint32_t FitGroupToDisplay(int16_t n) {
  vdk::guest::Enter<"FitGroupToDisplay">();
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  const RenderViewGroupHeader& header = group->header;
  // A group that isn't primary is rebuilt even when its size already matches.
  if (header.primary != 0 && header.requested_width == GetDisplayWidth() &&
      header.requested_height == GetDisplayHeight())
    return 1;
  // Only the requested size is set; creation copies it to width and height.
  return RebuildWith(n, [](RenderViewGroupHeader& saved) {
    saved.requested_width = GetDisplayWidth();
    saved.requested_height = GetDisplayHeight();
  });
}

uint32_t ClaimGroupPrimary(int16_t n, uint32_t mode) {
  vdk::guest::Enter<"ClaimGroupPrimary">();
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  return Guarded([&] {
    group->header.primary = 1;
    // A nonzero mode goes through the handle hook, and mode 0 sets the display-owned state
    // directly.
    if (mode != 0)
      GroupFirstHandleHook(group->header.first_handle);
    else
      SetDisplayOwned(0, 1);
    return 1u;
  });
}

uint32_t ReleaseGroupPrimary(int16_t n, uint32_t mode) {
  vdk::guest::Enter<"ReleaseGroupPrimary">();
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  return Guarded([&] {
    group->header.primary = 0;
    // Here the caller gets the query's answer instead of a fixed 1.
    if (mode != 0) return GroupSecondHandleQuery(group->header.second_handle);
    SetDisplayOwned(0, 0);
    return 1u;
  });
}

uint32_t ToggleGroupPrimary(int16_t n, uint32_t mode) {
  vdk::guest::Enter<"ToggleGroupPrimary">();
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  // Any nonzero primary counts as set: 0 becomes 1, and 1 becomes 0.
  const uint32_t flag = group->header.primary == 0 ? 1 : 0;
  if (mode == 0) {
    return Guarded([&] {
      group->header.primary = flag;
      SetDisplayOwned(0, flag);
      return 1u;
    });
  }
  if (flag == 0)
    GroupSecondHandleQuery(group->header.second_handle);
  else
    GroupFirstHandleHook(group->header.first_handle);
  // Done here and not through RebuildWith, whose plain function pointer can't take a lambda that
  // captures flag.
  SavedGroup saved;
  Save(saved, group);
  saved.header->primary = flag;
  kViewGuards->group_rebuild_guard = 1;
  return Recreate(n, saved);
}

uint32_t DestroyViewAndGroup(int16_t n, int16_t id) {
  vdk::guest::Enter(kDestroyViewAndGroup);
  // The view goes first because its lookup needs the group. Both results are ignored, so a missing
  // view or group still returns 1.
  DestroyRenderView(id);
  DestroyRenderViewGroup(n);
  return 1;
}
VDK_GUEST_FUNCTION(kDestroyViewAndGroup, DestroyViewAndGroup);

void RendererFatalErrorHook() {
  vdk::guest::Enter(kRendererFatalErrorHook);
  // View id 0 is slot 0 of group 0, the only group torn down before the exit.
  DestroyViewAndGroup(0, 0);
  vdk::crt::Exit(kRendererFatalExitCode);
}
VDK_GUEST_FUNCTION(kRendererFatalErrorHook, RendererFatalErrorHook);

}  // namespace tavo::render::core
