#pragma once
// A notifier the tests plug into the hub: it records what the hub did with it and lets the test show
// popups through the hub it was given.

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "hub/notifications.h"
#include "hub/notifier_list.h"

namespace test {

// An Init result that makes the test notifier throw instead of answering.
inline constexpr uint32_t kThrowFromInit = 0xFFFFFFFF;

struct NotifierLog {
  int inits = 0;
  int uninits = 0;
  int destroyed = 0;
  INotificationsInternal* internal = nullptr;
};

class TestNotifier final : public INotificationsPlg {
 public:
  TestNotifier(std::shared_ptr<NotifierLog> log, uint32_t init_result)
      : log_(std::move(log)), init_result_(init_result) {}
  ~TestNotifier() override { ++log_->destroyed; }

  uint32_t Init(INotificationsInternal* internal, IServMain*) override {
    ++log_->inits;
    if (init_result_ == kThrowFromInit) throw std::runtime_error("the notifier's Init threw");
    if (init_result_ == 0) log_->internal = internal;
    return init_result_;
  }
  uint32_t UnInit() override {
    ++log_->uninits;
    return 0;
  }

 private:
  std::shared_ptr<NotifierLog> log_;
  uint32_t init_result_;
};

// A maker of one notifier per entry of `init_results`, each answering its result to Init.
inline hub::NotifierMaker MakeNotifiers(const std::vector<std::shared_ptr<NotifierLog>>& logs,
                                        std::vector<uint32_t> init_results) {
  return [logs, init_results] {
    hub::NotifierList list;
    for (size_t i = 0; i < logs.size(); ++i) list.push_back(std::make_unique<TestNotifier>(logs[i], init_results[i]));
    return list;
  };
}

}  // namespace test
