#include "platform/trace/library_log.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kobu::platform {
namespace {

// The one piece of process-wide state of the platform: the C hooks have no other way to
// find a trace. Held while a line is written, so a trace is not destroyed under a hook.
struct Targets {
  std::mutex mutex;
  std::vector<Trace*> traces;  // newest last
};

Targets& targets() {
  static Targets t;
  return t;
}

}  // namespace

LibraryLogTarget::LibraryLogTarget(Trace& trace) : trace_(trace) {
  Targets& t = targets();
  const std::lock_guard lock(t.mutex);
  t.traces.push_back(&trace_);
}

LibraryLogTarget::~LibraryLogTarget() {
  Targets& t = targets();
  const std::lock_guard lock(t.mutex);
  const auto it = std::find(t.traces.rbegin(), t.traces.rend(), &trace_);
  if (it != t.traces.rend()) t.traces.erase(std::next(it).base());
}

bool LibraryLogTarget::present() {
  Targets& t = targets();
  const std::lock_guard lock(t.mutex);
  return !t.traces.empty();
}

bool LibraryLogTarget::write(std::string_view source, std::string_view line) {
  Targets& t = targets();
  const std::lock_guard lock(t.mutex);
  if (t.traces.empty()) return false;
  t.traces.back()->write(source, line);
  return true;
}

}  // namespace kobu::platform
