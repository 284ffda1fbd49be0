// A temporary folder tree for file-layer tests: data roots under one fresh folder, removed with
// the object.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <vdkruntime/files/path_mapper.h>

namespace tavo::test {

// Creates a randomly named folder in the system's temp directory, with the data folders inside,
// and deletes it all with the object. Roots gives the file layer its folders, while Write, Read
// and Exists reach the same files from the host, by paths relative to top_.
class TempTree {
 public:
  TempTree() {
    std::random_device random;
    const auto name = "tavo_files_" + std::to_string(random()) + std::to_string(random());
    top_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(top_);
    // "outside" is not one of the Roots, so tests can aim paths at it that must be refused.
    for (const char* folder : {"game", "user", "cache", "outside"}) {
      std::filesystem::create_directories(top_ / folder);
    }
  }
  ~TempTree() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which in a destructor would end
    // the program.
    std::filesystem::remove_all(top_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& top() const { return top_; }
  std::filesystem::path operator/(std::string_view relative) const { return top_ / relative; }

  vdk::files::DataRoots Roots() const {
    vdk::files::DataRoots roots;
    roots.game_data = top_ / "game";
    roots.user_data = top_ / "user";
    roots.cache = top_ / "cache";
    return roots;
  }

  // Writes a file (and its folders) below the top folder.
  void Write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path path = top_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  std::string Read(std::string_view relative) const {
    std::ifstream in(top_ / relative, std::ios::binary);
    // A missing file reads as "", like an empty one; Exists tells them apart.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::string_view relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(top_ / relative));
  }

 private:
  std::filesystem::path top_;
};

}  // namespace tavo::test
