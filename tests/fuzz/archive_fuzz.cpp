// The archive index and its file streams on any file: the index is read or refused, every entry's
// path fits its buffer, each entry (at most 16) opens, reads through to its end in pieces, seeks
// and closes; look-ups end; everything is freed and closed, with the guest heap in checking mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include <vdk/guest/strings.h>

#include "image_fuzz_world.h"

namespace image = tavo::resource::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  using tavo::fuzz::FuzzCheck;
  world.AsFile("in.idx", data, size);
  const image::ArchivePtr archive(image::OpenArchive(world.Text(0, "z:\\in.idx")));
  if (archive) {
    const uint32_t path = world.Text(1, "");
    const uint32_t out = world.Text(2, "");
    const uint32_t cell = world.Text(3, "");
    const uint32_t entries = archive->entry_count < 16 ? archive->entry_count : 16;
    for (uint32_t j = 0; j < entries; ++j) {
      image::BuildArchiveEntryPath(path, archive, j);
      FuzzCheck(vdk::guest::ReadString(path, 300).size() < image::kPathCapacity, "a path fits");
      const image::ArchiveFilePtr file(image::OpenArchiveFile(archive, world.Text(4, "z:"), path));
      if (!file) continue;
      const uint32_t file_size = image::GetArchiveFileSize(file);
      uint64_t total = 0;
      for (uint32_t got; (got = image::ReadArchiveFile(out, 1, 0x180, file)) != 0;) {
        FuzzCheck(got <= 0x180, "no more than asked");
        total += got;
        FuzzCheck(total <= file_size, "no more than the file holds");
      }
      if (file_size > 3) {
        FuzzCheck(image::SeekArchiveFile(file, 3, 0) == 0, "a seek inside the data");
        image::ReadArchiveFile(out, 4, 2, file);
      }
      FuzzCheck(image::SeekArchiveFile(file, 0, 2) == -1, "the end is refused");
      vdk::guest::At<vdk::be_u32>(cell) = file.address();
      image::CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(cell));
      image::ArchiveContains(archive, path, path);
    }
    image::ArchiveContains(archive, world.Text(5, "A\\."), path);
    vdk::guest::At<vdk::be_u32>(cell) = archive.address();
    image::CloseArchive(vdk::GuestPtr<vdk::be_u32>(cell));
  }
  world.CheckAfterRun();
  return 0;
}
