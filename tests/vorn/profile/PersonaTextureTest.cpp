/*
 * Checks that an avatar burned into a numbered slot ends up as an indexed picture in that slot's
 * texture. BurnName only marks a slot as pending; the drawing happens in the next MenuFrame,
 * through UpdateBurnedNameTextures, and the tests then read the first mip and its palette. The
 * fixture has to mount the disc, start Python and wait for the assets before it sets up the
 * burner, since the pieces are looked up by asset name.
 */
#include <gmock/gmock.h>

#include "tests/vorn/render/backend/ConsoleScene.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/render/image/APalette.h"

namespace test {
namespace {

/// The name burner on the sample disc's inventory, drawn by the console back end.
class PersonaTextures : public ConsoleScene {
 protected:
  PersonaTextures() {
    MountSampleDisc();
    StartPython();
    assets = VornAssetManager::Create();
    assets->WaitLoaded();
    SetupNameBurner();
  }
  ~PersonaTextures() override { VornAssetManager::Destroy(); }

  /// One frame of the menus' drawing, in which the pending slots are rendered.
  void MenuFrame() {
    mPs.SwapBuffers();
    mPs.BeginFrame();
    UpdateBurnedNameTextures();
    mPs.CloseTags();
    mPs.EndFrame(false);
  }
  static const ImageDesc& Picture(int player) { return *GetPersonaNameTexture(player)->Mip(0); }
  // Counts the pixels whose palette index is not 0, the transparent entry, so an untouched or
  // cleared picture gives 0.
  static int Opaque(const ImageDesc& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) count += image.Row(y)[x] != 0;
    return count;
  }
  // Stacks up to three pieces of the same colour at offsets 0, 20 and 40; names has three entries,
  // so pieces must not exceed 3.
  VornAppearance OneColour(int pieces) {
    VornAppearance look;
    const char* names[] = {"vorn_body_roundBcr.tex", "vorn_head_roundHcr.tex", "vorn_eyes_dotsEcr.tex"};
    for (int i = 0; i < pieces; ++i) {
      VornAssetInstance piece;
      piece.SetAsset(assets->GetAssetByName(names[i]));
      piece.SetColour(0.3f, 0.5f);
      piece.SetPosition(false, 0, 20.0f * i, VornAssetInstance::kDepth);
      look.GetAvatar().AddInstance(piece, true);
    }
    return look;
  }

  VornAssetManager* assets = nullptr;
};

TEST_F(PersonaTextures, TheSlotsAskedForAreRenderedInTheNextMenuFrameOnly) {
  ASSERT_NE(GetPersonaNameTexture(0), nullptr);
  EXPECT_EQ(GetPersonaNameTexture(0)->Name(), "persona_texburn_texture_1.tex");
  EXPECT_EQ(GetPersonaNameTexture(3)->Name(), "persona_texburn_texture_4.tex");
  EXPECT_EQ(GetPersonaNameTexture(4), nullptr);
  Rnd::Cam* camera = Rnd::Cam::Find("persona_texburn_1.cam");
  ASSERT_NE(camera, nullptr);
  MenuFrame();
  EXPECT_FALSE(camera->Showing()) << "nothing asked for, nothing drawn";
  EXPECT_EQ(Opaque(Picture(0)), 0);

  VornAppearance first = OneColour(3), third = OneColour(1);
  first.BurnName(0);
  third.BurnName(2);
  // Slots run from 0 to 3, so 7 and -1 must be ignored; slots 1 and 3 are checked below to have
  // stayed empty.
  first.BurnName(7);
  first.BurnName(-1);
  EXPECT_TRUE(camera->Showing());
  MenuFrame();
  EXPECT_FALSE(camera->Showing());
  EXPECT_GT(Opaque(Picture(0)), 100) << "the avatar's pixels are not transparent";
  EXPECT_GT(Opaque(Picture(2)), 50);
  EXPECT_EQ(Opaque(Picture(1)), 0);
  EXPECT_EQ(Opaque(Picture(3)), 0);
  // Pieces of one colour share its sixteen shades; black follows at entry 16.
  EXPECT_EQ(Picture(0).palette->count, 17);
  EXPECT_EQ(Picture(0).palette->colours[0], 0u) << "the transparent entry";

  const int before = Opaque(Picture(0));
  // An appearance without pieces must wipe the earlier picture, not leave its pixels standing.
  VornAppearance().BurnName(0);
  MenuFrame();
  EXPECT_EQ(Opaque(Picture(0)), 0) << "a slot asked for again is drawn again";
  EXPECT_NE(before, 0);
}

TEST_F(PersonaTextures, SeventeenColoursStayWithinThePalette) {
  VornAppearance look;
  for (int i = 0; i < Vorn::kFullCount; ++i) {
    VornAssetInstance piece;
    piece.SetAsset(assets->GetAssetByName("vorn_eyes_dotsEcr.tex"));
    // The first colour value differs for each piece. At sixteen shades a colour, seventeen colours
    // would want 272 entries, so the burner has to keep the count within APalette::kSize.
    piece.SetColour(i / 17.0f, 0.5f);
    piece.SetPosition(false, static_cast<float>(i * 10 - 80), static_cast<float>(i % 3 * 20), 0.1f);
    look.GetAvatar().AddInstance(piece, true);
  }
  look.BurnName(1);
  MenuFrame();
  EXPECT_LE(Picture(1).palette->count, APalette::kSize);
  EXPECT_GT(Opaque(Picture(1)), 0);
}

}  // namespace
}  // namespace test
