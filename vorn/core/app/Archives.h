#pragma once

/// Opens the three archives that stay open while the program runs, at the disc's root or else in vorn's folder.
/// Stops at the first that fails, with a line on the console.
bool InitArk();

/// True when this call closed none of the three: before a disc swap, call it until then. An archive with an open
/// entry stays open and loses that entry instead, which does not count as closing it.
bool CloseArk();
