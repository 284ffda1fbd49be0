// The guest path mapper over a folder tree with links of every kind: inside the root, out of it,
// dangling either way, absolute, chained and looping. Whatever it maps, the kernel's own
// resolution beneath the root (openat2 with RESOLVE_BENEATH) must not find a way out.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vdkruntime/files/path_mapper.h>

#include "fuzz_files.h"
#include "fuzz_quiet.h"

namespace {

namespace fs = std::filesystem;
using tavo::fuzz::FuzzCheck;

void Write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every absolute link of the tree points outside its root, so that the kernel's check (which
// refuses absolute links beneath a folder) and the mapper must agree on them.
struct Tree {
  tavo::fuzz::TempFolder top{"tavo_fuzz_paths_"};
  vdk::files::PathMapper mapper{Roots()};

  vdk::files::DataRoots Roots() const {
    vdk::files::DataRoots roots;
    roots.game_data = top.path() / "game";
    roots.cache = top.path() / "cache";
    return roots;
  }

  Tree() {
    const fs::path game = top.path() / "game";
    Write(game / "Data/Levels.txt", "levels");
    Write(game / "Data/Sub/Deep.bin", "deep");
    Write(game / "mixed.txt", "lower");
    Write(game / "MIXED.txt", "upper");
    Write(top.path() / "outside/secret.txt", "secret");
    fs::create_directory_symlink("../../outside", game / "Data/escape");
    fs::create_directory_symlink("Data", game / "link_in");
    fs::create_symlink("link_in/Sub", game / "chain");
    fs::create_symlink(top.path() / "outside/secret.txt", game / "abs_escape.txt");
    fs::create_symlink(top.path() / "outside/absent", game / "abs_dangle");
    fs::create_symlink("../outside/absent", game / "dangle_out");
    fs::create_symlink("Data/escape/absent", game / "dangle_via_escape");
    fs::create_symlink("absent/deeper", game / "dangle_in");
    fs::create_symlink("loop_b", game / "loop_a");
    fs::create_symlink("loop_a", game / "loop_b");
    fs::create_symlink("escape/../Sub", game / "Data/up_after_escape");
    fs::create_symlink("Sub/../../..", game / "Data/up_out");
    FuzzCheck(mapper.MountUtilityDrive() == vdk::files::kStatusSuccess, "utility drive");
    fs::create_symlink("../../outside/planted.txt", top.path() / "cache/utility/dangling");
    fs::create_symlink("inner.txt", top.path() / "cache/utility/dangling_in");
  }
};

// Fails with EXDEV exactly when resolving `relative` beneath `root` would leave it.
int OpenBeneath(int root, const fs::path& relative) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const fs::path name = relative.empty() ? fs::path(".") : relative;
  return static_cast<int>(syscall(SYS_openat2, root, name.c_str(), &how, sizeof how));
}

void CheckInsideRoot(const vdk::files::MapResult& result) {
  if (!result.ok()) return;
  const fs::path relative = result.path.host.lexically_relative(result.path.root);
  FuzzCheck(!relative.empty() || result.path.host == result.path.root, "host below its root");
  FuzzCheck(relative.empty() || *relative.begin() != "..", "host below its root");
  const int root = open(result.path.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  FuzzCheck(root >= 0, "the root opens");
  const int opened = OpenBeneath(root, relative);
  const int error = errno;
  if (opened >= 0) close(opened);
  close(root);
  FuzzCheck(opened >= 0 || error != EXDEV, "the kernel finds no way out of the root");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::fuzz::QuietLogs();
  static const Tree tree;  // for the whole run; removed when the program ends
  const std::string_view guest(reinterpret_cast<const char*>(data), size);
  for (vdk::files::Intent intent : {vdk::files::Intent::kRead, vdk::files::Intent::kWrite})
    CheckInsideRoot(tree.mapper.Map(guest, intent));
  return 0;
}
