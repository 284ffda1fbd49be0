// The name builders bound at the slots of the image's builder table: the builders have no entry
// address of their own, so each is registered at whatever address its kind's slot holds. Kind 0
// (the game data) takes the fixed name, the snapshot (kind 1) the two-name format, the level file
// (kind 2) the one-name format and each sector's file (kinds 102 on) the folder-name join; the
// formats are the image's texts. Slots of the other kinds stay unbound.
#include <cstdint>

#include <vdk/guest/registry.h>

#include "resource/level/data_files_records.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {
namespace {

inline constexpr vdk::guest::ImageTable kDataNameBuilderTable{kDataNameBuilders.address(), 4,
                                                              kDataKinds};
static_assert(kFirstSectorKind + kSectorCount <= kDataKinds);

// One slot registration per sector's kind, all of the folder-name builder.
bool BindSectorFileKinds() {
  constexpr auto kBuilder = &BuildNameInOwnFolder;
  bool all = true;
  for (uint32_t kind = kFirstSectorKind; kind < kFirstSectorKind + kSectorCount; ++kind) {
    all = vdk::guest::Registry::Global().AddSlot({kDataNameBuilderTable, kind,
                                                  vdk::guest::HostFunction<kBuilder>(),
                                                  "BuildNameInOwnFolder", __FILE__, __LINE__,
                                                  vdk::guest::TypedHostFunction<kBuilder>()}) &&
          all;
  }
  return all;
}
[[maybe_unused]] const bool kSectorFileKindsBound = BindSectorFileKinds();

}  // namespace

VDK_GUEST_SLOT(kDataNameBuilderTable, kGameDataKind, BuildFixedDataName);
VDK_GUEST_SLOT(kDataNameBuilderTable, kSnapshotKind, BuildDoubleFormatName);
VDK_GUEST_SLOT(kDataNameBuilderTable, kLevelFileKind, BuildSingleFormatName);

}  // namespace tavo::resource::level
