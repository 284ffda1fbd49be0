// The names the generated console image and the generated data set share: the image's texts that
// name files and folders (written into the image by its writer at the addresses below), and the
// files the data set writer puts under the game data root (the folder `--game_data_root` names;
// the guest drives "game:" and "d:" both map to it). One home for every such name: the image
// writer, the data set writers and the tests read them from here.
//
// The tree under the game data root:
//   default.xex                      the console image
//   game.ini                         the start-up settings file (drive prefix + settings name)
//   data\gdt                         the game-data file (data kind 0: the fixed name)
//   data\<level>\<level>.snp         each level's snapshot (kind 1: the two-name format)
//   data\<level>\level.lvl           the level file of a level that has one (kind 2: the
//                                    one-name format)
//   data\<sector>\<sector>           each sector file (kinds 102 + n: the folder-name format),
//                                    <sector> = the sector-name format applied to n
//   data\<level>\<mesh/texture/script file names below>
//   shaders\vertex_shaders.cache     the renderer's shader caches (shader_caches.h)
//   shaders\pixel_shaders.cache
// Level folders are found by the boot's folder scan: the directories of data\ that hold
// <name>\<name>.snp, the snapshot every level has.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavo::test::game_data {

// An image text: its guest address, the bytes its place holds (terminator included) and its
// text. The writer places text and zero fill over the whole place.
struct ImageText {
  uint32_t address;
  uint32_t place_bytes;
  std::string_view text;

  constexpr bool Fits() const { return text.size() < place_bytes; }
};

// ---- Drives and roots ------------------------------------------------------------------------

// The 3-byte drive prefix the start-up settings file's name is put after.
inline constexpr ImageText kDrivePrefix{0x82874D04, 3, "d:"};
// The data root name the boot stores (the data-root path from then on); before it the data-root
// path is the program's default "game:". Both drives name the game data root.
inline constexpr ImageText kDataRootName{0x82005360, 4, "d:"};
inline constexpr std::string_view kDefaultDataRoot = "game:";
// The name the module initialisation builds the data path from: data root + "\" + this, so the
// data path (and every data folder the boot sets up after it) is "game:\data\".
inline constexpr ImageText kDataPathName{0x820054B0, 12, "data\\"};
inline constexpr std::string_view kDataPath = "game:\\data\\";
// The folder the data prefix is formed from (data path + this): empty, so the data prefix is the
// data path itself and the level folders are the data folder's directories.
inline constexpr ImageText kDataPrefixFolder{0x82005348, 16, ""};
inline constexpr std::string_view kDataPrefix = "game:\\data\\";
// The host folder (under the game data root) the data path names.
inline constexpr std::string_view kDataFolder = "data";
// The renderer's texture directory from its start-up on: the data path with the data folder
// itself as the sub-path and its closing separator dropped. A texture record's name follows it
// as it stands, so the name starts with the separator and the path below the data folder.
inline constexpr std::string_view kTextureDirectory = "game:\\data";
static_assert(kDataPath.size() == kTextureDirectory.size() + 1 &&
              kDataPath.starts_with(kTextureDirectory));

// ---- The start-up settings file --------------------------------------------------------------

// Its name after the drive prefix (GameMain's reads) and after the data-root path (the start-up
// value readers'): both give the host file game.ini at the game data root.
inline constexpr ImageText kSettingsFileName{0x820A6364, 16, "\\game.ini"};
inline constexpr ImageText kSettingsPathSuffix{0x82005450, 12, "\\game.ini"};
inline constexpr std::string_view kSettingsFile = "game.ini";
// The section of every start-up value; the same text is the sound data folder's name.
inline constexpr ImageText kSettingsSection{0x820052F4, 8, "sound"};
// Section header texts of the string reader and of the integer reader, and the integer format.
inline constexpr ImageText kStringSectionOpen{0x82874CF0, 4, "["};
inline constexpr ImageText kStringSectionClose{0x82874CF4, 4, "]"};
inline constexpr ImageText kIntSectionOpen{0x82874CF8, 4, "["};
inline constexpr ImageText kIntSectionClose{0x82874CFC, 4, "]"};
inline constexpr ImageText kIntFormat{0x82874D00, 4, "%d"};
// The keys. Renderer folders A and B default to the empty text (at 0x820A7432); the level
// settings A and B to 1 and -1.
inline constexpr ImageText kRendererFolderAKey{0x82005488, 16, "RenderFolderA"};
inline constexpr ImageText kRendererFolderBKey{0x82005478, 16, "RenderFolderB"};
inline constexpr ImageText kLevelSettingAKey{0x82005498, 16, "LevelSettingA"};
inline constexpr ImageText kLevelSettingBKey{0x820054A8, 8, "LevelB"};
// The values the settings file holds: the folders empty (as their default), the level settings
// at their defaults, written out so that the readers find them.
inline constexpr std::string_view kRendererFolderAValue = "";
inline constexpr std::string_view kRendererFolderBValue = "";
inline constexpr int32_t kLevelSettingAValue = 1;
inline constexpr int32_t kLevelSettingBValue = -1;

// ---- The boot's level folder scan ------------------------------------------------------------

// The first pattern (data prefix) lists the data folder's directories; the second (data prefix,
// second data root) is the fallback when none is found. The level-file path formats: (data
// prefix, folder, folder, extension) and (second data root, data prefix, folder, folder,
// extension).
inline constexpr ImageText kFolderPatternFirst{0x82005448, 8, "%s*"};
inline constexpr ImageText kFolderPatternSecond{0x82005430, 8, "%s%s*"};
inline constexpr ImageText kLevelFilePathFirst{0x8200543C, 12, "%s%s\\%s.%s"};
inline constexpr ImageText kLevelFilePathSecond{0x82005420, 16, "%s%s%s\\%s.%s"};
// The scan's "level file" is the snapshot: a level file proper is optional (see Level).
inline constexpr ImageText kLevelFileExtension{0x82005438, 4, "snp"};
// The second data root is a writable text that other code also uses (a script query clears its
// first byte): the image leaves it empty, so the fallback names the same folders as the first.
inline constexpr ImageText kSecondDataRoot{0x82875AE0, 16, ""};

// Texts of the image's file code the scan goes through: the C runtime's read mode (the level
// file's existence test opens it with that mode), the two fixed folder names a listing leaves
// out, and the empty text.
inline constexpr ImageText kReadMode{0x82005D78, 4, "rb"};
inline constexpr ImageText kCurrentFolderName{0x820103A0, 2, "."};
inline constexpr ImageText kParentFolderName{0x82012138, 3, ".."};
inline constexpr ImageText kEmptyText{0x820A7432, 1, ""};
// The image's number format: the level load names each sector's bank list with it (the sector
// number in decimal), and a script text's integer placeholder takes it.
inline constexpr ImageText kDecimalFormat{0x8200922C, 4, "%d"};

// ---- The level data loader's names (data kinds) ------------------------------------------------

// The loader's root: the default root and the data folder, "game:\data\" (its data-root switch
// stays off).
inline constexpr std::string_view kLevelDataRoot = "game:\\data\\";
// The name builder table (one code address per data kind, at 0x8283DDA8): kind 0 (the game
// data) the fixed name, kind 1 (the snapshot) the two-name format, kind 2 (the level file) the
// one-name format, kinds 102 to 201 (the sector files) the folder-name format. The builders have
// no address of their own: the game binds each at its kind's slot, and the image writer gives
// each slot a code address.
inline constexpr uint32_t kNameBuilderTable = 0x8283DDA8;
inline constexpr uint32_t kGameDataKind = 0;
inline constexpr uint32_t kSnapshotKind = 1;
inline constexpr uint32_t kLevelFileKind = 2;
enum class NameBuilder { kFixedName, kOneName, kTwoNames, kFolderName };
inline constexpr NameBuilder kGameDataBuilder = NameBuilder::kFixedName;
inline constexpr NameBuilder kSnapshotBuilder = NameBuilder::kTwoNames;
inline constexpr NameBuilder kLevelFileBuilder = NameBuilder::kOneName;
inline constexpr NameBuilder kSectorFileBuilder = NameBuilder::kFolderName;
inline constexpr uint32_t kFirstSectorKind = 102;
inline constexpr uint32_t kLastSectorKind = 201;
// The fixed name (4 bytes copied), the one-name and two-name formats, the folder-name format
// (the image's shared "folder\name" join) and the suffix the loader appends under launch option
// bit 1 (not used by the run).
inline constexpr ImageText kGameDataName{0x82016434, 4, "gdt"};
inline constexpr ImageText kOneNameFormat{0x82016438, 32, "%s\\level.lvl"};
inline constexpr ImageText kTwoNameFormat{0x82016458, 40, "%s\\%s.snp"};
inline constexpr ImageText kFolderNameFormat{0x82010240, 8, "%s\\%s"};
inline constexpr ImageText kDataFileSuffix{0x82016480, 8, "_alt"};
// The bank the level load commits its first bank list to (the level-data set's bank): eight
// characters, the eighth replaced by the set's digit (1 or 2), so "dataset1" or "dataset2".
inline constexpr ImageText kDataSetBankName{0x820165A4, 9, "dataset0"};
// The image's one-name format: the folder scan's bare entry names, and the level option's scan of
// the start level name.
inline constexpr ImageText kNameFormat{0x8200545C, 28, "%s"};
// The host path (under the game data root) of the game-data file.
inline constexpr std::string_view kGameDataFile = "data/gdt";
// The sector-name format: the name of sector n's file, from n.
inline constexpr std::string_view kSectorNameFormat = "sector%u";

// ---- The levels --------------------------------------------------------------------------------

inline constexpr uint32_t kLevelCount = 2;
// Level names are at most 29 characters (the state block's 30-byte name fields), lower case (the
// loader lower-cases data names).
struct Level {
  std::string_view name;        // the level name, also its folder under data\ .
  std::string_view mesh_file;   // file names inside the level folder (the data set's part 2)
  std::string_view texture_file;
  std::string_view script_file;
  uint32_t clear_colour;        // 0x00RRGGBB: the colour the level's frames clear to
  std::array<uint32_t, 2> sectors;  // the numbers of the level's two sector files
  // With a level file: the load finds it, which enables the second memory phase for the level
  // (its snapshot then asks for the object channel pair). The level's unload clears the phase
  // again, so the next load is a plain one either way.
  bool has_level_file;
};
inline constexpr std::array<Level, kLevelCount> kLevels = {{
    {"meadow", "meadow.msh", "meadow.dds", "meadow.txt", 0x00306090, {5, 6}, false},
    {"summit", "summit.msh", "summit.dds", "summit.txt", 0x00904030, {7, 8}, true},
}};
// Level 1 is the start level (the launch string's level option names it); level 2 the next one.
inline constexpr const Level& kStartLevel = kLevels[0];
inline constexpr const Level& kNextLevel = kLevels[1];
// The level option (7 characters, at 0x82005394) and the launch line naming the start level.
inline constexpr ImageText kLevelOption{0x82005394, 8, "-level "};
inline constexpr std::string_view kLaunchLine = "default.xex -level meadow";

// The third level, run on its own: its launch line names it as the start level, its script
// quits on control 0's press once its sector is shown (third_level_sectors.h). Its meshes and textures are several (third_level.h), so the mesh and
// texture file fields are empty; it is not in the world table of the two-level run.
inline constexpr Level kThirdLevel = {"quarry", "", "", "quarry.txt", 0x00507060, {9, 10}, true};
inline constexpr std::string_view kThirdLevelLaunchLine = "default.xex -level quarry";

// The title level: the start level the game data names, loaded when the launch line names no
// level (title_level.h). Its name is the image's reference level and the front end's menu levels.
inline constexpr Level kTitleLevel = {"menu", "", "", "menu.txt", 0x00203040, {11, 12}, false};

// Every image text fits its place.
inline constexpr ImageText kAllImageTexts[] = {
    kDrivePrefix,         kDataRootName,        kDataPathName,        kDataPrefixFolder,
    kSettingsFileName,    kSettingsPathSuffix,  kSettingsSection,     kStringSectionOpen,
    kStringSectionClose,  kIntSectionOpen,      kIntSectionClose,     kIntFormat,
    kRendererFolderAKey,  kRendererFolderBKey,  kLevelSettingAKey,    kLevelSettingBKey,
    kFolderPatternFirst,  kFolderPatternSecond, kLevelFilePathFirst,  kLevelFilePathSecond,
    kLevelFileExtension,  kSecondDataRoot,      kGameDataName,        kOneNameFormat,
    kTwoNameFormat,       kFolderNameFormat,    kDataFileSuffix,      kLevelOption,
    kNameFormat,          kReadMode,            kCurrentFolderName,   kParentFolderName,
    kEmptyText,           kDecimalFormat,       kDataSetBankName,
};
constexpr bool AllImageTextsFit() {
  for (const ImageText& t : kAllImageTexts) {
    if (!t.Fits()) return false;
  }
  return true;
}
static_assert(AllImageTextsFit());
static_assert(kLevelOption.text.size() == 7);

}  // namespace tavo::test::game_data
