// The shared-objects layer's guest records (online framework subsystem 47), one header per topic.
#pragma once
