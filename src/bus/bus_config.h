#pragma once
// A bus definition as the bus library reads it when it creates the bus. The meaning of the flags and
// of the wide strings (the product's folder) is the library's: they are only passed on.

#include <cstdint>
#include <string>
#include <vector>

#include "bus/bus_definition.h"
#include "bus/msgbus.h"

namespace msgbus {

class bus_config final : public ibus_config2 {
 public:
  // `definition` is not owned and must outlive the configuration.
  bus_config(const bus_definition& definition, std::vector<std::u16string> wide_strings)
      : definition_(&definition), wide_strings_(std::move(wide_strings)) {}
  bus_config(const bus_config&) = delete;
  bus_config& operator=(const bus_config&) = delete;
  ~bus_config() = default;

  // Itself for the root interface and both configuration ids; null for any other.
  void* QueryInterface(const qv::Guid& iid) override;
  uint32_t flags() override { return definition_->flags; }
  bool next_channel(uint32_t* index, const char** name) override;
  bool next_channel_binding(uint32_t* index, const char** channel, const char** endpoint_address,
                            uint32_t* binding_flags, uint32_t* endpoint_flags) override;
  bool next_route(uint32_t* index, const char** name, const char** endpoint_address, uint32_t* route_flags,
                  uint32_t* endpoint_flags, const char** route_name, const char** target) override;
  bool next_wide_string(uint32_t* index, const char16_t** text) override;

 private:
  const bus_definition* definition_;
  std::vector<std::u16string> wide_strings_;
};

}  // namespace msgbus
