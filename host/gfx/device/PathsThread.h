#pragma once

// In a window the paths that DMA feeds get a thread of their own. What goes to the VIF or the GIF is copied and handed
// to it, and the main processor goes on at once, while the vector unit and the GS work through it behind; so a frame's
// drawing takes the main processor only the time that it spends building the frame. Whatever looks at the paths, the
// vector unit or the GS from the console's side waits for the thread to have finished first: no program can tell the
// difference but by the wall clock, and what is drawn is the same.
//
// Work that reaches back into the console stays on the console's thread: while the GS's FINISH interrupt or the vector
// unit's T-bit interrupt is enabled, or while the unit holds a routine that a program wrote, the paths are fed there
// as before.

#include "host/base/Bytes.h"

namespace host::gfx {

enum class PathTarget { Vif, Gif };

/// Off until the launcher turns it on; headless runs and tests feed the paths on the console's thread.
void UsePathsThread(bool on);

/// True on the paths' own thread.
bool OnPathsThread();

/// Returns once the paths' thread has done all that it was handed. Called by the paths, the vector unit and the GS
/// before the console reaches them; nothing on their own thread. Rethrows what the thread failed with.
void WaitForPaths();

/// Hands a copy of `data` to the paths' thread, and answers true; false where it must be fed on the console's thread,
/// after WaitForPaths.
bool HandToPaths(PathTarget target, ByteView data);

/// Likewise, for data that comes in pieces: `pieces` calls its argument with each piece in turn.
template <class Pieces>
bool HandToPaths(PathTarget target, Pieces pieces);

/// A line about a damaged packet, said on the paths' thread; printed when the console next waits for them.
void DeferReport(std::string line);

namespace detail {
bool PathsThreadMayTake();
void HandOver(PathTarget target, Bytes data);
}  // namespace detail

template <class Pieces>
bool HandToPaths(PathTarget target, Pieces pieces) {
  if (!detail::PathsThreadMayTake()) return false;
  Bytes data;
  pieces([&data](ByteView piece) { data.insert(data.end(), piece.begin(), piece.end()); });
  detail::HandOver(target, std::move(data));
  return true;
}

}  // namespace host::gfx
