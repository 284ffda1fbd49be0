/*
 * Walks the loader's list with dl_iterate_phdr and reduces each module to a name, an address span
 * and a build id. ForEachModule hands its visitor to VisitLoaded inside a Walk, and FindModule is
 * built on it with a visitor that stops at the module holding the address.
 */
#include "diagnostics/host_modules.h"

#include <algorithm>
#include <cstring>

#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace tavo::diagnostics {

namespace {

// Points into the module's mapped note, so it is valid only while the module stays loaded.
struct BuildId {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

// The alignment must be a power of two for the mask to work: 5 aligned to 4 is (5 + 3) & ~3 = 8.
size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

// The NT_GNU_BUILD_ID note among the module's note segments.
BuildId FindBuildId(const dl_phdr_info& info) {
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const size_t alignment = segment.p_align >= 8 ? 8 : 4;
    const auto* notes = reinterpret_cast<const uint8_t*>(info.dlpi_addr + segment.p_vaddr);
    size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= segment.p_memsz) {
      ElfW(Nhdr) header;
      std::memcpy(&header, notes + at, sizeof(header));
      const size_t name_at = at + sizeof(header);
      const size_t descriptor_at = name_at + AlignUp(header.n_namesz, alignment);
      const size_t next = descriptor_at + AlignUp(header.n_descsz, alignment);
      // A note whose padded name or descriptor would run past the segment ends the search there,
      // before its bytes are read.
      if (next > segment.p_memsz) break;
      // The name size counts the terminating zero, so "GNU" has 4 bytes.
      if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
          std::memcmp(notes + name_at, "GNU", 4) == 0) {
        return {notes + descriptor_at, header.n_descsz};
      }
      at = next;
    }
  }
  return {};
}

struct Walk {
  ModuleVisitor visit;
  void* context;
  bool first = true;
};

int VisitLoaded(dl_phdr_info* info, size_t, void* data) {
  auto& walk = *static_cast<Walk*>(data);
  uintptr_t low = UINTPTR_MAX;
  uintptr_t high = 0;
  // Gaps between segments count as part of the span: 0x1000 with size 0x500 and 0x3000 with size
  // 0x800 give base 0x1000 and size 0x2800.
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (start < low) low = start;
    if (start + segment.p_memsz > high) high = start + segment.p_memsz;
  }
  const bool is_program = walk.first;
  // Cleared before the early return, so that the next module is not taken for the program.
  walk.first = false;
  if (high <= low) return 0;
  const BuildId build_id = FindBuildId(*info);
  const ModuleImage module{info->dlpi_name != nullptr ? info->dlpi_name : "",
                           is_program,
                           low,
                           high - low,
                           build_id.bytes,
                           build_id.size};
  // dl_iterate_phdr goes on at 0 and stops at any other value, the reverse of the visitor's bool.
  return walk.visit(module, walk.context) ? 0 : 1;
}

size_t CopyText(const char* text, char* buffer, size_t size) {
  if (size == 0) return 0;
  const size_t length = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return length;
}

}  // namespace

void ForEachModule(ModuleVisitor visit, void* context) {
  Walk walk{visit, context};
  dl_iterate_phdr(&VisitLoaded, &walk);
}

size_t ModulePath(const ModuleImage& module, char* buffer, size_t size) {
  if (size == 0) return 0;
  if (module.is_program && module.name[0] == '\0') {
    // readlink does not terminate its result, hence the byte held back.
    const ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
    if (length > 0) {
      buffer[length] = '\0';
      return static_cast<size_t>(length);
    }
  }
  return CopyText(module.name, buffer, size);
}

void FindModule(uintptr_t address, ModuleLocation& location) {
  location.path[0] = '\0';
  location.base = 0;
  struct Search {
    uintptr_t address;
    ModuleLocation& location;
  } search{address, location};
  ForEachModule(
      [](const ModuleImage& module, void* context) {
        auto& s = *static_cast<Search*>(context);
        // The lower bound is tested first because the unsigned subtraction would wrap below the
        // base.
        if (s.address < module.base || s.address - module.base >= module.size) return true;
        ModulePath(module, s.location.path, sizeof(s.location.path));
        s.location.base = module.base;
        return false;
      },
      &search);
}

}  // namespace tavo::diagnostics
