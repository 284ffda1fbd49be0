// Opening and creating files: dispositions, read-only drives, refused paths, share modes, and
// the kernel export through its register-convention adapter.
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;
using vdk::be_u32;
using vdk::GuestPtr;
// Each test puts files into a host tree, reaches them by guest path and checks the handle, the
// last error and then the tree itself, so a refused call is also shown to have changed nothing.
// Paths on z: lead to cache/utility in that tree, and game: and d: both lead to game. The last
// error belongs to the latest call, so it is read before another file call is made. The two Nt
// tests build their argument structures in guest memory field by field and check a returned status
// instead.
constexpr uint32_t kInvalid = vdk::kernel::kInvalidHandleValue;

struct DispositionCase {
  uint32_t disposition;
  bool exists;
  bool opens;
  // Checked for successful opens too: kOpenAlways on an existing file gives a handle and still
  // reports kErrorAlreadyExists.
  uint32_t error;
  // An empty string means the file exists with no content, which differs from null.
  const char* content_after;  // null: no file afterwards
};

TEST_F(FilesTest, DispositionsCreateOpenOrTruncateAsTheConsoleDoes) {
  const DispositionCase cases[] = {
      {kCreateNew, true, false, kErrorFileExists, "old"},
      {kCreateNew, false, true, kErrorSuccess, ""},
      {kOpenExisting, true, true, kErrorSuccess, "old"},
      {kOpenExisting, false, false, kErrorFileNotFound, nullptr},
      {kOpenAlways, true, true, kErrorAlreadyExists, "old"},
      {kOpenAlways, false, true, kErrorSuccess, ""},
      {kCreateAlways, true, true, kErrorAlreadyExists, ""},
      {kCreateAlways, false, true, kErrorSuccess, ""},
      {kTruncateExisting, true, true, kErrorSuccess, ""},
      {kTruncateExisting, false, false, kErrorFileNotFound, nullptr},
  };
  int index = 0;
  for (const DispositionCase& c : cases) {
    // Each case has its own file, f0.bin, f1.bin and so on, so what one disposition leaves behind
    // cannot decide the next.
    const std::string name = "f" + std::to_string(index++) + ".bin";
    if (c.exists) tree_.Write("cache/utility/" + name, "old");
    const uint32_t handle = Open("z:\\" + name, kGenericRead | kGenericWrite, c.disposition);
    // Taken before the checks and Close, which could replace it.
    const uint32_t error = LastError();
    EXPECT_EQ(handle != kInvalid, c.opens) << c.disposition << " exists " << c.exists;
    EXPECT_EQ(error, c.error) << c.disposition << " exists " << c.exists;
    if (handle != kInvalid) Close(handle);
    if (c.content_after == nullptr) {
      EXPECT_FALSE(tree_.Exists("cache/utility/" + name)) << c.disposition;
    } else {
      EXPECT_EQ(tree_.Read("cache/utility/" + name), c.content_after) << c.disposition;
    }
  }
}

TEST_F(FilesTest, NothingIsWrittenIntoTheGameDataRoot) {
  tree_.Write("game/data/a.txt", "keep");
  // Read access alone does not help, because these dispositions may create or empty a file. The
  // drive is refused before the file is looked up: truncating the absent new.txt gives access
  // denied here, where z: would give file not found.
  for (uint32_t disposition : {kCreateNew, kCreateAlways, kOpenAlways, kTruncateExisting}) {
    EXPECT_EQ(Open("game:\\data\\new.txt", kGenericRead, disposition), kInvalid) << disposition;
    EXPECT_EQ(LastError(), kErrorAccessDenied) << disposition;
  }
  // The reverse case: the disposition changes nothing, but write access is asked for.
  EXPECT_EQ(Open("d:\\data\\a.txt", kGenericWrite, kOpenExisting), kInvalid);
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  EXPECT_EQ(DeleteFileA(Str("game:\\data\\a.txt")), 0u);
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  EXPECT_EQ(CreateDirectoryA(Str("game:\\newdir"), 0), 0u);
  EXPECT_EQ(MoveFileA(Str("game:\\data\\a.txt"), Str("game:\\data\\b.txt")), 0u);
  EXPECT_FALSE(tree_.Exists("game/data/new.txt"));
  EXPECT_FALSE(tree_.Exists("game/newdir"));
  EXPECT_FALSE(tree_.Exists("game/data/b.txt"));
  EXPECT_EQ(tree_.Read("game/data/a.txt"), "keep");

  // Reading it is fine, whatever the case of the path.
  const uint32_t handle =
      Open("GAME:\\DATA\\A.TXT", kGenericRead, kOpenExisting, 0, kFileShareRead);
  ASSERT_NE(handle, kInvalid);
  EXPECT_EQ(GetFileSize(handle, GuestPtr<be_u32>()), 4u);
}

TEST_F(FilesTest, APathEscapingItsRootIsRefused) {
  tree_.Write("outside/secret.txt", "secret");
  // The link lies inside the z: root and points out of it, so the path's text has no ".." to
  // reject and only resolving it on the host shows where it leads.
  std::filesystem::create_directory_symlink(tree_ / "outside", tree_ / "cache/utility/out");
  struct EscapeCase {
    const char* path;
    uint32_t error;
  };
  // The error tells which check refused the path: ".." above the root is an invalid name, a link
  // leading out is access denied, and a path on no known drive is path not found.
  const EscapeCase cases[] = {
      {"game:\\..\\outside\\secret.txt", kErrorInvalidName},
      {"z:\\..\\..\\outside\\secret.txt", kErrorInvalidName},
      {"z:\\out\\secret.txt", kErrorAccessDenied},
      {"/etc/passwd", kErrorPathNotFound},
      {"c:\\windows\\win.ini", kErrorPathNotFound},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(Open(c.path, kGenericRead, kOpenExisting), kInvalid) << c.path;
    EXPECT_EQ(LastError(), c.error) << c.path;
    // kCreateAlways would empty an existing file, so the final read of secret.txt also shows that
    // no write got through.
    EXPECT_EQ(Open(c.path, kGenericWrite, kCreateAlways), kInvalid) << c.path;
  }
  EXPECT_EQ(tree_.Read("outside/secret.txt"), "secret");
}

TEST_F(FilesTest, AMissingFolderIsPathNotFound) {
  // kCreateAlways makes the file but not the folder above it.
  EXPECT_EQ(Open("z:\\nofolder\\a.bin", kGenericWrite, kCreateAlways), kInvalid);
  EXPECT_EQ(LastError(), kErrorPathNotFound);
}

TEST_F(FilesTest, ShareModesOfOpenHandlesAreHonoured) {
  tree_.Write("cache/utility/s.bin", "x");
  const uint32_t exclusive = Open("z:\\s.bin", kGenericRead, kOpenExisting, 0, 0);
  ASSERT_NE(exclusive, kInvalid);
  // The second open is willing to share; the first handle's share mode of 0 is what refuses it.
  EXPECT_EQ(Open("z:\\s.bin", kGenericRead, kOpenExisting, 0, kFileShareRead), kInvalid);
  EXPECT_EQ(LastError(), kErrorSharingViolation);
  Close(exclusive);

  // Opened as S.BIN and then as s.bin: sharing is tracked by file, not by the spelling of the
  // path.
  const uint32_t reader = Open("z:\\S.BIN", kGenericRead, kOpenExisting, 0, kFileShareRead);
  ASSERT_NE(reader, kInvalid);
  EXPECT_NE(Open("z:\\s.bin", kGenericRead, kOpenExisting, 0, kFileShareRead), kInvalid);
  // The open readers share reading only, so a writer is refused although it asks for the same
  // share mode.
  EXPECT_EQ(Open("z:\\s.bin", kGenericWrite, kOpenExisting, 0, kFileShareRead), kInvalid);
  EXPECT_EQ(LastError(), kErrorSharingViolation);
  EXPECT_EQ(DeleteFileA(Str("z:\\s.bin")), 0u);  // the reader does not share deletion
  EXPECT_EQ(LastError(), kErrorSharingViolation);
}

TEST_F(FilesTest, OpeningAFolderAsAFileIsAccessDenied) {
  std::filesystem::create_directories(tree_ / "cache/utility/dir");
  EXPECT_EQ(Open("z:\\dir", kGenericRead, kOpenExisting), kInvalid);
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  // The same folder opens once this flag is given, which is how a directory handle is obtained.
  EXPECT_NE(Open("z:\\dir", kGenericRead, kOpenExisting, kFileFlagBackupSemantics), kInvalid);
}

TEST_F(FilesTest, NtCreateFileThroughItsExportReportsWhatItDid) {
  tree_.Write("cache/utility/n.bin", "12345");
  // NtCreateFile has nine arguments: the ninth travels in the caller's stack frame.
  const uint32_t handle_out = Alloc(4);
  const uint32_t name = Alloc(sizeof(AnsiString));
  const uint32_t attributes = Alloc(sizeof(ObjectAttributes));
  const uint32_t io_status = Alloc(sizeof(IoStatusBlock));
  const std::string path = "\\??\\z:\\N.bin";
  // The string holds its length at +0, its capacity at +2 and the text's address at +4; the length
  // leaves out the terminator.
  PlantU16(name, static_cast<uint16_t>(path.size()));
  PlantU16(name + 2, static_cast<uint16_t>(path.size()));
  PlantU32(name + 4, Str(path));
  PlantU32(attributes + 4, name);

  vdk::PPCContext& c = ctx();
  // In parameter order: these eight go into r3 to r10.
  const uint64_t args[] = {handle_out, kGenericRead | kGenericWrite, attributes, io_status,
                           0,          kFileAttributeNormal,         0,          kFileSupersede};
  for (unsigned i = 0; i < 8; ++i)
    c.Gpr(3 + i).u64 = args[i];
  // The frame is 0x60 (96) bytes, so the ninth argument at +84 to +87 falls inside it and
  // overwrites nothing of the frame above. The pointer is put back after the call.
  c.r1.u32 -= 0x60;
  PlantU32(c.r1.u32 + 84, kFileSynchronousIoNonalert | kFileNonDirectoryFile);
  vdk::kernel::FindExport("NtCreateFile")(c, base());
  c.r1.u32 += 0x60;

  EXPECT_EQ(c.r3.u32, kStatusSuccess);
  EXPECT_EQ(ReadU32(io_status), kStatusSuccess);
  // The file existed with five bytes, so the call reports it as superseded, and the size of 0
  // below shows that the old content is gone.
  EXPECT_EQ(ReadU32(io_status + 4), kFileSuperseded);
  const uint32_t handle = Keep(ReadU32(handle_out));
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(GetFileSize(handle, GuestPtr<be_u32>()), 0u);
  EXPECT_EQ(tree_.Read("cache/utility/n.bin"), "");
}

TEST_F(FilesTest, NtOpenFileOfAMissingFileFailsWithNameNotFound) {
  const uint32_t name = Alloc(sizeof(AnsiString));
  const uint32_t attributes = Alloc(sizeof(ObjectAttributes));
  const std::string path = "z:\\missing.bin";
  PlantU16(name, static_cast<uint16_t>(path.size()));
  PlantU32(name + 4, Str(path));
  PlantU32(attributes + 4, name);
  const uint32_t handle_out = Alloc(4);
  // A nonzero filler, so the zero read back later proves that the failing call cleared the handle.
  PlantU32(handle_out, 0xDEADBEEF);
  const uint32_t io_status = Alloc(8);
  EXPECT_EQ(
      NtOpenFile(GuestPtr<be_u32>(handle_out), kGenericRead, GuestPtr<ObjectAttributes>(attributes),
                 GuestPtr<IoStatusBlock>(io_status), kFileShareRead, kFileSynchronousIoNonalert),
      kStatusObjectNameNotFound);
  EXPECT_EQ(ReadU32(handle_out), 0u);
  EXPECT_EQ(ReadU32(io_status), kStatusObjectNameNotFound);
}

}  // namespace
