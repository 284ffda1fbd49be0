// Sign-in state and user queries, system notifications and sign-in prompts, the platform state queries and one-shot flags, title contexts, presence and dialogs, region and language: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/signin_records.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
