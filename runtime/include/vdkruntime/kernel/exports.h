// The console system exports the runtime serves. Each export is a host function named `__imp__`
// and the export's name, with the guest-function signature, which recompiled code calls directly;
// the export table finds them by name so that the image loader can bind the image's import thunk
// slots to them.
#pragma once

#include <string_view>
#include <vector>

#include <vdk/ppc/context.h>
#include <vdkruntime/kernel/threads_safe_point.h>

namespace vdk::kernel {

struct Export {
  std::string_view name;  // without the `__imp__` prefix
  GuestFunction function;
};

// Every export of the runtime, sorted by name. Each family of exports contributes its list through
// one function (ThreadExports, FileExports, ...) that this table calls; the runtime registers
// nothing at static initialisation, since a static library drops unreferenced registrars.
const std::vector<Export>& ExportTable();

// The export's function, or null when the runtime has no export of that name.
GuestFunction FindExport(std::string_view name);

}  // namespace vdk::kernel

// Defines the `__imp__` function of an export from its typed core, through the guest calling
// convention's adapter: VDK_DEFINE_EXPORT(RtlEnterCriticalSection, vdk::kernel::EnterCriticalSection)
// The return from an export is a safe point at which a suspended thread stops.
#define VDK_DEFINE_EXPORT(export_name, core)                                       \
  void __imp__##export_name(::vdk::PPCContext& ctx, uint8_t* base) {              \
    ::vdk::guest::InvokeWithContext<decltype(core)>(core, ctx, base);             \
    ::vdk::kernel::SafePoint();                                                     \
  }

// The table entry of an export defined with VDK_DEFINE_EXPORT.
#define VDK_EXPORT_ENTRY(export_name) \
  ::vdk::kernel::Export { #export_name, &__imp__##export_name }
