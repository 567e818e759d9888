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

void PitchRiffMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << " b#" << button; }

void StopRiffMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << " b#" << button; }

void AxisRegisterMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << ' ' << value; }

void AxisFXMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << ' ' << value; }

void AxisYPowMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << ' ' << value; }

void AxisXPowMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << ' ' << value; }

void ButtonPowMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name << ' ' << value; }

void EraseMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name; }

void EraseOffMsg::Print(std::ostream& out) const { out << time << ' ' << SummaryOf(player).name; }
