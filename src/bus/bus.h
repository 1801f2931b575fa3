#pragma once
// The bus library and its buses: the library "orvane.dll" in the folder of the host's executable,
// the default or a named bus of a library some other part of the process loaded, and private buses
// this module creates and keeps. Nothing here keeps state between calls; any thread may call.

#include <memory>
#include <string>

#include "bus/bus_definition.h"
#include "bus/exported_object.h"
#include "bus/msgbus.h"

namespace msgbus {

// The bus library's full path; empty when the executable's path cannot be read.
std::u16string bus_library_path();

// The bus `name` (null: the process's default bus) of the bus library, when the process has that
// library loaded already; it is never loaded here. Null at any missing step.
ibus* open_bus(const char* name);

// A private bus kept alive: while it lives the bus library stays loaded, so open_bus finds it. Move
// only; emptying it destroys the bus by name, then lets the library go.
class owned_bus {
 public:
  owned_bus() = default;
  owned_bus(std::unique_ptr<ExportedObject<imsgbus>> library, std::string name)
      : library_(std::move(library)), name_(std::move(name)) {}
  owned_bus(owned_bus&& other) noexcept = default;
  owned_bus& operator=(owned_bus&& other) noexcept {
    if (this != &other) {
      reset();
      library_ = std::move(other.library_);
      name_ = std::move(other.name_);
    }
    return *this;
  }
  ~owned_bus() { reset(); }

  void reset();
  explicit operator bool() const { return library_ != nullptr; }
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<ExportedObject<imsgbus>> library_;
  std::string name_;
};

// Creates the private bus `definition` describes, handing the library the product's folder; empty on
// any failure (the caller logs).
owned_bus create_owned_bus(const bus_definition& definition);

}  // namespace msgbus
