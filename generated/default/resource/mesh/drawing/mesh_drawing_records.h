// The globals the mesh drawing and the morph meshes read: the device words the renderer shares
// out, the default morph stream every unused target stream is bound to, the render frame
// counter, the table of shared state records and the texture-name markers.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/core/device/device_records.h"

namespace tavo::resource::mesh {

// The device the mesh code sets constants, streams, indices and shaders on and draws with (the
// renderer copies its device here).
inline constexpr auto kMeshDevice = render::core::kGameDevice;

// The default morph stream: a zero-filled vertex buffer bound to every morph stream no active
// target uses, grown to the longest target built so far; the number of morph streams (1 to N)
// the morph draw binds. The buffer's length is the one its header records.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDefaultMorphStream{0x82B398A4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMorphStreamCount{0x82B398AC};
// The count the renderer's device sharing sets.
inline constexpr uint32_t kSharedMorphStreamCount = 5;

// Counts frames of the renderer; starts at the image's value and wraps.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRenderFrameCounter{0x82838DBC};

// The shared state records: one copy of every distinct 36-byte record, filled from entry 0 up
// and never emptied.
inline constexpr uint32_t kSharedStateRecordLimit = 256;
struct SharedStateRecord {
  vdk::be_u32 words[9];
};
VDK_RECORD_SIZE(SharedStateRecord, 36);
inline constexpr vdk::GuestPtr<SharedStateRecord> kSharedStateRecords{0x82B399E8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedStateRecordCount{0x82B3C1D0};
// The draw technique builder's names for the same table.
inline constexpr auto kDrawTechniqueTable = kSharedStateRecords;
inline constexpr auto kDrawTechniqueCount = kSharedStateRecordCount;

// The texture-name markers (zero-terminated texts of the image): two whose absence marks a plain
// stage texture, six of which any one marks a listed texture (tested in this order).
inline constexpr uint32_t kPlainTextureMarkers[2] = {0x82010E88, 0x82012778};
inline constexpr uint32_t kListedTextureMarkers[6] = {0x820127D4, 0x820127C4, 0x820127B0,
                                                      0x820127A0, 0x82012794, 0x82012784};

}  // namespace tavo::resource::mesh
