// The level render settings file: three floats for the renderer, two for the level's screen
// object and the sorted list of texture names the level loader asks about when it flags
// materials; and the material test the loader combines with the list.
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/sort.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "engine/transform/lighting/lighting_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_records.h"

namespace tavo::engine::transform::lighting {

namespace {

vdk::LogCategoryId SettingsLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("level");
  return id;
}

// The reader's locals in a guest frame: the line buffer, the file format's texts and the scan
// destinations, which the C runtime reaches by guest address.
class SettingsFrame {
 public:
  SettingsFrame() : frame_(kSize) {
    vdk::guest::WriteString(mode(), kSettingsOpenMode, kTextSize);
    vdk::guest::WriteString(integer_format(), kSettingsVersionFormat, kTextSize);
    vdk::guest::WriteString(count_format(), kSettingsCountFormat, kTextSize);
    vdk::guest::WriteString(triple_format(), kSettingsTripleFormat, kTextSize);
    vdk::guest::WriteString(pair_format(), kSettingsPairFormat, kTextSize);
  }

  uint32_t line() const { return frame_.locals(); }
  uint32_t mode() const { return Text(0); }
  uint32_t integer_format() const { return Text(1); }
  uint32_t count_format() const { return Text(2); }
  uint32_t triple_format() const { return Text(3); }
  uint32_t pair_format() const { return Text(4); }
  // Three floats (the pair uses the first two) and one integer.
  uint32_t value(int i) const { return frame_.locals() + kValues + 4u * static_cast<uint32_t>(i); }
  float float_value(int i) const { return vdk::guest::At<vdk::be_f32>(value(i)); }

 private:
  static constexpr uint32_t kLine = kSettingsNameLine;
  static constexpr uint32_t kTextSize = 16;
  static constexpr uint32_t kValues = kLine + 5 * kTextSize;
  static constexpr uint32_t kSize = kValues + 4 * 4;
  static_assert(sizeof(kSettingsTripleFormat) <= kTextSize);

  uint32_t Text(uint32_t i) const { return frame_.locals() + kLine + i * kTextSize; }

  vdk::guest::StackFrame frame_;
};

// Reads lines until one equals the marker (the whole line, its line feed included). False, with
// an error, when the file ends first.
bool SkipToMarker(uint32_t stream, const SettingsFrame& f, std::string_view marker) {
  for (;;) {
    if (vdk::files::Fgets(f.line(), kSettingsMarkerLine, stream) == 0) {
      VDK_LOG_ERROR(SettingsLog(), "render settings: no line '{}' before the end of the file",
                    marker.substr(0, marker.find('\n')));
      return false;
    }
    if (vdk::guest::ReadString(f.line(), kSettingsNameLine) == marker) return true;
  }
}

int32_t CompareEntries(uint32_t a, uint32_t b) {
  return CompareNameEntriesNoCase(a, b);
}

// The name lines: count lines of which those not starting with ';' are stored (line feed cut),
// into a fresh array that is then sorted. The list's count becomes the number stored.
void ReadNames(uint32_t stream, const SettingsFrame& f, int32_t count) {
  LevelTextureNameList& list = *kLevelTextureNames;
  const uint32_t bytes = static_cast<uint32_t>(count) * 4u;
  const uint32_t names = vdk::crt::Malloc(bytes);
  list.names = vdk::GuestPtr<vdk::be_u32>(names);
  if (names == 0) {
    VDK_LOG_ERROR(SettingsLog(), "render settings: no memory for {} texture names", count);
    list.count = 0;
    return;
  }
  vdk::crt::Memset(names, 0, bytes);
  const uint32_t line = f.line();
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    vdk::guest::At<vdk::be_u8>(line) = 0;  // a line read at the end of the file stays empty
    vdk::files::Fgets(line, kSettingsNameLine, stream);
    const uint32_t n = vdk::crt::Strlen(line);
    if (n > 0 && vdk::guest::At<vdk::be_u8>(line) == ';') continue;  // a comment
    if (n > 0 && vdk::guest::At<vdk::be_u8>(line + n - 1) == '\n')
      vdk::guest::At<vdk::be_u8>(line + n - 1) = 0;
    const uint32_t copy = vdk::crt::Malloc(n + 1);
    if (copy == 0) {
      VDK_LOG_ERROR(SettingsLog(), "render settings: no memory for texture name {}", kept);
      break;
    }
    vdk::crt::Memcpy(copy, line, n + 1);
    list.names.get()[kept++] = copy;
  }
  list.count = kept;
  vdk::crt::QsortHost(names, static_cast<uint32_t>(kept), 4, CompareEntries);
}

// Everything after the version line; returns at the first step that fails.
void ReadSettings(uint32_t stream, const SettingsFrame& f) {
  if (!SkipToMarker(stream, f, kSettingsRendererMarker)) return;
  if (vdk::files::Fscanf(stream, f.triple_format(), {f.value(0), f.value(1), f.value(2)}) != 3)
    return;
  render::core::SetLevelSettingsTriple(f.float_value(0), f.float_value(1), f.float_value(2));
  if (!SkipToMarker(stream, f, kSettingsScreenMarker)) return;
  if (vdk::files::Fscanf(stream, f.pair_format(), {f.value(0), f.value(1)}) != 2) return;
  SetLevelScreenPair(f.float_value(0), f.float_value(1));
  LevelTextureNameList& list = *kLevelTextureNames;
  const uint32_t count_address = kLevelTextureNames.Field(&LevelTextureNameList::count).address();
  if (vdk::files::Fscanf(stream, f.count_format(), {count_address}) != 1) return;
  const int32_t count = list.count;
  if (count == 0) return;
  if (count < 0 || count > kMaxLevelTextureNames) {
    VDK_LOG_ERROR(SettingsLog(), "render settings: {} texture names (at most {}); none read", count,
                  kMaxLevelTextureNames);
    list.count = 0;
    return;
  }
  ReadNames(stream, f, count);
}

}  // namespace

void LoadLevelRenderSettings(uint32_t name, uint32_t file) {
  vdk::guest::Enter<"LoadLevelRenderSettings">();
  kLevelTextureNames->count = 0;
  const SettingsFrame f;
  if (name == 0) {
    ReadSettings(file, f);  // the caller's stream, its version read: left open
    return;
  }
  const uint32_t stream = vdk::files::Fopen(name, f.mode());
  if (stream == 0) return;
  if (vdk::files::Fscanf(stream, f.integer_format(), {f.value(3)}) == 1) ReadSettings(stream, f);
  vdk::files::Fclose(stream);
}

void SetLevelScreenPair(float a, float b) {
  vdk::guest::Enter<"SetLevelScreenPair">();
  const vdk::GuestPtr<resource::level::LevelScreenObject> screen =
      *resource::level::kLevelScreenObjectCell;
  if (!screen) {
    VDK_LOG_ERROR(SettingsLog(), "render settings: no level screen object for ({}, {})", a, b);
    return;
  }
  screen->pair[0] = a;
  screen->pair[1] = b;
}

int32_t CompareNameEntriesNoCase(uint32_t entry_a, uint32_t entry_b) {
  vdk::guest::Enter<"CompareNameEntriesNoCase">();
  return vdk::crt::Stricmp(vdk::guest::At<vdk::be_u32>(entry_a),
                           vdk::guest::At<vdk::be_u32>(entry_b));
}

uint32_t IsLevelTextureNameListed(uint32_t name) {
  vdk::guest::Enter<"IsLevelTextureNameListed">();
  const LevelTextureNameList& list = *kLevelTextureNames;
  if (!list.names) return 0;
  const int32_t count = list.count;
  if (count <= 0) return 0;
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = name;
  return vdk::crt::BsearchHost(key.address(), list.names.get().address(),
                               static_cast<uint32_t>(count), 4, CompareEntries) != 0
             ? 1
             : 0;
}

void FreeLevelTextureNames() {
  vdk::guest::Enter<"FreeLevelTextureNames">();
  LevelTextureNameList& list = *kLevelTextureNames;
  if (list.names) {
    const vdk::GuestPtr<vdk::be_u32> names = list.names;
    const int32_t count = list.count;
    for (int32_t i = 0; i < count; ++i)
      vdk::crt::Free(names[i]);
    vdk::crt::Free(names.address());
    list.names = vdk::GuestPtr<vdk::be_u32>(0);
  }
  list.count = 0;
}

uint32_t MaterialFirstStageTest(vdk::GuestPtr<render::geometry::Material> material) {
  vdk::guest::Enter<"MaterialFirstStageTest">();
  const render::geometry::MaterialStage& stage = material->stages[0];
  if (stage.blend_mode != 1) return 1;
  if (material->stage_count > 1u) return 1;
  if (!stage.texture) return 0;
  return (stage.texture->flags & render::resources::kTextureFlagMaterialTest) != 0 ? 1 : 0;
}

}  // namespace tavo::engine::transform::lighting
