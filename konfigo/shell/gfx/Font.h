#pragma once

// konfigo's bitmap fonts. Text is queued during the frame and drawn at FontFlush, one batch a font, so that each font
// picture is sent once a frame; it can also be drawn at once. Tokens such as "[X]" can stand for button pictures.
// Texts are Windows-1252 bytes; tab and line feed are the only control codes drawn, the others are skipped.

#include <cstdint>
#include <string_view>

#include "konfigo/shell/gfx/FontMetrics.h"

namespace konfigo {

inline constexpr int kMaxFonts = 8;
inline constexpr int kMaxQueued = 1024;
inline constexpr int kMaxSubstitutions = 16;
inline constexpr size_t kMaxFontText = 511;
inline constexpr int kOwnMargin = -1;

void FontInit();
/// The font's number; halts when it cannot be loaded or no slot is free.
int FontLoad(std::string_view pictureFile, const FontMetrics& metrics);
void FontSetRGB(int font, int r, int g, int b);
void FontSetRGBA(int font, int r, int g, int b, int a);
void FontSetAlpha(int font, int a);
void FontSetSize(int font, int size);
void FontAddSub(std::string_view token, int texture, int xOffset, int yOffset);
void FontSetSubs(bool on);
/// One-shot: they apply to the next text drawn or queued.
void FontSetTab(int x);
void FontSetWrap(int rightEdge);

/// `x` is the left edge of the first line and `y` lies one line spacing below its top. Continuation lines start at
/// `margin`, or at `x` for kOwnMargin.
void FontDrawStr(std::string_view text, int x, int y, int font, int margin = kOwnMargin, bool queue = true,
                 bool bind = true);
void FontDrawFixedStr(std::string_view text, int x, int y, int font, int cellWidth, bool queue = true);
/// Clips what is queued after it, in every font.
void FontClip(int x, int y, int width, int height);
void FontResetClip();
void FontFlush();
void FontReset();

/// The texture of a font's picture.
int FontTexture(int font);
int FontGetHeight(int font, int size = 0);
/// The width of the text's last line.
int FontGetWidth(std::string_view text, int font, int size = 0);
int FontGetTextHeight(std::string_view text, int font);
int FontGetFixedWidth(std::string_view text, int cellWidth);

}  // namespace konfigo
