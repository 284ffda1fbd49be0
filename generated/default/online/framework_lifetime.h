// The framework's process-wide objects from start-up to exit.
//
// On the console these are built by static initialisers before main runs and taken down by the
// exit-time list. Here one call builds them in a fixed order, before any other framework call:
//   1. the framework allocator (every later step allocates through it);
//   2. the five fixed-block pools;
//   3. the process-wide registries and the named values;
//   4. the sixteen kind-settings records.
// (No static 16-bit per-instance variable is made by this layer; the layers that declare one
// build it with their own objects.)
// The exit steps first delete the per-instance variables the upper layers make on first use (the
// block-set states, the data block sink's, the 16-bit setting's, the event session's, the data
// objects' and the service client's variables), then take the objects above down in the reverse
// order; the HTTP library's memory binding and its set-up lock are taken back after every
// transfer has gone, and the allocator goes after them, so every block released on the way still
// has it. Last the class tables and constant texts (image data on the console) are freed, once
// no object is left to use them. Each step is done once per framework generation: a
// second call does nothing, and each object's own accessor builds it on first use should a caller
// come first.
#pragma once

namespace tavo::online {

void RunFrameworkStaticInitialisers();
void RunFrameworkExitSteps();

}  // namespace tavo::online
