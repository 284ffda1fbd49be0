// The modules loaded into the process (the program, shared objects, the vDSO), as the loader
// lists them. Nothing here allocates, so fault records and crash dumps can use it in a signal
// handler; each call takes the loader's lock for the length of the walk.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace tavo::diagnostics {

// One loaded module: the span from its lowest to its highest mapped segment.
struct ModuleImage {
  const char* name;  // the loader's name; empty for the program itself
  bool is_program;
  uintptr_t base;
  uint64_t size;
  const uint8_t* build_id;  // the GNU build id note's bytes, or null
  size_t build_id_size;
};

// Calls visit for every loaded module, the program first, until it returns false.
using ModuleVisitor = bool (*)(const ModuleImage& module, void* context);
void ForEachModule(ModuleVisitor visit, void* context);

// Where an address lies: the module's file path and base, or an empty path and base 0 when no
// module holds it.
struct ModuleLocation {
  char path[PATH_MAX];
  uintptr_t base;
};
void FindModule(uintptr_t address, ModuleLocation& location);

// The file path of a module: the program's own path for the program, the loader's name otherwise.
// Returns the length (cut to the buffer).
size_t ModulePath(const ModuleImage& module, char* buffer, size_t size);

}  // namespace tavo::diagnostics
