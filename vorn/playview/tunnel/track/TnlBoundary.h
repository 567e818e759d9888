#pragma once

class PlayMap;
namespace Rnd {
class Text;
class View;
}  // namespace Rnd

/// The marker at the next section boundary along the tunnel, which moves on a beat after the music passes it. In
/// a game it reads "START" at the first boundary, "FINAL SECTION" at the start of the last section and "FINISH" at
/// the end of the play, where it stays.
class TnlBoundary {
 public:
  TnlBoundary(PlayMap* playMap, bool isGame);

  void Update(float now);
  /// Chooses the text again for the boundary's section.
  void UpdateMessage();
  int Bar() const { return mBar; }

 private:
  void Place();

  PlayMap* mPlayMap;
  bool mIsGame;
  Rnd::View* mView = nullptr;
  Rnd::Text* mMsg = nullptr;
  int mBar = 0;
  /// The index of the map's last slot, the end of the play: one more than its last section.
  int mLastSlot = 0;
};
