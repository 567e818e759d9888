/*
 * Registers the in-game message types and supplies the bodies that need player data. Printing and
 * the amount queries go through SummaryOf, so this code never looks inside a Player itself. Types
 * that share a base also share its Print unless they override it.
 */
#include "vorn/core/msg/GameMsgs.h"

#include <bitset>
#include <ostream>

#include "host/base/Float.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/msg/PlayerSummary.h"

namespace {

// Lists the numbered types; the bases CmdMsg, PowerupDeployMsg and PlayerAmountMsg have no number
// and stay out.
const MessageRegistrar<PhraseCapturedMsg, SectionCapturedMsg, BarStatusMsg, ClearGemsMsg, ClearGemMsg, GemMsg,
                       DurGemMsg, SusGemMsg, CatchMsg, PitchMsg, ContCtrlMsg, NowBarMsg, AxeButtonMsg, PhraseMuffedMsg,
                       EnableFreestyleMsg, NeutralizeMsg, PlayersTrackNeutralizedMsg, JamEffectMsg, JuiceAmountMsg,
                       PointAmountMsg, PhraseMsg, BumpMsg, AddGemMsg, AutoCatchMsg, CrippleMsg>
    kRegistrar;

}  // namespace

void PhraseCapturedMsg::Print(std::ostream& out) const {
  out << "b " << sectionStart << "--" << sectionEnd << " tr# " << track << " score " << points << " juice " << juice
      << ' ' << SummaryOf(player).name;
}

void SectionCapturedMsg::Print(std::ostream& out) const {
  out << "b " << sectionStart << "--" << sectionEnd << " tr# " << track << ' ' << SummaryOf(player).name;
}

void BarStatusMsg::Print(std::ostream& out) const {
  out << "b#" << bar << " tr#" << track;
  // The constructor used decides what is printed: one given just effects sets kEffects alone, so
  // no owner, state or powerup appears. In the bit row, type 0 is the rightmost digit.
  if (Has(kOwner)) out << ' ' << SummaryOf(player).name;
  if (Has(kEnabled)) out << (enabled ? " enabled" : " disabled");
  if (Has(kPowerup)) out << " pow:" << static_cast<int>(powerup);
  if (Has(kEffects)) out << " effect:" << std::bitset<kPowerupTypeCount>(effects);
}

void GemMsg::Print(std::ostream& out) const {
  out << track << ' ' << time << ' ' << lane << ' ' << SummaryOf(player).name;
}

void ContCtrlMsg::Print(std::ostream& out) const { out << value; }

void NowBarMsg::Print(std::ostream& out) const {
  // The summary is taken for a null player too; just the height depends on having one.
  out << SummaryOf(player).printed;
  if (player) out << ' ' << height;
}

void PhraseMuffedMsg::Print(std::ostream& out) const {
  out << "tr#" << track << ' ' << SummaryOf(player).printed << ' ' << time << " tried:" << tries;
}

void PowerupDeployMsg::Print(std::ostream& out) const { out << SummaryOf(player).name; }

void PlayersTrackNeutralizedMsg::Print(std::ostream& out) const { out << SummaryOf(player).name; }

void PlayerAmountMsg::Print(std::ostream& out) const { out << SummaryOf(player).printed; }

int PlayerAmountMsg::PlayerNumber() const { return SummaryOf(player).number; }

float PlayerAmountMsg::FillOf(int amount) const {
  // Both are converted before dividing, so 25 of 100 gives 0.25 where integer division would give
  // 0.
  return host::Divide(static_cast<float>(amount), static_cast<float>(maximum));
}

int JuiceAmountMsg::Juice() const { return SummaryOf(player).juice; }

int PointAmountMsg::Points() const { return SummaryOf(player).points; }

// Prints the phrase's address without reading the phrase, so a null pointer can be printed too.
void PhraseMsg::Print(std::ostream& out) const { out << static_cast<const void*>(phrase) << " [" << bar << ']'; }

// Replaces the inherited Print, which gives the deployer's name, with track, player number and
// bar.
void AutoCatchMsg::Print(std::ostream& out) const {
  out << "tr#" << track << " p#" << SummaryOf(player).number << ' ' << bar;
}

void CrippleMsg::Print(std::ostream& out) const { out << "tr#" << track << " p#" << SummaryOf(player).number; }
