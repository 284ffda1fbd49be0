// The level's render cache: images of the pool regions the resource builders fill (the index
// data pool's region 1, the vertex-data pool's channel 1) and the table of marks, in the level's
// folder of the data path. The pools lie at fixed places, so an image read back gives the
// builders the memory they wrote. A file of another size than its region is not read.
#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "render/core/level/level_cache_internal.h"
#include "render/core/level/level_records.h"
#include "render/core/device/vertex_pool_records.h"
#include "resource/level/placement_api.h"

namespace tavo::render::core {

namespace level_cache {

namespace {

namespace placement = resource::level::placement;

// The cache's folder, separator and extensions; the extension is switched at the first dot.
constexpr char kCacheFolder[] = "levels";
constexpr char kSeparator[] = "\\";
constexpr char kSwitchText[] = ".";
constexpr char kIndexPoolExtension[] = ".rpc";
constexpr char kVertexPoolExtension[] = ".vpc";
constexpr char kMarksExtension[] = ".mrk";
static_assert(sizeof(kIndexPoolExtension) == 5 && sizeof(kVertexPoolExtension) == 5 &&
              sizeof(kMarksExtension) == 5);

constexpr uint32_t kPathCapacity = 260;
constexpr uint32_t kLevelNameLength = 64;
constexpr uint32_t kMaxWalkedResources = 0x7FFF;
constexpr char kReadMode[] = "rb";
constexpr char kWriteMode[] = "wb";

// A pool region a cache image holds; size 0 when the pool is not at its place.
struct Region {
  uint32_t start = 0;
  uint32_t size = 0;
};

// The index data pool's region 1, when the pool's block lies at its place.
Region IndexDataRegion() {
  const vdk::heap::GuestHeap* const heap = vdk::heap::PhysicalHeap();
  if (heap == nullptr || !heap->IsLive(placement::kIndexDataPool.base) ||
      heap->Size(placement::kIndexDataPool.base) < placement::kIndexDataPoolBytes)
    return {};
  return {placement::kIndexDataPool.base + placement::kIndexRegionStarts[1],
          placement::kIndexRegionSizes[1]};
}

// The vertex-data pool's channel 1, when the pool has been created.
Region VertexDataRegion() {
  if (kVertexPoolState->data_base == 0) return {};
  return {VertexDataChannelStart(1), kVertexDataChannelSizes[1]};
}

struct PoolImage {
  CacheFile file;
  Region (*region)();
};
constexpr PoolImage kPoolImages[] = {{CacheFile::kIndexPool, IndexDataRegion},
                                     {CacheFile::kVertexPool, VertexDataRegion}};

const char* Extension(CacheFile file) {
  switch (file) {
    case CacheFile::kIndexPool:
      return kIndexPoolExtension;
    case CacheFile::kVertexPool:
      return kVertexPoolExtension;
    case CacheFile::kMarks:
      break;
  }
  return kMarksExtension;
}

// A path and the two open modes in a guest frame, for the C runtime.
class FileFrame {
 public:
  explicit FileFrame(const std::string& path) : frame_(kPathCapacity + 16) {
    vdk::guest::WriteString(path_address(), path, kPathCapacity);
    vdk::guest::WriteString(read_mode(), kReadMode, 8);
    vdk::guest::WriteString(write_mode(), kWriteMode, 8);
  }
  uint32_t path_address() const { return frame_.locals(); }
  uint32_t read_mode() const { return frame_.locals() + kPathCapacity; }
  uint32_t write_mode() const { return frame_.locals() + kPathCapacity + 8; }

 private:
  vdk::guest::StackFrame frame_;
};

// The bytes of the file, or nothing when it does not open.
std::optional<int64_t> FileSize(const std::string& path) {
  FileFrame frame(path);
  const uint32_t stream = vdk::files::Fopen(frame.path_address(), frame.read_mode());
  if (stream == 0) return std::nullopt;
  int64_t size = -1;
  if (vdk::files::Fseek(stream, 0, 2) == 0) size = vdk::files::Ftell(stream);
  vdk::files::Fclose(stream);
  return size;
}

// Moves count items of size bytes between the file and guest memory at data.
void Transfer(const std::string& path, bool write, uint32_t data, uint32_t size, uint32_t count) {
  FileFrame frame(path);
  const uint32_t stream =
      vdk::files::Fopen(frame.path_address(), write ? frame.write_mode() : frame.read_mode());
  if (stream == 0) return;
  if (write)
    vdk::files::Fwrite(data, size, count, stream);
  else
    vdk::files::Fread(data, size, count, stream);
  vdk::files::Fclose(stream);
}

}  // namespace

std::optional<std::string> CachePath(CacheFile file) {
  const std::string data_path = vdk::guest::ReadString(frontend::movie::kGetDataPathBuffer(),
                                                       kPathCapacity);
  const std::string level = vdk::guest::ReadString(engine::game::kCurrentLevelName,
                                                   kLevelNameLength);
  std::string path = data_path + kCacheFolder + kSeparator + level + kSeparator + level +
                     kIndexPoolExtension;
  if (file != CacheFile::kIndexPool) {
    const size_t at = path.find(kSwitchText);
    if (at != std::string::npos) path = path.substr(0, at) + Extension(file);
  }
  if (path.size() >= kPathCapacity) return std::nullopt;
  return path;
}

bool PoolImagesPresent() {
  bool any = false;
  for (const PoolImage& image : kPoolImages) {
    const Region region = image.region();
    if (region.size == 0) continue;
    const std::optional<std::string> path = CachePath(image.file);
    if (!path) return false;
    const std::optional<int64_t> size = FileSize(*path);
    if (!size || *size != static_cast<int64_t>(region.size)) return false;
    any = true;
  }
  return any;
}

void LoadPoolImages() {
  for (const PoolImage& image : kPoolImages) {
    const Region region = image.region();
    const std::optional<std::string> path = CachePath(image.file);
    if (region.size != 0 && path) Transfer(*path, false, region.start, region.size, 1);
  }
}

void SavePoolImages() {
  for (const PoolImage& image : kPoolImages) {
    const Region region = image.region();
    const std::optional<std::string> path = CachePath(image.file);
    if (region.size != 0 && path) Transfer(*path, true, region.start, region.size, 1);
  }
}

bool FileOpens(const std::string& path) {
  return FileSize(path).has_value();
}

uint32_t WalkedResourceCount() {
  const uint32_t count = kLevelResources->count;
  return count < kMaxWalkedResources ? count : kMaxWalkedResources;
}

void LoadMarks(const std::string& path) {
  const uint32_t marks = kLevelResources->visibility;
  if (marks != 0) Transfer(path, false, marks, 4, WalkedResourceCount());
}

void SaveMarks(const std::string& path) {
  const uint32_t marks = kLevelResources->visibility;
  if (marks != 0) Transfer(path, true, marks, 4, WalkedResourceCount());
}

}  // namespace level_cache

void LoadLevelResourceMarks(uint32_t path) {
  vdk::guest::Enter<"LoadLevelResourceMarks">();
  level_cache::LoadMarks(vdk::guest::ReadString(path, level_cache::kPathCapacity));
}

void SaveLevelResourceMarks(uint32_t path) {
  vdk::guest::Enter<"SaveLevelResourceMarks">();
  level_cache::SaveMarks(vdk::guest::ReadString(path, level_cache::kPathCapacity));
}

}  // namespace tavo::render::core
