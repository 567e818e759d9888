/*
 * Fills the side panel for one highlighted remix and keeps its two pictures current. List screens
 * move their highlight through StepList and reach the registered panel through ShowEntry, which
 * runs ShowRemix or hides the fields. ShowRemix writes the texts at once but only starts the
 * picture loads; Update swaps each loaded picture in later. LoadView has to run first, since it
 * finds the scene objects and clears viewPending.
 */
#include "vorn/remix/MetRemixDataScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/remix/RemixInfo.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetRemixDataScreen);

namespace {

constexpr int kUnavailableText = 117;
constexpr int kPanelTitle = 758;
constexpr int kPictureStage = 0;
constexpr int kAvatarStage = 1;
constexpr const char* kLabelMesh = "mcrl_label.mesh";
constexpr const char* kLogoMesh = "mcrl_logo.mesh";

/// Swaps in a picture that has loaded; the mesh shows whatever picture is in front.
void ShowPicture(MetDoubleTex& pair, Rnd::Mesh* mesh, Rnd::Mat* mat) {
  // The mesh is hidden first and shown again only if there is a front picture, so each Update
  // decides its visibility anew, whatever ShowFields set before.
  pair.SwapIfLoaded();
  MetUi::Show(mesh, false);
  if (Rnd::Tex* front = pair.GetFront()) {
    MetUi::Show(mesh, true);
    MetUi::SetStageTex(mat, kPictureStage, front);
  }
}

}  // namespace

MetRemixDataScreen::MetRemixDataScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "mcdat", "metagame/Shared", "memcard_remix_data") {}

MetRemixDataScreen::~MetRemixDataScreen() = default;

MetScreen* MetRemixDataScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetRemixDataScreen(renderer, loadZone);
}

void MetRemixDataScreen::ShowEntry(const std::vector<RemixInfo>* list, int n) {
  auto* panel = dynamic_cast<MetRemixDataScreen*>(FindScreen(kName));
  if (!panel) return;
  // A null list, a negative n and an n past the end all take the other branch: with three entries,
  // 0 to 2 are shown and 3 hides the fields.
  if (list && n >= 0 && n < static_cast<int>(list->size())) {
    panel->ShowRemix((*list)[static_cast<size_t>(n)]);
  } else {
    panel->ShowFields(false);
  }
}

bool MetRemixDataScreen::StepList(ScrollingList* list, int count, bool up) {
  if (!list) return false;
  const int selected = list->GetSelected();
  // With five entries, down works from 0 to 3 and up from 1 to 4. With count 0 the limit is -1, so
  // down stands still too.
  if (up ? selected < 1 : selected >= count - 1) return false;
  if (up)
    list->ScrollUp();
  else
    list->ScrollDown();
  return true;
}

void MetRemixDataScreen::LoadView() {
  MetScreen::LoadView();
  mSongTitle = MetUi::FindText("mcrl_songtitle.txt");
  mDate = MetUi::FindText("mcrl_dob.txt");
  mPictureMat = Rnd::Mat::Find("mcrl_photo.mat");
  mLogoMat = Rnd::Mat::Find("mcrl_logo.mat");
  mUnavailable = MetUi::FindText("mcrl_remixunavail.txt");
  MetUi::Show(mUnavailable, false);
  mLabelMesh = Rnd::Mesh::Find(kLabelMesh);
  mLogoMesh = Rnd::Mesh::Find(kLogoMesh);
  MetUi::SetText(MetUi::FindText("mcrl_remixpan_title.txt"), MetGetText(kPanelTitle));
  // Emptied because the loop appends: after a second load the old pointers would otherwise still
  // fill slots 0 to 3, which ShowRemix reads.
  mCreatorNames.clear();
  mCreatorMats.clear();
  mCreatorMeshes.clear();
  for (int i = 1; i <= kSlots; ++i) {
    mCreatorNames.push_back(MetUi::FindText(MakeString("mcrl_name_0%d.txt", i)));
    MetUi::SetText(mCreatorNames.back(), "");
    mCreatorMats.push_back(Rnd::Mat::Find(MakeString("mcrl_player%d.mat", i)));
    mCreatorMeshes.push_back(Rnd::Mesh::Find(MakeString("mcrl_vorn_0%d.mesh", i)));
  }
  // Opens ShowRemix, which indexes the creator lists up to kSlots - 1 without a size check, so
  // they must be full by now.
  viewPending = 0;
}

void MetRemixDataScreen::ShowFields(bool show) {
  MetUi::Show(mSongTitle, show);
  MetUi::Show(mDate, show);
  MetUi::Show(Rnd::Mesh::Find(kLabelMesh), show);
  MetUi::Show(Rnd::Mesh::Find(kLogoMesh), show);
  for (Rnd::Mesh* mesh : mCreatorMeshes) MetUi::Show(mesh, show);
  MetUi::Show(mCreatorNames, show);
}

void MetRemixDataScreen::ShowRemix(const RemixInfo& remix) {
  if (viewPending) return;
  ShowFields(true);
  if (MetSessionTable::Contains(remix.levelName)) {
    ZuStr title = ScriptEvalString(ExprId::LevelName, remix.levelName);
    // A full title wider than the field's wrap width gives way to the abbreviated one; an exact
    // fit keeps it. The short title is not measured.
    if (mSongTitle && mSongTitle->WrapWidth() < mSongTitle->TextWidth(title.View(), title.Length()))
      title = ScriptEvalString(ExprId::LevelAbbrevName, remix.levelName);
    MetUi::SetText(mSongTitle, title);
    mLogoPair.LoadImage(MetPicturePath::Logo(remix.levelName));
    mPicturePair.LoadImage(MetPicturePath::Pic(remix.levelName));
    MetUi::Show(mUnavailable, false);
  } else {
    MetUi::Show(mUnavailable, true);
    MetUi::SetText(mUnavailable, MetGetText(kUnavailableText));
    MetUi::SetText(mSongTitle, "");
    MetUi::Show(mLabelMesh, false);
    // Cancelled before blanking, so that a picture still loading for the previous remix is not
    // swapped in by a later Update.
    mPicturePair.CancelLoad();
    mPicturePair.Blank();
    MetUi::Show(mLogoMesh, false);
    mLogoPair.CancelLoad();
    mLogoPair.Blank();
  }
  MetUi::SetText(mDate, remix.date);
  // A record from a card or a peer may name more makers than the panel has places for: the first four show.
  const int makers = std::min(static_cast<int>(remix.creators.size()), kSlots);
  // Every slot is written, since ShowFields(true) has just shown all creator meshes: with two
  // makers, slots 2 and 3 are hidden and emptied.
  for (int i = 0; i < kSlots; ++i) {
    const size_t slot = static_cast<size_t>(i);
    if (i < makers) {
      const VornAppearance& maker = remix.creators[slot];
      MetUi::Show(mCreatorMeshes[slot], true);
      maker.BurnName(i);
      MetUi::SetStageTex(mCreatorMats[slot], kAvatarStage, GetPersonaNameTexture(i));
      MetUi::SetText(mCreatorNames[slot], maker.GetUsername());
    } else {
      MetUi::Show(mCreatorMeshes[slot], false);
      MetUi::SetText(mCreatorNames[slot], "");
    }
  }
}

void MetRemixDataScreen::Update(float) {
  ShowPicture(mLogoPair, mLogoMesh, mLogoMat);
  ShowPicture(mPicturePair, mLabelMesh, mPictureMat);
}

void MetRemixDataScreen::BlankPictures() {
  MetUi::Show(mLabelMesh, false);
  mPicturePair.Blank();
  MetUi::Show(mLogoMesh, false);
  mLogoPair.Blank();
}

void MetRemixDataScreen::Enter() {
  ShowFields(false);
  MetScreen::Enter();
  MetUi::Show(mUnavailable, false);
  // Hiding the meshes would not last past the next Update while a front picture remains, so the
  // pairs are blanked as well.
  BlankPictures();
}

void MetRemixDataScreen::OnExitDone() { MetUi::Show(mUnavailable, false); }
