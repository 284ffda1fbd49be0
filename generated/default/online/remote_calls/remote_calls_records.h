// The remote-call service's records (online framework subsystem 54), one header per topic.
#pragma once
