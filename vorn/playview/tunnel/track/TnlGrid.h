#pragma once

#include <memory>
#include <vector>

class AppTunnel;
namespace Rnd {
class Mesh;
}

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

  struct Line {
    std::unique_ptr<Rnd::Mesh> mesh;
    float tick = 0;
  };
  const std::vector<Line>& Lines() const { return mLines; }

 private:
  void Place(Line& line, float tick);

  AppTunnel& mTunnel;
  std::vector<Line> mLines;
  int mTrack = 0;
};
