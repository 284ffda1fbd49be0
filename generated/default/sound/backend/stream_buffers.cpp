// Buffered sound streams: a ring of whole frames filled from an upstream data source on the
// framework's thread (the pump) and drained by a reader on its own thread through the buffer's
// data-source face. The buffer's lock guards the fill count, the ended and stopped bytes and the
// read position; only the filling thread (and a reset) moves the write position.
//
// What the source answers is not trusted: the frames it says it delivered are bounded by what
// was asked, so the write position never leaves the ring and the fill count never exceeds it.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/log_once.h>

#include "sound/backend/stream_buffers_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

namespace {

using framework::SoundLockScope;
using vdk::GuestPtr;

// A list longer than this has a loop in its links: the pump stops its walk there.
constexpr uint32_t kMaxPumpWalk = 1u << 16;
// The storage is refused at this size and above (a frame count times a block align past it).
constexpr uint64_t kMaxStorageBytes = 0x80000000u;

// Writes the guest-memory tables that the table words of a buffer point to. Slot i goes to
// kStreamBufferTable + 4 * i, so slot 3 lands at byte 12. Every construction runs this again and
// stores the same values.
void InstallStreamBufferTables() {
  for (uint32_t slot = 0; slot < kStreamBufferSlotCount; ++slot) {
    vdk::guest::At<vdk::be_u32>(kStreamBufferTable + 4 * slot) = kStreamBufferMethods.Address(slot);
  }
  vdk::guest::At<vdk::be_u32>(kStreamBufferSourceTable) = kSoundStreamBufferRead.kAddress;
  // The base table's one slot reads nothing; a face gets this table when its data source is
  // destructed.
  vdk::guest::At<vdk::be_u32>(kDataSourceBaseTable) = kSoundDataSourceNoRead.kAddress;
}

// In bytes; 0 when the buffer got no storage, because both ends are then 0.
uint32_t Capacity(GuestPtr<SoundStreamBuffer> buffer) {
  return buffer->storage_end - buffer->storage;
}

uint32_t SoundStreamBufferDelete(GuestPtr<SoundStreamBuffer> buffer, uint32_t flags) {
  vdk::guest::Enter(kSoundStreamBufferDelete);
  SoundStreamBufferDestruct(buffer);
  if ((flags & 1) != 0) framework::kSoundFree(buffer.address());
  // After a free the address is only a value for the caller, no longer an object.
  return buffer.address();
}
VDK_GUEST_FUNCTION(kSoundStreamBufferDelete, SoundStreamBufferDelete);

void SoundStreamBufferSetSource(GuestPtr<SoundStreamBuffer> buffer, uint32_t source, int32_t id) {
  vdk::guest::Enter(kSoundStreamBufferSetSource);
  // Until a source is set, SoundStreamBufferFill returns without asking for data. The id is handed
  // back to the source with each read.
  buffer->source = source;
  buffer->source_id = id;
}
VDK_GUEST_FUNCTION(kSoundStreamBufferSetSource, SoundStreamBufferSetSource);

void SoundStreamBufferStart(GuestPtr<SoundStreamBuffer> buffer) {
  vdk::guest::Enter(kSoundStreamBufferStart);
  // Only the pending list is touched here, under the pump's lock. The pump moves it to the active
  // list, which it can then walk without that lock.
  SoundLockScope pump(*kStreamPumpLock);
  const uint32_t pending = *kPendingStreamBuffers;
  // The buffer must not be on either list already, since this link would be overwritten. With
  // nothing pending, next keeps the 0 from construction and so ends the list.
  if (pending != 0) buffer->next = pending;
  *kPendingStreamBuffers = buffer.address();
}
VDK_GUEST_FUNCTION(kSoundStreamBufferStart, SoundStreamBufferStart);

void SoundStreamBufferStop(GuestPtr<SoundStreamBuffer> buffer) {
  vdk::guest::Enter(kSoundStreamBufferStop);
  SoundLockScope lock(buffer->lock);
  // Only a mark: the pump's next walk finds it, unlinks a started buffer, destructs it and frees
  // its block. The caller must therefore not use a started buffer after stopping it.
  buffer->stopped = 1;
}
VDK_GUEST_FUNCTION(kSoundStreamBufferStop, SoundStreamBufferStop);

void SoundStreamBufferReset(GuestPtr<SoundStreamBuffer> buffer) {
  vdk::guest::Enter(kSoundStreamBufferReset);
  SoundLockScope lock(buffer->lock);
  // Equal read and write positions mean either an empty or a full ring; the fill count is what
  // tells them apart, so it is cleared along with them.
  buffer->filled = 0;
  buffer->ended = 0;
  buffer->stopped = 0;
  buffer->read = buffer->storage;
  buffer->write = buffer->storage;
}
VDK_GUEST_FUNCTION(kSoundStreamBufferReset, SoundStreamBufferReset);

uint32_t SoundStreamBufferQueuedFrames(GuestPtr<SoundStreamBuffer> buffer) {
  vdk::guest::Enter(kSoundStreamBufferQueuedFrames);
  const uint32_t block_align = buffer->format.block_align;
  // Whole frames only: 4096 bytes at a block align of 4 are 1024 frames.
  return block_align == 0 ? 0 : buffer->filled / block_align;
}
VDK_GUEST_FUNCTION(kSoundStreamBufferQueuedFrames, SoundStreamBufferQueuedFrames);

void SoundStreamBufferRead(uint32_t face, GuestPtr<SoundBufferView> view, int32_t id,
                           uint32_t end_out) {
  vdk::guest::Enter(kSoundStreamBufferRead);
  (void)id;
  // The caller holds the address of the source_face word inside the buffer; taking off its offset
  // gives the start of the object.
  const GuestPtr<SoundStreamBuffer> buffer(face - kStreamBufferFaceOffset);
  SoundLockScope lock(buffer->lock);
  // An empty ring is refilled on the reader's thread with the lock held. SoundStreamBufferFill
  // takes the same lock again, so the lock has to let its owner re-enter.
  if (buffer->filled == 0) SoundStreamBufferRefill(buffer);
  const uint32_t filled = buffer->filled;
  const uint32_t own_align = buffer->format.block_align;
  const uint32_t view_format = view->format;
  // The request is counted in the view's frames, or in the buffer's own when the view names no
  // format. The answer is always in the buffer's frames.
  const uint64_t view_align =
      view_format != 0 ? uint32_t{GuestPtr<SoundFormatDesc>(view_format)->block_align} : own_align;
  // The 64-bit product keeps a huge request from wrapping to a small one before it is cut to the
  // fill count.
  const uint64_t asked = uint64_t{view->frames} * view_align;
  const uint32_t n = asked < filled ? static_cast<uint32_t>(asked) : filled;
  // Rounded down so the read position stays on a frame boundary. With 5 frames asked at a view
  // align of 2 and an own align of 4, 10 bytes become 8 and the view reports 2 frames.
  const uint32_t bytes = own_align == 0 ? 0 : n / own_align * own_align;
  if (bytes != 0) SoundStreamBufferCopyOut(buffer, view->data, bytes);
  view->frames = own_align == 0 ? 0 : bytes / own_align;
  buffer->filled = filled - bytes;
  if (end_out != 0) {
    // The end is reported only when the source has ended and the ring is drained, so data
    // delivered together with the source's end flag still reaches the reader.
    vdk::guest::At<vdk::be_u32>(end_out) = buffer->ended != 0 && buffer->filled == 0 ? 1 : 0;
  }
}
VDK_GUEST_FUNCTION(kSoundStreamBufferRead, SoundStreamBufferRead);

void SoundDataSourceNoRead(uint32_t face, GuestPtr<SoundBufferView> view, int32_t id,
                           uint32_t end_out) {
  // The view and the end word stay as the caller left them.
  vdk::guest::Enter(kSoundDataSourceNoRead);
  (void)face;
  (void)view;
  (void)id;
  (void)end_out;
}
VDK_GUEST_FUNCTION(kSoundDataSourceNoRead, SoundDataSourceNoRead);

void SoundBackEndLockCreate() {
  // Must run before the first start or pump, as both take this lock.
  vdk::guest::Enter(kSoundBackEndLockCreate);
  *kStreamPumpLock = framework::kCreateSoundLock();
}
VDK_GUEST_FUNCTION(kSoundBackEndLockCreate, SoundBackEndLockCreate);

// The word keeps naming the freed block; the pump's lock is made once per start of the output.
void SoundBackEndLockDestroy() {
  vdk::guest::Enter(kSoundBackEndLockDestroy);
  const uint32_t lock = *kStreamPumpLock;
  if (lock != 0) framework::kFreeSoundLock(lock);
}
VDK_GUEST_FUNCTION(kSoundBackEndLockDestroy, SoundBackEndLockDestroy);

}  // namespace

GuestPtr<SoundStreamBuffer> SoundStreamBufferConstruct(GuestPtr<SoundStreamBuffer> buffer,
                                                       uint32_t format, uint32_t frames) {
  vdk::guest::Enter<"SoundStreamBufferConstruct">();
  // Comes first because the two table words stored next point at these tables.
  InstallStreamBufferTables();
  buffer->table = kStreamBufferTable;
  buffer->source_face = kStreamBufferSourceTable;
  buffer->source_id = -1;
  const GuestPtr<SoundFormatDesc> desc(format);
  // Computed in 64 bits: 8 bytes times 0x20000000 frames would wrap to 0 in 32 bits, while here it
  // is 0x100000000 and is refused.
  const uint64_t bytes = uint64_t{desc->block_align} * frames;
  uint32_t storage = 0;
  if (bytes >= kMaxStorageBytes) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "sound stream buffer {:08X}: frame storage too large: "
                      "the buffer holds nothing",
                      buffer.address());
  } else if (bytes != 0) {
    storage = framework::kSoundAlloc(static_cast<uint32_t>(bytes));
    if (storage == 0) {
      framework::ReportSoundAllocFailure("SoundStreamBufferConstruct",
                                         static_cast<uint32_t>(bytes));
    }
  }
  // A refused size, a failed allocation and a zero size all end with capacity 0. Such a buffer is
  // still complete: a refill finds no room and a read delivers 0 frames.
  const uint32_t capacity = storage != 0 ? static_cast<uint32_t>(bytes) : 0;
  buffer->storage = storage;
  buffer->storage_end = storage + capacity;
  buffer->read = storage;
  buffer->write = storage;
  buffer->filled = 0;
  buffer->ended = 0;
  buffer->stopped = 0;
  buffer->lock = framework::kCreateSoundLock();
  // A copy, so the caller's descriptor need not outlive this call; SoundStreamBufferFill gives the
  // source the address of this copy.
  buffer->format = *desc;
  buffer->source = 0;
  buffer->next = 0;
  return buffer;
}

// Releases the storage and the lock but neither unlinks the buffer nor frees its block; the pump
// and SoundStreamBufferDelete do the latter themselves.
GuestPtr<SoundStreamBuffer> SoundStreamBufferDestruct(GuestPtr<SoundStreamBuffer> buffer) {
  vdk::guest::Enter<"SoundStreamBufferDestruct">();
  buffer->table = kStreamBufferTable;
  buffer->source_face = kStreamBufferSourceTable;
  framework::kSoundFree(buffer->storage);
  framework::kFreeSoundLock(buffer->lock);
  SoundDataSourceDestruct(buffer.address() + kStreamBufferFaceOffset);
  return buffer;
}

uint32_t SoundStreamBufferRefill(GuestPtr<SoundStreamBuffer> buffer) {
  vdk::guest::Enter<"SoundStreamBufferRefill">();
  // 0 is the answer for a stopped buffer alone, and the pump takes it as the order to destroy. A
  // full or ended buffer answers 1 and stays listed.
  if (buffer->stopped != 0) return 0;
  const uint32_t capacity = Capacity(buffer);
  const uint32_t filled = buffer->filled;
  if (buffer->ended == 0 && filled < capacity) SoundStreamBufferFill(buffer, capacity - filled);
  return 1;
}

// At most two requests: up to the end of the storage, then, when that part came complete and
// more is wanted, from the start of the storage.
void SoundStreamBufferFill(GuestPtr<SoundStreamBuffer> buffer, uint32_t bytes) {
  vdk::guest::Enter<"SoundStreamBufferFill">();
  const uint32_t block_align = buffer->format.block_align;
  // A zero block align would also divide by zero below.
  if (block_align == 0 || buffer->source == 0) return;
  uint32_t wanted = bytes;
  for (int part = 0; part < 2; ++part) {
    const uint32_t write = buffer->write;
    const uint32_t space = buffer->storage_end - write;
    const uint32_t n = wanted < space ? wanted : space;
    const uint32_t frames = n / block_align;
    const uint32_t request = frames * block_align;
    vdk::guest::StackLocal<SoundBufferView> view;
    vdk::guest::StackLocal<vdk::be_u32> end_flag;
    view->data = write;
    view->frames = frames;
    view->format = buffer.address() + offsetof(SoundStreamBuffer, format);
    // The frame count in the view goes both ways: the room offered before the call, the frames
    // delivered after it.
    kDataSourceRead(buffer->source, view.ptr(), buffer->source_id, end_flag.address());
    uint32_t delivered = view->frames;
    if (delivered > frames) {
      VDK_LOG_WARN_ONCE(framework::SoundLog(),
                        "sound stream buffer {:08X}: source delivered more frames than asked: "
                        "kept to the request",
                        buffer.address());
      delivered = frames;
    }
    const uint32_t produced = delivered * block_align;
    buffer->write = write + produced;
    bool ended;
    {
      SoundLockScope lock(buffer->lock);
      // Raised only after the bytes are in the ring, so a reader never counts data not yet
      // written. The count is read afresh under the lock because a reader may have lowered it
      // during the source's call.
      buffer->filled = buffer->filled + produced;
      ended = *end_flag == 1;
      buffer->ended = ended ? 1 : 0;
    }
    // With 400 bytes of storage, write at 300, 200 wanted and an align of 4, the first part asks
    // for 25 frames; if all arrive, write wraps and the second part asks for 25 more. When the
    // wanted bytes end exactly at the storage end, write stays there; the next fill's first part
    // then asks for 0 frames and wraps.
    if (ended || !(space < wanted) || produced != request || buffer->write != buffer->storage_end) {
      return;
    }
    buffer->write = buffer->storage;
    wanted -= produced;
  }
}

// Moves the read position but not the fill count, which SoundStreamBufferRead lowers itself after
// the copy.
void SoundStreamBufferCopyOut(GuestPtr<SoundStreamBuffer> buffer, uint32_t destination,
                              uint32_t bytes) {
  vdk::guest::Enter<"SoundStreamBufferCopyOut">();
  const uint32_t capacity = Capacity(buffer);
  // With capacity 0, to_end would stay 0 and the loop below would never finish.
  if (capacity == 0) return;
  if (bytes > capacity) bytes = capacity;
  uint32_t to_end = buffer->storage_end - buffer->read;
  // The comparison includes equality so that read never rests on the storage end: with 100 bytes
  // left and 100 asked, it goes back to the start and the last copy moves 0 bytes.
  while (bytes >= to_end) {
    vdk::crt::Memcpy(destination, buffer->read, to_end);
    destination += to_end;
    bytes -= to_end;
    buffer->read = buffer->storage;
    to_end = capacity;
  }
  vdk::crt::Memcpy(destination, buffer->read, bytes);
  buffer->read = buffer->read + bytes;
}

void PumpSoundStreamBuffers() {
  vdk::guest::Enter<"PumpSoundStreamBuffers">();
  {
    // Held only while the lists are joined, so a start does not wait for the sources' reads during
    // the walk.
    SoundLockScope pump(*kStreamPumpLock);
    const uint32_t pending = *kPendingStreamBuffers;
    if (pending != 0) {
      GuestPtr<SoundStreamBuffer> last(pending);
      // Finds the tail of the pending list so the active list can be hung behind it: pending C, B
      // and active A become C, B, A.
      for (uint32_t steps = 0; last->next != 0 && steps < kMaxPumpWalk; ++steps) {
        last = GuestPtr<SoundStreamBuffer>(last->next);
      }
      last->next = *kActiveStreamBuffers;
      *kActiveStreamBuffers = pending;
      *kPendingStreamBuffers = 0;
    }
  }
  // The last buffer kept, whose link has to skip a removed one; 0 while the head itself is the one
  // to go.
  GuestPtr<SoundStreamBuffer> before;
  GuestPtr<SoundStreamBuffer> buffer(*kActiveStreamBuffers);
  for (uint32_t steps = 0; buffer.address() != 0; ++steps) {
    if (steps == kMaxPumpWalk) {
      VDK_LOG_WARN_ONCE(framework::SoundLog(),
                        "sound stream buffer {:08X}: the active list loops: the pump stops here",
                        buffer.address());
      return;
    }
    // Read now, because the buffer's block may be freed before the walk moves on.
    const GuestPtr<SoundStreamBuffer> next(buffer->next);
    if (SoundStreamBufferRefill(buffer) == 1) {
      before = buffer;
    } else {
      if (before.address() != 0) {
        before->next = next.address();
      } else {
        *kActiveStreamBuffers = next.address();
      }
      // By now no list names the buffer. The pump owns its block, which must therefore be one
      // kSoundFree can release.
      SoundStreamBufferDestruct(buffer);
      framework::kSoundFree(buffer.address());
    }
    buffer = next;
  }
}

uint32_t BufferViewGetData(GuestPtr<SoundBufferView> view) {
  vdk::guest::Enter<"BufferViewGetData">();
  return view->data;
}

void BufferViewSetFrames(GuestPtr<SoundBufferView> view, uint32_t frames) {
  vdk::guest::Enter<"BufferViewSetFrames">();
  view->frames = frames;
}

uint32_t BufferViewBlockAlign(GuestPtr<SoundBufferView> view) {
  vdk::guest::Enter<"BufferViewBlockAlign">();
  // The view must name a format here; there is no fallback to another align as in
  // SoundStreamBufferRead.
  return GuestPtr<SoundFormatDesc>(view->format)->block_align;
}

uint32_t BufferViewByteCount(GuestPtr<SoundBufferView> view) {
  vdk::guest::Enter<"BufferViewByteCount">();
  return view->frames * BufferViewBlockAlign(view);
}

void SoundDataSourceDestruct(uint32_t face) {
  vdk::guest::Enter<"SoundDataSourceDestruct">();
  // Only the table word changes: later reads through this face reach SoundDataSourceNoRead, as
  // long as the memory itself remains.
  vdk::guest::At<vdk::be_u32>(face) = kDataSourceBaseTable;
}

void SoundDataSourceFree(uint32_t block) {
  vdk::guest::Enter<"SoundDataSourceFree">();
  framework::kSoundFree(block);
}

}  // namespace tavo::sound::backend
