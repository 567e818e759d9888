/*
 * Registers the input and player-state messages and prints them for people to read. Apart from the
 * raw controller event, the printers here start with the same tick and player name, then add their
 * own value.
 */
#include "vorn/core/msg/InputMsgs.h"

#include <ostream>

#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/msg/PlayerSummary.h"

namespace {

const MessageRegistrar<RawControllerMsg, RotLeftMsg, RotRightMsg, PitchRiffMsg, StopRiffMsg, PlaybackModeMsg,
                       AxisRegisterMsg, AxisFXMsg, AxisYPowMsg, AxisXPowMsg, ButtonPowMsg, EraseMsg, EraseOffMsg,
                       AdvanceSectionMsg, LoopToolMsg, ToggleGhostMsg, MultiplierMsg, MultiplierStateMsg, StreakOverMsg,
                       CaughtBarMsg>
    kRegistrar;

}  // namespace

void RawControllerMsg::Print(std::ostream& out) const { event.Print(out); }

namespace {

// Takes the common base, so button, axis, powerup and erase messages all fit, and returns the
// stream so that callers can append to it.
std::ostream& PrintTickAndName(std::ostream& out, const PlayerTickMsg& msg) {
  return out << msg.time << ' ' << SummaryOf(msg.player).name;
}

}  // namespace

void RiffButtonMsg::Print(std::ostream& out) const { PrintTickAndName(out, *this) << " b#" << button; }

void AxisPositionMsg::Print(std::ostream& out) const { PrintTickAndName(out, *this) << ' ' << value; }

void PowerInputMsg::Print(std::ostream& out) const { PrintTickAndName(out, *this) << ' ' << value; }

// The repeat flag is not printed, so first and second presses look alike.
void EraseMsg::Print(std::ostream& out) const { PrintTickAndName(out, *this); }

void EraseOffMsg::Print(std::ostream& out) const { PrintTickAndName(out, *this); }
