#pragma once
// Runs a test body that could hang (a deadlock between real threads) on a thread of its own. A body
// that has not ended after `bound` is reported as a hang and ends the test program: threads caught in a
// deadlock can be neither joined nor cancelled. The bound is generous; nothing here measures time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace test {

inline void RunOrReportHang(const char* what, std::chrono::seconds bound, std::function<void()> body) {
  std::packaged_task<void()> task(std::move(body));
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(bound) != std::future_status::ready) {
    std::fprintf(stderr, "HANG: %s did not end within %lld s; the threads are deadlocked\n", what,
                 static_cast<long long>(bound.count()));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  runner.join();
  done.get();  // rethrows what the body threw
}

}  // namespace test
