// Test-only stand-ins of the end-to-end title: routines at guest entries the game calls that have
// no body in the tree, each doing only what its callers rely on (docs/e2e-run.md lists them).
#pragma once

#include <cstdint>

namespace tavo::test {

// Adds every stand-in to the global registry at an address that has no function yet; an address
// that has one keeps it. Runs in main, after the static registrations. Returns how many stand-ins
// were added.
uint32_t RegisterStandIns();

}  // namespace tavo::test
