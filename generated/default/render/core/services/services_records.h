// The words the renderer's services keep: the display-owned word and the reset words of the
// interface's answers (interface_answers.cpp), the debug memory report's and the debug sphere's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// The display-owned word the view groups' ownership operations write, and the two words and the
// flag byte reset together. Not placed by the console image's known data: placed by this port
// (placed_globals.h).
struct RendererStubWords {
  vdk::be_u32 display_owned;
  vdk::be_u32 reset_words[2];
  vdk::be_u8 reset_flag;
  vdk::Pad<3> unused_13;
};
VDK_RECORD_SIZE(RendererStubWords, 16);
inline constexpr vdk::GuestPtr<RendererStubWords> kRendererStubWords{
    placed::kRendererStubWords.first};
static_assert(sizeof(RendererStubWords) <= placed::kRendererStubWords.size);

// The debug memory report: the available-memory figure taken as the baseline and the count of
// reports since it last moved. Placed by this port (placed_globals.h).
struct MemoryReportWords {
  vdk::be_u32 baseline;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(MemoryReportWords, 8);
inline constexpr vdk::GuestPtr<MemoryReportWords> kMemoryReportWords{
    placed::kMemoryReportWords.first};
static_assert(sizeof(MemoryReportWords) <= placed::kMemoryReportWords.size);

// The debug sphere: its mesh (0 until the first sphere is drawn) and the vertex declaration made
// from the mesh's vertex layout. Placed by this port (placed_globals.h).
struct DebugSphereWords {
  vdk::be_u32 mesh;
  vdk::be_u32 declaration;
};
VDK_RECORD_SIZE(DebugSphereWords, 8);
inline constexpr vdk::GuestPtr<DebugSphereWords> kDebugSphereWords{
    placed::kDebugSphereWords.first};
static_assert(sizeof(DebugSphereWords) <= placed::kDebugSphereWords.size);

}  // namespace tavo::render::core
