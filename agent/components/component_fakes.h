#pragma once
// Every fake of the suite's components the agent serves, registered with its component manager under
// their component ids for as long as this object lives. The list is in component_fakes.cc: a new
// fake is its own header (a ComponentFake) and one line there.

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "agent/components/component_fake.h"

namespace agent {

class ComponentManager;
class Timeline;

class ComponentFakes {
 public:
  ComponentFakes(ComponentManager& components, Timeline& timeline);
  ~ComponentFakes();
  ComponentFakes(const ComponentFakes&) = delete;
  ComponentFakes& operator=(const ComponentFakes&) = delete;

  // The fake of type `Fake`; throws std::logic_error when the list has none.
  template <class Fake>
  Fake& Get() const {
    for (const auto& fake : fakes_) {
      if (auto* found = dynamic_cast<Fake*>(fake.get())) return *found;
    }
    throw std::logic_error(std::string("no component fake of type ") + typeid(Fake).name());
  }
  const std::vector<std::unique_ptr<ComponentFake>>& all() const { return fakes_; }

  // Lets every fake record what it waited for (ComponentFake::Settle), in the list's order.
  void Settle() const;
  // Sinks the product left registered, fake by fake.
  std::vector<std::u16string> Leaks() const;

 private:
  ComponentManager& components_;
  std::vector<std::unique_ptr<ComponentFake>> fakes_;
};

}  // namespace agent
