#pragma once
// The product as the suite's agent drives it: a plug-in library loaded by path, its object created
// through QvCreateObject (by default "Brenwick" as IServPlugin), then Init, Start, Stop, UnInit and
// QvDestroyObject. Each call and its result go to the timeline. The library itself stays loaded
// until the agent shuts down, so that nothing the agent still holds (work items, popup handlers)
// outlives the code behind it.

#include <cstdint>
#include <memory>
#include <string>

#include "host/guid.h"
#include "host/qv_base.h"

namespace agent {

class Agent;
struct LoadedLibrary;

struct ProductOptions {
  std::u16string object_name = u"Brenwick";
  qv::Guid iid = IServPlugin::iid;
};

class Product {
 public:
  Product(Product&&) noexcept;
  Product& operator=(Product&&) noexcept;
  Product(const Product&) = delete;
  Product& operator=(const Product&) = delete;
  // Releases the object if that was forgotten (a fault in the timeline).
  ~Product();

  // True when the library loaded, exported both functions and the object was created.
  explicit operator bool() const { return object_ != nullptr; }
  // Why the load failed (empty when it did not).
  const std::u16string& load_error() const { return load_error_; }
  // What QvCreateObject answered (31 when it was never called).
  uint32_t create_result() const { return create_result_; }
  IServPlugin* object() const { return object_; }

  // Each answers the object's result, or 31 when there is no object. Init passes the agent's
  // service host.
  uint32_t Init();
  uint32_t Start();
  uint32_t Stop();
  uint32_t UnInit();
  // QvDestroyObject with the name the object was created under. Idempotent.
  void Release();

 private:
  friend class Agent;
  Product(Agent& agent, std::shared_ptr<LoadedLibrary> library, const ProductOptions& options);
  uint32_t Call(const char16_t* operation, uint32_t (IServPlugin::*member)());

  Agent* agent_ = nullptr;
  std::shared_ptr<LoadedLibrary> library_;
  std::u16string object_name_;
  IServPlugin* object_ = nullptr;
  uint32_t create_result_ = 31;
  std::u16string load_error_;
};

// A readable name for the results the product and the host answer ("1627 function failed").
std::u16string DescribeResult(uint32_t code);

}  // namespace agent
