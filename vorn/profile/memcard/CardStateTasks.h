#pragma once

// The tasks that find out which cards are present, what each holds and whether the game's saves fit, and the one
// that formats a card.

#include <array>
#include <vector>

#include "vorn/profile/memcard/MemcardTask.h"

/// Describes one slot. No card gives `kMcFailed` with the state {port code, "", -1, -1, 0}.
class GetConnectStateMCT final : public MemcardTask {
 public:
  GetConnectStateMCT(MemcardUser* user, Memcard* device, int portCode, int taskId);

  void Finish() override;
  void OnCheckInfo(const CheckInfoOp& op) override;

 private:
  MemcardState mCardState;
};

/// Lists every slot that the game uses, in slot order, leaving out those without a card. With a multitap in slot 1
/// its four slots are examined and slot 2 is not; with a multitap only in slot 2, slot 1 alone is.
class GetAllConnectStatesMCT final : public MemcardTask {
 public:
  GetAllConnectStatesMCT(MemcardUser* user, Memcard* device, int taskId, std::vector<MemcardState>& states);

  void Start() override;
  void Finish() override;
  void OnCheckInfo(const CheckInfoOp& op) override;

 private:
  int mRepliesExpected = 0;
  std::vector<MemcardState>& mStates;
  std::array<int, 8> mSlotIndexes{};
  int mRepliesReceived = 0;
};

/// How many kilobytes the game's saves still need on a card: the settings' figure less 100, plus 50 for each of the
/// profile and settings files that is missing and 10 when the profile file is there.
class MinimumSaveSpaceMCT final : public MemcardTask {
 public:
  MinimumSaveSpaceMCT(MemcardUser* user, Memcard* device, int portCode, int taskId);

  void Start() override;
  void Finish() override;
  void OnCheckInfo(const CheckInfoOp& op) override;
  void OnOpenRead(const OpenReadOp& op) override;
  void OnClose(const CloseOp& op) override;

 private:
  enum class StepCode { Check, OpenProfiles, CloseProfiles, OpenSettings, CloseSettings, Finish };

  void Step();

  StepCode mStep = StepCode::Check;
  int mHandle = -1;
  int mNeeded = 0;
  ZuStr mProfilePath;
  ZuStr mSettingsPath;
};

/// Formats an unformatted card; one that is formatted already is left alone and gives `kMcAlreadyFormatted`.
/// With `unformat` it wipes a card back to the unformatted state instead and reports through `OnUnformatCard`.
class FormatCardMCT final : public MemcardTask {
 public:
  FormatCardMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, bool unformat = false)
      : MemcardTask(user, device, portCode, taskId), mUnformat(unformat) {}

  void Finish() override;
  void OnCheckInfo(const CheckInfoOp& op) override;
  void OnFormat(const FormatOp& op) override;
  void OnUnformat(const UnformatOp& op) override;

 private:
  bool mUnformat;
};
