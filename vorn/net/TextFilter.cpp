/*
 * Queues texts with the tasks that await them and hands answers back strictly in the order of
 * submission.
 */
#include "vorn/net/TextFilter.h"

#include <deque>
#include <optional>

namespace {

struct Request {
  RefPtr<TextFilteredTask> task;
  ZuStr text;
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
  // Stops at the first unanswered request, even if later ones are answered.
  while (!requests.empty() && requests.front().answer) {
    // Taken off the queue before the callback, so OnFiltered may submit again.
    Request request = std::move(requests.front());
    requests.pop_front();
    request.task->OnFiltered(*request.answer);
  }
}

int TextFilter::NumWaiting() { return static_cast<int>(Requests().size()); }
