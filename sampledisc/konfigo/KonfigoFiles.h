#pragma once

// The files of konfigo's disc folder.

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/konfigo/BigWriter.h"
#include "sampledisc/konfigo/Canvas.h"

namespace sampledisc {

void AddKonfigo(DiscBuilder& disc);

/// The font picture: the glyphs of DejaVu Sans Bold in the cells that konfigo's metrics name.
Bytes DrawFontPicture();
/// The two keyboard layouts, "osk/qwerty.txt" and "osk/numpad.txt".
Bytes WriteQwertyLayout();
Bytes WriteNumpadLayout();
/// The menu sounds and the menu music.
Bytes WriteMenuSounds();
Bytes WriteMenuMusic();
/// The pictures of the data archive.
void AddArt(BigWriter& archive);
/// A page's title, against the right end of its strip.
Canvas Banner(std::string_view text, Colour colour);

}  // namespace sampledisc
