// Runs a fuzz target's entry over files, without libFuzzer: each argument is a file or a folder
// whose regular files are run in name order. Built with the normal compiler for every target and
// registered as a test, so that the seed corpus and the regression inputs run with every test run,
// with the checks of a fuzz run and the whole-heap walk after every input.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

namespace fs = std::filesystem;

// Larger inputs than libFuzzer's own limit for these targets are not corpus files.
constexpr std::uintmax_t kMaxInputBytes = 4u << 20;

bool RunFile(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size > kMaxInputBytes) {
    std::fprintf(stderr, "%s: not a readable input of at most %ju bytes\n", path.c_str(),
                 kMaxInputBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (bytes.size() != size) {
    std::fprintf(stderr, "%s: read %zu of %ju bytes\n", path.c_str(), bytes.size(), size);
    return false;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The whole-heap walks a fuzz run makes now and then are made after every input here: a seed
  // that breaks the heap fails on its own, not some later input.
  tavo::fuzz::WalkEveryInput() = true;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path given = argv[i];
    std::error_code error;
    if (fs::is_directory(given, error)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(given, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      continue;
    }
    files.push_back(given);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no inputs given\n");
    return 1;
  }
  size_t failed = 0;
  for (const fs::path& file : files)
    failed += RunFile(file) ? 0 : 1;
  std::printf("%zu passed, %zu failed\n", files.size() - failed, failed);
  return failed == 0 ? 0 : 1;
}
