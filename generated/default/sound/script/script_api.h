// The sound engine's script interpreter: what other subsystems call.
#pragma once
