/*
 * Counts, for each path, how many opens read, write or delete and how many let others do so, and
 * refuses an open that clashes with those counts. Acquire adds an open and Release takes it out
 * again, both under one mutex. A successful Acquire needs one Release with the same path, access
 * and share, since single opens are not remembered.
 */
#include "share_table.h"

#include <vdkruntime/files/file_system.h>

namespace vdk::files {

namespace {

struct Wants {
  bool read;
  bool write;
  bool del;
  bool any() const { return read || write || del; }
};

// Executing counts as reading, and appending counts as writing.
Wants WantsOf(uint32_t access) {
  return {(access & (kFileReadData | kFileExecute)) != 0,
          (access & (kFileWriteData | kFileAppendData)) != 0, (access & kDelete) != 0};
}

}  // namespace

bool ShareTable::Acquire(const std::string& path, uint32_t access, uint32_t share) {
  const Wants wants = WantsOf(access);
  if (!wants.any()) return true;
  std::lock_guard lock(mutex_);
  Opens& opens = opens_[path];
  // A shared count below count means some open withholds that share. With one reader that shares
  // only reading, count is 1 and shared_write is 0, so a writer fails on 0 < 1.
  const bool conflict = (wants.read && opens.shared_read < opens.count) ||
                        (wants.write && opens.shared_write < opens.count) ||
                        (wants.del && opens.shared_delete < opens.count) ||
                        (opens.readers > 0 && (share & kFileShareRead) == 0) ||
                        (opens.writers > 0 && (share & kFileShareWrite) == 0) ||
                        (opens.deleters > 0 && (share & kFileShareDelete) == 0);
  if (conflict) {
    if (opens.count == 0) opens_.erase(path);
    return false;
  }
  opens.count += 1;
  opens.readers += wants.read;
  opens.writers += wants.write;
  opens.deleters += wants.del;
  opens.shared_read += (share & kFileShareRead) != 0;
  opens.shared_write += (share & kFileShareWrite) != 0;
  opens.shared_delete += (share & kFileShareDelete) != 0;
  return true;
}

void ShareTable::Release(const std::string& path, uint32_t access, uint32_t share) {
  const Wants wants = WantsOf(access);
  if (!wants.any()) return;
  std::lock_guard lock(mutex_);
  auto it = opens_.find(path);
  if (it == opens_.end()) return;
  Opens& opens = it->second;
  opens.count -= 1;
  opens.readers -= wants.read;
  opens.writers -= wants.write;
  opens.deleters -= wants.del;
  opens.shared_read -= (share & kFileShareRead) != 0;
  opens.shared_write -= (share & kFileShareWrite) != 0;
  opens.shared_delete -= (share & kFileShareDelete) != 0;
  if (opens.count == 0) opens_.erase(it);
}

}  // namespace vdk::files
