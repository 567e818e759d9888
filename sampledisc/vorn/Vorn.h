#pragma once

namespace sampledisc {

class DiscBuilder;
class VornFiles;

/// Adds vorn's folder: its archives, its modules and its settings. The archives' files stay in `files`, so that
/// another disc can be made of them.
void AddVorn(DiscBuilder& disc, VornFiles& files);
/// Makes the disc an expansion disc of the game: the same songs, under another album with a running order of its own.
void MakeExpansion(DiscBuilder& disc, VornFiles& files);

}  // namespace sampledisc
