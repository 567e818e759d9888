#pragma once

namespace sampledisc {

class VornFiles;

/// Adds the levels' MIDI files and banks, the menu and effects banks, and the script that lists the songs.
void AddMusic(VornFiles& files);

}  // namespace sampledisc
