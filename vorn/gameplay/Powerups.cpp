/*
 * Carries out powerups and keeps the ones a player holds. The factory turns a type number into an
 * action object, a collection stores and selects such objects, and the placer supplies the track
 * and the current bar when the player deploys. The result of the action travels back as a bool,
 * and a collection gives up a powerup only on true. Selection and count changes go out as
 * messages, so that displays can follow them without asking.
 */
#include "vorn/gameplay/Powerups.h"

#include "vorn/core/ExprId.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/net/Packets.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr int kAutocatchBars = 4;
constexpr int kMultiplierAmount = 4;
constexpr int kNoTrack = -1;

/// A powerup that asks for its effect with a command message and learns from its handled flag whether it worked.
template <PowerupType T>
class CommandPowerup : public Powerup {
 public:
  PowerupType Type() const override { return T; }

 protected:
  // Returns false so that a caller can report the failure and hand it to the collection in one
  // step.
  static bool Fail(Player& deployer) {
    deployer.Send(PowerupFailedMsg(T, &deployer));
    return false;
  }
  // With `announce` off only the sound is played, as the neutralizer and the bumper ask. The
  // announcement has no bar range and no track.
  static bool Succeed(Player& deployer, const char* sound, bool announce) {
    if (announce) deployer.Send(DeployedPowerupMsg(T, &deployer, nullptr, 0, 0, kNoTrack));
    PlaySound(sound);
    return true;
  }
};

class AutocatchPowerup : public CommandPowerup<PowerupType::Autocatcher> {
 public:
  bool Deploy(int track, int bar, Player& deployer, const PlayContext& context) override {
    int bars = context.IsSolo() ? 1 : kAutocatchBars;
    const int playLength = context.playMap->PlayLength();
    // Cuts the range at the end of the song: with 64 bars, a start at 62 leaves 2 of the 4. From
    // bar 64 on nothing is left, the loop does not run and the deployment fails.
    if (playLength < bar + bars) bars = playLength - bar;
    bool handled = false;
    for (int i = 0; i < bars; ++i) {
      // A named object, because the receiver's answer is read from it after `Send` returns.
      AutoCatchMsg command(bar + i, &deployer, track);
      deployer.Send(command);
      // One caught bar is enough for success. The messages below still name the whole range.
      handled |= command.handled;
    }
    if (!handled) return Fail(deployer);
    deployer.Send(DeployedPowerupMsg(Type(), &deployer, nullptr, bar, bars, track));
    deployer.Send(AutocatchPacket(&deployer, bar, bars, track));
    PlaySound("SND_DEPLOY_AUTOCATCHER");
    return true;
  }
};

class CripplePowerup : public CommandPowerup<PowerupType::Crippler> {
 public:
  bool Deploy(int track, int bar, Player& deployer, const PlayContext&) override {
    CrippleMsg command(bar, &deployer, track);
    deployer.Send(command);
    return command.handled ? Succeed(deployer, "SND_DEPLOY_CRIPPLER", true) : Fail(deployer);
  }
};

class FreestylePowerup : public CommandPowerup<PowerupType::Freestyler> {
 public:
  bool Deploy(int, int bar, Player& deployer, const PlayContext&) override {
    // Refused without a failure message or a sound, unlike a command that nobody handled.
    if (deployer.GetTrackOrder() != 0) return false;
    EnableFreestyleMsg command(bar, &deployer);
    deployer.Send(command);
    return command.handled ? Succeed(deployer, "SND_DEPLOY_FREESTYLER", true) : Fail(deployer);
  }
};

class NeutralizePowerup : public CommandPowerup<PowerupType::Neutralizer> {
 public:
  bool Deploy(int track, int bar, Player& deployer, const PlayContext&) override {
    NeutralizeMsg command(bar, &deployer, track);
    deployer.Send(command);
    return command.handled ? Succeed(deployer, "SND_DEPLOY_NEUTRALIZER", false) : Fail(deployer);
  }
};

class BumpPowerup : public CommandPowerup<PowerupType::Bumper> {
 public:
  bool Deploy(int track, int bar, Player& deployer, const PlayContext&) override {
    BumpMsg command(bar, &deployer, track);
    deployer.Send(command);
    return command.handled ? Succeed(deployer, "SND_DEPLOY_BUMPER", false) : Fail(deployer);
  }
};

// Serves the whole range of jam effects with one class, the type being data. It asks for no answer
// and always succeeds; the effect goes out once as a message and once as a packet.
class EffectPowerup : public Powerup {
 public:
  explicit EffectPowerup(PowerupType type) : mType(type) {}

  PowerupType Type() const override { return mType; }
  bool Deploy(int track, int bar, Player& deployer, const PlayContext&) override {
    deployer.Send(JamEffectMsg(bar, track, mType, &deployer));
    deployer.Send(JamEffectPacket(track, bar, static_cast<int>(mType), &deployer));
    return true;
  }

 private:
  PowerupType mType;
};

class GhostNotesPowerup : public Powerup {
 public:
  PowerupType Type() const override { return PowerupType::GhostNotes; }
  bool Deploy(int, int, Player& deployer, const PlayContext&) override {
    // Handed to the deploying player itself through `Receive`, with no answer to wait for, so this
    // powerup cannot fail.
    deployer.Receive(ToggleGhostMsg(&deployer, true));
    return true;
  }
};

class MultiplierPowerup : public Powerup {
 public:
  PowerupType Type() const override { return PowerupType::Multiplier; }
  bool Deploy(int, int bar, Player& deployer, const PlayContext&) override {
    deployer.Receive(MultiplierMsg(&deployer, bar, kMultiplierAmount));
    PlaySound("SND_DEPLOY_MULTIPLIER");
    return true;
  }
};

}  // namespace

std::unique_ptr<Powerup> PowerupFactory(int type) {
  switch (static_cast<PowerupType>(type)) {
    case PowerupType::Neutralizer:
      return std::make_unique<NeutralizePowerup>();
    case PowerupType::Crippler:
      return std::make_unique<CripplePowerup>();
    case PowerupType::Freestyler:
      return std::make_unique<FreestylePowerup>();
    case PowerupType::Autocatcher:
      return std::make_unique<AutocatchPowerup>();
    case PowerupType::Bumper:
      return std::make_unique<BumpPowerup>();
    case PowerupType::GhostNotes:
      return std::make_unique<GhostNotesPowerup>();
    case PowerupType::Multiplier:
      return std::make_unique<MultiplierPowerup>();
    default:
      // Jam effects are recognized by their range, so the enumerators between the first and the
      // last must stay contiguous and belong to effects.
      if (type >= static_cast<int>(PowerupType::FirstJamEffect) &&
          type <= static_cast<int>(PowerupType::LastJamEffect)) {
        return std::make_unique<EffectPowerup>(static_cast<PowerupType>(type));
      }
      return nullptr;
  }
}

PowerupCollection::PowerupCollection(Player& player, const PlayContext& context, bool unlimited)
    : mPlayer(player), mContext(context), mUnlimited(unlimited) {
  std::vector<int> types;
  ScriptEvalIntList(types, ExprId::MfdPowerups);
  for (const int type : types) {
    // Unknown types get no slot, so a slot index can be lower than the type's place in the
    // script's list. Unlimited slots hold a count of 1 that is never taken down, which lets them
    // pass the `count > 0` tests.
    if (auto powerup = PowerupFactory(type)) mSlots.push_back({std::move(powerup), unlimited ? 1 : 0});
  }
  // Sends nothing yet; `Refresh` announces this first selection.
  if (unlimited && !mSlots.empty()) mSelection = 0;
}

PowerupCollection::~PowerupCollection() = default;

PowerupType PowerupCollection::TypeOf(int slot) const {
  // The range test lets callers pass a selection of -1 and get `None`.
  return slot >= 0 && slot < static_cast<int>(mSlots.size()) ? mSlots[slot].powerup->Type() : PowerupType::None;
}

void PowerupCollection::SendCount(int slot) { Send(PowerupCountMsg(slot, mSlots[slot].count, &mPlayer)); }

void PowerupCollection::Add(int type) {
  for (int slot = 0; slot < static_cast<int>(mSlots.size()); ++slot) {
    if (static_cast<int>(TypeOf(slot)) != type) continue;
    // A slot that is full swallows the powerup without a message. A type that has no slot is
    // dropped as well.
    if (mSlots[slot].count < kMaxCount) {
      ++mSlots[slot].count;
      SendCount(slot);
      // From -1 a step of 1 starts the search at slot 0.
      if (mSelection == -1) SelectNext(1);
    }
    return;
  }
}

void PowerupCollection::SelectNext(int step) {
  if (step == 0) return;
  const int slots = static_cast<int>(mSlots.size());
  int selection = mSelection;
  for (int tries = 0; tries < slots; ++tries) {
    // The remainder of a negative number is negative in C++, hence the second round: from slot 0
    // with step -1 and 4 slots, -1 + 4 = 3. With a step of 1 the last try returns to the current
    // slot, which stays selected if it is the only one with a count.
    selection = ((selection + step) % slots + slots) % slots;
    if (mSlots[selection].count > 0) {
      mSelection = selection;
      Send(ChoosePowerupMsg(mSelection, TypeOf(mSelection), &mPlayer));
      return;
    }
  }
  mSelection = -1;
  Send(ChoosePowerupMsg(-1, PowerupType::None, &mPlayer));
}

void PowerupCollection::Select(int index) {
  mSelection = TypeOf(index) == PowerupType::None ? -1 : index;
  Send(ChoosePowerupMsg(mSelection, TypeOf(mSelection), &mPlayer));
}

bool PowerupCollection::Deploy(int track, int bar) {
  if (mSelection == -1) return false;
  // The count must come off the slot that was deployed, even if a listener changes the selection
  // during the call.
  const int slot = mSelection;
  if (!mSlots[slot].powerup->Deploy(track, bar, mPlayer, mContext)) return false;
  if (mUnlimited) return true;
  --mSlots[slot].count;
  SendCount(slot);
  if (mSlots[slot].count == 0) SelectNext(1);
  return true;
}

// Sends only counts above zero, but the selection in every case, so that a listener also learns
// that there is none.
void PowerupCollection::Refresh() {
  for (int slot = 0; slot < static_cast<int>(mSlots.size()); ++slot) {
    if (mSlots[slot].count > 0) SendCount(slot);
  }
  Send(ChoosePowerupMsg(mSelection, TypeOf(mSelection), &mPlayer));
}

SinglePowerupCollection::SinglePowerupCollection(Player& player, const PlayContext& context)
    : mPlayer(player), mContext(context) {}

SinglePowerupCollection::~SinglePowerupCollection() = default;

void SinglePowerupCollection::Add(int type) {
  mPowerup = PowerupFactory(type);
  // `mType` is -1 exactly when `mPowerup` is null; `HasPowerup` relies on this.
  mType = mPowerup ? type : -1;
  Send(ChoosePowerupMsg(0, static_cast<PowerupType>(mType), &mPlayer));
}

bool SinglePowerupCollection::Deploy(int track, int bar) {
  if (!mPowerup) return false;
  if (!mPowerup->Deploy(track, bar, mPlayer, mContext)) return false;
  Send(ChoosePowerupMsg(0, PowerupType::None, &mPlayer));
  // Released only after its own `Deploy` has returned, and kept when that failed, so the player
  // can try again.
  mPowerup.reset();
  mType = -1;
  return true;
}

void SinglePowerupCollection::Refresh() {
  if (mPowerup) Send(ChoosePowerupMsg(0, static_cast<PowerupType>(mType), &mPlayer));
}

bool GamePowerupPlacer::Place() {
  const int bar = mContext.clock->GetTick() / Sch::kTicksPerBar;
  // In a song of 64 bars the last usable bar is 63. The refusal comes before the collection is
  // asked, so the powerup is kept.
  if (mLimited && bar >= mContext.playMap->PlayLength()) return false;
  return mCollection.Deploy(mPlayer.GetTrack(), bar);
}
