#pragma once

// The menu phase: brings the display, controller, archive, sound and resources up, queues the first screens and runs
// the process loop until a screen has chosen the application to start, then takes everything down again.

namespace kioska {

void MenuPhase(bool firstTime, int exitWhy);

}  // namespace kioska
