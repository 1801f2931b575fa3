/*
 * The plug-in only records reports and answers a settable code; its lifecycle calls do nothing but
 * succeed.
 */
#include "agent/popup_result_sink.h"

#include "agent/text.h"
#include "agent/timeline.h"
#include "host/errors.h"

namespace agent {

std::vector<PopupResultReport> PopupResultSink::Reports() const {
  common::MutexLock lock(mutex_);
  return reports_.All();
}

void PopupResultSink::SetHistoryLimit(size_t reports) {
  common::MutexLock lock(mutex_);
  reports_.SetLimit(reports);
}

// The plug-in answers for three ids. The sink interface is offered only while available; any other
// id gets null.
void* PopupResultSink::QueryInterface(const qv::Guid& iid) {
  if (iid == IQvBaseInterface::iid || iid == IServPlugin::iid || iid == kEcEventsClientIid) {
    return static_cast<IServPlugin*>(this);
  }
  if (iid == IEcEventSink::iid && sink_available_) return static_cast<IEcEventSink*>(this);
  return nullptr;
}

uint32_t PopupResultSink::Init(IServMain*) { return winerr::kSuccess; }
uint32_t PopupResultSink::UnInit() { return winerr::kSuccess; }
uint32_t PopupResultSink::Start() { return winerr::kSuccess; }
uint32_t PopupResultSink::Stop() { return winerr::kSuccess; }
uint32_t PopupResultSink::Reserved1() { return winerr::kNotSupported; }

// The answer is read once, so the timeline entry and the return value agree even if SetAnswer runs
// concurrently. The timeline is written before the sink's lock is taken. For example, kind
// kReportKindPopupResult, notifier 4, popup 2 and answer 0 produce the result text followed by "
// for notifier 4 popup 2".
uint32_t PopupResultSink::Report(uint32_t kind, uint32_t notifier_code, uint32_t popup_code, const char16_t* result) {
  PopupResultReport report{kind, notifier_code, popup_code, TextOf(result)};
  const uint32_t answer = answer_;
  timeline_.Append(TimelineKind::kPopupResult,
                   Quoted(report.result) + u" for notifier " + Decimal(notifier_code) + u" popup " +
                       Decimal(popup_code) +
                       (kind == kReportKindPopupResult ? u"" : u" (kind " + Decimal(kind) + u")") +
                       (answer == winerr::kSuccess ? u"" : u": answered " + Decimal(answer)));
  common::MutexLock lock(mutex_);
  reports_.Add(std::move(report));
  return answer;
}

}  // namespace agent
