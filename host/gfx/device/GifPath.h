#pragma once

#include "host/gfx/Packet.h"

namespace host::gfx {

class Gs;

/// One of the ways into the graphics system. It reads tags and their data, which may arrive in any number of pieces.
class GifPath {
 public:
  /// Takes whole quadwords.
  void Feed(ByteView data);
  /// Takes one packet and no more. False when the data ends before it does.
  bool FeedPacket(ByteView data);

 private:
  /// Takes a tag, or as much of its data as there is, and returns the rest.
  ByteView Step(Gs& gs, ByteView data);
  void BeginTag(Gs& gs, const Quadword& quadword);
  Reg NextRegister();
  void WritePacked(Gs& gs, Reg reg, const Quadword& data);

  GifTag mTag;
  size_t mRemaining = 0;  ///< register values or image quadwords
  int mRegisterIndex = 0;
  float mQ = 1;
};

}  // namespace host::gfx
