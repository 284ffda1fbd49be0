/*
 * Checks the global guest function registry for conflicts, builds its mappings into static storage
 * and hands out one image description that points at them.
 */
#include "image_info.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <vdk/guest/registry.h>
#include <vdkruntime/logging.h>

namespace tavo {

namespace {

const vdk::PPCImageInfo* BuildImageInfo() {
  const vdk::guest::Registry& registry = vdk::guest::Registry::Global();
  if (const std::vector<std::string> problems = registry.problems(); !problems.empty()) {
    const vdk::LogCategoryId core = vdk::RegisterLogCategory("core");
    for (const std::string& problem : problems)
      VDK_LOG_CRITICAL(core, "{}", problem);
    VDK_LOG_CRITICAL(core, "Guest function registry has {} conflicting registrations",
                     problems.size());
    // Abort runs no normal clean-up, so messages still queued would be lost without this flush.
    vdk::logging::Flush();
    std::abort();
  }
  // Kept for the rest of the process: the runtime reads the table while it runs.
  static const std::vector<vdk::PPCFuncMapping> mappings = registry.BuildMappings();
  // Holds only a raw pointer into mappings, so the vector has to be initialised first and stay
  // unmodified afterwards.
  static const vdk::PPCImageInfo info{
      .code_base = vdk::image::kCodeBase,
      .code_size = vdk::image::kCodeSize,
      .image_base = vdk::image::kImageBase,
      .image_size = vdk::image::kImageSize,
      .func_mappings = mappings.data(),
      .init_crt_heap = 0,
      .padding = {},
      .on_startup = nullptr,
      .reserved = 0,
  };
  return &info;
}

}  // namespace

const vdk::PPCImageInfo& ImageInfo() {
  // A function-local static: concurrent first callers wait for one build and then share its
  // result.
  static const vdk::PPCImageInfo* info = BuildImageInfo();
  return *info;
}

}  // namespace tavo
