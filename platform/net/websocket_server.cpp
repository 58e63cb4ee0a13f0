#include "platform/net/websocket_server.h"

#include <libwebsockets.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::platform {
namespace {

class LwsServer final : public WebSocketServer {
 public:
  ~LwsServer() override {
    if (context_) {
      for (int waited = 0; waited < kClosingWaitMs && !everyone_caught_up(); waited += 5) {
        lws_cancel_service(context_);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      stop_ = true;
      lws_cancel_service(context_);
      if (thread_.joinable()) thread_.join();
      lws_context_destroy(context_);
    }
  }

  bool start(int port, std::string& error) {
    // The library's own log lines would reach standard error: only its errors are kept,
    // and they go nowhere but the error text below.
    lws_set_log_level(0, nullptr);
    protocols_[0] = {"text", &LwsServer::callback, sizeof(Session), 0, 0, nullptr, 0};
    protocols_[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
    lws_context_creation_info info{};
    info.port = port;
    info.iface = "127.0.0.1";
    info.protocols = protocols_;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    info.user = this;
    info.gid = -1;
    info.uid = -1;
    context_ = lws_create_context(&info);
    lws_vhost* vhost = context_ ? lws_get_vhost_by_name(context_, "default") : nullptr;
    port_ = vhost ? lws_get_vhost_listen_port(vhost) : -1;
    if (!context_ || port_ <= 0) {
      error = "cannot listen on 127.0.0.1:" + std::to_string(port);
      return false;
    }
    thread_ = std::thread([this] {
      while (!stop_) lws_service(context_, 0);
    });
    return true;
  }

  int port() const override { return port_; }

  void send_text(const std::string& utf8) override {
    {
      std::lock_guard lock(mutex_);
      messages_.push_back(utf8);
      ++last_sequence_;
      if (messages_.size() > kBacklog) messages_.pop_front();
    }
    lws_cancel_service(context_);
  }

  std::size_t clients() const override {
    std::lock_guard lock(mutex_);
    return sessions_.size();
  }

 private:
  // One client: the sequence number of the next message it is to get.
  struct Session {
    std::uint64_t next;
  };

  static int callback(lws* wsi, lws_callback_reasons reason, void* user, void*, std::size_t) {
    auto* self = static_cast<LwsServer*>(lws_context_user(lws_get_context(wsi)));
    auto* session = static_cast<Session*>(user);
    switch (reason) {
      case LWS_CALLBACK_ESTABLISHED: {
        std::lock_guard lock(self->mutex_);
        session->next = self->last_sequence_ + 1 - self->messages_.size();  // from the oldest kept
        self->sessions_.push_back(session);
        lws_callback_on_writable(wsi);
        break;
      }
      case LWS_CALLBACK_CLOSED: {
        std::lock_guard lock(self->mutex_);
        std::erase(self->sessions_, session);
        break;
      }
      case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        // Woken by send_text (or by the end): every client with something new is asked for.
        if (self->protocols_[0].callback) lws_callback_on_writable_all_protocol(self->context_, &self->protocols_[0]);
        break;
      case LWS_CALLBACK_SERVER_WRITEABLE: return self->write_next(wsi, *session);
      default: break;
    }
    return 0;
  }

  bool everyone_caught_up() const {
    std::lock_guard lock(mutex_);
    for (const Session* s : sessions_)
      if (s->next <= last_sequence_) return false;
    return true;
  }

  // Writes the client's next message, one at a time, asking to be called again while more wait.
  int write_next(lws* wsi, Session& session) {
    std::vector<unsigned char> frame;
    bool more = false;
    {
      std::lock_guard lock(mutex_);
      const std::uint64_t first = last_sequence_ + 1 - messages_.size();
      if (session.next < first) session.next = first;  // fell behind: the oldest are gone
      if (session.next > last_sequence_) return 0;
      const std::string& text = messages_[session.next - first];
      frame.resize(LWS_PRE + text.size());
      std::copy(text.begin(), text.end(), frame.begin() + LWS_PRE);
      ++session.next;
      more = session.next <= last_sequence_;
    }
    const std::size_t size = frame.size() - LWS_PRE;
    if (lws_write(wsi, frame.data() + LWS_PRE, size, LWS_WRITE_TEXT) < static_cast<int>(size)) return -1;
    if (more) lws_callback_on_writable(wsi);
    return 0;
  }

  lws_protocols protocols_[2]{};
  lws_context* context_ = nullptr;
  int port_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Session*> sessions_;    // the clients connected
  std::deque<std::string> messages_;  // the last kBacklog messages
  std::uint64_t last_sequence_ = 0;   // of the newest message; the first is 1
};

}  // namespace

std::unique_ptr<WebSocketServer> WebSocketServer::listen(int port, std::string& error) {
  auto server = std::make_unique<LwsServer>();
  if (!server->start(port, error)) return nullptr;
  return server;
}

}  // namespace kobu::platform
