// The render parameters by name: what other subsystems call. The compiled-shader caches and the
// shaders created from them (shader_cache_api.h), the shader include files (include_cache_api.h),
// the deferred draws, the matrix palettes and the object shader parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/entry.h>

#include "render/parameters/include_cache_api.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/parameters/object_shader_params_api.h"
#include "render/parameters/parameters_records.h"
#include "render/parameters/shader_cache_api.h"

namespace tavo::render::parameters {

// ---- Deferred draws: the draw record pool and its replays -------------------------------------

// The pool of kDrawRecordPoolCount records, made and constructed on first use; 0 when the guest
// allocation fails.
uint32_t DrawRecordPool();
// Zero-fills the record; returns it.
uint32_t ConstructDrawRecord(uint32_t record);
// Opens the next recording period: every record becomes free.
void BeginDrawRecordFrame();
// The first record of the count at array not stamped with the current period, or 0 (the element
// size is not read). The period's first record also sets the viewport vectors from the device.
// The record is not stamped until it is filled.
uint32_t AllocateDrawRecord(uint32_t element_size, uint32_t array, uint32_t count);
// Fills the record for the current period: drawable, cleared constants, the captured states of
// the image's state table, source, flags, group, the 16-float matrix and the transformed centre.
void FillDrawRecord(uint32_t record, uint32_t drawable, uint32_t source, uint32_t render_flags,
                    uint8_t replay_group, uint32_t matrix, uint32_t local_centre, float radius);
uint32_t IsDrawRecordStale(uint32_t record);
uint32_t IsDrawRecordCurrent(uint32_t record);
// Replays the period's records of one group (selector 0: group 0, else the other) through entry
// 0 of the guest callback table, called with (record, 1).
void ReplayDrawRecords(uint32_t array, uint32_t count, uint32_t callbacks, uint32_t selector);
// Applies the record's six render-state pairs in order.
void ApplyDrawRecordStates(uint32_t record);
// Captures (capture nonzero) or applies the fifteen tracked render states.
void SnapshotRenderStates(uint32_t capture);

// ---- Keyed matrix palettes ---------------------------------------------------------------------

// The pool of kMatrixPalettePoolCount palettes, made and constructed on first use; 0 when the
// guest allocation fails.
uint32_t MatrixPalettePool();
uint32_t ConstructMatrixPalette(uint32_t palette);
// Zero slots, each matrix the unit value times the identity.
void ResetMatrixPalette(uint32_t palette);
// Stamps the palette for key in this period and resets it unless the look-up found the key.
uint32_t BeginMatrixPalette(uint32_t palette, uint32_t key);
uint32_t IsMatrixPaletteCurrent(uint32_t palette);
// The first palette not of this period, or key's palette of this period before it; 0 when every
// palette belongs to another key this period (the element size is not read).
uint32_t FindMatrixPalette(uint32_t element_size, uint32_t array, uint32_t count, uint32_t key);
// The next palette period (once per frame).
void AdvanceMatrixPaletteStamp();

}  // namespace tavo::render::parameters
