#pragma once

namespace sampledisc {

class VornFiles;

/// The view "view" of "loading/loading.rnd", which vorn shows while it starts: a backdrop, a bar, a box that turns and
/// the word "Loading".
void AddLoadingScene(VornFiles& files);

}  // namespace sampledisc
