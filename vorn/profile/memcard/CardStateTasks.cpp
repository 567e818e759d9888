/*
 * Runs card queries and formatting as chains of asynchronous device operations. A task issues an
 * operation, the device answers through the matching On... method, and that method issues the next
 * one, ends the task early with End, or calls Finish, which reports to the user. Progress is kept
 * in the task's own fields between replies, so the code relies on a reply arriving after the call
 * that asked for it has returned, not from inside it.
 */
#include "vorn/profile/memcard/CardStateTasks.h"

#include "host/input/Pad.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/profile/memcard/SaveFolders.h"

namespace {

constexpr int kSlot1 = 0;
constexpr int kSlot2 = 256;
/// The card's format value for a formatted card.
constexpr int kFormattedValue = 1;
/// What the settings' figure already counts for the two files.
constexpr int kFilesAllowance = 100;
constexpr int kMissingFileKb = 50;
constexpr int kProfileFileKb = 10;
constexpr int kDefaultSaveSpace = 256;

int Code(const MemcardOp& op) { return static_cast<int>(op.mStatus); }

// Ports count from 0 here, so port 0 is slot 1 and port 1 is slot 2.
bool MultitapIn(int port) { return host::pad::razMtapGetConnection(port) == 1; }

void Describe(MemcardState& state, const CheckInfoOp& op) {
  state.freeSpace = op.mInfo.freeKb;
  state.cardType = static_cast<int>(op.mInfo.type);
  // Reduced to 1 or 0: a value other than kFormattedValue is reported as unformatted.
  state.formatted = static_cast<int>(op.mInfo.formatted) == kFormattedValue ? 1 : 0;
}

}  // namespace

// One slot

GetConnectStateMCT::GetConnectStateMCT(MemcardUser* user, Memcard* device, int portCode, int taskId)
    : MemcardTask(user, device, portCode, taskId) {}

void GetConnectStateMCT::OnCheckInfo(const CheckInfoOp& op) {
  mResult = Code(op);
  // Stored before the failure exit, so that the state of an empty slot still names its port.
  mCardState.portCode = mPortCode;
  if (mResult == kMcFailed) return End(mResult);
  if (MultitapIn(0)) {
    // The search starts at the multitap entries, so the label is that of a tap slot and not of the
    // plain slot 1. A port code found in none of them leaves the label as it was.
    for (int i = kFirstTapSlot1; i < static_cast<int>(MemcardSlotCodes.size()); ++i) {
      if (MemcardSlotCodes[i] == mPortCode) {
        mCardState.slotLabel = MemcardSlotNames[i];
        break;
      }
    }
  } else if (mPortCode == kSlot1) {
    mCardState.slotLabel = MemcardSlotNames[0];
  } else if (MultitapIn(1)) {
    // With a multitap in slot 2 the game does not use that slot, so the result becomes a failure
    // even though a card answered.
    mResult = kMcFailed;
  } else {
    mCardState.slotLabel = MemcardSlotNames[1];
  }
  Describe(mCardState, op);
  Finish();
}

void GetConnectStateMCT::Finish() {
  Done();
  mUser->OnConnectState(mCardState, mResult);
}

// Every slot

GetAllConnectStatesMCT::GetAllConnectStatesMCT(MemcardUser* user, Memcard* device, int taskId,
                                               std::vector<MemcardState>& states)
    : MemcardTask(user, device, -1, taskId), mStates(states) {}

void GetAllConnectStatesMCT::Start() {
  mState = State::Running;
  // Notes which slot each check was for, in the order of asking. With no multitap the indexes are
  // 0 and 1 and two replies are expected.
  const auto check = [&](int index) {
    mSlotIndexes[mRepliesExpected++] = index;
    mDevice->CheckInfo(this, MemcardSlotCodes[index], mTaskId);
  };
  if (MultitapIn(0)) {
    for (int i = 0; i < kTapSlots; ++i) check(kFirstTapSlot1 + i);
  } else {
    check(0);
    if (!MultitapIn(1)) check(1);
  }
}

void GetAllConnectStatesMCT::OnCheckInfo(const CheckInfoOp& op) {
  mResult = Code(op);
  // Replies are matched to slots by order alone, so the device has to answer the checks in the
  // order they were issued.
  const int slot = mSlotIndexes[mRepliesReceived++];
  if (mResult != kMcFailed) {
    // Goes straight into the caller's vector, which therefore has to outlive the task.
    MemcardState& state = mStates.emplace_back();
    state.portCode = MemcardSlotCodes[slot];
    state.slotLabel = MemcardSlotNames[slot];
    Describe(state, op);
  }
  // Empty slots count as replies too; otherwise one missing card would keep the task running for
  // ever.
  if (mRepliesReceived == mRepliesExpected) Finish();
}

void GetAllConnectStatesMCT::Finish() {
  Done();
  // No result code goes along: a list that was empty and stays empty is the sign that no card
  // answered.
  mUser->OnAllConnectStates();
}

// Space

MinimumSaveSpaceMCT::MinimumSaveSpaceMCT(MemcardUser* user, Memcard* device, int portCode, int taskId)
    : MemcardTask(user, device, portCode, taskId) {}

void MinimumSaveSpaceMCT::Start() {
  mState = State::Running;
  const GlobalSettings* settings = GlobalSettings::Get();
  // With the default, 256 - 100 = 156 is the start. Both files missing gives 156 + 50 + 50 = 256;
  // both present gives 156 + 10 = 166.
  mNeeded = (settings ? settings->cardSpaceNeeded : kDefaultSaveSpace) - kFilesAllowance;
  mProfilePath = SaveFolder(save_names::kProfileSuffix) + ZuStr(save_names::kProfileFile);
  mSettingsPath = SaveFolder(save_names::kSettingsSuffix) + ZuStr(save_names::kSettingsFile);
  mStep = StepCode::Check;
  Step();
}

// Each call does one step and names the one that the next reply resumes at.
void MinimumSaveSpaceMCT::Step() {
  switch (mStep) {
    case StepCode::Check:
      // Slot 1 whatever the slot weighed: the look only wakes the card library, and its answer is not used.
      mDevice->CheckInfo(this, kSlot1, mTaskId);
      mStep = StepCode::OpenProfiles;
      break;
    case StepCode::OpenProfiles:
      mDevice->OpenRead(this, mPortCode, mProfilePath, mTaskId);
      mStep = StepCode::CloseProfiles;
      break;
    case StepCode::CloseProfiles:
      // Set before the test, because the missing-file branch calls Step again at once and would
      // otherwise come back to this case. With no open file there is no close, and so no reply to
      // wait for.
      mStep = StepCode::OpenSettings;
      if (mHandle < 0) {
        mNeeded += kMissingFileKb;
        return Step();
      }
      mDevice->Close(this, mHandle, mTaskId);
      mNeeded += kProfileFileKb;
      break;
    case StepCode::OpenSettings:
      mDevice->OpenRead(this, mPortCode, mSettingsPath, mTaskId);
      mStep = StepCode::CloseSettings;
      break;
    case StepCode::CloseSettings:
      mStep = StepCode::Finish;
      if (mHandle < 0) {
        mNeeded += kMissingFileKb;
        // Nothing was opened, so no close reply would come to lead to the last step.
        return Finish();
      }
      mDevice->Close(this, mHandle, mTaskId);
      break;
    case StepCode::Finish:
      Finish();
      break;
  }
}

void MinimumSaveSpaceMCT::OnCheckInfo(const CheckInfoOp&) { Step(); }

void MinimumSaveSpaceMCT::OnOpenRead(const OpenReadOp& op) {
  // A failed open does not end the task: the negative handle tells the next step to count the file
  // as missing.
  mResult = Code(op);
  mHandle = op.Descriptor();
  Step();
}

void MinimumSaveSpaceMCT::OnClose(const CloseOp& op) {
  mResult = Code(op);
  // A failed close does end it, before the remaining steps are taken.
  if (mResult != kMcOk) return End(mResult);
  Step();
}

void MinimumSaveSpaceMCT::Finish() {
  Done();
  mUser->OnMinimumSaveSpace(mPortCode, mNeeded);
}

// Formatting

void FormatCardMCT::OnCheckInfo(const CheckInfoOp& op) {
  mResult = Code(op);
  if (mResult == kMcFailed) return End(mResult);
  // Tested before the formatted check, since wiping applies to a formatted card as well.
  if (mUnformat) return mDevice->Unformat(this, mPortCode, mTaskId);
  if (op.mInfo.formatted) return End(kMcAlreadyFormatted);
  mDevice->Format(this, mPortCode, mTaskId);
}

void FormatCardMCT::OnFormat(const FormatOp& op) {
  mResult = Code(op);
  if (mResult != kMcOk) return End(mResult);
  Finish();
}

void FormatCardMCT::OnUnformat(const UnformatOp& op) {
  mResult = Code(op);
  if (mResult != kMcOk) return End(mResult);
  Finish();
}

void FormatCardMCT::Finish() {
  Done();
  if (mUnformat)
    mUser->OnUnformatCard(mPortCode, mResult);
  else
    mUser->OnFormatCard(mPortCode, mResult);
}
