#pragma once
// Ready-made work items that bind a member function (with or without one argument) or a lambda, and
// the helpers that hand them to the host's event queue or a serial executor.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "common/exception_guard.h"
#include "host/event_queue.h"
#include "host/work_item.h"

struct WorkItemReleaser {
  void operator()(EqWorkItem* item) const { ReleaseWorkItem(item); }
};
// An owned work item not yet handed over.
using WorkItemPtr = std::unique_ptr<EqWorkItem, WorkItemReleaser>;

namespace qv::framework {

// A member function bound to its object; a bool result is dropped.
template <class T, class R>
struct bound_member {
  T* object;
  R (T::*member)();
  void operator()() const { (void)(object->*member)(); }
};

// Runs a separately allocated call: a bound member or a closure.
template <class Call>
class task final : public EqWorkItem {
 public:
  explicit task(std::unique_ptr<Call> call) : call_(std::move(call)) {}
  void Execute() override { common::Guarded(u"qv::framework::task", [this] { (*call_)(); }); }

 private:
  std::unique_ptr<Call> call_;
};

template <class T, class R>
WorkItemPtr make_task(T* object, R (T::*member)()) {
  using Call = bound_member<T, R>;
  return WorkItemPtr(new task<Call>(std::make_unique<Call>(Call{object, member})));
}

template <class F>
WorkItemPtr make_task(F&& closure) {
  using Call = std::decay_t<F>;
  return WorkItemPtr(new task<Call>(std::make_unique<Call>(std::forward<F>(closure))));
}

// Hands `item` to `poster` (an event queue or a serial executor). An item the poster refuses is
// released here, exactly once.
uint32_t post(IEqPoster& poster, const char16_t* task_name, WorkItemPtr item);

}  // namespace qv::framework

// The object part shared by the member-bound items.
template <class T>
class EqWorkItemMember : public EqWorkItem {
 protected:
  explicit EqWorkItemMember(T* object) : object_(object) {}
  T* object_;
};

template <class T>
class EqWorkItemMember0 final : public EqWorkItemMember<T> {
 public:
  using Member = void (T::*)();
  EqWorkItemMember0(T* object, Member member) : EqWorkItemMember<T>(object), member_(member) {}
  // The closures capture the fields, not `this`: GCC 12 with -fsanitize=undefined miscompiles a read
  // of the dependent base's field through a captured `this` (the call jumped through garbage).
  void Execute() override {
    common::Guarded(u"EqWorkItemMember0", [object = this->object_, member = member_] { (object->*member)(); });
  }

 private:
  Member member_;
};

// Keeps its own copy of the argument; the member receives a fresh copy of it.
template <class T, class Arg>
class EqWorkItemMember1 final : public EqWorkItemMember<T> {
 public:
  using Member = void (T::*)(const Arg&);
  EqWorkItemMember1(T* object, const Arg& arg, Member member)
      : EqWorkItemMember<T>(object), arg_(arg), member_(member) {}
  void Execute() override {
    common::Guarded(u"EqWorkItemMember1", [object = this->object_, member = member_, &arg = arg_] {
      const Arg copy = arg;
      (object->*member)(copy);
    });
  }

 private:
  Arg arg_;
  Member member_;
};
