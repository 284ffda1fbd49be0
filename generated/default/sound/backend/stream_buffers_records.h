// Buffered sound streams: a ring of frames filled from an upstream data source and read through
// the same source interface, and the pump that refills the started buffers. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/backend/wave_formats_records.h"

namespace tavo::sound::backend {

// What a reader asks of a data source: where the frames go, how many (on return: delivered) and
// in which format (a SoundFormatDesc: its block align is one frame's size).
struct SoundBufferView {
  vdk::be_u32 data;
  vdk::be_u32 frames;
  vdk::be_u32 format;
};
VDK_RECORD_SIZE(SoundBufferView, 12);

// A data source's one method: read(view, id, end out-word or 0).
inline constexpr vdk::guest::Method<0, void(uint32_t source, vdk::GuestPtr<SoundBufferView> view,
                                            int32_t id, uint32_t end_out)>
    kDataSourceRead;

// The buffer (104 bytes).
struct SoundStreamBuffer {
  vdk::be_u32 table;        // the buffer's own operations
  vdk::be_u32 source_face;  // the data-source face: its table's slot 0 reads from the buffer
  vdk::be_s32 source_id;    // passed to the upstream source; -1 after construction
  vdk::be_u32 storage;      // frame storage from kSoundAlloc
  vdk::be_u32 storage_end;  // storage + capacity
  vdk::be_u32 read;         //
  vdk::be_u32 write;        //
  vdk::be_u32 filled;       // bytes stored and not yet read
  vdk::be_u8 ended;         // the upstream source reported its end on the last fill
  vdk::be_u8 stopped;       // the next pump deletes the buffer
  vdk::Pad<2> pad34;
  vdk::be_u32 lock;        // the buffer's lock block
  SoundFormatDesc format;  // copy of the description given at construction
  vdk::be_u32 source;      // upstream data source, 0 after construction
  vdk::be_u32 next;        // link in the pump's pending or active list
};
VDK_RECORD_SIZE(SoundStreamBuffer, 104);
VDK_RECORD_OFFSET(SoundStreamBuffer, source_id, 8);
VDK_RECORD_OFFSET(SoundStreamBuffer, filled, 28);
VDK_RECORD_OFFSET(SoundStreamBuffer, ended, 32);
VDK_RECORD_OFFSET(SoundStreamBuffer, stopped, 33);
VDK_RECORD_OFFSET(SoundStreamBuffer, lock, 36);
VDK_RECORD_OFFSET(SoundStreamBuffer, format, 40);
VDK_RECORD_OFFSET(SoundStreamBuffer, source, 96);
VDK_RECORD_OFFSET(SoundStreamBuffer, next, 100);
inline constexpr uint32_t kStreamBufferFaceOffset = 4;

// The pump's lock block (0 when not created); the output start's back-end lock is this word.
inline constexpr vdk::GuestPtr<vdk::be_u32> kStreamPumpLock{0x8288B0DC};
// Buffers started since the last pump, and the buffers the pump refills (linked through +100).
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingStreamBuffers{
    placed::kPendingStreamBuffers.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kActiveStreamBuffers{
    placed::kActiveStreamBuffers.first};

// The class tables of the buffer and of its data-source face, and the base table of the face.
inline constexpr uint32_t kStreamBufferTable = placed::kStreamBufferTables.first;
inline constexpr uint32_t kStreamBufferSlotCount = 6;
inline constexpr uint32_t kStreamBufferSourceTable =
    kStreamBufferTable + 4 * kStreamBufferSlotCount;
inline constexpr uint32_t kDataSourceBaseTable = kStreamBufferSourceTable + 4;
static_assert(placed::kStreamBufferTables.size >= kDataSourceBaseTable + 4 - kStreamBufferTable);

}  // namespace tavo::sound::backend
