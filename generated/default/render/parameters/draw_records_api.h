// Deferred draws: the draw record pool, the replays of a period's records with the render-state
// snapshot, and the split pass that draws the records into the splits of the split render set.
#pragma once

#include <cstdint>

#include "render/parameters/parameters_records.h"
#include "render/parameters/split_pass_records.h"

namespace tavo::render::parameters {

// ---- The draw record pool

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

// ---- Replays and the render-state snapshot

// Replays the period's records of one group (selector 0: group 0, else the other) through entry
// 0 of the guest callback table, called with (record, 1).
void ReplayDrawRecords(uint32_t array, uint32_t count, uint32_t callbacks, uint32_t selector);
// Applies the record's six render-state pairs in order.
void ApplyDrawRecordStates(uint32_t record);
// Captures (capture nonzero) or applies the fifteen tracked render states.
void SnapshotRenderStates(uint32_t capture);

// ---- The split pass

// Off (0, nothing done) unless the first record of the array has kSplitPassFlag, or when the
// renderer made no split render set. Otherwise the period's records whose drawable asks for the
// split pass are sorted into the splits whose volume their bounding box touches, each split's
// caster bounds are written into the set, and every split draws its records through entry 2 of
// the callback table, called with (record, 1); 1.
uint32_t DrawSplitPass(uint32_t array, uint32_t count, uint32_t callbacks);
// Grows a valid box to hold other; an empty box takes other when other holds bounds.
void MergeFlaggedBox(uint32_t box, uint32_t other);
// The box around a sphere (centre: three floats), valid.
void SetFlaggedBoxFromSphere(uint32_t box, uint32_t centre, float radius);
// The set's split world matrix: matrix (16 floats) times the matrix of the set's current split.
void SetSplitWorldMatrix(uint32_t set, uint32_t matrix);

// The split lists' operations: one record appended (the storage grown by half, at least to what
// is needed; the record is dropped when the storage cannot grow), the list emptied (its storage
// kept), and every list's storage freed at the end of the run.
void AppendSplitRecord(uint32_t list, uint32_t record);
void ClearSplitRecordList(uint32_t list);
void ReleaseSplitRecordLists();

}  // namespace tavo::render::parameters
