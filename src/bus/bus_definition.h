#pragma once
// The program's description of a private bus: its channels and the named-pipe endpoints that serve
// them. The bus library reads it through msgbus::bus_config.

#include <cstdint>
#include <string>
#include <vector>

namespace msgbus {

struct channel_binding {
  std::string channel;
  uint32_t flags = 0;
};

struct endpoint_route {
  std::string name;
  uint32_t flags = 0;
  std::string target;
};

struct pipe_endpoint {
  std::string address;  // a named-pipe path
  uint32_t flags = 0;
  std::vector<channel_binding> bindings;
  std::vector<endpoint_route> routes;
};

struct bus_definition {
  std::string name;
  uint32_t flags = 0;
  std::vector<std::string> channels;
  std::vector<pipe_endpoint> endpoints;
};

}  // namespace msgbus
