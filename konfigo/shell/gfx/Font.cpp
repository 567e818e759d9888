/*
 * Lays out text glyph by glyph and draws it as textured sprites, either at once or from a queue
 * for each font that FontFlush empties. FontInit has to come first, since it makes the palette
 * that FontLoad gives to each picture; the number FontLoad returns then selects the slot with the
 * font's colour, size and metrics. A queued text takes a copy of those settings with it, and clip
 * rectangles wait in the same queues. Tab and wrap are shared by all fonts and hold for one text
 * only: whichever text is drawn or queued next uses them up.
 */
#include "konfigo/shell/gfx/Font.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/gfx/Packet.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Draw.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"

namespace konfigo {
namespace {

using namespace host::gfx;

// FontAddSub cuts tokens to this length, so a longer one is matched by its first 15 characters
// alone.
constexpr size_t kMaxToken = 15;
constexpr size_t kMaxPart = 255;
/// A queued text holds this many characters.
constexpr size_t kMaxQueuedText = 512;
constexpr Prim kGlyphSprite{.type = PrimType::Sprite, .tme = true, .abe = true};

// FontLoad fills this by position, so the order of the fields matters. `metrics` points at the
// caller's table, which must outlive the slot.
struct Slot {
  uint8_t r = 128, g = 128, b = 128, a = 255;
  int16_t size = 0;
  int texture = 0;
  const FontMetrics* metrics = nullptr;
};

// Either a text or, with `clip` set, a scissor rectangle that uses only the position, `width` and
// `height`. FontAddStr fills the fields up to `wrap` by position, so a new field must not go in
// between them.
struct Queued {
  int r = 0, g = 0, b = 0, a = 0, size = 0;
  int x = 0, y = 0;
  std::string text;
  int margin = kOwnMargin, tab = 0, wrap = 0;
  bool clip = false;
  int width = 0, height = 0;
};

struct Substitution {
  std::string token;
  int xOffset = 0, yOffset = 0;
  int texture = 0;
};

// `pool` owns the queued entries of all fonts in order of arrival, and `queues` holds indexes into
// it for each font. The two must be filled and cleared together.
struct Fonts {
  std::vector<Slot> slots;
  std::vector<Queued> pool;
  std::array<std::vector<int>, kMaxFonts> queues;
  std::vector<Substitution> substitutions;
  int tab = 0, wrap = 0;
  bool substitute = false;
  std::shared_ptr<host::EeBuffer> palette;
};

Fonts& TheFonts() { return host::Device<Fonts>(); }

// The index is used right after the check, which therefore counts on ShellHalt not coming back.
// `caller` only names the function in the message.
Slot& SlotOf(int font, const char* caller) {
  Fonts& fonts = TheFonts();
  if (font < 0 || static_cast<size_t>(font) >= fonts.slots.size()) {
    ShellHalt(std::string(caller) + "() error: Illegal style!\n");
  }
  return fonts.slots[static_cast<size_t>(font)];
}

/// Only tab and line feed among the control codes: the others have no glyph, and looking one up would read before
/// the metrics table, so they are dropped. The text is kept to `limit` characters.
std::string Clean(std::string_view text, size_t limit = std::string::npos) {
  std::string result;
  for (const char c : text) {
    if (result.size() == limit) break;
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 || code == '\t' || code == '\n') result.push_back(c);
  }
  return result;
}

// `code` must be at least kFirstGlyph: callers sort out the control codes first. It is unsigned
// because a plain char above 127 could be negative and index before the table.
const Glyph& GlyphOf(const FontMetrics& metrics, unsigned char code) { return metrics.glyphs[code - kFirstGlyph]; }

// Multiplies before it divides: 24 at size 10 with a nominal size of 16 gives 240 / 16 = 15, where
// dividing first would give 0. The result is cut to a whole number.
int Scale(int value, int size, const FontMetrics& metrics) { return value * size / metrics.nominalSize; }

/// Tab and line feed have no glyph, and so no extent.
int Extent(const FontMetrics& metrics, unsigned char code, int size) {
  // The bearing is in 64ths of a pixel and the bitmap width in pixels, hence the factor of 64.
  // Bearing 64 and width 10 at half the nominal size give 704 / 2 / 64, so 5 pixels.
  if (code < kFirstGlyph) return 0;
  const Glyph& glyph = GlyphOf(metrics, code);
  return Scale(glyph.bearing + glyph.bitmapWidth * 64, size, metrics) / 64;
}

/// The wrap test, run at every character: at a line feed the word is empty, so the line breaks there first when the pen
/// has reached the wrap edge.
bool Breaks(std::string_view text, size_t at, int x, int margin, int wrap, const FontMetrics& metrics, int size) {
  const auto code = static_cast<unsigned char>(text[at]);
  int word = 0;
  if (code == ' ') {
    word = Extent(metrics, code, size);
  } else {
    for (size_t i = at; i < text.size() && text[i] != ' ' && text[i] != '\n'; ++i) {
      word += Extent(metrics, static_cast<unsigned char>(text[i]), size);
    }
  }
  // A word wider than the whole line could never fit, so it is broken at the character that
  // reaches the edge. With margin 100 and wrap 300, a word of 80 at x 230 moves down as a whole,
  // since 310 is past the edge; a word of 250 starts where it is and is split.
  if (word > wrap - margin) return x + Extent(metrics, code, size) >= wrap;
  return x + word >= wrap;
}

void DrawNow(std::string_view text, int x, int y, int font, int margin, bool bind) {
  Fonts& fonts = TheFonts();
  const Slot& slot = SlotOf(font, "FontDrawStr");
  const FontMetrics& metrics = *slot.metrics;
  // FontFlush passes false because it has already selected the texture for the whole queue.
  if (bind) TexUse(slot.texture, 0, 0);
  const int lineStart = margin == kOwnMargin ? x : margin;
  const int cell = Scale(metrics.cellHeight, slot.size, metrics);
  const int line = Scale(metrics.lineSpacing, slot.size, metrics);
  // `y` is one line spacing below the top of the first line: with a spacing of 20 and y 100, the
  // glyphs start at 80, and at 100 after a line feed.
  int top = y - line;

  struct Sprite {
    St from, to;
    Xyz a, b;
  };
  std::vector<Sprite> sprites;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    // Runs before the character is handled, so the one that does not fit is itself placed on the
    // new line.
    if (fonts.wrap && Breaks(text, i, x, lineStart, fonts.wrap, metrics, slot.size)) {
      x = lineStart;
      top += line;
    }
    if (code == '\t') {
      // There is one tab stop, and it only moves the pen forward; 0 means none.
      if (fonts.tab && x < fonts.tab) x = fonts.tab;
      continue;
    }
    if (code == '\n') {
      x = lineStart;
      top += line;
      continue;
    }
    if (code < 32) continue;
    const Glyph& glyph = GlyphOf(metrics, code);
    // A space moves the pen but needs no sprite.
    if (code != ' ') {
      const int left = x + Scale(glyph.bearing, slot.size, metrics) / 64;
      const int right = left + Scale(glyph.bitmapWidth, slot.size, metrics);
      sprites.push_back({{glyph.s, glyph.t},
                         {glyph.s + glyph.width, glyph.t + glyph.height},
                         {(left + kOffsetX) * kSubpixels, (top + kOffsetY) * kSubpixels},
                         {(right + kOffsetX) * kSubpixels, (top + cell + kOffsetY) * kSubpixels}});
    }
    // Cut to whole pixels at each glyph; FontGetWidth does the same, so that its sums match the
    // pen.
    x += Scale(glyph.advance, slot.size, metrics) / 64;
  }
  // Cleared before the early return, so a text without visible glyphs uses up the tab and wrap
  // too.
  fonts.tab = fonts.wrap = 0;
  if (sprites.empty()) return;

  // Each glyph is a sprite of its own, under a tag of one loop; the reservation is twelve words a character.
  PacketWriter packet = GfxAlloc(text.size() * 12 + 2);
  // Only the alpha is halved, 255 to 128; the colour goes in as the slot has it.
  const Rgbaq colour{slot.r, slot.g, slot.b, (slot.a + 1) / 2};
  // A sprite takes eight words, two for the tag and six registers, so the reservation covers even
  // a text of nothing but glyphs. The last sprite ends the GIF packet, which is why an empty list
  // must not get this far.
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Sprite& sprite = sprites[i];
    packet.OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::St, Reg::Xyz2, Reg::St, Reg::Xyz2}, 1))
        .List(kGlyphSprite)
        .List(colour)
        .List(sprite.from)
        .List(sprite.a)
        .List(sprite.to)
        .List(sprite.b)
        .CloseGif(i + 1 == sprites.size());
  }
  GfxCommit(packet);
}

// `font` indexes `queues` unchecked: FontAddStr has it checked by SlotOf, and FontClip counts
// within kMaxFonts.
void AddQueued(Queued entry, int font, std::string_view caller) {
  Fonts& fonts = TheFonts();
  if (fonts.pool.size() >= kMaxQueued) {
    ShellHalt(std::string(caller) + "() error: Font buffer of " + std::to_string(kMaxQueued) + " exceeded.\n");
  }
  fonts.pool.push_back(std::move(entry));
  fonts.queues[static_cast<size_t>(font)].push_back(static_cast<int>(fonts.pool.size()) - 1);
}

/// The fill count of the pool once the text is in.
int FontAddStr(std::string_view text, int x, int y, int font, int margin) {
  Fonts& fonts = TheFonts();
  const Slot& slot = SlotOf(font, "FontAddStr");
  // Colour and size are copied now, so later changes to the slot do not touch a text that is
  // already waiting.
  AddQueued({slot.r, slot.g, slot.b, slot.a, slot.size, x, y, std::string(text), margin, fonts.tab, fonts.wrap}, font,
            "FontAddStr");
  fonts.tab = fonts.wrap = 0;
  return static_cast<int>(fonts.pool.size());
}

/// False when no token occurs in the text.
bool QueueWithSubstitutions(std::string_view text, int x, int y, int font, int left) {
  Fonts& fonts = TheFonts();
  // Tokens are tried in the order they were added, not in the order they stand in the text; the
  // first that occurs splits it.
  for (const Substitution& substitution : fonts.substitutions) {
    const size_t at = text.find(substitution.token);
    if (at == std::string_view::npos) continue;
    const std::string_view part = text.substr(0, std::min(at, kMaxPart));
    FontAddStr(part, x, y, font, left);
    const int pictureX = left + FontGetWidth(part, font);
    const int pictureY = y + FontGetTextHeight(part, font);
    const int alpha = SlotOf(font, "FontDrawStr").a;
    // The picture is drawn at once, while the text around it waits for FontFlush.
    GfxDrawTexture(substitution.texture, pictureX + substitution.xOffset, pictureY + substitution.yOffset, 255, 255,
                   255, alpha, 0);
    const std::string_view rest = text.substr(at + substitution.token.size());
    const int restX = pictureX + TexGet(substitution.texture).width;
    // The rest may hold further tokens. When it holds none, the call has queued nothing, so the
    // rest is queued here as plain text.
    if (!QueueWithSubstitutions(rest, restX, pictureY, font, left)) {
      FontAddStr(rest, restX, pictureY, font, left);
    }
    return true;
  }
  return false;
}

}  // namespace

void FontInit() {
  Fonts& fonts = TheFonts();
  // Drops all slots, so font numbers handed out earlier are no longer valid.
  fonts = {};
  fonts.pool.reserve(kMaxQueued);
  fonts.palette = std::make_shared<host::EeBuffer>(1024);
  const host::ByteSpan palette = fonts.palette->Span();
  const auto& order = System().paletteOrder;
  for (int i = 0; i < 256; ++i) {
    const uint8_t grey = i == 0 ? 0 : 128;
    // The index is the glyph's coverage, halved onto the GS alpha scale: 2 gives 1 and 254 gives
    // 127. Halving 255 would also give 127, so it is set to 128, fully opaque.
    const uint8_t alpha = i == 0 ? 0 : i == 255 ? 128 : static_cast<uint8_t>(i / 2);
    // The entries go to the places that `paletteOrder` names, so that table must be ready before
    // FontInit runs.
    uint8_t* entry = &palette[order[i] * 4];
    entry[0] = entry[1] = entry[2] = grey;
    entry[3] = alpha;
  }
}

int FontLoad(std::string_view pictureFile, const FontMetrics& metrics) {
  Fonts& fonts = TheFonts();
  if (fonts.slots.size() >= kMaxFonts) ShellHalt("FontLoad() error: Maximum number of fonts reached.\n");
  size_t size = 0;
  auto picture = FileMalloc(pictureFile, &size);
  // One byte a pixel, matching the depth of 8 given to TexRegister; a longer file is accepted.
  const size_t needed = size_t(metrics.textureWidth) * metrics.textureHeight;
  if (!picture || size < needed) ShellHalt("FontLoad() error: Can't load " + std::string(pictureFile) + "\n");
  const int texture = TexRegister(std::make_shared<host::EeBuffer>(std::move(*picture)), metrics.textureWidth,
                                  metrics.textureHeight, 8, fonts.palette);
  fonts.slots.push_back({128, 128, 128, 255, static_cast<int16_t>(metrics.nominalSize), texture, &metrics});
  host::Printf("FontLoad(): Loaded font %s\n", std::string(pictureFile).c_str());
  return static_cast<int>(fonts.slots.size()) - 1;
}

// A slot keeps its colour in bytes and its size in 16 bits.
void FontSetRGB(int font, int r, int g, int b) {
  Slot& slot = SlotOf(font, "FontSetRGB");
  // Values are cut to their low byte, so 256 becomes 0. The alpha keeps its value.
  slot.r = static_cast<uint8_t>(r), slot.g = static_cast<uint8_t>(g), slot.b = static_cast<uint8_t>(b);
}

void FontSetRGBA(int font, int r, int g, int b, int a) {
  Slot& slot = SlotOf(font, "FontSetRGBA");
  slot.r = static_cast<uint8_t>(r), slot.g = static_cast<uint8_t>(g), slot.b = static_cast<uint8_t>(b);
  slot.a = static_cast<uint8_t>(a);
}

void FontSetAlpha(int font, int a) { SlotOf(font, "FontSetAlpha").a = static_cast<uint8_t>(a); }
void FontSetSize(int font, int size) { SlotOf(font, "FontSetSize").size = static_cast<int16_t>(size); }

void FontAddSub(std::string_view token, int texture, int xOffset, int yOffset) {
  Fonts& fonts = TheFonts();
  if (fonts.substitutions.size() >= kMaxSubstitutions) {
    ShellHalt("FontAddSub() error: Maximum number of substitutions reached.\n");
  }
  fonts.substitutions.push_back({std::string(token.substr(0, kMaxToken)), xOffset, yOffset, texture});
}

void FontSetSubs(bool on) { TheFonts().substitute = on; }
void FontSetTab(int x) { TheFonts().tab = x; }
void FontSetWrap(int rightEdge) { TheFonts().wrap = rightEdge; }

void FontDrawStr(std::string_view text, int x, int y, int font, int margin, bool queue, bool bind) {
  // Called for its check alone: a bad font halts here before anything is queued.
  SlotOf(font, "FontDrawStr");
  if (!queue) return DrawNow(Clean(text), x, y, font, margin, bind);
  const std::string clean = Clean(text, kMaxQueuedText);
  // Substitution works on queued text only; text drawn at once shows the tokens as they are.
  if (TheFonts().substitute && QueueWithSubstitutions(clean, x, y, font, x)) return;
  FontAddStr(clean, x, y, font, margin);
}

void FontDrawFixedStr(std::string_view text, int x, int y, int font, int cellWidth, bool queue) {
  SlotOf(font, "FontDrawFixedStr");
  const std::string clean = Clean(text);
  for (size_t i = 0; i < clean.size(); ++i) {
    const std::string_view character(&clean[i], 1);
    const int w = FontGetWidth(character, font);
    // Centres each character in its cell: with x 100, a cell of 20 and a glyph 9 wide, the third
    // character goes to 100 + 40 + 5 = 145. A glyph wider than the cell hangs over on both sides.
    // When queued, every character takes a pool entry of its own.
    const int at = x + static_cast<int>(i) * cellWidth + (cellWidth - w) / 2;
    FontDrawStr(character, at, y, font, at, queue, true);
  }
}

void FontClip(int x, int y, int width, int height) {
  // The queues are drawn one after another, so each needs the clip at its own point in the order.
  // One call therefore costs kMaxFonts pool entries, loaded fonts or not.
  for (int font = 0; font < kMaxFonts; ++font) {
    AddQueued({.x = x, .y = y, .clip = true, .width = width, .height = height}, font, "FontClip");
  }
}

void FontResetClip() { FontClip(0, 0, kScreenWidth, kScreenHeight); }

void FontFlush() {
  Fonts& fonts = TheFonts();
  // Order is kept within a font only: all of a lower font's texts are drawn before those of a
  // higher one. The scissor is not restored between queues or at the end, so a clipped stretch
  // should be closed with FontResetClip.
  for (size_t font = 0; font < fonts.queues.size(); ++font) {
    const std::vector<int>& queue = fonts.queues[font];
    // The font's picture is made resident once, before the queue's first clip, when the queue holds any text.
    if (std::ranges::any_of(queue, [&](int index) { return !fonts.pool[static_cast<size_t>(index)].clip; })) {
      // Queues of fonts that were never loaded can hold clips but no text, so `slots` is indexed
      // only where a slot exists.
      TexUse(fonts.slots[font].texture, 0, 0);
    }
    for (const int index : queue) {
      const Queued& entry = fonts.pool[static_cast<size_t>(index)];
      if (entry.clip) {
        GfxSetScissor(entry.x, entry.y, entry.width, entry.height);
        continue;
      }
      // DrawNow reads these from the shared state and clears them, so they are set again for each
      // entry.
      fonts.tab = entry.tab;
      fonts.wrap = entry.wrap;
      // This overwrites the slot, which keeps the colour and size of its last queued text after
      // the flush.
      FontSetRGBA(static_cast<int>(font), entry.r, entry.g, entry.b, entry.a);
      FontSetSize(static_cast<int>(font), entry.size);
      DrawNow(entry.text, entry.x, entry.y, static_cast<int>(font), entry.margin, false);
    }
  }
  FontReset();
}

void FontReset() {
  Fonts& fonts = TheFonts();
  // Clearing keeps the capacity reserved by FontInit, so queueing does not have to grow the pool
  // again.
  fonts.pool.clear();
  for (auto& queue : fonts.queues) queue.clear();
}

int FontTexture(int font) { return SlotOf(font, "FontTexture").texture; }

int FontGetHeight(int font, int size) {
  const Slot& slot = SlotOf(font, "FontGetHeight");
  // A size of 0 stands for the slot's current size, here and in FontGetWidth.
  return Scale(slot.metrics->lineSpacing, size ? size : slot.size, *slot.metrics);
}

int FontGetWidth(std::string_view text, int font, int size) {
  const Slot& slot = SlotOf(font, "FontGetWidth");
  const size_t lineFeed = text.rfind('\n');
  // Only the last line is measured: for "ab\ncde" the width is that of "cde". Tabs and wrapping do
  // not count.
  const std::string_view last = lineFeed == std::string_view::npos ? text : text.substr(lineFeed + 1);
  int width = 0;
  for (const char c : last) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32) width += Scale(GlyphOf(*slot.metrics, code).advance, size ? size : slot.size, *slot.metrics) / 64;
  }
  return width;
}

int FontGetTextHeight(std::string_view text, int font) {
  // Gives how far the pen moves down, not the height covered: a single line gives 0 and two line
  // feeds give two spacings.
  return static_cast<int>(std::ranges::count(text, '\n')) * FontGetHeight(font, 0);
}

int FontGetFixedWidth(std::string_view text, int cellWidth) { return static_cast<int>(text.size()) * cellWidth; }

}  // namespace konfigo
