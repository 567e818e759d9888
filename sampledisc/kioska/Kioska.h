#pragma once

#include <span>

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// One line of a game's controls page: the buttons, as the page writes them (UTF-8, one blank between two), and what
/// they do in the game.
struct ControlLine {
  const char* buttons;
  const char* action;
};

/// The lines of Vornatica's controls pages, 0 and 1; the game's default controller configuration is the one to name.
std::span<const ControlLine> VornaticaControls(int page);

/// The disc menu's folder: its program entry, modules, menu archive, music and sound bank.
void AddKioska(DiscBuilder& disc);

}  // namespace sampledisc
