#pragma once

#include <vector>

#include "vorn/core/Attachment.h"
#include "vorn/core/ZuStr.h"

/// Waits for the lobby service's answer to a text it was asked to filter.
class TextFilteredTask : public Attachment {
 public:
  virtual void OnFiltered(const ZuStr& text) = 0;
};

/// The lobby service's filter of what players write to one another. No text leaves the console unfiltered.
namespace TextFilter {

/// The longest text sent; a longer one is cut.
inline constexpr int kMaxLength = 63;

/// Takes a reference on the task and sends the text to the filter.
void Submit(TextFilteredTask& task, const ZuStr& text);
/// During the lobby client's pump: each answered request, in queue order, goes to its task, which is then released;
/// requests still waiting stay queued.
void Poll();
/// The lobby's answer to the request whose message id is `key`.
void OnResult(const ZuStr& filtered, const ZuStr& key);
/// Drops the requests of a task whose owner is going away; their answers are then ignored.
void Cancel(TextFilteredTask& task);
/// The requests still waiting for their answers.
int NumWaiting();

}  // namespace TextFilter

/// The filter requests of one owner. Those still waiting when the owner goes are dropped unanswered, so that no
/// answer reaches an owner that no longer exists.
class FilterTaskSet {
 public:
  FilterTaskSet() = default;
  FilterTaskSet(const FilterTaskSet&) = delete;
  FilterTaskSet& operator=(const FilterTaskSet&) = delete;
  ~FilterTaskSet();

  void Submit(TextFilteredTask& task, const ZuStr& text);
  /// The task has its answer; called from its `OnFiltered`.
  void Done(TextFilteredTask& task) { std::erase(mTasks, &task); }

 private:
  std::vector<TextFilteredTask*> mTasks;
};
