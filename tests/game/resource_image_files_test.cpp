// File lists and the directory scan (one folder and recursive, by mask, the fixed names never
// listed), node removal, the file utilities, and the tree deletion, which touches only the drives
// the platform layer maps for writing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

// Each test plants entries under the host folder behind the guest drive "z:", hands guest path
// texts to the file functions, and then checks the outcome from one of two sides. Lists are
// checked in guest memory by ListNames, which also verifies the links, while deletions are checked
// on the host tree. List blocks come from the recorded allocator double, so the tests that build
// lists free them and then expect no live block.
class FileListTest : public CodecTest {
 protected:
  // The names of a list, walked at the records' literal offsets (head +0, node next +0, name +12),
  // checking each node's back link (+4), owner (+8) and the count (+8 of the list).
  std::vector<std::string> ListNames(uint32_t list) const {
    std::vector<std::string> names;
    uint32_t previous = 0;
    // A zero next link ends the walk. An empty list has a zero head, so the loop is skipped and
    // the tail and count below must be 0 too.
    for (uint32_t node = ReadU32(list); node != 0; node = ReadU32(node)) {
      EXPECT_EQ(ReadU32(node + 4), previous);
      EXPECT_EQ(ReadU32(node + 8), list);
      names.push_back(ReadString(ReadU32(node + 12)));
      previous = node;
    }
    EXPECT_EQ(ReadU32(list + 4), previous);
    EXPECT_EQ(ReadU32(list + 8), names.size());
    return names;
  }
  // The content is four bytes long, and the size check in FileUtilities relies on that.
  void Touch(std::string_view name) const { tree_.Write(HostName(name), "data"); }
  void Folder(std::string_view name) const {
    std::filesystem::create_directories(tree_ / HostName(name));
  }
  bool Exists(std::string_view name) const { return tree_.Exists(HostName(name)); }
};

using Names = std::vector<std::string>;

TEST_F(FileListTest, ListsFilesOrFoldersByMaskWithBareNames) {
  Touch("d/a.txt");
  Folder("d/b");
  // With the same pattern, 0x20 gives the file a.txt and 0x10 the folder b, so the last argument
  // picks the kind of entry.
  const uint32_t files = kListFiles(Str("z:\\d\\*"), 0x20);  // through the function table
  EXPECT_EQ(ListNames(files), Names({"a.txt"}));
  const uint32_t folders = ListFiles(Str("z:\\d\\*"), 0x10);
  EXPECT_EQ(ListNames(folders), Names({"b"}));
  // A folder that does not exist still gives a list block with a zero head, which has to be freed
  // like the others.
  const uint32_t none = ListFiles(Str("z:\\nowhere\\*"), 0x30);
  EXPECT_EQ(ReadU32(none), 0u);
  EXPECT_EQ(GetFileListCount(FileListPtr(none)), 0u);
  for (const uint32_t list : {files, folders, none})
    FreeFileList(FileListPtr(list));
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(FileListTest, RecursiveScanListsSubFoldersFirstByRelativeName) {
  Touch("D/X.TGA");
  Touch("D/Y.BMP");
  Touch("D/S/Z.TGA");
  Touch("D/S/T/W.TGA");
  const uint32_t recursive = ListFilesRecursive(Str("z:\\D\\*.TGA"), 0x20);
  // The deepest folder comes first and the scanned folder's own files last. S and T are entered
  // although their names do not match *.TGA; the mask only filters what is listed.
  EXPECT_EQ(ListNames(recursive), Names({"S\\T\\W.TGA", "S\\Z.TGA", "X.TGA"}));
  const uint32_t flat = ListFiles(Str("z:\\D\\*.TGA"), 0x20);
  EXPECT_EQ(ListNames(flat), Names({"X.TGA"}));
  // Appending keeps the nodes already there and links the new one at the tail, so X.TGA stays the
  // head.
  AppendFilesRecursive(Str("z:\\D\\*.BMP"), 0x20, FileListPtr(flat));
  EXPECT_EQ(ListNames(flat), Names({"X.TGA", "Y.BMP"}));
  // A pattern without a folder part is refused: the list stays empty.
  const uint32_t refused = ListFilesRecursive(Str("*.TGA"), 0x20);
  EXPECT_EQ(ListNames(refused), Names{});
  for (const uint32_t list : {recursive, flat, refused})
    FreeFileList(FileListPtr(list));
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(FileListTest, RemovingNodesRelinksTheirNeighboursAndTheList) {
  Touch("r/1");
  Touch("r/2");
  Touch("r/3");
  const uint32_t list = ListFiles(Str("z:\\r\\*"), 0x20);
  // An assertion, because the removals below follow the list's links to real nodes.
  ASSERT_EQ(ListNames(list), Names({"1", "2", "3"}));
  kRemoveFileListNode(FileListNodePtr(ReadU32(list)));  // the head
  EXPECT_EQ(ListNames(list), Names({"2", "3"}));
  EXPECT_EQ(ReadU32(ReadU32(list) + 4), 0u);
  RemoveFileListNode(FileListNodePtr(ReadU32(list + 4)));  // the tail
  EXPECT_EQ(ListNames(list), Names({"2"}));
  EXPECT_EQ(ReadU32(ReadU32(list + 4)), 0u);
  RemoveFileListNode(FileListNodePtr(ReadU32(list)));  // the only node
  EXPECT_EQ(std::vector<uint32_t>({ReadU32(list), ReadU32(list + 4), ReadU32(list + 8)}),
            std::vector<uint32_t>({0, 0, 0}));
  // Each removal has already freed its node, so freeing the emptied list must add exactly one more
  // call.
  const size_t frees_before = frees_.size();
  FreeFileList(FileListPtr(list));
  EXPECT_EQ(frees_.size(), frees_before + 1);  // only the list block
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(FileListTest, FileUtilities) {
  Touch("u/five.bin");
  EXPECT_EQ(kFileExists(Str("z:\\u\\five.bin")), 1u);
  EXPECT_EQ(FileExists(Str("z:\\u\\none.bin")), 0u);
  EXPECT_EQ(GetFileSizeByName(Str("z:\\u\\five.bin")), 4u);
  // A missing file gives all ones, which keeps it distinct from an empty file of size 0.
  EXPECT_EQ(GetFileSizeByName(Str("z:\\u\\none.bin")), 0xFFFFFFFFu);
  const uint32_t a = Str("x/y/z");
  const uint32_t b = Str("plain");
  // Both texts are rewritten in place, so the results are read back at the same addresses; a text
  // without a slash stays as it was.
  EXPECT_EQ(ConvertSlashes(a, b), 1u);
  EXPECT_EQ(ReadString(a), "x\\y\\z");
  EXPECT_EQ(ReadString(b), "plain");
  EXPECT_EQ(DebugBreakReturnZero(), 0u);
}

TEST_F(FileListTest, DeletesFilesAndWholeFolderTrees) {
  Touch("t/one");
  Touch("t/two");
  Touch("t/sub/three");
  Touch("t/sub/deeper/four");
  EXPECT_EQ(DeletePathTree(Str("z:/t")), 1u);
  EXPECT_FALSE(Exists("t"));

  Touch("w/a.tmp");
  Touch("w/b.tmp");
  Touch("w/keep.txt");
  // A folder that matches the mask goes with its contents, although inner itself does not match.
  Touch("w/c.tmp/inner");
  EXPECT_EQ(ForwardDeletePathTree(Str("z:/w/*.tmp")), 1u);
  EXPECT_FALSE(Exists("w/a.tmp"));
  EXPECT_FALSE(Exists("w/b.tmp"));
  EXPECT_FALSE(Exists("w/c.tmp"));
  EXPECT_TRUE(Exists("w/keep.txt"));

  // A missing path also returns 1, so the result does not tell whether anything was deleted.
  EXPECT_EQ(DeletePathTree(Str("z:/missing")), 1u);
  EXPECT_TRUE(Exists("w/keep.txt"));
}

TEST_F(FileListTest, DeletionStaysInsideTheMappedWritableDrives) {
  tree_.Write("game/data/level.txt", "keep");
  tree_.Write("outside/victim.txt", "keep");
  std::filesystem::create_directories(tree_ / HostName("links"));
  // The link lies inside the writable drive but leads out of it. Both the link itself and a path
  // through it are tried below.
  std::filesystem::create_directory_symlink(tree_ / "outside", tree_ / HostName("links/out"));
  const std::string host_path = (tree_ / "outside").string();
  for (const std::string& path :
       {std::string("game:/data"), std::string("d:/data/level.txt"), std::string("z:/links/out"),
        std::string("z:/links/out/victim.txt"), host_path, std::string("z:/../outside"),
        std::string("z:/") + std::string(300, 'a') + "/*"}) {
    SCOPED_TRACE(path);
    // Refused paths return 1 as well, so the proof is in the two files checked after the loop.
    EXPECT_EQ(DeletePathTree(Str(path)), 1u);
  }
  EXPECT_TRUE(tree_.Exists("game/data/level.txt"));
  EXPECT_TRUE(tree_.Exists("outside/victim.txt"));
}

}  // namespace
}  // namespace tavo::resource::image::test
