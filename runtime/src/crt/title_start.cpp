/*
 * Runs a title from start to exit: launch command line, static initialisers in list order, main,
 * exit-time routines, then a flush of the files. It needs guest calls to be possible, and returns
 * main's result, or kTitleStartNoMain when main cannot be run.
 */
#include <vdk/guest/call.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/calls.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/title_start.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/kernel/launch_command_line.h>
#include <vdkruntime/logging.h>

#include "crt_log.h"
#include "guest_call.h"

namespace vdk::crt {

namespace {

bool Served(uint32_t address) {
  return address != 0 && ppc::TableFunction(guest::Base(), address) != nullptr;
}

}  // namespace

int32_t RunTitleStart(const TitleStart& start) {
  if (!detail::CanCallGuest("the title's start")) return kTitleStartNoMain;
  // Checked before anything is kept or run, so this early return has nothing to undo.
  if (!Served(start.main)) {
    VDK_LOG_ERROR(detail::CrtLog(), "Title start: main routine {:08X} has no function; not run",
                  start.main);
    return kTitleStartNoMain;
  }
  // The system routine that hands the command line to main reads this copy from now on.
  kernel::KeepLaunchCommandLine();
  if (start.before_initialisers != nullptr) start.before_initialisers();
  for (const uint32_t initialiser : start.initialisers) {
    // A missing initialiser is logged and passed over; the rest still run.
    if (!Served(initialiser)) {
      VDK_LOG_ERROR(detail::CrtLog(), "Title start: static initialiser {:08X} has no function",
                    initialiser);
      continue;
    }
    guest::Call<void()>(initialiser);
  }
  const int32_t result = guest::Call<int32_t()>(start.main);
  VDK_LOG_INFO(detail::CrtLog(), "Title start: main returned {}; running {} exit-time routines",
               result, ExitListSize());
  RunExitList();
  // Comes after the exit-time routines, so that output they buffer is flushed too.
  files::Fflush(0);
  if (start.after_exit_list != nullptr) start.after_exit_list();
  kernel::ReleaseLaunchCommandLine();
  return result;
}

}  // namespace vdk::crt
