#pragma once
// What the library tells tests besides the suite's entry points: how many of its objects are alive,
// so that a test can see its clients give back every object they were given.

#include <cstdint>

extern "C" {
struct SorvickCounts {
  uint32_t clients;       // "productagentcommclient" objects not yet destroyed
  uint32_t module_infos;  // module information objects not yet released
};
using SorvickObjectCountsFn = void (*)(SorvickCounts* counts);
inline constexpr const char* kSorvickObjectCountsSymbol = "SorvickObjectCounts";
}
