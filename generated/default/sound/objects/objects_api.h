// The sound engine's stored data objects: what other subsystems call.
#pragma once
