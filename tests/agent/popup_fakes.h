/*
 * Popup handlers and dialogs that log each call the controller makes into a shared CallLog,
 * together with the thread that made it. RecordingHandler logs every callback and answers with a
 * fixed value; FakeDialog blocks in DoModal until Close or OnExpired wakes it. Both log "Release"
 * and then delete themselves, so the log must outlive every one of them. WaitFor lets a test on
 * its own thread wait for calls made on controller or dialog threads.
 */
#pragma once
// Stand-ins for the product's popup handlers and dialogs: they record what the controller called,
// on which thread, and how often they were released.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/popup_controller.h"

namespace agent {

// Outlives the handlers and dialogs that write into it.
class CallLog {
 public:
  void Add(std::string call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      threads_.push_back(std::this_thread::get_id());
    }
    changed_.notify_all();
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  int Count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    // Counts exact matches only, so "OnButtonClicked(2)" is not counted under "OnButtonClicked".
    for (const auto& c : calls_) count += c == call ? 1 : 0;
    return count;
  }
  // Waits (real threads) until `call` was logged.
  bool WaitFor(const std::string& call) const {
    std::unique_lock lock(mutex_);
    // Gives up after 10 seconds and then returns false; the predicate scans the whole log, so a
    // call logged before the wait began also counts.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& c : calls_) {
        if (c == call) return true;
      }
      return false;
    });
  }

 private:
  mutable std::mutex mutex_;
  // Mutable, so the const WaitFor can wait on it.
  mutable std::condition_variable changed_;
  std::vector<std::string> calls_;
  std::vector<std::thread::id> threads_;
};

class RecordingHandler final : public popup::EventHandler {
 public:
  RecordingHandler(CallLog& log, int answer = 0) : log_(log), answer_(answer) {}
  void Release() override {
    log_.Add("Release");
    // Logged before the delete; the object must not be touched after this call.
    delete this;
  }
  int OnButtonClicked(uint32_t button) override { return Note("OnButtonClicked(" + std::to_string(button) + ")"); }
  int OnLinkClicked() override { return Note("OnLinkClicked"); }
  int OnCloseClicked() override { return Note("OnCloseClicked"); }
  int OnMouseEnter() override { return Note("OnMouseEnter"); }
  int OnMouseLeave() override { return Note("OnMouseLeave"); }
  void OnShow() override { Note("OnShow"); }
  int OnExpired() override { return Note("OnExpired"); }
  void OnEndNotification() override { Note("OnEndNotification"); }

 private:
  // Every callback returns the same answer_; the void callbacks discard it.
  int Note(std::string call) {
    log_.Add(std::move(call));
    return answer_;
  }
  CallLog& log_;
  const int answer_;
};

// A dialog whose DoModal runs until Close, or until it expires.
class FakeDialog final : public popup::DialogController {
 public:
  explicit FakeDialog(CallLog& log) : log_(log) {}
  void Release() override {
    log_.Add("Release");
    delete this;
  }
  bool DoModal() override {
    log_.Add("DoModal");
    std::unique_lock lock(mutex_);
    // The predicate makes a Close that came before the wait return at once instead of blocking
    // forever.
    closed_.wait(lock, [this] { return close_; });
    log_.Add("DoModal returns");
    return true;
  }
  void Close() override {
    log_.Add("Close");
    CloseNow();
  }
  void OnExpired() override {
    log_.Add("OnExpired");
    CloseNow();
  }

 private:
  // close_ only ever goes from false to true, so a later Close or OnExpired just notifies again.
  void CloseNow() {
    {
      std::lock_guard lock(mutex_);
      close_ = true;
    }
    closed_.notify_all();
  }
  CallLog& log_;
  std::mutex mutex_;
  std::condition_variable closed_;
  bool close_ = false;
};

}  // namespace agent
