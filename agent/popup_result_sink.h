#pragma once
// The "eceventsclient" plug-in and its event sink: records every popup result the product reports
// and answers a configurable code. The sink can be withdrawn (QueryInterface then answers null).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "agent/history.h"
#include "common/mutex.h"
#include "host/popup_result_sink.h"
#include "host/qv_base.h"

namespace agent {

class Timeline;

struct PopupResultReport {
  uint32_t kind = 0;
  uint32_t notifier_code = 0;
  uint32_t popup_code = 0;
  std::u16string result;
};

class PopupResultSink final : public IServPlugin, public IEcEventSink {
 public:
  explicit PopupResultSink(Timeline& timeline) : timeline_(timeline) {}
  PopupResultSink(const PopupResultSink&) = delete;
  PopupResultSink& operator=(const PopupResultSink&) = delete;

  void SetSinkAvailable(bool available) { sink_available_ = available; }
  // What Report answers (0 by default).
  void SetAnswer(uint32_t code) { answer_ = code; }
  // The reports kept (all, unless a history limit is set), oldest first.
  std::vector<PopupResultReport> Reports() const EXCLUDES(mutex_);
  // Keeps at most the `reports` newest reports.
  void SetHistoryLimit(size_t reports) EXCLUDES(mutex_);

  // IQvBaseInterface (both bases share it): the plug-in for kEcEventsClientIid, the sink for
  // IEcEventSink::iid.
  void* QueryInterface(const qv::Guid& iid) override;
  // IServPlugin
  uint32_t Init(IServMain* serv_main) override;
  uint32_t UnInit() override;
  uint32_t Start() override;
  uint32_t Stop() override;
  // IEcEventSink
  uint32_t Reserved1() override;
  uint32_t Report(uint32_t kind, uint32_t notifier_code, uint32_t popup_code, const char16_t* result) override;

 private:
  Timeline& timeline_;
  std::atomic<bool> sink_available_{true};
  std::atomic<uint32_t> answer_{0};
  mutable common::Mutex mutex_;
  History<PopupResultReport> reports_ GUARDED_BY(mutex_);
};

}  // namespace agent
