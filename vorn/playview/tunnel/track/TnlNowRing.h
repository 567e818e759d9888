#pragma once

#include <vector>

namespace Rnd {
class Mesh;
class View;
}  // namespace Rnd

/// The ring around the tunnel at the music's position, which marks the tracks on which no player stands. During the
/// count-in it turns to the track of the player whose view is drawn; from one bar before the song it stands still.
class TnlNowRing {
 public:
  TnlNowRing(int tracks, int players);

  /// Only during the count-in.
  void Rotate(int track) const;
  void Update(float now);
  /// Out of range players are ignored.
  void SetTrack(int player, int track);
  void Refresh() const;
  void SetShowing(bool on) const;

  bool InIntro() const { return mIntro; }
  const std::vector<Rnd::Mesh*>& Meshes() const { return mMeshes; }

 private:
  std::vector<int> mTrackOf;
  std::vector<Rnd::Mesh*> mMeshes;
  Rnd::View* mView = nullptr;
  Rnd::View* mRotView = nullptr;
  bool mIntro = true;
};
