#pragma once

#include "vorn/core/Attachment.h"
#include "vorn/core/ZuStr.h"

/// Waits for the lobby service's answer to a text it was asked to filter.
class TextFilteredTask : public Attachment {
 public:
  virtual void OnFiltered(const ZuStr& text) = 0;
};

/// The lobby service's filter of what players write to one another. No text leaves the console unfiltered.
// TODO(network): the lobby client sends the queued texts and gives the answers to `Poll`; until then no answer comes.
namespace TextFilter {

/// The longest text sent; a longer one is cut.
inline constexpr int kMaxLength = 63;

/// Takes a reference on the task and queues the text for the filter.
void Submit(TextFilteredTask& task, const ZuStr& text);
/// During the lobby client's pump: each answered request, in queue order, goes to its task, which is then released.
void Poll();
/// The requests still waiting for their answers.
int NumWaiting();

}  // namespace TextFilter
