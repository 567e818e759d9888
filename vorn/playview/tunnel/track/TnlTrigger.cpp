/*
 * Passes a delayed erase effect to the tunnel and returns its answer.
 */
#include "vorn/playview/tunnel/track/TnlTrigger.h"

#include "vorn/playview/tunnel/AppTunnel.h"

bool TnlPanelFXDelay::Trigger(float /*now*/) { return mTunnel->StartTrackFx(mTrack, mBar, mForward); }
