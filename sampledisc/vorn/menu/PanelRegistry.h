#pragma once

#include <vector>

namespace sampledisc {

class VornFiles;

namespace menu {

using PanelAdder = void (*)(VornFiles& files);

/// Each screen's owner writes its panels with a function of its own, registered from a static initialiser so that
/// no shared list names it:
///
///     [[maybe_unused]] const bool kAdded = menu::RegisterPanels(&AddSoloPanels);
bool RegisterPanels(PanelAdder add);
const std::vector<PanelAdder>& RegisteredPanels();

}  // namespace menu
}  // namespace sampledisc
