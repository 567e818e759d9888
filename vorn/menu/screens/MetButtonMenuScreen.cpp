#include "vorn/menu/screens/MetButtonMenuScreen.h"

#include "vorn/menu/framework/widgets/MetButtonList.h"

MetButtonMenuScreen::MetButtonMenuScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                                         const ZuStr& panel)
    : MetScreen(renderer, loadZone, prefix, folder, panel), buttons(std::make_unique<MetButtonList>()) {}

MetButtonMenuScreen::~MetButtonMenuScreen() = default;
