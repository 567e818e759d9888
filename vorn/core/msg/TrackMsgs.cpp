/*
 * Registers the track and powerup messages and writes their fields for logs. Players are printed
 * by name through SummaryOf, which accepts null, so a default-made message can be printed too. A
 * pointer that is not null must still be valid, since SummaryOf dereferences it for the hook.
 * Messages without a Print here show their name alone.
 */
#include "vorn/core/msg/TrackMsgs.h"

#include <ostream>

#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/msg/PlayerSummary.h"

namespace {

const MessageRegistrar<TrackSelectMsg, RemoteTrackSelectMsg, SeekerMsg, CaughtPowerbarMsg, ChoosePowerupMsg,
                       PowerupCountMsg, DeployedPowerupMsg, PowerupFailedMsg, RemixFXMsg, NearestTrackMsg,
                       DisplayPointerMsg, TextMsg, ScriptMsg, LoopToggleMsg, AdvanceSectionToggleMsg,
                       ShowEraseEffectMsg, PlaybackToggleMsg, InvalidateSeekerMsg, InvalidateTrackMsg, RefreshNetMsg,
                       BeginPhraseCatchMsg, TracksOnMsg, FreestyleFXMsg>
    kRegistrar;

}  // namespace

void TrackSelectMsg::Print(std::ostream& out) const {
  out << SummaryOf(player).name << " tr#" << track << '/' << order << ' ' << time;
}

void RemoteTrackSelectMsg::Print(std::ostream& out) const {
  out << SummaryOf(player).name << " tr#" << track << '/' << order << ' ' << time;
}

void SeekerMsg::Print(std::ostream& out) const {
  out << SummaryOf(player).name;
  if (on) {
    // The second number is the first bar past the range: firstBar 4 with bars 2 prints 4 - 6 for
    // bars 4 and 5. The time is divided down to a bar number.
    out << " bars[" << firstBar << " - " << firstBar + bars << "] tr#" << track
        << " when: " << time / Sch::kTicksPerBar;
  } else {
    out << " (off)";
  }
}

void CaughtPowerbarMsg::Print(std::ostream& out) const { out << static_cast<int>(type); }

void ChoosePowerupMsg::Print(std::ostream& out) const { out << selection; }

void PowerupCountMsg::Print(std::ostream& out) const { out << slot << '/' << count; }

void NearestTrackMsg::Print(std::ostream& out) const {
  if (IsReset()) {
    out << "reset";
  } else {
    out << track;
  }
}

void DisplayPointerMsg::Print(std::ostream& out) const {
  // On removal the track is -1 and names nothing, so a single word is printed in place of the
  // fields.
  if (IsShown()) {
    out << "tr# " << track << ':' << position << ' ' << SummaryOf(player).name;
  } else {
    out << "remove";
  }
}

void InvalidateTrackMsg::Print(std::ostream& out) const {
  // For a whole-song message this prints 0-100000, which is the placeholder end and not the song's
  // length.
  out << "tr#" << track << " song-bars " << firstBar << '-' << lastBar;
}

void RefreshNetMsg::Print(std::ostream& out) const {
  out << "tr#" << track << " bars " << firstBar << " - " << lastBar;
}

void TracksOnMsg::Print(std::ostream& out) const { out << "bar " << bar << " tracks " << tracks; }
