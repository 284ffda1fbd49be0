// The console C runtime routines whose guest entry addresses the game's code and data use: each is
// registered at its address so that calls through the function table and the image's function
// pointers reach the runtime's implementation.
#include <vdkruntime/crt/arrays.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/own_entries.h>

// rand: per-thread seed, seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF.
VDK_GUEST_FUNCTION(0x826BA5C0, vdk::crt::Rand);

// sin and cos in double precision: f1 in, f1 out.
VDK_GUEST_FUNCTION(0x826BB068, vdk::crt::Sin);
VDK_GUEST_FUNCTION(0x826BB148, vdk::crt::Cos);

// The one-argument trigonometric routine that reduces its argument by a multiple of the period
// and picks its formula by that multiple's parity: tan.
VDK_GUEST_FUNCTION(0x826BCAB0, vdk::crt::Tan);

// atanf: the single-precision arc tangent, result rounded to single.
VDK_GUEST_FUNCTION(0x826BCC50, vdk::crt::Atanf);

// atan2: f1 = y, f2 = x.
VDK_GUEST_FUNCTION(0x826BCD38, vdk::crt::Atan2);

// The array construction loop (array, element size, count, constructor, destructor) and the
// destruction loop (array, element size, count, destructor).
VDK_GUEST_FUNCTION(0x826BC770, vdk::crt::ConstructArray);
VDK_GUEST_FUNCTION(0x826BC988, vdk::crt::DestroyArray);

// atexit: the exit-time list the function-local statics register their destructors with.
VDK_GUEST_FUNCTION(0x826B91B8, vdk::crt::Atexit);

// strchr, whose address the game stores in guest memory (the text context's character search):
// the image's own is not known, so it has an entry of our own.
VDK_GUEST_FUNCTION(vdk::own::kCrtRoutines.Address(0), vdk::crt::Strchr);
