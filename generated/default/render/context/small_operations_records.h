// The render context's small operations: the render option byte and the layout of the per-vertex
// colour staging array.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/core/core_records.h"

namespace tavo::render::context {

// Set and read only through SetRenderOptionFlag and GetRenderOptionFlag.
inline constexpr vdk::GuestPtr<vdk::be_u8> kRenderOptionFlag{placed::kRenderOptionFlag.first};
static_assert(sizeof(vdk::be_u8) <= placed::kRenderOptionFlag.size);

// RenderContext::vertex_colours: kVertexColourEntries entries of four floats, indexed by vertex
// number, directly followed by the four floats of the instance's ambient sum
// (RenderContext::ambient_accumulator).
inline constexpr uint32_t kVertexColourEntries = 10000;
inline constexpr uint32_t kVertexColourEntryBytes = 16;
static_assert(sizeof(core::RenderContext::vertex_colours) ==
              kVertexColourEntries * kVertexColourEntryBytes);
static_assert(offsetof(core::RenderContext, ambient_accumulator) ==
              offsetof(core::RenderContext, vertex_colours) +
                  kVertexColourEntries * kVertexColourEntryBytes);

}  // namespace tavo::render::context
