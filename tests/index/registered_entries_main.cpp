// tavo_registered_entries: prints every guest address the registry of the linked program serves,
// one eight-digit hexadecimal address a line, ascending. It links what tavo links (the shell, the
// game and the console entry routine), so its list is the function table tavo installs before the
// image's slots are bound. Exits 1 when a registration was refused (two functions at one address).
#include <cstdio>

#include <vdk/guest/registry.h>

int main() {
  const vdk::guest::Registry& registry = vdk::guest::Registry::Global();
  for (const auto& mapping : registry.BuildMappings()) {
    if (mapping.guest == 0) break;
    std::printf("%08llX\n", static_cast<unsigned long long>(mapping.guest));
  }
  for (const auto& problem : registry.problems()) std::fprintf(stderr, "%s\n", problem.c_str());
  return registry.problems().empty() ? 0 : 1;
}
