#pragma once
// A Debug Adapter Protocol client for tests: runs `kobu --dap` with its standard input and
// output on pipes, sends requests and reads the messages it answers with.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kobu::testing {

class DapClient {
 public:
  // Starts the program with `arguments`; its standard error goes to `error_file`.
  DapClient(const std::string& program, const std::vector<std::string>& arguments, const std::string& error_file) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      const int err = ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, 2);
      ::close(to_child[1]);
      ::close(from_child[0]);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    ::signal(SIGPIPE, SIG_IGN);
  }
  ~DapClient() {
    close_input();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && exit_code_ < 0) wait_exit();
  }
  DapClient(const DapClient&) = delete;
  DapClient& operator=(const DapClient&) = delete;

  // Sends raw bytes (for tests of the framing).
  void send_raw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Sends a request; returns its seq.
  int request(const std::string& command, const nlohmann::json& arguments = nlohmann::json::object()) {
    const int seq = next_seq_++;
    const std::string body = nlohmann::json{{"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", arguments}}.dump();
    send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return seq;
  }
  // The next message, or nothing when the program closed its output or `timeout_ms` passed
  // (a safety net against a hung program, not part of what is tested).
  std::optional<nlohmann::json> next(int timeout_ms = 60000) {
    for (;;) {
      const std::size_t end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const std::size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1, end));
        if (buffer_.size() >= end + 4 + length) {
          nlohmann::json m = nlohmann::json::parse(buffer_.substr(end + 4, length));
          buffer_.erase(0, end + 4 + length);
          transcript_.push_back(m);
          return m;
        }
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // The response to request `seq`, keeping the events that come before it.
  std::optional<nlohmann::json> response(int seq) {
    for (std::size_t i = 0; i < waiting_.size(); ++i)
      if (waiting_[i].value("type", "") == "response" && waiting_[i].value("request_seq", -1) == seq) {
        nlohmann::json m = waiting_[i];
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        return m;
      }
    while (std::optional<nlohmann::json> m = next()) {
      if (m->value("type", "") == "response" && m->value("request_seq", -1) == seq) return m;
      waiting_.push_back(*m);
    }
    return std::nullopt;
  }
  // The next event of that name, skipping the other events but keeping responses.
  std::optional<nlohmann::json> event(const std::string& name) {
    for (std::size_t i = 0; i < waiting_.size(); ++i)
      if (waiting_[i].value("type", "") == "event" && waiting_[i].value("event", "") == name) {
        nlohmann::json m = waiting_[i];
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        return m;
      }
    while (std::optional<nlohmann::json> m = next()) {
      if (m->value("type", "") == "event" && m->value("event", "") == name) return m;
      if (m->value("type", "") == "response") waiting_.push_back(*m);
    }
    return std::nullopt;
  }
  // Sends a request and gives the response's body (null when it failed or none came).
  nlohmann::json call(const std::string& command, const nlohmann::json& arguments = nlohmann::json::object()) {
    const std::optional<nlohmann::json> r = response(request(command, arguments));
    return r && r->value("success", false) && r->contains("body") ? (*r)["body"] : nlohmann::json();
  }

  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  int wait_exit() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return exit_code_;
  }
  const std::vector<nlohmann::json>& transcript() const { return transcript_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int next_seq_ = 1;
  int exit_code_ = -1;
  std::string buffer_;
  std::vector<nlohmann::json> waiting_;
  std::vector<nlohmann::json> transcript_;
};

}  // namespace kobu::testing
