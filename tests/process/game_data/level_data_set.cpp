#include "game_data/level_data_set.h"

#include <cstdio>
#include <vector>

#include "game_data/asset_files.h"
#include "game_data/asset_script.h"
#include "game_data/asset_texture.h"
#include "game_data/frontend_text.h"
#include "game_data/pad_controls.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string KeyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  line += kLineEnd;
  return line;
}

bool WriteFile(const std::filesystem::path& root, const std::string& relative,
               const std::vector<uint8_t>& content, std::string* error) {
  if (WriteAssetFile(root / relative, content)) return true;
  if (error != nullptr) *error = "cannot write " + (root / relative).string();
  return false;
}

std::string Formatted(std::string_view format, std::string_view a, std::string_view b) {
  // The formats here hold only %s conversions: one or two names.
  std::string out;
  const std::string_view args[2] = {a, b};
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next < 2) {
      out += args[next++];
      ++i;
    } else if (format[i] == '\\') {
      out += '/';
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

std::string SettingsFileText() {
  std::string text;
  text += std::string(kStringSectionOpen.text) + std::string(kSettingsSection.text) +
          std::string(kStringSectionClose.text) + std::string(kLineEnd);
  text += KeyLine(kRendererFolderAKey.text, kRendererFolderAValue);
  text += KeyLine(kRendererFolderBKey.text, kRendererFolderBValue);
  text += KeyLine(kLevelSettingAKey.text, std::to_string(kLevelSettingAValue));
  text += KeyLine(kLevelSettingBKey.text, std::to_string(kLevelSettingBValue));
  return text;
}

Bytes GameDataFile() {
  GameDataOptions o;
  o.long_names = kLevelCount;
  o.short_names = 0;
  o.allocations = 0;
  o.objects = 0;
  o.words = 0;
  o.sound_entries = 0;
  o.built_for = kGameDataBase;
  // No object-data slot: sector 0's tables keep the limits the boot set before the load.
  o.next_cursor = false;
  o.marked = false;
  for (const Level& level : kLevels) o.level_names.emplace_back(level.name);
  o.start_level = kTitleLevel.name;
  // The font (frontend_text.h): one record in the first font table, none in the second, and its
  // page's texture record, listed for the renderer's texture load.
  o.fonts = GameDataOptions::Fonts{{BuildFontRecord()}, {}, {0}};
  o.allocation_entries = {{0, kFontPageChannel}};
  // After the stream (at the same length whatever the addresses): the page's texture record,
  // 16-aligned, then the text tables the text store record names.
  const size_t stream = BuildGameData(o).bytes.size();
  const size_t record_at = (stream + 15) & ~size_t{15};
  const uint32_t record = kGameDataBase + static_cast<uint32_t>(record_at);
  const TextStoreData text =
      BuildTextStore(kGameDataBase + static_cast<uint32_t>(record_at + kFontPageRecordBytes));
  o.text_store = text.record;
  o.fonts->textures = {record};
  o.allocation_entries = {{record, kFontPageChannel}};
  Bytes b = BuildGameData(o).bytes;
  b.Fill(record_at - b.size(), 0);
  for (const uint8_t byte : BuildFontPageRecord()) b.U8(byte);
  for (const uint8_t byte : text.tables) b.U8(byte);
  return b;
}

namespace {

// The level's objects, after the snapshot's own records: the global root node, the script image
// (built for its place in the snapshot block), the object that runs the script (its game
// object's word +12 the script slot) and the viewer (its object state bound to view slot 0), both
// under the global root node.
void AppendLevelObjects(Snapshot& s, uint32_t level_index) {
  Bytes& b = s.bytes;
  // The global root node at its fixed place: a grouping node, identity transforms.
  s.global_root = AppendGlobalRoot(b, kSnapshotBase);
  s.script = b.size();
  const std::string next = level_index + 1 < kLevelCount
                               ? std::string(kLevels[level_index + 1].name)
                               : std::string();
  // The start level pauses on the pad's Start (the front end's run saves there), records itself
  // visited and sets its saved variable on the pad's B, and awards its achievement on the press
  // that leaves it.
  const bool start = level_index == 0;
  const ScriptAsset script =
      BuildLevelScript(level_index + 1, kSnapshotBase + s.script, next, kPadAControl,
                       start ? kPadStartControl : 0, 0, 0, start ? kFirstLevelAchievement : 0,
                       start ? kFirstLevelVariableValue : 0);
  for (const uint8_t byte : script.image) b.U8(byte);
  s.script_object = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, script.script_slot, false});
  s.viewer = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, 0, true});
  LinkChildren(b, kSnapshotBase, s.global_root, {s.script_object.node, s.viewer.node});
  // The level's volume under the level scene root: the viewer is filed in it, and its light
  // gives the level's clear colour.
  const uint32_t root = kSnapshotBase + static_cast<uint32_t>(s.root_node);
  const VolumeRecords volume =
      AppendLevelVolume(b, kSnapshotBase, root, kLevels[level_index].clear_colour);
  s.volume_node = volume.node;
  LinkChildren(b, kSnapshotBase, s.root_node, {volume.node});
  // The level's mesh under its volume: the level load lists it for the renderer, the view draw
  // draws it with the volume's subtree.
  const MeshRecords mesh = AppendLevelMesh(b, kSnapshotBase, volume.node, level_index + 1);
  s.mesh_node = mesh.node;
  s.mesh = mesh.mesh;
  LinkChildren(b, kSnapshotBase, volume.node, {mesh.node});
}

}  // namespace

Snapshot LevelSnapshot(uint32_t level_index) {
  SnapshotOptions o;
  o.base = kSnapshotBase;
  o.level_file_present = kLevels[level_index].has_level_file;
  // A level file enables the second memory phase, whose channel pair the snapshot asks for.
  o.object_channels = kLevels[level_index].has_level_file;
  o.allocations_from = 1024;
  o.saved_transforms = 0;
  o.marked = false;
  o.level_index = static_cast<uint8_t>(level_index);
  o.root_node = true;
  o.view_slot_table = true;
  Snapshot s = BuildSnapshot(o);
  AppendLevelObjects(s, level_index);
  return s;
}

uint32_t LevelRootNode(uint32_t level_index) {
  return kSnapshotBase + static_cast<uint32_t>(LevelSnapshot(level_index).root_node);
}

uint32_t LevelViewSlotTable(uint32_t level_index) {
  return kSnapshotBase + static_cast<uint32_t>(LevelSnapshot(level_index).view_slots);
}

Bytes LevelFile(uint32_t level_index) {
  return BuildLevelFile({LevelViewSlotTable(level_index), LevelRootNode(level_index)});
}

Bytes SectorFile(uint32_t sector) {
  return BuildSectorFile({SectorFileBase(sector), sector, 1});
}

std::string SnapshotPath(const Level& level) {
  return std::string(kDataFolder) + "/" + Formatted(kTwoNameFormat.text, level.name, level.name);
}

std::string LevelFilePath(const Level& level) {
  return std::string(kDataFolder) + "/" + Formatted(kOneNameFormat.text, level.name, {});
}

std::string SectorName(uint32_t sector) {
  char name[32];
  std::snprintf(name, sizeof(name), std::string(kSectorNameFormat).c_str(), sector);
  return name;
}

std::string SectorFilePath(uint32_t sector) {
  const std::string name = SectorName(sector);
  return std::string(kDataFolder) + "/" + Formatted(kFolderNameFormat.text, name, name);
}

bool WriteLevelDataSet(const std::filesystem::path& root, std::string* error) {
  const std::string settings = SettingsFileText();
  if (!WriteFile(root, std::string(kSettingsFile), {settings.begin(), settings.end()}, error))
    return false;
  if (!WriteFile(root, std::string(kGameDataFile), GameDataFile().data(), error)) return false;
  const TextureAsset font_page = BuildTextureAsset(TextureFileKind::kArgb, kFontPageWidth,
                                                   kFontPageHeight, 0, kFontPageTexel);
  if (!WriteFile(root, std::string(kFontPageFile), font_page.file, error)) return false;
  for (uint32_t i = 0; i < kLevelCount; ++i) {
    const Level& level = kLevels[i];
    if (level.has_level_file &&
        !WriteFile(root, LevelFilePath(level), LevelFile(i).data(), error)) {
      return false;
    }
    if (!WriteFile(root, SnapshotPath(level), LevelSnapshot(i).bytes.data(), error)) return false;
    for (const uint32_t sector : level.sectors) {
      if (!WriteFile(root, SectorFilePath(sector), SectorFile(sector).data(), error)) return false;
    }
  }
  return true;
}

}  // namespace tavo::test::game_data
