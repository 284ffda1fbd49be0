// The share modes of the open files, by host path: an open that conflicts with the access or
// share mode of an open already there fails with a sharing violation, as on the console.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vdk::files {

class ShareTable {
 public:
  // Records an open of the path with specific rights and share mode; false on a conflict.
  // Opens without data or delete rights take part in no check.
  bool Acquire(const std::string& path, uint32_t access, uint32_t share);
  void Release(const std::string& path, uint32_t access, uint32_t share);

 private:
  struct Opens {
    uint32_t count = 0;
    uint32_t readers = 0;
    uint32_t writers = 0;
    uint32_t deleters = 0;
    uint32_t shared_read = 0;
    uint32_t shared_write = 0;
    uint32_t shared_delete = 0;
  };

  std::mutex mutex_;
  std::unordered_map<std::string, Opens> opens_;
};

}  // namespace vdk::files
