/*
 * Wraps one object created by a loaded plug-in library and drives its lifecycle. The constructor
 * checks that the library loaded and exports both the create and destroy functions, calls create,
 * and counts the object in the library's `live_objects`. `Init`, `Start`, `Stop` and `UnInit`
 * forward to the object and log each result to the timeline of the library's agent, and `Release`
 * calls destroy and lowers the count. A move hands the object pointer over and nulls it in the
 * source, so one object is destroyed by one `Product` only. The destructor logs a fault and
 * releases an object that is still held.
 */
#include "agent/product.h"

#include <utility>

#include "agent/agent.h"
#include "agent/loaded_library.h"
#include "agent/text.h"
#include "host/errors.h"

namespace agent {
namespace {

// When the library has no agent, the entry is simply dropped.
void Record(const LoadedLibrary& library, TimelineKind kind, std::u16string text) {
  if (library.agent != nullptr) library.agent->timeline().Append(kind, std::move(text));
}

}  // namespace

// A known code gives its decimal value followed by the name in parentheses. A code that matches
// none of the cases gives its decimal value alone.
std::u16string DescribeResult(uint32_t code) {
  const char16_t* name = nullptr;
  switch (code) {
    case winerr::kSuccess:
      name = u"success";
      break;
    case winerr::kInvalidData:
      name = u"invalid data";
      break;
    case winerr::kOutOfMemory:
      name = u"out of memory";
      break;
    case winerr::kGenFailure:
      name = u"general failure";
      break;
    case winerr::kNotSupported:
      name = u"not supported";
      break;
    case winerr::kInvalidParameter:
      name = u"invalid parameter";
      break;
    case winerr::kBadArguments:
      name = u"bad arguments";
      break;
    case winerr::kNoInterface:
      name = u"interface missing";
      break;
    case winerr::kNotFound:
      name = u"not found";
      break;
    case winerr::kTimeout:
      name = u"time-out";
      break;
    case winerr::kFunctionFailed:
      name = u"function failed";
      break;
    default:
      break;
  }
  return Decimal(code) + (name != nullptr ? u" (" + std::u16string(name) + u")" : u"");
}

Product::Product(Agent& agent, std::shared_ptr<LoadedLibrary> library, const ProductOptions& options)
    : agent_(&agent), library_(std::move(library)), object_name_(options.object_name) {
  LoadedLibrary& lib = *library_;
  // On either load failure, create is never called, `create_result_` keeps its initial value, and
  // `object_` stays null, so `operator bool` answers false.
  if (!lib.library) {
    load_error_ = u"cannot load " + Quoted(lib.path) + u": " + FromUtf8(platform::Library::LastError());
  } else if (lib.create == nullptr || lib.destroy == nullptr) {
    load_error_ = Quoted(lib.path) + u" does not export QvCreateObject and QvDestroyObject";
  }
  if (!load_error_.empty()) {
    Record(lib, TimelineKind::kLifecycle, load_error_);
    return;
  }
  void* out = nullptr;
  create_result_ = lib.create(object_name_.c_str(), &options.iid, &out);
  Record(lib, TimelineKind::kLifecycle,
         u"QvCreateObject(" + Quoted(object_name_) + u") -> " + DescribeResult(create_result_));
  // The object is kept only when create succeeds and also returns a pointer. A success that comes
  // with a null pointer leaves no object.
  if (create_result_ == winerr::kSuccess && out != nullptr) {
    object_ = static_cast<IServPlugin*>(out);
    // `Release` lowers this count again.
    ++lib.live_objects;
  }
}

Product::Product(Product&& other) noexcept
    : agent_(other.agent_),
      library_(std::move(other.library_)),
      object_name_(std::move(other.object_name_)),
      object_(std::exchange(other.object_, nullptr)),
      create_result_(other.create_result_),
      load_error_(std::move(other.load_error_)) {}

Product& Product::operator=(Product&& other) noexcept {
  if (this != &other) {
    // The object held so far is destroyed first, so taking over the other's object does not lose
    // it.
    Release();
    agent_ = other.agent_;
    library_ = std::move(other.library_);
    object_name_ = std::move(other.object_name_);
    // Nulling the source's pointer keeps its destructor and `Release` from destroying the object a
    // second time.
    object_ = std::exchange(other.object_, nullptr);
    create_result_ = other.create_result_;
    load_error_ = std::move(other.load_error_);
  }
  return *this;
}

Product::~Product() {
  if (object_ != nullptr) {
    Record(*library_, TimelineKind::kFault, u"product: " + Quoted(object_name_) + u" was never released");
    Release();
  }
}

// Shared by `Start`, `Stop` and `UnInit` through a pointer to member. With no object it answers
// `kGenFailure` and logs nothing.
uint32_t Product::Call(const char16_t* operation, uint32_t (IServPlugin::*member)()) {
  if (object_ == nullptr) return winerr::kGenFailure;
  const uint32_t result = (object_->*member)();
  Record(*library_, TimelineKind::kLifecycle, std::u16string(operation) + u" -> " + DescribeResult(result));
  return result;
}

uint32_t Product::Init() {
  if (object_ == nullptr) return winerr::kGenFailure;
  // When the library has no agent, `Init` receives a null host.
  IServMain* host = library_->agent != nullptr ? &library_->agent->service_host() : nullptr;
  const uint32_t result = object_->Init(host);
  Record(*library_, TimelineKind::kLifecycle, u"Init -> " + DescribeResult(result));
  return result;
}

uint32_t Product::Start() { return Call(u"Start", &IServPlugin::Start); }
uint32_t Product::Stop() { return Call(u"Stop", &IServPlugin::Stop); }
uint32_t Product::UnInit() { return Call(u"UnInit", &IServPlugin::UnInit); }

void Product::Release() {
  if (object_ == nullptr) return;
  // `object_` is nulled before the count drops, so a second `Release` returns at the check above.
  library_->destroy(object_name_.c_str(), std::exchange(object_, nullptr));
  --library_->live_objects;
  Record(*library_, TimelineKind::kLifecycle, u"QvDestroyObject(" + Quoted(object_name_) + u")");
}

}  // namespace agent
