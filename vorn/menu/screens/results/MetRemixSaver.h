#pragma once

#include <vector>

class GameParams;
class MetPersonaData;
class VornAppearance;
struct MemcardState;

/// What a remix save screen reports to the screen that started it: the flow has begun to take over the screen, the
/// starter's panel is to be shown or hidden behind it, and the flow has ended (its result is for information only).
class MetRemixSaver {
 public:
  virtual ~MetRemixSaver() = default;
  virtual void OnNamingDone(int result) = 0;
  virtual void OnSaveConfirmed() = 0;
  virtual void ShowSaver(bool show) = 0;
};

/// Starts the remix save screen for one player: the profile, the player number 1 to 4, who hears of the flow, the
/// card to save to, every creator of the remix, the game just played, and whether this is the first save of the
/// remix (which then starts with an empty name). The save screen installs it, so that the end screens link alone.
using MetRemixSaveStarter = void (*)(MetPersonaData& player, int playerNumber, MetRemixSaver* saver,
                                     const MemcardState& card, const std::vector<VornAppearance>& creators,
                                     const GameParams& params, int firstSave);
bool MetSetRemixSaveStarter(MetRemixSaveStarter starter);

/// Starts the save flow through the installed starter. Without one the flow ends at once with result -1.
void MetBeginRemixSave(MetPersonaData& player, int playerNumber, MetRemixSaver* saver, const MemcardState& card,
                       const std::vector<VornAppearance>& creators, const GameParams& params, int firstSave);
