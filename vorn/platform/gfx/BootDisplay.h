#pragma once

/// Fills the screen with plain blue for the time before the graphics device starts, and waits for a vertical blank.
void StartBootDisplay();
