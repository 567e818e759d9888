/*
 * Loads a glyph table and its texture from a font file and turns marked-up text into textured
 * sprites for the graphics synthesiser. Drawing runs between Begin, which uploads the texture and
 * copies the base parameters to the working ones, and End, which sends what is left. In between,
 * each line is measured and then drawn, and escapes change just the working parameters, so they
 * last over line ends but not into the next drawing call. Glyphs gather in one half of the
 * scratchpad until Flush sends them and moves to the other half.
 */
#include "kioska/gfx/Font.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/System.h"
#include "kioska/app/FfArchive.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Scratchpad.h"
#include "kioska/res/ResMan.h"
#include "kioska/res/TexRes.h"

namespace kioska {

using namespace host::gfx;

namespace {

constexpr std::string_view kSignature = "FONT";
// AddGlyph tests this before it writes, so a batch may run past it by part of a glyph. In a batch
// that starts with its tag alone, 81 glyphs make 1 + 81 times 3 = 244 quadwords, the 82nd brings
// 247, and the 83rd causes the flush. Each half of the scratchpad must have room for that overrun.
constexpr size_t kFlushAt = 246;
constexpr int kSymbolBase = 0;

// One loop is one glyph: six registers of 64 bits, or three quadwords. Nop takes the sixth place
// so that a glyph ends on a whole quadword. Flush fills in the loop count.
constexpr GifTag kBatchTag =
    GifTag::Of(GifMode::RegList, {Reg::Rgbaq, Reg::Uv, Reg::Xyz2, Reg::Uv, Reg::Xyz2, Reg::Nop});

// Shared by all fonts, so a bad text that is drawn on every frame prints its warning once.
bool gWarnedOutside = false;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/// Moves `at` to the next whitespace character or the end.
size_t SkipToSpace(std::string_view text, size_t at) {
  while (at < text.size() && text[at] != '\0' && !IsSpace(text[at])) ++at;
  return at;
}

/// One argument of an escape and the whitespace that ends it; empty when the escape is followed by a space alone.
std::string ReadArgument(std::string_view text, size_t& at) {
  const size_t end = SkipToSpace(text, at);
  std::string argument(text.substr(at, end - at));
  at = end < text.size() ? end + 1 : end;
  return argument;
}

// Replaces the byte at bit `shift`: 0x807F7F7F with value 40 at shift 8 becomes 0x807F287F. Values
// wrap at 256 instead of being clamped, so 256 gives 0.
uint64_t WithByte(uint64_t colour, int shift, int value) {
  return (colour & ~(uint64_t{0xFF} << shift)) | uint64_t(value & 0xFF) << shift;
}

struct MarkSymbol {
  char letter;
  int symbol;
};
// Symbols follow the characters in the glyph table, so the glyph index is mCount plus the number
// given here.
constexpr MarkSymbol kMarks[] = {{'C', 5}, {'R', 6}, {'T', 7}, {'S', 12}, {'P', 13}};

struct ButtonSymbol {
  char group;
  char button;  ///< 0 for any other button of the group
  int symbol;
  bool base;
  int red, green, blue;  ///< -1: the working colour
};
// The entry with button 0 must stay the last of its group, because ButtonFor takes the first
// match: RU finds symbol 4, while RD matches none of the named buttons and falls to symbol 3.
constexpr ButtonSymbol kButtons[] = {
    {'R', '1', 14, false, -1, -1, -1}, {'R', '2', 15, false, -1, -1, -1}, {'R', 'R', 1, true, 255, 40, 30},
    {'R', 'L', 2, true, 128, 30, 255}, {'R', 'U', 4, true, 24, 255, 0},   {'R', 0, 3, true, 40, 40, 255},
    {'L', '1', 16, false, -1, -1, -1}, {'L', '2', 17, false, -1, -1, -1}, {'L', 'R', 8, true, -1, -1, -1},
    {'L', 'L', 9, true, -1, -1, -1},   {'L', 'U', 11, true, -1, -1, -1},  {'L', 0, 10, true, -1, -1, -1},
};

const ButtonSymbol* ButtonFor(char group, char button) {
  for (const ButtonSymbol& entry : kButtons) {
    if (entry.group == group && (entry.button == button || entry.button == 0)) return &entry;
  }
  return nullptr;
}

int MarkFor(char letter) {
  for (const MarkSymbol& mark : kMarks) {
    if (mark.letter == letter) return mark.symbol;
  }
  return -1;
}

/// The text up to its terminator.
std::string_view Terminated(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

txFont::txFont(std::string_view name) {
  const std::string file = std::string(name) + ".fon";
  const std::optional<host::Bytes> bytes = FfLoad(file);
  if (!bytes) {
    host::Printf("Font load: %s.fon not found\n", std::string(name).c_str());
    return;
  }
  const int result = Load(*bytes);
  const std::string shown(name);
  // A result of -2 gets no message here, as Load and Init print their own.
  if (result == -1) host::Printf("Header signature mismatch:  %s.fon is not a font file\n", shown.c_str());
  if (result > 0) {
    host::Printf("Version mismatch: currently supporting font versions 1,2 and 3, %s.fon is %d\n", shown.c_str(),
                 result);
  }
}

txFont::txFont(host::ByteView data, const ResMan* manager) { Load(data, manager); }

txFont::~txFont() = default;

// A file refused before the call of Init leaves an earlier font as it was; a failure inside Init
// leaves the object without glyphs and texture.
int txFont::Load(host::ByteView data, const ResMan* manager) {
  host::ByteReader reader(data);
  if (host::AsText(reader.Take(4)) != kSignature || !reader.Ok()) return -1;
  const int32_t version = reader.I32();
  // Version 1 carries none of these, so the defaults stand. Version 2 adds the first code and the
  // count, version 3 the number of symbols as well.
  int32_t first = 32, count = 255, symbols = 0;
  if (version < 1 || version > 3) return version;
  if (version >= 2) {
    first = reader.I32();
    count = reader.I32();
  }
  if (version == 3) symbols = reader.I32();
  if (version == 2) host::Printf("TO: %d TL: %d\n", first, count);
  if (version == 3) host::Printf("TO: %d TL: %d NS: %d\n", first, count, symbols);
  // The 4 is the image offset itself, the header's last field, which is read next. For version 3
  // the table thus starts at 4 + 4 + 12 + 4 = 24.
  const size_t tableStart = reader.Position() + 4;
  const uint32_t imageOffset = reader.U32();
  // Added in 64 bits, since two counts from the file could overflow an int. The test below holds
  // the table to the space before the image, and so to the file's size, before memory is taken for
  // it.
  const int64_t glyphs = int64_t{count} + symbols;
  if (!reader.Ok() || count < 0 || symbols < 0 || imageOffset < tableStart || imageOffset > data.size() ||
      tableStart + size_t(glyphs) * 8 > imageOffset) {
    host::Print("Error: the font file is damaged: its glyph table does not fit\n");
    return -2;
  }
  std::vector<FontGlyph> table(static_cast<size_t>(glyphs));
  reader.Seek(tableStart);
  // Braces evaluate from left to right, so the four reads take u, v, w and h in file order.
  for (FontGlyph& glyph : table) glyph = {reader.U16(), reader.U16(), reader.U16(), reader.U16()};

  if (!Init(std::move(table), data.subspan(imageOffset), manager)) return -2;
  mFirst = first;
  mCount = count;
  mSymbols = symbols;
  return 0;
}

bool txFont::Init(std::vector<FontGlyph> table, host::ByteView image, const ResMan* manager) {
  // Dropped before the new image is tried, so that Loaded is false after a failure and
  // DrawCenteredIn returns at once.
  mTexture.reset();
  mGlyphs.clear();
  auto texture = std::make_unique<TexRes>(image, nullptr, 0, manager);
  // An image of any kind the texture reads will do; a glyph reaching past its edge draws what the graphics
  // synthesiser samples there. Only an image that built no upload at all leaves the font without texture, as drawing
  // would otherwise take whatever texture was set before.
  if (!texture->HasChain()) {
    host::Print("Error: the font file's image is damaged\n");
    return false;
  }
  mGlyphs = std::move(table);
  mTexture = std::move(texture);
  mBase = {};
  return true;
}

void txFont::SetScale(float x, float y) {
  mBase.scaleX = x;
  mBase.scaleY = y;
}

void txFont::SetColor(int red, int green, int blue, int alpha) {
  mBase.colour = Pack(Rgbaq{red, green, blue, alpha, 0.0f});
}

// Null both for an index outside the table and for a glyph of width 0; DrawLine tells the two
// apart by testing the index itself.
const FontGlyph* txFont::Glyph(int index) const {
  if (index < 0 || index >= static_cast<int>(mGlyphs.size())) return nullptr;
  return mGlyphs[index].w ? &mGlyphs[index] : nullptr;
}

int txFont::BaseWidth() const {
  const size_t index = static_cast<size_t>(mCount + kSymbolBase);
  return index < mGlyphs.size() ? mGlyphs[index].w : 0;
}

// Works on copies of the working scale, so measuring changes nothing for the DrawLine that
// follows. It reads mWork and not mBase, because a line starts with whatever scale the escapes of
// earlier lines left; Begin must have set mWork first.
LineMetrics txFont::MeasureLine(std::string_view text) const {
  text = Terminated(text);
  float scaleX = mWork.scaleX, scaleY = mWork.scaleY;
  float gap = 0;
  LineMetrics line;
  float tallest = 0;
  size_t at = 0;
  // The gap is charged before the next glyph, so none trails the line. With the default gaps at
  // scale 1, two glyphs 10 wide measure 10 + 4 + 10 = 24. With a space between them it is 10 + 14
  // + 10 = 34, as a space clears the pending gap.
  const auto addWidth = [&](const FontGlyph* glyph) {
    if (!glyph) return;
    line.width += (glyph->w + gap) * scaleX;
    gap = mWork.gapW;
    tallest = std::max(tallest, scaleY);
  };
  while (at < text.size()) {
    // Unsigned, so that codes from 128 up do not turn into negative glyph indices.
    const unsigned char c = text[at];
    if (c == '\n') {
      line.lineFeeds = 1;
      tallest = std::max(tallest, scaleY);
      ++at;
      break;
    }
    if (c == '\r') {
      ++at;
      continue;
    }
    if (c == ' ') {
      line.width += mWork.gapS * scaleX;
      gap = 0;
      tallest = std::max(tallest, scaleY);
      ++at;
      continue;
    }
    // A caret that ends the text has no code after it and counts as an ordinary character.
    if (c != '^' || at + 1 >= text.size()) {
      addWidth(Glyph(c - mFirst));
      ++at;
      continue;
    }
    const char code = text[at + 1];
    at += 2;
    switch (code) {
      case 'A':
        ReadArgument(text, at);
        break;
      case 'C':
        for (int i = 0; i < 3 && at < text.size(); ++i) {
          if (ReadArgument(text, at).empty()) break;
        }
        break;
      case 'S': {
        const std::string x = ReadArgument(text, at);
        if (x.empty()) {
          scaleX = mBase.scaleX, scaleY = mBase.scaleY;
          break;
        }
        scaleX = static_cast<float>(std::atof(x.c_str()));
        scaleY = static_cast<float>(std::atof(ReadArgument(text, at).c_str()));
        break;
      }
      case 'B':
        // Without symbols in the font, just the caret and the B are dropped, and the letters after
        // them count as ordinary text; DrawLine does the same.
        if (mSymbols == 0) break;
        // The base's width counts even when the font leaves it empty.
        line.width += (BaseWidth() + gap) * scaleX;
        gap = mWork.gapW;
        tallest = std::max(tallest, scaleY);
        // Steps over the group, the button and the whitespace that follows them.
        at = std::min(at + 3, text.size());
        break;
      case 'M':
        if (mSymbols == 0) break;
        if (at < text.size()) {
          const int symbol = MarkFor(text[at]);
          if (symbol >= 0) addWidth(Glyph(mCount + symbol));
        }
        at = std::min(at + 2, text.size());
        break;
      case '^':
        addWidth(Glyph('^' - mFirst));
        break;
      case 'F':
      case 'J':
        // Both end the line, which a following line then continues.
        line.lineFeeds = 1;
        tallest = std::max(tallest, scaleY);
        line.characters = static_cast<int>(at);
        goto done;
      default:
        host::Printf("Bad escape code %c found\n", code);
        break;
    }
  }
  line.characters = static_cast<int>(at);
done:
  const FontGlyph* a = Glyph('A' - mFirst);
  // The largest vertical scale used on the line sets its height. With an A 20 high, a gapH of 5
  // and a scale of 1.5 it is 37.5, which DrawCenteredIn cuts to 37 pixels.
  line.height = ((a ? a->h : 0) + mWork.gapH) * tallest;
  return line;
}

// Needs a loaded texture. Copying mBase to mWork undoes the escapes of the previous text.
void txFont::Begin() {
  mLastGlyphs = mLastBatches = 0;
  mTexture->Upload();
  mWork = mBase;
  mHalf = mCursor = mBatchStart = 0;
  // These register writes stay in front of the first batch, whose start is quadword 0, and go out
  // together with it. A text without a single glyph therefore sends neither. Later batches rely on
  // the state that the first has set.
  PacketWriter packet(Scratchpad(0, kScratchpadHalfQuadwords));
  packet
      .OpenGif(GifTag::Of(GifMode::Packed, {Reg::AddressData, Reg::AddressData, Reg::AddressData}, 1)
                   .WithPrim(Prim{.type = PrimType::Sprite, .tme = true, .abe = true, .fst = true}))
      .Set(Reg::Alpha_1, kBlendOver)
      .Set(Reg::Pabe, 0)
      .Set(Reg::Fba_1, 0);
  mCursor = packet.Size();
  mBatchTag = mCursor;
  Scratchpad()[mCursor++] = kBatchTag.Encode();
  mBatchGlyphs = 0;
}

// Checks the room before writing, then drops a glyph outside the table or far off the screen.
// Callers have already placed the pen and advance it themselves, so a dropped glyph still takes up
// its width.
void txFont::AddGlyph(int index, int x, int y, int zIncrement) {
  if (mCursor - mBatchStart >= kFlushAt) Flush();
  if (index < 0 || index > mCount + mSymbols - 1 || index >= static_cast<int>(mGlyphs.size())) {
    if (!std::exchange(gWarnedOutside, true)) {
      const int code = index + mFirst;
      host::Printf("WARNING:  letter '%c' (0x%x) exceeds font table size\n", code, code);
    }
    return;
  }
  if (x < -100 || y < -100 || x > 700 || y > 500) return;
  const FontGlyph& glyph = mGlyphs[index];
  // Positions are in sixteenths of a pixel from the window offset.
  const int x0 = x * 16 + GsOffsetX();
  const int y0 = y * 16 + GsOffsetY();
  // The scaled size is cut to whole pixels, and one more is added. A glyph 10 wide at scale 1.5
  // and x 100 runs from 100 to 15 + 100 + 1 = 116, before the factor of 16.
  const int x1 = (static_cast<int>(static_cast<unsigned>(glyph.w * mWork.scaleX)) + x + 1) * 16 + GsOffsetX();
  const int y1 = (static_cast<int>(static_cast<unsigned>(glyph.h * mWork.scaleY)) + y + 1) * 16 + GsOffsetY();
  const uint32_t z = mWork.z + zIncrement;
  const auto out = Scratchpad(mCursor, 3);
  // The halves must follow the register order of kBatchTag: colour, UV, position, UV, position,
  // and padding.
  out[0] = Quadword::OfHalves(mWork.colour, Pack(Uv{glyph.u * 16, glyph.v * 16}));
  out[1] = Quadword::OfHalves(Pack(Xyz{x0, y0, z}), Pack(Uv{(glyph.u + glyph.w) * 16, (glyph.v + glyph.h) * 16}));
  out[2] = Quadword::OfHalves(Pack(Xyz{x1, y1, z}), 0);
  mCursor += 3;
  ++mBatchGlyphs;
  ++mLastGlyphs;
}

// The tag was written before the number of glyphs was known, so it is encoded again here with the
// count and the end-of-packet bit, and must be in place before the send.
void txFont::Flush() {
  if (mBatchGlyphs == 0) return;
  GifTag tag = kBatchTag;
  tag.nloop = mBatchGlyphs;
  tag.eop = true;
  Scratchpad()[mBatchTag] = tag.Encode();
  GsSync();
  SendNormal(Channel::Gif, ScratchpadAddress(mBatchStart), mCursor - mBatchStart);
  ++mLastBatches;
  // Moving to the other half keeps the next glyphs off the quadwords just handed to the DMA.
  mHalf = mHalf == 0 ? kScratchpadHalfQuadwords : 0;
  mBatchStart = mCursor = mHalf;
  mBatchTag = mCursor;
  Scratchpad()[mCursor++] = kBatchTag.Encode();
  mBatchGlyphs = 0;
}

void txFont::End() {
  if (mBatchGlyphs > 0) Flush();
}

// `code` starts at the B after the caret, so the group is at 1 and the button at 2. An unknown
// button or one the font lacks returns before the pen moves.
void txFont::DrawButton(std::string_view code, float& penX, float penY, float& gap) {
  const ButtonSymbol* entry = code.size() >= 3 ? ButtonFor(code[1], code[2]) : nullptr;
  if (!entry) {
    host::Printf("Invalid button type %.3s\n", std::string(code.substr(0, 3)).c_str());
    return;
  }
  const FontGlyph* symbol = Glyph(mCount + entry->symbol);
  if (!symbol) return;
  // An empty base is still drawn, and places the symbol by its width of 0.
  const uint64_t saved = mWork.colour;
  penX += mWork.scaleX * gap;
  if (entry->base) {
    // Keeps the alpha and clears red, green and blue, so the base is drawn in black beneath the
    // coloured symbol.
    mWork.colour = saved & 0xFF00'0000;
    AddGlyph(mCount + kSymbolBase, static_cast<int>(penX), static_cast<int>(penY), 0);
  }
  mWork.colour = entry->red < 0 ? saved
                                : (saved & 0xFF00'0000) | uint64_t(entry->red) | uint64_t(entry->green) << 8 |
                                      uint64_t(entry->blue) << 16;
  const float baseWidth = BaseWidth();
  // Centres the symbol on the base: with a base 30 wide, a symbol 20 wide and scale 1, it starts 5
  // pixels in. The z increment of 1 puts it one step above the base.
  AddGlyph(mCount + entry->symbol, static_cast<int>(penX + (baseWidth - symbol->w) * 0.5f * mWork.scaleX),
           static_cast<int>(penY), 1);
  penX += (entry->base ? baseWidth : symbol->w) * mWork.scaleX;
  mWork.colour = saved;
  gap = mWork.gapW;
}

// Draws one line as DrawCenteredIn cut it, and leaves the colour and scale set by its escapes in
// mWork for the lines after it.
void txFont::DrawLine(std::string_view text, float penX, float penY) {
  float gap = 0;
  size_t at = 0;
  const auto drawGlyph = [&](int index) {
    const FontGlyph* glyph = Glyph(index);
    if (index >= 0 && index < static_cast<int>(mGlyphs.size()) && !glyph) return;
    if (!glyph) {
      // An index outside the table goes to AddGlyph just for its warning; the pen stays put. A
      // glyph that is in the table but empty was passed over silently above.
      AddGlyph(index, static_cast<int>(penX), static_cast<int>(penY), 0);
      return;
    }
    penX += mWork.scaleX * gap;
    AddGlyph(index, static_cast<int>(penX), static_cast<int>(penY), 0);
    penX += glyph->w * mWork.scaleX;
    gap = mWork.gapW;
  };
  while (at < text.size()) {
    const unsigned char c = text[at];
    if (c == '\n' || c == '\r') {
      ++at;
      continue;
    }
    if (c == ' ') {
      penX += mWork.gapS * mWork.scaleX;
      gap = 0;
      ++at;
      continue;
    }
    if (c != '^' || at + 1 >= text.size()) {
      drawGlyph(c - mFirst);
      ++at;
      continue;
    }
    const char code = text[at + 1];
    const size_t escape = at;
    at += 2;
    switch (code) {
      case 'A': {
        const std::string value = ReadArgument(text, at);
        const int alpha = value.empty() ? static_cast<int>(mBase.colour >> 24 & 0xFF) : std::atoi(value.c_str());
        mWork.colour = WithByte(mWork.colour, 24, alpha);
        break;
      }
      case 'C': {
        const std::string red = ReadArgument(text, at);
        if (red.empty()) {
          // The alpha stays as an earlier ^A set it; only the three colour bytes go back to the
          // base.
          mWork.colour = (mWork.colour & 0xFF00'0000) | (mBase.colour & 0x00FF'FFFF);
          break;
        }
        const std::string green = ReadArgument(text, at);
        const std::string blue = ReadArgument(text, at);
        mWork.colour = WithByte(mWork.colour, 0, std::atoi(red.c_str()));
        mWork.colour = WithByte(mWork.colour, 8, std::atoi(green.c_str()));
        mWork.colour = WithByte(mWork.colour, 16, std::atoi(blue.c_str()));
        break;
      }
      case 'S': {
        const std::string x = ReadArgument(text, at);
        if (x.empty()) {
          mWork.scaleX = mBase.scaleX, mWork.scaleY = mBase.scaleY;
          break;
        }
        mWork.scaleX = static_cast<float>(std::atof(x.c_str()));
        mWork.scaleY = static_cast<float>(std::atof(ReadArgument(text, at).c_str()));
        break;
      }
      case 'B': {
        if (mSymbols == 0) break;
        DrawButton(text.substr(escape + 1), penX, penY, gap);
        // DrawButton does not move `at`, so the rest of the code is skipped here, along with the
        // one whitespace character that ends it.
        at = SkipToSpace(text, at);
        if (at < text.size()) ++at;
        break;
      }
      case 'M': {
        if (mSymbols == 0) break;
        const int symbol = at < text.size() ? MarkFor(text[at]) : -1;
        if (symbol < 0) {
          host::Printf("Invalid M markup '%c'\n", at < text.size() ? text[at] : ' ');
        } else {
          drawGlyph(mCount + symbol);
        }
        at = SkipToSpace(text, at);
        if (at < text.size()) ++at;
        break;
      }
      case '^':
        drawGlyph('^' - mFirst);
        break;
      // Covers ^F and ^J too: MeasureLine ended the line right after them, so nothing is left to
      // draw.
      default:
        break;
    }
  }
}

void txFont::Draw(std::string_view text, int x, int y) { DrawCenteredIn(text, x, -2, y); }

// A `right` of -2 means no centring, with `left` as the start; this is how Draw calls it. When
// centring, -1 stands for the screen's edge on either side.
void txFont::DrawCenteredIn(std::string_view text, int left, int right, int y) {
  if (!Loaded()) return;
  text = Terminated(text);
  const bool centred = right != -2;
  if (centred && left == -1) left = 0;
  if (right == -1) right = GsScreenWidth() - 1;
  Begin();
  size_t at = 0;
  while (at < text.size()) {
    // Measured only after the lines before it are drawn, since their escapes may have changed the
    // scale.
    const LineMetrics line = MeasureLine(text.substr(at));
    if (line.characters == 0) break;
    const int x = centred ? left + ((right - left - static_cast<int>(line.width)) >> 1) : left;
    DrawLine(text.substr(at, line.characters), static_cast<float>(x), static_cast<float>(y));
    if (line.lineFeeds) y += static_cast<int>(line.height);
    at += line.characters;
  }
  End();
}

// Writes version 3. The glyphs after the first `characters` count as symbols, so `characters` must
// not exceed the table's size, or Load refuses the negative count. The header takes 24 bytes and a
// glyph 8, so 100 glyphs put the image at 824.
host::Bytes WriteFontFile(int firstCode, int characters, const std::vector<FontGlyph>& glyphs, host::ByteView image) {
  const int symbols = static_cast<int>(glyphs.size()) - characters;
  host::ByteWriter out;
  out.Text(kSignature).I32(3).I32(firstCode).I32(characters).I32(symbols);
  const uint32_t imageOffset = static_cast<uint32_t>(24 + glyphs.size() * 8);
  out.U32(imageOffset);
  for (const FontGlyph& glyph : glyphs) out.U16(glyph.u).U16(glyph.v).U16(glyph.w).U16(glyph.h);
  out.Append(image);
  return out.Release();
}

}  // namespace kioska
