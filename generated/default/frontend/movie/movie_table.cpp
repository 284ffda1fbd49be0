// The movie table (key to movie file name) and the names by small id, both filled from game data.
// Sizes whose byte counts would wrap 32 bits and failed allocations leave an empty table.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "frontend/movie/movie_request_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::frontend::movie {
namespace {

constexpr uint32_t kFirstChannel = 0;
constexpr uint32_t kIdNameBytes = 4;

// A block of count elements of size bytes from the first channel (zero-filled); 0 when the byte
// count does not fit 32 bits (logged) or the allocator has none.
uint32_t AllocateArray(uint32_t count, uint32_t size, const char* what) {
  const uint64_t bytes = uint64_t{count} * size;
  if (bytes > UINT32_MAX) {
    VDK_LOG_ERROR(MovieLog(), "{} of {} entries refused: {} bytes do not fit 32 bits", what, count,
                  bytes);
    return 0;
  }
  return engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), kFirstChannel);
}

// An owned copy of the text (its length plus one bytes); 0 when the text is unreadable.
uint32_t CopyText(uint32_t text) {
  const auto held = ReadHeldText(text, kMovieTextBytes);
  if (!held) return 0;
  const uint32_t size = static_cast<uint32_t>(held->size()) + 1;
  const uint32_t copy = engine::memory::kEngineAlloc(size, kFirstChannel);
  if (copy != 0) vdk::guest::WriteString(copy, *held, size);
  return copy;
}

uint8_t ErrorModule() {
  const MovieErrorModule& module = *kMovieErrorModule;
  return module.registered != 0 ? static_cast<uint8_t>(module.number) : kNoErrorModule;
}

}  // namespace

void InitMovieTable(uint32_t capacity) {
  vdk::guest::Enter<"InitMovieTable">();
  MovieRequest& request = *kMovieRequest;
  const uint32_t entries = AllocateArray(capacity, sizeof(MovieTableEntry), "movie table");
  request.entry_count = 0;
  request.entry_capacity = entries != 0 ? capacity : 0;
  request.entries = entries;
}

void InitMovieIdNames(uint32_t capacity) {
  vdk::guest::Enter<"InitMovieIdNames">();
  MovieRequest& request = *kMovieRequest;
  const uint32_t names = AllocateArray(capacity, kIdNameBytes, "movie id names");
  request.id_name_capacity = names != 0 ? capacity : 0;
  request.id_names = names;
}

void AddMovieTableEntry(uint32_t key, uint32_t file_name) {
  vdk::guest::Enter<"AddMovieTableEntry">();
  MovieRequest& request = *kMovieRequest;
  const uint32_t index = request.entry_count;
  if (index >= request.entry_capacity) {
    script::errors::kClearError(0);
    script::errors::kRaiseError(kMovieTableFullThreshold, ErrorModule(), 0, kMovieTableFullCode,
                                0xFFFFFFFF, 255, 255, 0);
    return;
  }
  const uint32_t cell = HeldElement(request.entries, index, sizeof(MovieTableEntry));
  if (cell == 0) {
    VDK_LOG_ERROR(MovieLog(), "movie table at {:08X} is not in guest memory: entry {} dropped",
                  static_cast<uint32_t>(request.entries), index);
    return;
  }
  const uint32_t key_copy = CopyText(key);
  const uint32_t name_copy = CopyText(file_name);
  if (key_copy == 0 || name_copy == 0) {
    VDK_LOG_ERROR(MovieLog(), "movie table entry {} dropped: a text is unreadable or too long",
                  index);
    return;
  }
  MovieTableEntry& entry = vdk::guest::At<MovieTableEntry>(cell);
  entry.key = key_copy;
  entry.file_name = name_copy;
  request.entry_count = index + 1;
}

void SetMovieIdName(uint8_t id, uint32_t name) {
  vdk::guest::Enter<"SetMovieIdName">();
  const MovieRequest& request = *kMovieRequest;
  if (id >= request.id_name_capacity) return;
  const uint32_t cell = HeldElement(request.id_names, id, kIdNameBytes);
  if (cell == 0 || vdk::guest::At<vdk::be_u32>(cell) != 0) return;
  vdk::guest::At<vdk::be_u32>(cell) = CopyText(name);
}

uint32_t GetMovieIdName(uint8_t id) {
  vdk::guest::Enter<"GetMovieIdName">();
  const MovieRequest& request = *kMovieRequest;
  if (id >= request.id_name_capacity) return 0;
  const uint32_t cell = HeldElement(request.id_names, id, kIdNameBytes);
  return cell != 0 ? static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(cell)) : 0;
}

uint32_t GetMovieIdNameCapacity() {
  vdk::guest::Enter<"GetMovieIdNameCapacity">();
  return kMovieRequest->id_name_capacity;
}

}  // namespace tavo::frontend::movie
