#pragma once

class AppTunnel;

/// A one-shot action of the tunnel at a later music time, run by its frame update once the music reaches it.
class TnlTrigger {
 public:
  virtual ~TnlTrigger() = default;
  /// Whether the action could act; the queue deletes the trigger either way.
  virtual bool Trigger(float now) = 0;
};

/// Starts the erase effect of one bar, so that the effects of a run of bars sweep along the track one by one.
class TnlPanelFXDelay : public TnlTrigger {
 public:
  TnlPanelFXDelay(int track, int bar, bool forward, AppTunnel* tunnel)
      : mTrack(track), mBar(bar), mForward(forward), mTunnel(tunnel) {}

  bool Trigger(float now) override;

  int Track() const { return mTrack; }
  int Bar() const { return mBar; }

 private:
  int mTrack;
  int mBar;
  bool mForward;
  AppTunnel* mTunnel;
};
