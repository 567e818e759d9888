#pragma once

struct MemcardState;

/// A screen of the memory-card manager. Those that manage the content of one card take it from the content picker
/// before they are shown.
class MetMemCardPickerUser {
 public:
  virtual ~MetMemCardPickerUser() = default;
  virtual void SetCard(const MemcardState& /*card*/) {}
};
