// The path mapper: drive prefixes, case-insensitive resolution and every way a guest path could
// leave its root.
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <vdkruntime/files/path_mapper.h>

#include "files_temp_tree.h"

namespace {

namespace fs = std::filesystem;
using vdk::files::Intent;
using vdk::files::PathMapper;

// Checks how guest paths become host paths, against a real temporary tree full of links. SetUp
// builds folders inside and beside the served roots, then links that stay inside, lead out, dangle
// or loop. A table of paths goes through one mapper and compares the status and, on success, the
// resolved host path. The mount tests below build their own tree and mapper, because they vary the
// roots or the set of drives.
class PathMapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("game/Data/Levels.txt", "levels");
    tree_.Write("game/Data/Sub/Deep.bin", "deep");
    tree_.Write("outside/secret.txt", "secret");
    // A relative target counts from the folder holding the link: from game/Data, ../../outside is
    // the folder beside game, so this link leaves the root.
    fs::create_directory_symlink("../../outside", tree_ / "game/Data/escape");
    fs::create_directory_symlink("Data", tree_ / "game/link_in");
    fs::create_symlink(tree_ / "outside/secret.txt", tree_ / "game/abs_escape.txt");
    // The links below are created in cache/utility, so the drive has to be mounted first to be
    // sure that folder exists.
    ASSERT_EQ(mapper_.MountUtilityDrive(), vdk::files::kStatusSuccess);
    fs::create_symlink("../../outside/planted.txt", tree_ / "cache/utility/dangling");
    fs::create_symlink("inner.txt", tree_ / "cache/utility/dangling_in");
    // Dangling links whose targets would be made outside the root, directly or through a link.
    fs::create_symlink("../outside/absent", tree_ / "game/dangle_out");
    // Leaves in two steps: Data/escape leads to outside, where absent does not exist. Looking only
    // at the text of the target would place it inside game.
    fs::create_symlink("Data/escape/absent", tree_ / "game/dangle_via_escape");
    // An absolute target is fine as long as it ends inside the root, unlike abs_escape.txt above.
    fs::create_symlink(tree_ / "game/Data/Sub", tree_ / "game/abs_in");
    fs::create_symlink("loop_b", tree_ / "game/loop_a");
    fs::create_symlink("loop_a", tree_ / "game/loop_b");
    // Read as plain text, escape/../Sub is game/Data/Sub, inside the root. Followed link by link,
    // escape leads to outside, and ".." from there is the tree's top folder, which is outside the
    // root.
    fs::create_symlink("escape/../Sub", tree_ / "game/Data/up_after_escape");
  }

  // The host path relative to the tree's top folder (canonical form).
  std::string Relative(const fs::path& host) const {
    // The mapper returns resolved paths, so the top folder is resolved too, or a link in the
    // temporary folder's own path would spoil the comparison. The relative step works on text
    // alone and so also serves files that do not exist.
    return host.lexically_relative(fs::canonical(tree_.top())).generic_string();
  }

  // Must stay declared before mapper_, whose initializer calls tree_.Roots().
  tavo::test::TempTree tree_;
  PathMapper mapper_{tree_.Roots()};
};

struct MapCase {
  // A view with its own length, since one row holds a zero byte. Built from a plain literal it
  // would end at game:\Data, a valid path, so that row passes the length 13.
  std::string_view guest;
  Intent intent;
  uint32_t status;
  std::string_view host;  // relative to the tree's top folder, when mapped
};

TEST_F(PathMapperTest, MapsOrRefusesEachPath) {
  using namespace vdk::files;
  // Rows show which refusal wins. A ".." is an invalid name even where following it would stay on
  // the drive, and is never resolved. A path without a served drive is not found, while a link
  // that leads out is denied. Writing under game: is denied even when the file does not exist. A
  // dangling link that stays inside maps to the link's own path, as dangling_in does, whereas a
  // link to something that exists maps to its target.
  const MapCase cases[] = {
      // Drive prefixes and case-insensitive resolution.
      {"game:\\data\\levels.TXT", Intent::kRead, kStatusSuccess, "game/Data/Levels.txt"},
      {"GAME:\\DATA\\LEVELS.TXT", Intent::kRead, kStatusSuccess, "game/Data/Levels.txt"},
      {"d:\\Data\\Levels.txt", Intent::kRead, kStatusSuccess, "game/Data/Levels.txt"},
      {"D:/data/sub/deep.bin", Intent::kRead, kStatusSuccess, "game/Data/Sub/Deep.bin"},
      {"\\??\\game:\\Data\\Levels.txt", Intent::kRead, kStatusSuccess, "game/Data/Levels.txt"},
      {"game:\\.\\data\\.\\levels.txt", Intent::kRead, kStatusSuccess, "game/Data/Levels.txt"},
      {"game:\\data\\", Intent::kRead, kStatusSuccess, "game/Data"},
      {"game:\\", Intent::kRead, kStatusSuccess, "game"},
      {"game:", Intent::kRead, kStatusSuccess, "game"},
      // Missing entries keep the given spelling from the first missing component on.
      {"game:\\DATA\\New.txt", Intent::kRead, kStatusSuccess, "game/Data/New.txt"},
      {"game:\\NoDir\\Sub\\X.txt", Intent::kRead, kStatusSuccess, "game/NoDir/Sub/X.txt"},
      // A link that stays inside the root is followed.
      {"game:\\LINK_IN\\levels.txt", Intent::kRead, kStatusSuccess, "game/Data/Levels.txt"},
      // The utility drive under the cache root, writable, under both names.
      {"z:\\copy\\a.bin", Intent::kWrite, kStatusSuccess, "cache/utility/copy/a.bin"},
      {"Cache:\\a.bin", Intent::kWrite, kStatusSuccess, "cache/utility/a.bin"},
      {"z:\\dangling_in", Intent::kWrite, kStatusSuccess, "cache/utility/dangling_in"},
      {"z:\\dangling_in\\x", Intent::kWrite, kStatusSuccess, "cache/utility/dangling_in/x"},
      {"game:\\ABS_IN\\deep.bin", Intent::kRead, kStatusSuccess, "game/Data/Sub/Deep.bin"},
      // Names the console refuses.
      {"", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\..\\outside\\secret.txt", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\data\\..\\..\\outside", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"z:\\..", Intent::kWrite, kStatusObjectNameInvalid, ""},
      {"game:\\data\\\\levels.txt", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\\\", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\data\\lev*.txt", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\data\\lev?ls.txt", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\da:ta", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\a|b", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:\\a\tb", Intent::kRead, kStatusObjectNameInvalid, ""},
      {"game:data\\levels.txt", Intent::kRead, kStatusObjectNameInvalid, ""},
      {std::string_view("game:\\Data\0\\x", 13), Intent::kRead, kStatusObjectNameInvalid, ""},
      // No drive, or one the mapper does not serve.
      {"/etc/passwd", Intent::kRead, kStatusObjectPathNotFound, ""},
      {"\\etc\\passwd", Intent::kRead, kStatusObjectPathNotFound, ""},
      {"data\\levels.txt", Intent::kRead, kStatusObjectPathNotFound, ""},
      {":\\data", Intent::kRead, kStatusObjectPathNotFound, ""},
      {"c:\\windows\\win.ini", Intent::kRead, kStatusObjectPathNotFound, ""},
      {"q:\\x", Intent::kRead, kStatusObjectPathNotFound, ""},
      {"update:\\x", Intent::kRead, kStatusObjectPathNotFound, ""},  // no update root
      {"/tmp:\\x", Intent::kRead, kStatusObjectPathNotFound, ""},
      // Links out of the root.
      {"game:\\data\\escape\\secret.txt", Intent::kRead, kStatusAccessDenied, ""},
      {"game:\\DATA\\ESCAPE", Intent::kRead, kStatusAccessDenied, ""},
      {"game:\\abs_escape.txt", Intent::kRead, kStatusAccessDenied, ""},
      {"z:\\dangling", Intent::kWrite, kStatusAccessDenied, ""},
      {"z:\\dangling", Intent::kRead, kStatusAccessDenied, ""},
      // Every component resolves inside the root, dangling links in the middle included.
      {"d:/dangle_out\\t", Intent::kRead, kStatusAccessDenied, ""},
      {"d:/dangle_out", Intent::kRead, kStatusAccessDenied, ""},
      {"game:\\dangle_via_escape\\x\\y", Intent::kRead, kStatusAccessDenied, ""},
      {"z:\\dangling\\x", Intent::kWrite, kStatusAccessDenied, ""},
      {"game:\\loop_a\\x", Intent::kRead, kStatusAccessDenied, ""},
      // ".." in a link's target applies to where the link before it led (outside/..).
      {"game:\\data\\up_after_escape", Intent::kRead, kStatusAccessDenied, ""},
      // The game data root is read-only.
      {"game:\\data\\levels.txt", Intent::kWrite, kStatusAccessDenied, ""},
      {"d:\\new.txt", Intent::kWrite, kStatusAccessDenied, ""},
      {"game:\\", Intent::kWrite, kStatusAccessDenied, ""},
  };
  for (const MapCase& c : cases) {
    const vdk::files::MapResult result = mapper_.Map(c.guest, c.intent);
    EXPECT_EQ(result.status, c.status) << c.guest;
    // Hosts are compared only where a path was expected and returned, so a wrongly refused row
    // fails once, on its status.
    if (c.status == kStatusSuccess && result.ok()) {
      EXPECT_EQ(Relative(result.path.host), c.host) << c.guest;
    }
  }
}

TEST_F(PathMapperTest, ReportsTheDriveAndWhetherThePathIsItsRoot) {
  // The drive is reported in lower case and without the colon, whatever the guest wrote.
  const auto root = mapper_.Map("GAME:\\", Intent::kRead);
  ASSERT_TRUE(root.ok());
  EXPECT_TRUE(root.path.is_root);
  EXPECT_TRUE(root.path.read_only);
  EXPECT_EQ(root.path.drive, "game");

  const auto file = mapper_.Map("Z:\\a.bin", Intent::kWrite);
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE(file.path.is_root);
  EXPECT_FALSE(file.path.read_only);
  // The name the guest used is kept, in lower case, although z: and cache: share the root
  // cache/utility.
  EXPECT_EQ(file.path.drive, "z");
  EXPECT_EQ(Relative(file.path.root), "cache/utility");
}

TEST_F(PathMapperTest, PrefersTheExactSpellingAmongNamesDifferingInCase) {
  // These pairs need a host file system that tells case apart; elsewhere each pair would be a
  // single file.
  tree_.Write("game/Data/mixed.txt", "lower");
  tree_.Write("game/Data/MIXED.txt", "upper");
  tree_.Write("game/Data/Other.TXT", "x");
  // Byte order decides between this name and Other.TXT: they differ first at the second character,
  // and 'T' (0x54) sorts before 't' (0x74), so OTHER.txt is the smallest.
  tree_.Write("game/Data/OTHER.txt", "y");

  EXPECT_EQ(Relative(mapper_.Map("game:\\data\\MIXED.txt", Intent::kRead).path.host),
            "game/Data/MIXED.txt");
  EXPECT_EQ(Relative(mapper_.Map("game:\\data\\mixed.txt", Intent::kRead).path.host),
            "game/Data/mixed.txt");
  // Neither spelling given: the smallest name, so every run picks the same file.
  EXPECT_EQ(Relative(mapper_.Map("game:\\data\\other.txt", Intent::kRead).path.host),
            "game/Data/OTHER.txt");
}

TEST(PathMapperMountTest, TheUtilityDriveExistsOnlyOnceMounted) {
  tavo::test::TempTree tree;
  PathMapper mapper(tree.Roots());
  EXPECT_FALSE(mapper.utility_drive_mounted());
  // Before the mount, z: is treated like an unknown drive: the path is not found, rather than
  // denied.
  EXPECT_EQ(mapper.Map("z:\\a", Intent::kWrite).status, vdk::files::kStatusObjectPathNotFound);
  EXPECT_EQ(mapper.Map("cache:\\a", Intent::kRead).status, vdk::files::kStatusObjectPathNotFound);

  ASSERT_EQ(mapper.MountUtilityDrive(), vdk::files::kStatusSuccess);
  EXPECT_TRUE(mapper.utility_drive_mounted());
  EXPECT_TRUE(fs::is_directory(tree / "cache/utility"));
  EXPECT_EQ(mapper.MountUtilityDrive(), vdk::files::kStatusSuccess);  // again: no change
  EXPECT_EQ(mapper.Map("z:\\a", Intent::kWrite).path.host,
            mapper.Map("CACHE:\\a", Intent::kWrite).path.host);
}

TEST(PathMapperMountTest, NoCacheRootMeansNoUtilityDrive) {
  tavo::test::TempTree tree;
  vdk::files::DataRoots roots = tree.Roots();
  roots.cache.clear();
  PathMapper mapper(roots);
  // Any status but success will do here; what matters is that the drive stays absent afterwards.
  EXPECT_NE(mapper.MountUtilityDrive(), vdk::files::kStatusSuccess);
  EXPECT_EQ(mapper.Map("z:\\a", Intent::kWrite).status, vdk::files::kStatusObjectPathNotFound);
}

TEST(PathMapperMountTest, UnconfiguredGameRootServesNoGameDrive) {
  // Empty roots are a valid way to build a mapper. The game drive is then simply missing, instead
  // of resolving against an empty host path.
  PathMapper mapper(vdk::files::DataRoots{});
  EXPECT_EQ(mapper.Map("game:\\default.xex", Intent::kRead).status,
            vdk::files::kStatusObjectPathNotFound);
}

TEST(PathMapperMountTest, ContentRootsMountByNameAndUnmount) {
  tavo::test::TempTree tree;
  PathMapper mapper(tree.Roots());
  const fs::path save_root = tree / "user/content/save";
  ASSERT_EQ(mapper.MountContent("Save", save_root, false), vdk::files::kStatusSuccess);
  // Nothing in the test made this folder, so mounting has to create it.
  EXPECT_TRUE(fs::is_directory(save_root));
  // Drive names are compared without regard to case, so "save" collides with the "Save" already
  // mounted, even for the same folder.
  EXPECT_EQ(mapper.MountContent("save", save_root, false), vdk::files::kStatusObjectNameCollision);

  const auto mapped = mapper.Map("SAVE:\\slot1", Intent::kWrite);
  ASSERT_TRUE(mapped.ok());
  // Only the root is made canonical: slot1 does not exist, and fs::canonical fails on a missing
  // path.
  EXPECT_EQ(mapped.path.host, fs::canonical(save_root) / "slot1");
  EXPECT_EQ(mapper.Map("save:\\..\\x", Intent::kRead).status, vdk::files::kStatusObjectNameInvalid);

  EXPECT_TRUE(mapper.UnmountContent("SAVE"));
  // The first call removed the drive, so the second finds nothing and returns false. Both
  // spellings name the same drive.
  EXPECT_FALSE(mapper.UnmountContent("save"));
  EXPECT_EQ(mapper.Map("save:\\slot1", Intent::kRead).status,
            vdk::files::kStatusObjectPathNotFound);
}

TEST(PathMapperMountTest, ContentCannotTakeABuiltInNameOrBadName) {
  tavo::test::TempTree tree;
  PathMapper mapper(tree.Roots());
  // "update" is reserved although this tree has no update root and update: paths are not found.
  // Without that, content could pose as the update drive.
  for (std::string_view name : {"game", "D", "z", "cache", "update"}) {
    EXPECT_EQ(mapper.MountContent(name, tree / "user/x", false),
              vdk::files::kStatusObjectNameCollision)
        << name;
  }
  // An empty name or one with a separator could never be matched as a drive prefix, so it is an
  // invalid name and not a collision.
  EXPECT_EQ(mapper.MountContent("", tree / "user/x", false), vdk::files::kStatusObjectNameInvalid);
  EXPECT_EQ(mapper.MountContent("a\\b", tree / "user/x", false),
            vdk::files::kStatusObjectNameInvalid);
  // Unmounting never removes a built-in drive.
  EXPECT_FALSE(mapper.UnmountContent("game"));
  EXPECT_TRUE(mapper.Map("game:\\", Intent::kRead).ok());
}

TEST(PathMapperMountTest, ARootThatIsALinkStillConfinesPaths) {
  tavo::test::TempTree tree;
  tree.Write("game/a.txt", "a");
  fs::create_directory_symlink(tree / "game", tree / "game_link");
  vdk::files::DataRoots roots = tree.Roots();
  // The root itself is a link here. Resolved files lie under the real game folder, so the mapper
  // has to compare them with the resolved root; against game_link each of them would look like an
  // escape.
  roots.game_data = tree / "game_link";
  PathMapper mapper(roots);
  const auto mapped = mapper.Map("game:\\A.TXT", Intent::kRead);
  ASSERT_TRUE(mapped.ok());
  EXPECT_EQ(mapped.path.host, fs::canonical(tree / "game/a.txt"));
}

}  // namespace
