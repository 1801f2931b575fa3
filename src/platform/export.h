#pragma once
// Marks a C function that other modules of the process find by name at run time: the module's entry
// points, and the hooks a host exports to the product (the clock, the registry's store, the file
// faults, the process-start watcher).

#if defined(_WIN32)
#define BRENWICK_EXPORT_C extern "C" __declspec(dllexport)
#else
#define BRENWICK_EXPORT_C extern "C" __attribute__((visibility("default")))
#endif
