#include "vorn/net/lobby/TextFilter.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "vorn/net/lobby/LobbyClient.h"

namespace {

struct Request {
  RefPtr<TextFilteredTask> task;
  ZuStr key;
  std::optional<ZuStr> answer;
};

std::deque<Request>& Requests() {
  static std::deque<Request> requests;
  return requests;
}

}  // namespace

// A text goes to the filter once, when it is submitted; one that the lobby does not take then waits, unanswered,
// until its owner goes.
void TextFilter::Submit(TextFilteredTask& task, const ZuStr& text) {
  ZuStr key;
  if (LobbyClient* client = TheLobbyClient()) client->FilterText(ZuStr(text.View().substr(0, kMaxLength)), key);
  Requests().push_back({RefPtr<TextFilteredTask>(&task), key, {}});
}

void TextFilter::Poll() {
  std::deque<Request>& requests = Requests();
  // Every answered request goes out, in queue order; one still waiting, or one whose answer never comes, holds
  // back no later one. A task may submit or cancel requests while it hears its answer, so the walk starts again
  // from the front after each delivery.
  for (;;) {
    auto answered = std::find_if(requests.begin(), requests.end(), [](const Request& r) { return r.answer; });
    if (answered == requests.end()) break;
    Request request = std::move(*answered);
    requests.erase(answered);
    request.task->OnFiltered(*request.answer);
  }
}

int TextFilter::NumWaiting() { return static_cast<int>(Requests().size()); }

void TextFilter::OnResult(const ZuStr& filtered, const ZuStr& key) {
  for (Request& request : Requests()) {
    if (request.key == key) {
      request.answer = filtered;
      return;
    }
  }
}

void TextFilter::Cancel(TextFilteredTask& task) {
  std::erase_if(Requests(), [&](const Request& request) { return request.task.get() == &task; });
}

FilterTaskSet::~FilterTaskSet() {
  for (TextFilteredTask* task : std::vector<TextFilteredTask*>(std::move(mTasks))) TextFilter::Cancel(*task);
}

void FilterTaskSet::Submit(TextFilteredTask& task, const ZuStr& text) {
  mTasks.push_back(&task);
  TextFilter::Submit(task, text);
}
