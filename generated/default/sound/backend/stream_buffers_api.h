// Buffered sound streams and their pump.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/backend/stream_buffers_records.h"

namespace tavo::sound::backend {

// Creates the pump's lock block into kStreamPumpLock. also: CreateStreamPumpLock,
// SoundBackEndCreateLockHook
inline constexpr vdk::guest::Entry<0x82172B80, void()> kSoundBackEndLockCreate;
// Frees the pump's lock block when there is one (the word keeps its value).
// also: FreeStreamPumpLock
inline constexpr vdk::guest::Entry<0x82172BA8, void()> kSoundBackEndLockDestroy;

// The operations of the buffer's class table (slots 0 to 5) and of its data-source face, at
// entries of our own.
inline constexpr vdk::own::Block kStreamBufferMethods = vdk::own::kSoundStreamBufferMethods;
using StreamBufferStep = void(vdk::GuestPtr<SoundStreamBuffer> buffer);
using DataSourceReadStep = void(uint32_t face, vdk::GuestPtr<SoundBufferView> view, int32_t id,
                                uint32_t end_out);
// Slot 0: destructor, then kSoundFree of the buffer when bit 0 of flags is set; the buffer.
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(0),
                                   uint32_t(vdk::GuestPtr<SoundStreamBuffer> buffer,
                                            uint32_t flags)>
    kSoundStreamBufferDelete;
// Slot 1: the upstream source and the id passed to it.
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(1),
                                   void(vdk::GuestPtr<SoundStreamBuffer> buffer, uint32_t source,
                                        int32_t id)>
    kSoundStreamBufferSetSource;
// Slot 2: hands the buffer to the pump (the pending list).
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(2), StreamBufferStep>
    kSoundStreamBufferStart;
// Slot 3: the next pump deletes the buffer; its refills do nothing from now on.
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(3), StreamBufferStep>
    kSoundStreamBufferStop;
// Slot 4: empties the buffer and clears its ended and stopped bytes.
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(4), StreamBufferStep>
    kSoundStreamBufferReset;
// Slot 5: the whole frames stored and not yet read.
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(5),
                                   uint32_t(vdk::GuestPtr<SoundStreamBuffer> buffer)>
    kSoundStreamBufferQueuedFrames;
// The face's slot 0: reads up to the view's frames (the buffer is face - 4).
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(6), DataSourceReadStep>
    kSoundStreamBufferRead;
// The base data source's read: delivers nothing.
inline constexpr vdk::guest::Entry<kStreamBufferMethods.Address(7), DataSourceReadStep>
    kSoundDataSourceNoRead;

// Builds the buffer for frames frames of the format (a wave format description): storage of
// block align x frames bytes, its lock, a copy of the format. A block align of 0, a size of
// 2^31 bytes or more, or a refused allocation leaves a buffer of capacity 0 that delivers nothing.
vdk::GuestPtr<SoundStreamBuffer> SoundStreamBufferConstruct(vdk::GuestPtr<SoundStreamBuffer> buffer,
                                                            uint32_t format, uint32_t frames);
vdk::GuestPtr<SoundStreamBuffer> SoundStreamBufferDestruct(vdk::GuestPtr<SoundStreamBuffer> buffer);
// 0 when stopped; otherwise fills the free space (unless ended) and answers 1.
uint32_t SoundStreamBufferRefill(vdk::GuestPtr<SoundStreamBuffer> buffer);
// Asks the upstream source for up to bytes bytes (whole frames) at the write position, wrapping
// once at the end of the storage.
void SoundStreamBufferFill(vdk::GuestPtr<SoundStreamBuffer> buffer, uint32_t bytes);
// Copies bytes bytes from the read position to destination, wrapping at the end of the storage.
void SoundStreamBufferCopyOut(vdk::GuestPtr<SoundStreamBuffer> buffer, uint32_t destination,
                              uint32_t bytes);

// Moves the started buffers to the front of the active list, refills every active buffer and
// deletes the stopped ones.
void PumpSoundStreamBuffers();

// The view's accessors.
uint32_t BufferViewGetData(vdk::GuestPtr<SoundBufferView> view);
void BufferViewSetFrames(vdk::GuestPtr<SoundBufferView> view, uint32_t frames);
uint32_t BufferViewBlockAlign(vdk::GuestPtr<SoundBufferView> view);
uint32_t BufferViewByteCount(vdk::GuestPtr<SoundBufferView> view);
// Restores the data-source face's own table; frees a data source's block.
void SoundDataSourceDestruct(uint32_t face);
void SoundDataSourceFree(uint32_t block);

}  // namespace tavo::sound::backend
