// The firewall's alert questions over the bus library stand-in, answered by the built product, from
// several sending threads at once, against the bus's own echo of the same messages: how much the
// product adds to a round trip. Every question asks about an alert whose popup is open, so the
// product answers from its table, as it does for the repeated questions of a waiting alert.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/firewall.h"
#include "bus/bus.h"
#include "bus/message.h"
#include "bus/subscription.h"
#include "support/built_files.h"

namespace {

constexpr const char* kEchoChannel = "bench.echo";

// The product started on the agent, with one alert popup open, and an echo subscriber on a channel
// of its own: made by the first thread of a run, used by all.
class BusBench {
 public:
  BusBench() : agent_(agent::Mode::kRealTime) {
    product_.emplace(agent_.LoadProduct(test::BuiltFile(test::LibraryFile(u"brenwick.dll"))));
    ok_ = *product_ && product_->Init() == 0 && product_->Start() == 0;
    agent_.RunUntilIdle();
    agent::AlertQuestion question;
    question.token = "bench";
    question.application = u"C:\\Apps\\bench.exe";
    data_ = agent::AlertBlock(question);
    ok_ = ok_ && agent::AskAlert(agent_, question.token, data_).size() == 1;
    msgbus::ichannel* echo = bus()->core()->create_channel(kEchoChannel);
    echo_ = msgbus::make_subscription({bus(), echo});
    ok_ = ok_ && msgbus::subscribe(echo_, &Echo, nullptr) == 0;
  }
  ~BusBench() {
    echo_.close();
    product_->Stop();
    product_->UnInit();
    product_->Release();
    agent_.Shutdown();
  }

  bool ok() const { return ok_; }
  msgbus::ibus* bus() { return agent_.bus().bus(); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  // Answers like the firewall notifier: a decision and a status.
  static void Echo(msgbus::imessage* message, void*) {
    const msgbus::message_ptr reply = msgbus::acquire_message(msgbus::open_bus(nullptr));
    reply->set_int32(msgbus::keys::kAlertResult, 1);
    reply->set_int32(msgbus::keys::kReturn, 0);
    reply->commit();
    message->reply(reply.get());
  }

  agent::Agent agent_;
  std::optional<agent::Product> product_;
  std::vector<uint8_t> data_;
  msgbus::subscription echo_;
  bool ok_ = false;
};

BusBench* g_bench = nullptr;

// One sender: posts the question and waits for its reply.
class Sender {
 public:
  void Ask(msgbus::ibus* bus, msgbus::ichannel* channel, const std::vector<uint8_t>& data) {
    const msgbus::message_ptr question = msgbus::acquire_message(bus);
    question->set_string(msgbus::keys::kModule, "firewall");
    question->set_string(msgbus::keys::kMethod, "paranoid_alert_event");
    question->set_string(msgbus::keys::kAlertToken, "bench");
    question->set_binary(msgbus::keys::kData, data.data(), static_cast<uint32_t>(data.size()));
    question->set_reply_callback(&Sender::OnReply, this);
    question->commit();
    std::unique_lock lock(mutex_);
    answered_ = false;
    lock.unlock();
    channel->post(question.get());
    lock.lock();
    replied_.wait(lock, [this] { return answered_; });
  }

 private:
  static void OnReply(msgbus::imessage*, void* context) {
    auto* sender = static_cast<Sender*>(context);
    std::lock_guard lock(sender->mutex_);
    sender->answered_ = true;
    sender->replied_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable replied_;
  bool answered_ = false;
};

void RoundTrips(benchmark::State& state, const char* channel_name) {
  if (state.thread_index() == 0) g_bench = new BusBench();
  // The other threads wait at the first iteration until thread 0's set-up is done.
  Sender sender;
  msgbus::ichannel* channel = nullptr;
  for (auto _ : state) {
    if (channel == nullptr) {
      if (!g_bench->ok()) {
        state.SkipWithError("the product did not start or answer");
        break;
      }
      channel = g_bench->bus()->core()->get_channel(channel_name);
    }
    sender.Ask(g_bench->bus(), channel, g_bench->data());
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete g_bench;
    g_bench = nullptr;
  }
}

void AlertRoundTrip(benchmark::State& state) { RoundTrips(state, agent::kFirewallChannel); }
void BusEcho(benchmark::State& state) { RoundTrips(state, kEchoChannel); }

BENCHMARK(AlertRoundTrip)->Name("alert_round_trip")->Threads(4)->UseRealTime();
BENCHMARK(BusEcho)->Name("bus_echo")->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
