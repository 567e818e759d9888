#pragma once

/// Opens the three archives that stay open while the program runs, at the disc's root or else in vorn's folder.
/// Stops at the first that fails, with a line on the console.
bool InitArk();

/// True when there was nothing left to close and none of the three is open: before a disc swap, call it until then.
/// An archive with an open entry stays open; each call closes one such entry.
bool CloseArk();
