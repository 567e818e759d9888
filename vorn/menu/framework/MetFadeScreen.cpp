/*
 * Passes its arguments to the base screen and owns a fader built on the same renderer.
 */
#include "vorn/menu/framework/MetFadeScreen.h"

MetFadeScreen::MetFadeScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                             const ZuStr& panel)
    : MetScreen(renderer, loadZone, prefix, folder, panel), fader(std::make_unique<MetFader>(renderer)) {}

MetFadeScreen::~MetFadeScreen() = default;
