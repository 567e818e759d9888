#include "vorn/net/lobby/TextFilter.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "vorn/net/lobby/LobbyClient.h"

namespace {

struct Request {
  RefPtr<TextFilteredTask> task;
  ZuStr text;
  ZuStr key;
  bool sent = false;
  std::optional<ZuStr> answer;
};

std::deque<Request>& Requests() {
  static std::deque<Request> requests;
  return requests;
}

}  // namespace

void TextFilter::Submit(TextFilteredTask& task, const ZuStr& text) {
  const std::string_view view = text.View();
  Requests().push_back({RefPtr<TextFilteredTask>(&task), ZuStr(view.substr(0, kMaxLength)), {}});
}

void TextFilter::Poll() {
  std::deque<Request>& requests = Requests();
  if (LobbyClient* client = TheLobbyClient()) {
    for (Request& request : requests) {
      if (!request.sent) request.sent = client->FilterText(request.text, request.key) == 0;
    }
  }
  // Every answered request goes out, in queue order; one still waiting, or one whose answer never comes, holds
  // back no later one. A task may submit or cancel requests while it hears its answer, so the walk starts again
  // from the front after each delivery.
  for (;;) {
    auto answered = std::find_if(requests.begin(), requests.end(), [](const Request& r) { return r.answer; });
    if (answered == requests.end()) break;
    Request request = std::move(*answered);
    requests.erase(answered);
    request.task->OnTextFiltered(*request.answer);
  }
}

int TextFilter::NumWaiting() { return static_cast<int>(Requests().size()); }

void TextFilter::OnResult(const ZuStr& filtered, const ZuStr& key) {
  for (Request& request : Requests()) {
    if (request.sent && !request.answer && request.key == key) {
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
