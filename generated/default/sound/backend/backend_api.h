// The sound engine's output back end: what other subsystems call.
#pragma once
