// The process-wide random generator (on the host, serialised) and its seeding from the counter.
#include "online/core_runtime/numbers/global_random.h"

#include <atomic>
#include <mutex>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/numbers/mersenne_twister.h"
#include "online/foundation/time/performance_clock.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::MersenneTwisterState;

struct GlobalGenerator {
  std::mutex mutex;
  MersenneTwisterState state;
  GlobalGenerator() { foundation::MersenneTwisterInitIn(state); }
};

// The generator is built on first use, and the language makes that construction thread-safe. Code
// that runs during static initialisation can therefore already use it.
GlobalGenerator& Generator() {
  static GlobalGenerator generator;
  return generator;
}

std::atomic<uint32_t> g_seeder_instance{0};

// The state is set up again in place under the lock, because the mutex must outlive the reset
// while other threads may be waiting on it. The instance is cleared separately, after the lock is
// released.
void ResetGlobalRandom() {
  GlobalGenerator& generator = Generator();
  {
    const std::lock_guard lock(generator.mutex);
    foundation::MersenneTwisterInitIn(generator.state);
  }
  g_seeder_instance.store(0);
}
// The variable exists for its initialiser, which registers the reset handler when the program
// starts.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetGlobalRandom);

}  // namespace

void SeedGlobalRandom(uint32_t seed) {
  vdk::guest::Enter<"SeedGlobalRandom">();
  GlobalGenerator& generator = Generator();
  const std::lock_guard lock(generator.mutex);
  foundation::MersenneTwisterSeedIn(generator.state, seed);
}

uint32_t RandomBelow(uint32_t range) {
  vdk::guest::Enter<"RandomBelow">();
  GlobalGenerator& generator = Generator();
  const std::lock_guard lock(generator.mutex);
  // Each draw advances the one shared state, so threads drawing together share a single sequence
  // and the split between them depends on timing.
  return foundation::MersenneTwisterNextIn(generator.state, range);
}

float RandomScaledFloat(float scale) {
  vdk::guest::Enter<"RandomScaledFloat">();
  GlobalGenerator& generator = Generator();
  const std::lock_guard lock(generator.mutex);
  return foundation::RandomScaledIn(generator.state, scale);
}

void SeedGlobalRandomFromCounter() {
  // The cast keeps the low 32 bits, so the seed value wraps after 4294967296 ms, about 49.7 days.
  SeedGlobalRandom(static_cast<uint32_t>(foundation::ClockMillisecondsValue()));
}

uint32_t RandomSeederInit(uint32_t seeder) {
  vdk::guest::Enter<"RandomSeederInit">();
  g_seeder_instance.store(seeder);
  SeedGlobalRandomFromCounter();
  return seeder;
}

uint32_t CreateRandomSeeder() {
  vdk::guest::Enter<"CreateRandomSeeder">();
  const uint32_t seeder = FrameworkAllocate(1, AllocationCategory::kObject);
  if (seeder == 0) {
    // A failed allocation also forgets any seeder recorded earlier.
    g_seeder_instance.store(0);
    return 0;
  }
  return RandomSeederInit(seeder);
}

uint32_t RandomSeederInstance() {
  return g_seeder_instance.load();
}

void SetRandomSeederInstance(uint32_t seeder) {
  // Only the recorded address changes: the generator is not reseeded and the earlier seeder is not
  // released.
  g_seeder_instance.store(seeder);
}

}  // namespace tavo::online::core_runtime
