/*
 * Tests textures, fonts, texts, material animations and shared particle pools on mounted archives
 * and on scenes made in memory. Texture levels are read in the background: SetImage names the
 * source, Reload starts the reading and settles the number of levels, and WaitMips has to come
 * before a level is looked at. Without a file, Reload makes a blank level at once, and the font is
 * cut from ink drawn on such a level. The hook that makes a CanvasTex for a Tex must be set before
 * the texture is made.
 */
#include <limits>
#include <memory>

#include "host/base/ByteWriter.h"
#include "tests/support/vorn/VornTest.h"
#include "tests/vorn/render/core/Scenery.h"
#include "tests/vorn/render/objects/CanvasTex.h"
#include "vorn/core/Zone.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/material/TexLevel.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/render/objects/text/WordWrap.h"

namespace test {
namespace {

using namespace Rnd;

/// An 8-bit level whose palette holds black at index 3 and white at index 7, and grey elsewhere.
std::string PaletteLevel(int side) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Indexed8, side, side);
  // The pixels all point at white, yet the key expected further down is 3: it is looked for in the
  // palette, not among the pixels.
  std::vector<uint8_t> pixels(image.size, 7);
  // The image only points at these pixels, so the vector has to live until the level has been
  // written.
  image.pixels = pixels.data();
  image.palette = std::make_shared<APalette>();
  image.palette->colours.fill(0xFF404040);
  image.palette->colours[3] = 0xFF000000;
  image.palette->colours[7] = 0xFFFFFFFF;
  image.palette->count = APalette::kSize;
  const host::Bytes bytes = WriteTexLevel(image);
  return {bytes.begin(), bytes.end()};
}

class Textures : public VornTest {
 protected:
  Textures() {
    Manager::Init();
    SetCreateHook<Tex, CanvasTex>();
    // The folder is static and one of the tests changes it, so it is set anew for each test.
    Tex::SetMipPath("");
  }
  ~Textures() override { Manager::DeleteAll(); }
};

TEST_F(Textures, ReadTheirLevelsFromAnArchive) {
  std::map<std::string, std::string> files;
  for (int level = 0; level < 3; ++level)
    files[TexLevelPath("textures/gem.bmp", level).c_str()] = PaletteLevel(64 >> level);
  for (int level = 0; level < 2; ++level)
    files[TexLevelPath("textures/two.bmp", level).c_str()] = PaletteLevel(64 >> level);
  Mount(files);

  const int bothKeys = Tex::kTransparentWhite | Tex::kTransparentBlack;
  std::unique_ptr<Tex> gem = Create<Tex>("gem"), single = Create<Tex>("single"), two = Create<Tex>("two");
  // One file, two counts: gem finds levels of 64, 32 and 16, while single does not ask for mip
  // maps and reads one. The files of two end after its second level.
  gem->SetImage(0, 0, 0, "textures/gem.bmp", 0, Tex::kMipMaps | bothKeys);
  single->SetImage(0, 0, 0, "textures/gem.bmp", 0, 0);
  two->SetImage(0, 0, 0, "textures/two.bmp", 0, Tex::kMipMaps);
  for (Tex* tex : {gem.get(), single.get(), two.get()}) tex->Reload();
  EXPECT_EQ(gem->NumMips(), 3);
  EXPECT_EQ(single->NumMips(), 1);
  EXPECT_FALSE(gem->Loaded());

  for (Tex* tex : {gem.get(), single.get(), two.get()}) tex->WaitMips();
  for (int level = 0; level < 3; ++level) {
    ASSERT_TRUE(gem->Mip(level)) << level;
    EXPECT_EQ(gem->Mip(level)->width, 64 >> level);
    EXPECT_TRUE(gem->Mip(level)->keyed);
    EXPECT_EQ(gem->Mip(level)->key, 3u) << "the first of black and white";
  }
  EXPECT_FALSE(single->Mip(0)->keyed);
  EXPECT_EQ(gem->GetWidth(), 64);
  EXPECT_EQ(gem->GetBpp(), 8);

  int width = 0, height = 0, bpp = 0, bytes = 0;
  ASSERT_TRUE(two->GetInfo(width, height, bpp, bytes));
  // Level 0 takes 64 * 64 = 4096 bytes and level 1 takes 32 * 32 = 1024. The other two 1024s are
  // their palettes, 256 colours of four bytes each.
  EXPECT_EQ(std::tuple(width, height, bpp, bytes), std::tuple(64, 64, 8, 4096 + 1024 + 1024 + 1024));
  Tex plain("plain");
  EXPECT_FALSE(plain.GetInfo(width, height, bpp, bytes));
}

TEST_F(Textures, ReadAtMostSevenLevelsAndMayChangeWhileReading) {
  std::map<std::string, std::string> files;
  // The sides run from 256 down to 1 in nine levels, so it is the limit and not an absent file
  // that ends the reading at level 6, where 256 >> 6 = 4.
  for (int level = 0; level < 9; ++level) files[TexLevelPath("deep.bmp", level).c_str()] = PaletteLevel(256 >> level);
  // Larger than a block of the disc, so that its read is still under way when the texture changes.
  files[TexLevelPath("slow.bmp", 0).c_str()] = PaletteLevel(512);
  Mount(files);

  std::unique_ptr<Tex> deep = Create<Tex>("deep");
  deep->SetImage(0, 0, 0, "deep.bmp", 0, Tex::kMipMaps);
  deep->Reload();
  EXPECT_EQ(deep->NumMips(), 7);
  deep->WaitMips();
  EXPECT_EQ(deep->Mip(6)->width, 4);

  std::unique_ptr<Tex> changing = Create<Tex>("changing");
  changing->SetImage(0, 0, 0, "slow.bmp", 0, 0);
  changing->Reload();
  EXPECT_FALSE(changing->Loaded());
  // The read of slow.bmp is still under way. Its level is 512 wide and must not arrive in place of
  // the new one; the width of 256 below tells the two apart.
  changing->SetImage(0, 0, 0, "deep.bmp", 0, 0);
  changing->Reload();
  changing->WaitMips();
  ASSERT_TRUE(changing->Mip(0));
  EXPECT_EQ(changing->Mip(0)->width, 256);
  EXPECT_EQ(changing->NumMips(), 1);
}

TEST_F(Textures, NoticeALevelThatCannotBeReadAndNameOnlyOneThatIsDamaged) {
  Mount({{TexLevelPath("bad.bmp", 0).c_str(), "not a picture"}});
  // The callback is a plain function pointer, so the lambda cannot capture and its text has to be
  // static. Being static, it is emptied before use.
  static std::string notices;
  notices.clear();
  SetNotifyCallback(TheDebug, [](const char* text) { notices += text; });
  for (const auto& [file, named] : {std::pair{"absent.bmp", false}, {"bad.bmp", true}}) {
    std::unique_ptr<Tex> tex = Create<Tex>(file);
    tex->SetImage(8, 8, 32, file, 0, 0);
    tex->Reload();
    tex->WaitMips();
    // A failed level counts as finished, so code that waits for Loaded does not wait for ever.
    EXPECT_TRUE(tex->Loaded()) << file;
    EXPECT_EQ(tex->Mip(0), nullptr) << file;
    EXPECT_EQ(tex->GetWidth(), 8) << "no level came, so the size stays: " << file;
    EXPECT_EQ(tex->FailedLevelPath(), named ? TexLevelPath(file, 0) : ZuStr()) << file;
  }
  SetNotifyCallback(TheDebug, nullptr);
  EXPECT_NE(notices.find("Texture absent.bmp mip 0: async read error 2\n"), std::string::npos) << notices;
  EXPECT_NE(notices.find("Texture bad.bmp mip 0: async read error"), std::string::npos) << notices;
}

TEST_F(Textures, WithoutAFileMakeABlankLevelOfAnySizeItsByteCountHolds) {
  static std::string notices;
  notices.clear();
  SetNotifyCallback(TheDebug, [](const char* text) { notices += text; });
  constexpr int kMost = std::numeric_limits<int>::max();
  // Negative sides are refused, but an empty level is made. 46341 squared is 2147488281, just past
  // the largest int, 2147483647. 65536 * 65536 * 4 is a multiple of 2 to the power of 32, so in 32
  // bits it would wrap to 0 and pass for an empty level.
  const struct {
    int width, height, bpp, flags;
    bool made;
  } cases[] = {
      {-1, 8, 4, 0, false},
      {8, -8, 32, 0, false},
      {8192, 8, 4, 0, true},
      {8, 4100, 8, Tex::kCubeMap, true},
      {0, 0, 16, 0, true},
      // Byte counts past the largest int: 46341 squared bytes, 16 GB, and the width of a cube map tripled past it.
      {46341, 46341, 8, 0, false},
      {65536, 65536, 32, 0, false},
      {kMost / 2, 1, 8, Tex::kCubeMap, false},
      {kMost, kMost, 32, Tex::kCubeMap, false}};
  for (const auto& c : cases) {
    std::unique_ptr<Tex> tex = Create<Tex>("blank");
    tex->SetImage(c.width, c.height, c.bpp, "", 0, c.flags);
    tex->Reload();
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_TRUE(tex->Loaded()) << what;
    if (!c.made) {
      EXPECT_EQ(tex->NumMips(), 0) << what;
      // Taking the text out empties it, so the next case sees none of this one's notices.
      EXPECT_EQ(std::exchange(notices, {}), "Texture blank cannot be " + what + "\n");
      continue;
    }
    const bool cube = c.flags & Tex::kCubeMap;
    ASSERT_TRUE(tex->Mip(0)) << what;
    // The faces of a cube map lie in one level, three across and two down: 8 by 4100 makes 24 by
    // 8200. GetWidth still answers the side of one face.
    EXPECT_EQ(tex->Mip(0)->width, c.width * (cube ? 3 : 1)) << what;
    EXPECT_EQ(tex->Mip(0)->height, c.height * (cube ? 2 : 1)) << what;
    EXPECT_EQ(tex->GetWidth(), c.width) << what;
    EXPECT_EQ(std::exchange(notices, {}), "") << what;
  }

  // A level that memory cannot give is left out, and nothing else happens: here the selected zone does not exist.
  ZoneEnable(true);
  const int zone = ZoneCreate("gone", 1024);
  ZoneDelete(zone);
  {
    const ZoneScope gone(zone);
    // Declared after the scope, the texture is destroyed while the zone is still selected.
    std::unique_ptr<Tex> tex = Create<Tex>("blank");
    tex->SetImage(64, 64, 8, "", 0, 0);
    tex->Reload();
    EXPECT_EQ(tex->NumMips(), 0);
  }
  ZoneEnable(false);
  SetNotifyCallback(TheDebug, nullptr);
  // A level lost for want of memory gives no notice, unlike a size that is refused.
  EXPECT_EQ(notices, "");
}

TEST_F(Textures, KeepTheirPathsRelativeToTheMipFolder) {
  // Backslashes become slashes, letters turn small, and empty and single-dot parts vanish. A
  // double dot takes away the part before it, so art/tex/../gem.bmp becomes art/gem.bmp; at the
  // start there is nothing to take and it is dropped.
  for (const auto& [path, normal] : {std::pair{"Art\\Tex\\..\\Gem.BMP", "art/gem.bmp"},
                                     {"./a/./b", "a/b"},
                                     {"/abs/x", "abs/x"},
                                     {"../a", "a"},
                                     {"a//b/", "a/b"}}) {
    ZuStr normalised = path;
    Tex::NormalizePath(normalised);
    EXPECT_EQ(normalised, normal) << path;
  }
  Tex::SetMipPath("levels/arena");
  // The folder is two deep, so a path outside it climbs with two double dots. Resolving has to
  // lead back to the path it came from.
  for (const auto& [path, relative] :
       {std::pair{"levels/arena/tex/gem.bmp", "tex/gem.bmp"}, {"common/gem.bmp", "../../common/gem.bmp"}}) {
    EXPECT_EQ(Tex::RelativePath(path), relative);
    ZuStr resolved;
    Tex::ResolveFile(resolved, relative);
    EXPECT_EQ(resolved, path);
  }
}

class Surfaces : public SceneryTest {
 protected:
  /// A font of size 10 and space 1 whose glyphs are cut from ink: 'a' 4 wide, 'b' 6 wide, and ' ' an empty cell,
  /// which is a quarter of its 10 pixels wide, rounded down.
  static Font* InkFont() {
    SetCreateHook<Tex, CanvasTex>();
    Tex* sheet = Make<Tex>("sheet");
    sheet->SetImage(30, 10, 32, "", 0, 0);
    sheet->Reload();
    ACanvas* canvas = sheet->LockImage(0);
    canvas->SetPen32(0xFFFFFFFF);
    // The left and right edges give the widths: 7 - 3 = 4 in the first cell, and 18 - 12 = 6 in
    // the second, which starts at 10. The third cell stays empty for the space.
    canvas->FillRect({3, 2, 7, 8});
    canvas->FillRect({12, 0, 18, 10});
    sheet->UnlockImage();
    auto* mat = Make<Mat>("ink");
    mat->AddStage().SetTex(sheet);
    auto* font = Make<Font>("font");
    font->SetType(Font::FontType::Material);
    font->SetMaterialFont(mat, "ab ", 1, 3, 10, 1);
    return font;
  }
};

TEST_F(Surfaces, TextsLayGlyphsOutByTheirInk) {
  Font* font = InkFont();
  ASSERT_EQ(font->CharWidth(' '), 2);
  auto* text = Make<Rnd::Text>("text");
  text->SetFont(font);
  text->SetText("ab");
  const auto corners = [&] {
    std::vector<float> xs;
    for (const Mesh::Vert& vert : text->GetMesh()->Verts()) xs.push_back(vert.p.x);
    return xs;
  };
  // The 'a' fills 0 to 4, a space of 1 follows, and the 'b' fills 5 to 11.
  EXPECT_EQ(corners(), (std::vector<float>{0, 0, 4, 4, 5, 5, 11, 11}));
  EXPECT_EQ(text->GetMesh()->Verts()[1].p.z, -10);
  EXPECT_FLOAT_EQ(text->GetMesh()->Verts()[0].t1.x, 0.1f);
  // The end counts the space after the last glyph, 11 + 1 = 12. Centring therefore moves the text
  // by 6 and right alignment by 12.
  EXPECT_EQ(text->CharPos(2).x, 12);
  text->SetAlignment(Rnd::Text::kCenter | Rnd::Text::kTop);
  EXPECT_EQ(corners().front(), -6);
  text->SetAlignment(Rnd::Text::kRight | Rnd::Text::kTop);
  EXPECT_EQ(corners().front(), -12);
}

TEST_F(Surfaces, WrappingEndsLinesAtSpacesAndKeepsACharacterOnEach) {
  const Rnd::WordWrap wrap14(*InkFont(), 14);
  // A break adds a newline and drops nothing: the space stays at the end of its line. A word too
  // long for the width is split inside, and a width below zero still leaves one character on a
  // line. A newline already in the text remains.
  for (const auto& [text, width, wrapped] : {std::tuple{"aa bb", 100.0f, "aa bb"},
                                             {"aa bb", 14.0f, "aa \nbb"},
                                             {"aa bb", 16.0f, "aa bb"},
                                             {"bbbb", 13.0f, "bbb\nb"},
                                             {"ab", -1.0f, "a\nb"},
                                             {"aa\nbb", 100.0f, "aa\nbb"},
                                             {"a ab bb", 14.0f, "a \nab \nbb"}}) {
    EXPECT_EQ(Rnd::WordWrap(*Font::Find("font"), width).Wrap(text), wrapped) << text << " in " << width;
  }
  // No limit on the length: each line of a long word keeps all but one character within the width.
  const std::string wrapped = wrap14.Wrap(std::string(1200, 'a'));
  // Three letters with two spaces between them are 3 * 4 + 2 = 14 wide and just fit; the fourth is
  // the one let past the width. So 1200 letters make 300 lines with 299 breaks.
  EXPECT_EQ(std::ranges::count(wrapped, '\n'), 1200 / 4 - 1);
  EXPECT_EQ(wrapped.size(), 1200u + 1200 / 4 - 1);
}

TEST_F(Surfaces, OldTextRecordsPlaceAndAlignByIndex) {
  Font* font = InkFont();
  // Index 9 names no alignment and falls back to top left, as index 0 does.
  for (const auto& [index, align] : {std::pair{4u, Rnd::Text::kBottom | Rnd::Text::kCenter},
                                     {0u, Rnd::Text::kTop | Rnd::Text::kLeft},
                                     {9u, Rnd::Text::kTop | Rnd::Text::kLeft}}) {
    delete Rnd::Text::Find("old");
    // Its drawable part (revision, showing, no draws), its collideable part (revision, no collides), then the font,
    // the index of the alignment, a place on the screen and the text.
    host::ByteWriter record;
    record.U32(0).U32(0).U8(1).U32(0).U32(0).U32(0).TerminatedText("font").U32(index).F32(10).F32(20).TerminatedText(
        "ab");
    host::ByteWriter file;
    file.U32(6).U32(1).TerminatedText("Text").TerminatedText("old").U8(1).Append(record.Release()).U32(0xDEADDEAD);
    ASSERT_TRUE(Load(file.Release())) << index << TakeNotices();
    const Rnd::Text* old = Rnd::Text::Find("old");
    EXPECT_EQ(old->Alignment(), align) << index;
    // The stored height of 20 ends up as a z of -15, whichever alignment was stored.
    EXPECT_TRUE(Near(old->LocalXfm().pos, {10, 0, -15}));
    EXPECT_EQ(old->PreWrapText(), "ab");
    EXPECT_EQ(old->GetFont(), font);
    EXPECT_FALSE(old->GetWordWrap());
    EXPECT_EQ(old->GetMesh()->Verts().size(), 8u);
  }
}

TEST_F(Surfaces, TextureKeysSwitchJustAfterTheirFrame) {
  auto* mat = Make<Mat>("mat");
  mat->AddStage();
  Tex *first = Make<Tex>("first"), *second = Make<Tex>("second"), *third = Make<Tex>("third");
  auto* anim = Make<MatAnim>("anim");
  anim->SetMat(mat);
  anim->SetNumStages(1);
  anim->Stages()[0].AddTexKey(third, 20);
  anim->Stages()[0].AddTexKey(first, 0);
  anim->Stages()[0].AddTexKey(second, 10);
  // At 10.0 the first texture still shows, and the second takes over after it. The last key
  // differs: it shows at 20.0 itself. Before the first key, that key's texture holds.
  for (const auto& [frame, shown] :
       {std::pair{-1.0f, first}, {10.0f, first}, {10.5f, second}, {20.0f, third}, {3.0f, first}, {25.0f, third}}) {
    anim->SetFrame(frame);
    EXPECT_EQ(mat->Stages()[0].GetTex(), shown) << frame;
  }
  // A key goes with its texture. That leaves the keys at 0 and 20, so frame 15 shows the first
  // texture.
  delete second;
  EXPECT_EQ(anim->Stages()[0].texKeys.size(), 2u);
  anim->SetFrame(15);
  EXPECT_EQ(mat->Stages()[0].GetTex(), first);
}

TEST_F(Surfaces, MaterialKeysAreCopiedOrSharedAndOutliveTheirOwner) {
  Tex* tex = Make<Tex>("tex");
  auto* owner = Make<MatAnim>("owner");
  owner->SetNumStages(1);
  owner->Stages()[0].AddTexKey(tex, 0);
  // These keys end at 8, later than the texture key at 0, and so give the end frame.
  owner->AlphaKeys() = {{0.5f, 0}, {1, 8}};
  auto* copy = Make<MatAnim>("copy");
  copy->Copy(owner, 0);
  auto* sharer = Make<MatAnim>("sharer");
  sharer->Copy(owner, MatAnim::kCopyShareKeys);
  EXPECT_EQ(copy->KeysOwner(), copy);
  EXPECT_EQ(sharer->KeysOwner(), owner);
  EXPECT_EQ(sharer->EndFrame(), 8);

  delete owner;
  EXPECT_EQ(sharer->KeysOwner(), sharer);
  EXPECT_EQ(sharer->AlphaKeys().size(), 2u);
  // The texture keys taken over are the holder's own, so a texture that goes leaves each of them.
  for (MatAnim* anim : {copy, sharer}) ASSERT_EQ(anim->Stages().at(0).texKeys.size(), 1u) << anim->Name().c_str();
  delete tex;
  for (MatAnim* anim : {copy, sharer}) EXPECT_TRUE(anim->Stages()[0].texKeys.empty()) << anim->Name().c_str();
}

TEST_F(Surfaces, ParticlesFillTheirPoolAndOutliveItsOwner) {
  auto* owner = Make<ParticleSys>("owner");
  auto* sharer = Make<ParticleSys>("sharer");
  sharer->SetParticlesOwner(owner);
  std::vector<int> active;
  // Frame 0 is only the starting point; frame 1 fills the pool of ten, and nothing more fits while
  // those live.
  for (float frame : {0.0f, 1.0f, 2.0f}) {
    owner->SetFrame(frame);
    active.push_back(owner->NumActiveParticles());
  }
  EXPECT_EQ(active, (std::vector<int>{0, 10, 10}));
  EXPECT_EQ(sharer->NumParticles(), 10);

  delete owner;
  EXPECT_EQ(sharer->ParticlesOwner(), sharer);
  EXPECT_EQ(sharer->NumParticles(), 10);
  EXPECT_EQ(sharer->NumActiveParticles(), 0);
  // The sharer has not been stepped before, so it needs a starting frame of its own before it
  // emits.
  sharer->SetFrame(0);
  sharer->SetFrame(1);
  EXPECT_EQ(sharer->NumActiveParticles(), 10);
  // The links of the active list run both ways, also after freeing from the middle.
  sharer->FreeParticle(sharer->FirstParticle()->next);
  int walked = 0;
  for (Particle* particle = sharer->FirstParticle(); particle; particle = particle->next, ++walked) {
    if (particle->next) {
      EXPECT_EQ(particle->next->prev, particle);
    }
  }
  EXPECT_EQ(walked, 9);
  EXPECT_EQ(sharer->NumActiveParticles(), 9);
}

}  // namespace
}  // namespace test
