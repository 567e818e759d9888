#pragma once

#include <memory>
#include <vector>

class AppTunnel;
namespace Rnd {
class Mesh;
}

/// One line of a beat grid: its own copy of a line mesh, and the tick where it stands.
struct TnlGridLine {
  std::unique_ptr<Rnd::Mesh> mMesh;
  float tick = 0;
};

/// The beat grid of one player: sixteen lines across the player's track, one every half beat, running two bars ahead
/// of the music and recycled as they pass. They fade in as they approach and show only on bars open for capture.
class TnlGrid {
 public:
  static constexpr int kLines = 16;

  /// The lines go into "grid<camera>.view"; without that view the grid stays empty.
  TnlGrid(AppTunnel& tunnel, int camera);
  TnlGrid(const TnlGrid&) = delete;
  TnlGrid& operator=(const TnlGrid&) = delete;
  ~TnlGrid();

  void Update(float now);
  /// Every line goes over to the track at its own tick; −1 hides them all.
  void MoveTo(int track);
  int Track() const { return mTrack; }

  const std::vector<TnlGridLine>& Lines() const { return mLines; }

 private:
  void Place(TnlGridLine& line, float tick);

  AppTunnel& mTunnel;
  std::vector<TnlGridLine> mLines;
  int mTrack = 0;
};
