// The movie's frame buffers: plane textures over physical memory of our own, registered with the
// movie kit as its frame-buffer sets, released after the movie; the wait before a set is decoded
// into and the flush after.
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/movie/movie_kit.h>

#include "frontend/movie/movie_frame_api.h"
#include "frontend/movie/movie_kit_api.h"
#include "frontend/movie/movie_player_records.h"
#include "frontend/movie/movie_request_internal.h"
#include "frontend/movie/subtitle_api.h"

namespace tavo::frontend::movie {

namespace {

namespace gfx = vdk::graphics;
using vdk::be_u32;

// The texture header's bytes (the graphics library's header record).
constexpr uint32_t kTextureObjectBytes = sizeof(gfx::TextureHeader);
// The header routine's arguments for a plane: one level, usage code 4, pool 0, base offset 0,
// the mips after level 0, the default pitch.
constexpr uint32_t kPlaneLevels = 1;
constexpr uint32_t kPlaneUsage = 4;
// Physical memory anywhere, read-write, on a page boundary.
constexpr uint32_t kReadWrite = 4;
constexpr uint32_t kHighestAddress = 0xFFFFFFFF;

// The sets the record holds of the count the kit gave (a signed count: 0 below zero).
uint32_t UsableSetCount(const MovieFrameSet& frames) {
  const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(frames.buffers.set_count));
  if (count <= 0) return 0;
  return static_cast<uint32_t>(count) < kMovieFrameSetCount ? static_cast<uint32_t>(count)
                                                             : kMovieFrameSetCount;
}

void PutWord(uint32_t address, uint32_t value) { *vdk::GuestPtr<be_u32>(address) = value; }

}  // namespace

uint32_t CreatePhysicalTexture(uint32_t width, uint32_t height, uint32_t format,
                               uint32_t out_texture, uint32_t out_memory, uint32_t out_pitch,
                               uint32_t out_size) {
  const uint32_t texture = vdk::crt::OperatorNew(kTextureObjectBytes);
  if (texture == 0) return 0;
  const uint32_t needed =
      gfx::SetTextureHeader(width, height, kPlaneLevels, kPlaneUsage, format, 0, 0,
                            gfx::kMipsFollowBase, 0, texture, 0, 0);
  if (needed == 0 || needed > ~(kMoviePlanePage - 1)) {
    VDK_LOG_ERROR(MovieLog(), "movie plane {}x{} format {:08X}: no texture header", width, height,
                  format);
    vdk::crt::OperatorDelete(texture);
    return 0;
  }
  const uint32_t size = (needed + kMoviePlanePage - 1) & ~(kMoviePlanePage - 1);
  const uint32_t memory = vdk::kernel::AllocatePhysicalMemoryEx(0, size, kReadWrite, 0,
                                                                kHighestAddress, kMoviePlanePage);
  if (memory == 0) {
    VDK_LOG_WARN(MovieLog(), "movie plane {}x{}: no physical memory for {} bytes", width, height,
                 size);
    vdk::crt::OperatorDelete(texture);
    return 0;
  }
  std::memset(vdk::guest::HostOf(memory), 0, size);
  gfx::OffsetResourceAddress(texture, memory);
  PutWord(out_texture, texture);
  PutWord(out_memory, memory);
  PutWord(out_size, size);
  vdk::guest::StackLocal<gfx::LockedRect> locked;
  gfx::LockRect(texture, 0, locked.address(), 0, 0);
  PutWord(out_pitch, static_cast<uint32_t>(static_cast<int32_t>(locked->pitch)));
  gfx::UnlockRect(texture, 0);
  return 1;
}

uint32_t CreateMovieFrameTextures(vdk::GuestPtr<MovieFrameSet> frame_set) {
  MovieFrameSet& frames = *frame_set;
  const uint32_t sets = UsableSetCount(frames);
  // Every set's entries are cleared before any is made: a failure frees what the entries name,
  // and a set not reached yet must not name the textures of the movie before.
  for (MovieFramePlanes& set : frames.sets) {
    for (uint32_t plane = 0; plane < kMoviePlaneCount; ++plane) {
      set.plane_texture[plane] = 0;
      set.plane_size[plane] = 0;
    }
  }
  const vdk::movie::MovieFrameBuffers& description = frames.buffers;
  for (uint32_t i = 0; i < sets; ++i) {
    MovieFramePlanes& set = frames.sets[i];
    for (uint32_t plane = 0; plane < kMoviePlaneCount; ++plane) {
      const vdk::movie::MoviePlaneBuffer& record = description.planes[i][plane];
      if (record.allocate == 0) continue;
      const bool luma = plane == vdk::movie::kPlaneY || plane == vdk::movie::kPlaneA;
      const uint32_t width = luma ? description.luma_width : description.chroma_width;
      const uint32_t height = luma ? description.luma_height : description.chroma_height;
      if (CreatePhysicalTexture(width, height, kMoviePlaneFormat,
                                vdk::guest::AddressOf(&set.plane_texture[plane]),
                                vdk::guest::AddressOf(&record.buffer),
                                vdk::guest::AddressOf(&record.pitch),
                                vdk::guest::AddressOf(&set.plane_size[plane])) == 0) {
        FreeMovieFrameTextures(frame_set);
        return 0;
      }
    }
  }
  return 1;
}

void FreeMovieFrameTextures(vdk::GuestPtr<MovieFrameSet> frame_set) {
  const MovieFrameSet& frames = *frame_set;
  const uint32_t sets = UsableSetCount(frames);
  for (uint32_t i = 0; i < sets; ++i) {
    for (uint32_t plane = 0; plane < kMoviePlaneCount; ++plane) {
      const uint32_t texture = frames.sets[i].plane_texture[plane];
      if (texture == 0) continue;
      vdk::kernel::FreePhysicalMemory(0, frames.buffers.planes[i][plane].buffer);
      vdk::crt::OperatorDelete(texture);
    }
  }
}

uint32_t PrepareMovieFrameBuffers() {
  PrepareSubtitleRecords();
  MovieFrameWords& words = *kMovieFrameWords;
  const uint32_t movie = kMoviePlayerState->movie;
  const uint32_t description = vdk::guest::AddressOf(&words.frames.buffers);
  KitGetFrameBuffers(movie, description);
  if (CreateMovieFrameTextures(kMovieFrameSet) == 0) {
    words.textures_ready = 0;
    return 0;
  }
  if (KitRegisterFrameBuffers(movie, description) == 0)
    VDK_LOG_WARN(MovieLog(), "movie {:08X}: the kit refused the frame buffers", movie);
  words.textures_ready = 1;
  return 1;
}

void ReleaseMovieFrameBuffers() {
  MovieFrameWords& words = *kMovieFrameWords;
  if (words.textures_ready == 0) return;
  FreeMovieFrameTextures(kMovieFrameSet);
  words.textures_ready = 0;
}

uint32_t NextMovieFrameSetIndex(vdk::GuestPtr<MovieFrameSet> frame_set) {
  const MovieFrameSet& frames = *frame_set;
  const uint32_t next = static_cast<uint32_t>(frames.buffers.current_set) + 1;
  if (next < UsableSetCount(frames) && frames.sets[next].plane_texture[vdk::movie::kPlaneY] != 0)
    return next;
  return 0;
}

void WaitForNextFrameBuffers(vdk::GuestPtr<MovieFrameSet> frame_set) {
  const uint32_t next = NextMovieFrameSetIndex(frame_set);
  const uint32_t luma = frame_set->sets[next].plane_texture[vdk::movie::kPlaneY];
  if (luma != 0) gfx::BlockUntilNotBusy(luma);
}

void FlushMovieFramePlanes(vdk::GuestPtr<MovieFrameSet> frame_set) {
  const MovieFrameSet& frames = *frame_set;
  const uint32_t current = frames.buffers.current_set;
  if (current >= kMovieFrameSetCount) return;
  for (uint32_t plane = 0; plane < kMoviePlaneCount; ++plane)
    FlushDataCacheRange(frames.buffers.planes[current][plane].buffer,
                        frames.sets[current].plane_size[plane]);
}

void FlushDataCacheRange(uint32_t address, uint32_t size) {
  // The graphics processor here reads the processor's writes as they are: no line needs writing
  // back.
  static_cast<void>(address);
  static_cast<void>(size);
}

}  // namespace tavo::frontend::movie
