#pragma once
// What the message bus stand-in ("orvane.dll") tells its tests and the agent about itself, through
// two C functions it exports beside its entry points. Resolve them by name from the loaded library:
//
//   auto counts = library.Function<OrvaneMessageCountsFn>("OrvaneMessageCounts");
//
// Both may be called on any thread at any time.

#include <cstdint>

extern "C" {

struct OrvaneCounts {
  uint64_t live;                // messages holding at least one reference now
  uint64_t acquired;            // messages ever made by acquire_message
  uint64_t over_released;       // release calls on a message already at zero references (ignored)
  uint64_t used_after_release;  // other calls on such a message (ignored, answered as for no value)
  uint64_t delivery_threads;    // the library's delivery threads that exist now
};

// Fills `counts` (nothing when null). The message counts are exact: a message's last release and
// its count change are one step.
void OrvaneMessageCounts(OrvaneCounts* counts);
using OrvaneMessageCountsFn = void (*)(OrvaneCounts* counts);

// How create_bus laid out the private bus `name`, as one JSON object:
//   {"flags":1,"channels":["a"],"channel_bindings":[{"channel":"a","endpoint_address":"...",
//    "binding_flags":0,"endpoint_flags":0}],"routes":[{"name":"...","endpoint_address":"...",
//    "route_flags":0,"endpoint_flags":0,"route_name":"...","target":"..."}],"wide_strings":["..."]}
// Answers the bytes the text needs with its terminating zero, and writes it to `buffer` only when
// `size` is at least that; 0 when there is no private bus `name`.
uint32_t OrvaneBusLayout(const char* name, char* buffer, uint32_t size);
using OrvaneBusLayoutFn = uint32_t (*)(const char* name, char* buffer, uint32_t size);

}  // extern "C"
