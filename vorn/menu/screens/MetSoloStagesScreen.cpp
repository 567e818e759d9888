/*
 * Lets the player choose a stage, and with it a song, then writes the level into the game
 * parameters and moves on to the arenas, the loading screen or the custom song choice. Entering
 * builds the song lists before the buttons are reset, because the first song shown is picked from
 * them. Up and down change the stage and request its pictures; `Update` swaps the pictures in once
 * loaded and only then refreshes the song's texts. Selecting starts a blink, whose end starts the
 * exit, and `OnExitDone` takes the road that `exitDirection` and the chosen button call for.
 * `currentSongs` points into `songLists`, so `OnStageChanged` has to follow every change of
 * selection.
 */
#include "vorn/menu/screens/MetSoloStagesScreen.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/AlbumCache.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetSoloStagesScreen);

namespace {

// Stage n takes text 117 + n, so stage 1 uses 118. A sixth numbered stage would reach 123, which
// is `kHighScore`.
constexpr int kFirstStageLabel = 117;
constexpr int kHighScore = 123;
constexpr int kCustomLabel = 126;
constexpr int kStageScoreLabel = 127;
constexpr int kTryToBeatLabel = 128;
constexpr int kCustomNotice = 132;
constexpr int kSelectSong = 149;
constexpr int kGameWord = 150;
constexpr int kRemixWord = 151;
constexpr int kNextSongHelp = 175;
constexpr int kSongLabel = 1022;
// Positions in the indicator list, counted from 0: they are `ss_ind_06.but` and `ss_ind_07.but`.
constexpr int kDisabledIndicators[] = {5, 6};
constexpr float kTvRestFrame = 100.0f;
constexpr Vector4 kWhite{1, 1, 1, 1};
// The largest number of personas that still goes through the arena choice: two do, three do not.
constexpr int kLastSoloPlayers = 2;

bool IsGameKind() { return TheApp().GetGameKind() == static_cast<int>(GameKind::Game); }
int Difficulty() { return MetGameManager().GetGameParams()->difficulty; }

void SetState(Rnd::Button* button, int state) {
  if (button) button->SetState(state);
}

}  // namespace

MetSoloStagesScreen::MetSoloStagesScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "ss", "metagame/_Solo", "stage_sel"),
      songIndicators(std::make_unique<MetButtonList>()),
      stageList(std::make_unique<MetButtonList>()),
      logoPair(std::make_unique<MetDoubleTex>("gSongLogo1.tex", "gSongLogo2.tex")),
      picturePair(std::make_unique<MetDoubleTex>("gSongLabel1.tex", "gSongLabel2.tex")) {
  helpTexts.push_back(MetGetText(kNextSongHelp));
}

// Defined here, where the widget headers are included, because a `unique_ptr` needs the complete
// type to destroy what it owns.
MetSoloStagesScreen::~MetSoloStagesScreen() = default;

MetScreen* MetSoloStagesScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetSoloStagesScreen(renderer, loadZone);
}

void MetSoloStagesScreen::LoadView() {
  MetScreen::LoadView();
  FindStageObjects();
  FindTexts();
}

// Fills the lists so that positions agree: stage n has its button, its wire and its song list at
// index n - 1. The custom button is added after the numbered stages, and the wires start hidden.
void MetSoloStagesScreen::FindStageObjects() {
  stageButtonsView = Rnd::View::Find("stage_buts.view");
  for (int n = 1; n <= kStageWires; ++n) {
    stageList->AddButton(FormatZuStr("ss_stage%d.but", n), MetGetText(kFirstStageLabel + n));
    stageWires.push_back(Rnd::Mesh::Find(FormatZuStr("ss_butt_wire_0%d.mesh", n)));
    MetUi::Show(stageWires.back(), false);
  }
  stageList->AddButton("ss_stage6.but", MetGetText(kCustomLabel));
  songIndex.fill(0);
  for (int n = 1; n <= kIndicators; ++n) {
    songIndicators->AddButton(FormatZuStr("ss_ind_0%d.but", n), "");
    indicatorWires.push_back(Rnd::Mesh::Find(FormatZuStr("ss_ind_wire_0%d.mesh", n)));
    MetUi::Show(indicatorWires.back(), false);
  }
  for (int index : kDisabledIndicators) SetState(songIndicators->GetButton(index), Rnd::Button::kDisabled);
  // Keeps the material and font of each state of the first button, which `RefreshStages` copies to
  // all the stage buttons. Without that button the entries are null pairs, so the list still has
  // one entry for each state.
  const Rnd::Button* first = Rnd::Button::Find("ss_stage1.but");
  firstStageLook.clear();
  for (int state = 0; state < Rnd::Button::kNumStates; ++state) {
    firstStageLook.emplace_back(first ? first->GetStateMat(state) : nullptr,
                                first ? first->GetStateFont(state) : nullptr);
  }
}

void MetSoloStagesScreen::FindTexts() {
  labelText = MetUi::FindText("ss_label.txt");
  bioText = MetUi::FindText("ss_bio.txt");
  MetUi::SetText(bioText, "");
  genreText = MetUi::FindText("ss_genre_bpm.txt");
  scoreText = MetUi::FindText("ss_score.txt");
  noticeText = MetUi::FindText("ss_warning.txt");
  MetUi::SetText(noticeText, "");
  MetUi::SetText(MetUi::FindText("ss_stage_bonus.txt"), MetGetText(kStageScoreLabel));
  MetUi::SetText(MetUi::FindText("ss_stage_beat.txt"), MetGetText(kTryToBeatLabel));
  stageScoreText = MetUi::FindText("ss_stage_bonus_val.txt");
  targetScoreText = MetUi::FindText("ss_stage_beat_val.txt");
  stageScoreGroup = Rnd::View::Find("stage_bonus_group.view");
  tvView = Rnd::View::Find("sstv.view");
  hiddenParts = Rnd::View::Find("ss_hidden.view");
  tvPanel = Rnd::TransAnim::Find("stage_sel_tv_panel.tnm");
  if (tvPanel) tvPanel->SetFrame(kTvRestFrame);
  // Index 0 is the left face and index 1 the right. `Update` puts new pictures on the right faces
  // only, while `BlankTelevision` and `ApplySongLook` treat both.
  pictureFaces = {Rnd::Mat::Find("ss_tv_left.mat"), Rnd::Mat::Find("ss_tv_right.mat")};
  logoFaces = {Rnd::Mat::Find("ss_tv_logo_left.mat"), Rnd::Mat::Find("ss_tv_logo_right.mat")};
  // Cleared first, so loading the view again does not double the pairs. The material takes the
  // status texture, and the mesh is what `ShowSongInfo` hides.
  statusFaces.clear();
  statusFaces.emplace_back(Rnd::Mat::Find("ss_tv_status_left.mat"), Rnd::Mesh::Find("ss_status_left.mesh"));
  statusFaces.emplace_back(Rnd::Mat::Find("ss_tv_status_right.mat"), Rnd::Mesh::Find("ss_status_right.mesh"));
  availableTexture = Rnd::Tex::Find("lvlstate_unlock.bmp");
  wonTexture = Rnd::Tex::Find("lvlstate_won_sel.bmp");
  shownPicture = nullptr;
  shownLogo = nullptr;
}

void MetSoloStagesScreen::Enter() {
  SetVisible(false);
  MetSharedState& shared = *MetSharedState::Get();
  // Changed settings are saved before the screen is built. The flag is cleared first, so coming
  // back does not save again, and `menuMode` is left set, so that the next entry can still run the
  // block below.
  if (shared.menuMode != MetMenuMode::None && shared.settingsChanged) {
    shared.settingsChanged = 0;
    MetGlobalSettingsSaverScreen::SaveSettings({MetName::kStages});
    focusPending = 0;
    return;
  }
  // The order matters: `RefreshStages` looks through these lists for the first song not yet won
  // and points `currentSongs` at one of them.
  BuildSongLists();
  RefreshStages();
  // Runs once for each visit from a menu mode: the mode moves to `previousMenuMode` and is then
  // cleared, so a later plain entry skips this block.
  if (shared.menuMode != MetMenuMode::None) {
    shared.previousMenuMode = shared.menuMode;
    shared.menuMode = MetMenuMode::None;
    MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
    ShowScreen(MetName::kHelp);
    renderer->SetFocusScreen(this);
    GameParams params = *MetGameManager().GetGameParams();
    params.loadinggame = 0;
    MetGameManager().SetGameParams(params);
  }
  ShowSongInfo(false);
  ShowCustomNotice(false);
  const int kind = TheApp().GetGameKind();
  const ZuStr mode = MetPlayModeTitle();
  if (kind == static_cast<int>(GameKind::Game)) {
    MetScreenTitleScreen::SetTitle(FormatZuStr("%s %s %s %s", mode.c_str(), MetGetText(kGameWord).c_str(),
                                               MetSkillText(Difficulty()).c_str(), MetGetText(kSelectSong).c_str()));
  } else {
    MetScreenTitleScreen::SetTitle(
        FormatZuStr("%s %s %s", mode.c_str(), MetGetText(kRemixWord).c_str(), MetGetText(kSelectSong).c_str()));
  }
  BlankTelevision();
  if (tvPanel) tvPanel->SetFrame(0);
  logoPair->Blank();
  picturePair->Blank();
  SetColumnLayout(kind);
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetScreen::Enter();
  HideUnusedParts();
  // Has to follow the base enter too: it hides the arrows and, outside a game, the buttons beyond
  // the named stages, which showing the whole panel would bring back.
  LabelStages(kind);
}

void MetSoloStagesScreen::HideUnusedParts() {
  // The enter has shown the whole panel: what this disc does not use, the television and the song's texts until its
  // pictures are in, and the wires of the stages that are not chosen go again.
  OnStageChanged();
  ShowSongInfo(false);
  MetUi::Show(hiddenParts, false);
  // Must come after `OnStageChanged`, which turns the television on through
  // `ShowCustomNotice(false)`. `OnEnterDone` shows it again.
  MetUi::Show(tvView, false);
  MetUi::Show(Rnd::Mesh::Find("sstv_logo right.mesh"), logoPair->GetFront() != nullptr);
  MetUi::Show(Rnd::Mesh::Find("sstv_label_right.mesh"), picturePair->GetFront() != nullptr);
  // `OnStageChanged` hides only as many indicator wires as there are stage wires; this loop covers
  // the whole list.
  for (Rnd::Mesh* wire : indicatorWires) MetUi::Show(wire, false);
}

// Takes the textures off all four faces and forgets the shown pair. On entry this comes before the
// picture pairs are blanked, and on leaving before the base class leaves, so no face goes on using
// a picture that its pair has given up.
void MetSoloStagesScreen::BlankTelevision() {
  for (Rnd::Mat* face : pictureFaces) MetUi::SetStageTex(face, 0, nullptr);
  for (Rnd::Mat* face : logoFaces) MetUi::SetStageTex(face, 0, nullptr);
  shownPicture = nullptr;
  shownLogo = nullptr;
  MetUi::Show(tvView, false);
}

void MetSoloStagesScreen::SetColumnLayout(int kind) {
  const bool game = kind == static_cast<int>(GameKind::Game);
  if (stageButtonsView) {
    // The view's three lists are emptied first, or the layout of an earlier visit would stay
    // beside the new one. If the layout is not found, the view remains empty.
    stageButtonsView->ClearAnims();
    stageButtonsView->ClearDraws();
    stageButtonsView->ClearTrans();
    if (Rnd::View* layout = Rnd::View::Find(game ? "stage_5buts.view" : "stage_4buts.view")) {
      stageButtonsView->AddAnim(layout);
      stageButtonsView->AddDraw(layout);
      stageButtonsView->AddTrans(layout);
    }
  }
  // These disabled states rely on `RefreshStages` having set every button to plain earlier in the
  // same entry; otherwise a button disabled on the last visit would stay so when its stage has
  // songs again.
  if (!game) SetState(stageList->GetButton(kCustomSlot), Rnd::Button::kDisabled);
  SetState(stageList->GetButton(kUnusedStage), Rnd::Button::kDisabled);
  // A stage without a song cannot be chosen; the custom slot has none of its own.
  for (int stage = 0; stage < kStageButtons; ++stage) {
    if (stage != kCustomSlot && !HasSong(stage)) SetState(stageList->GetButton(stage), Rnd::Button::kDisabled);
  }
}

// Numbers as many buttons as there are session names; the rest are the custom choice in a game and
// hidden otherwise. With five names, buttons 0 to 4 read 1 to 5 and button 5 is the custom one.
void MetSoloStagesScreen::LabelStages(int kind) {
  const int names = static_cast<int>(MetSessionTable::Names().size());
  for (int i = 0; i < kStageButtons; ++i) {
    if (Rnd::Button* arrow = Rnd::Button::Find(FormatZuStr("ss_left_0%d.but", i + 1))) arrow->SetShowing(false);
    if (Rnd::Button* arrow = Rnd::Button::Find(FormatZuStr("ss_right_0%d.but", i + 1))) arrow->SetShowing(false);
    Rnd::Button* button = stageList->GetButton(i);
    if (!button) continue;
    if (i < names) {
      if (Rnd::Text* text = button->GetText()) text->SetText(MetUi::FormatText(kSongLabel, i + 1));
    } else if (kind == static_cast<int>(GameKind::Game)) {
      if (Rnd::Text* text = button->GetText()) text->SetText(MetGetText(kCustomLabel));
      button->SetShowing(true);
    } else {
      button->SetShowing(false);
    }
  }
}

void MetSoloStagesScreen::BuildSongLists() {
  // Emptied in place: `currentSongs` may still point at one of these lists and sees an empty one
  // until `RefreshStages` sets it again.
  for (auto& list : songLists) list.clear();
  const GlobalSettings* settings = GlobalSettings::Get();
  // Without settings this is false, and the songs of the first stage are spread over the buttons.
  // When the album numbers differ, each numbered button holds all the songs of its own stage
  // instead.
  const bool expansion = settings && AlbumCache::AlbumNum() != settings->albumNumber;
  if (expansion) {
    for (int stage = 1; stage <= kStageWires; ++stage) songLists[stage - 1] = MetSessionTable::Entry(stage);
    const auto& bonus = MetSessionTable::Entry(MetSessionTable::kStages);
    songLists[kCustomSlot].insert(songLists[kCustomSlot].end(), bonus.begin(), bonus.end());
  } else {
    // One song a button; a first stage of more than six songs leaves the rest out.
    const auto& first = MetSessionTable::Entry(1);
    // With three songs, lists 0 to 2 get one each and the others stay empty, so `SetColumnLayout`
    // disables the numbered buttons that are left.
    for (int i = 0; i < static_cast<int>(first.size()) && i < kStageButtons; ++i) songLists[i].push_back(first[i]);
  }
}

bool MetSoloStagesScreen::HasSong(int stage) const {
  return stage >= 0 && stage < kStageButtons && !songLists[stage].empty();
}

// A song counts as won only in a solo game with a player, and only for the difficulty now set; in
// all other cases it is merely available.
MetSoloStagesScreen::SongStatus MetSoloStagesScreen::Status(const ZuStr& name) const {
  const MetPersonaData* player = MetGetFirstPlayer();
  const bool won = MetIsSoloPlay() && IsGameKind() && player && player->campaign.IsLevelCompleted(Difficulty(), name);
  return won ? SongStatus::Won : SongStatus::Available;
}

// Brings every stage button back to the first one's look and the plain state, with nothing
// selected meanwhile, then selects the first stage and the song to offer there.
void MetSoloStagesScreen::RefreshStages() {
  stageList->Select(-1);
  for (int i = 0; i < stageList->Count(); ++i) {
    Rnd::Button* button = stageList->GetButton(i);
    if (!button) continue;
    for (int state = 0; state < static_cast<int>(firstStageLook.size()); ++state) {
      button->SetStateMat(state, firstStageLook[state].first);
      button->SetStateFont(state, firstStageLook[state].second);
    }
    button->SetState(Rnd::Button::kPlain);
  }
  stageList->Select(0);
  OnStageChanged();
  const int selected = stageList->GetSelected();
  int index = 0;
  if (IsGameKind() && MetIsSoloPlay() && currentSongs && !currentSongs->empty()) {
    const MetPersonaData* player = MetGetFirstPlayer();
    // Starts from the last song, which stands if all are won. With three songs and only the first
    // won, the loop stops at index 1; with no player it stops at 0.
    index = static_cast<int>(currentSongs->size()) - 1;
    for (int i = 0; i < static_cast<int>(currentSongs->size()); ++i) {
      if (!player || !player->campaign.IsLevelCompleted(Difficulty(), (*currentSongs)[i].name)) {
        index = i;
        break;
      }
    }
  }
  if (selected >= 0) songIndex[selected] = index;
  // `OnStageChanged` has already selected an indicator, but from the old `songIndex`, so the
  // selection is made again. An index beyond the indicators selects none.
  songIndicators->Select(index < kIndicators ? index : -1);
  UpdateSongInfo();
}

void MetSoloStagesScreen::OnStageChanged() {
  songIndicators->Select(-1);
  const int selected = stageList->GetSelected();
  // A borrowed pointer into `songLists`, null when nothing is selected. The other methods test it
  // before they read a song.
  currentSongs = selected >= 0 && selected < kStageButtons ? &songLists[selected] : nullptr;
  for (int i = 0; i < kStageWires; ++i) {
    MetUi::Show(indicatorWires[i], false);
    MetUi::Show(stageWires[i], false);
  }
  if (selected == kCustomSlot) {
    // A picture still loading for the stage just left must not be swapped in by `Update` while the
    // custom notice is up.
    logoPair->CancelLoad();
    picturePair->CancelLoad();
    for (int i = 0; i < songIndicators->Count(); ++i) {
      if (Rnd::Button* indicator = songIndicators->GetButton(i)) indicator->SetShowing(false);
    }
    ShowSongInfo(false);
    ShowCustomNotice(true);
    MetUi::Show(stageScoreGroup, false);
    return;
  }
  ShowCustomNotice(false);
  if (selected >= 0 && selected < kStageWires) MetUi::Show(stageWires[selected], true);
  if (selected >= 0) {
    const int index = songIndex[selected];
    songIndicators->Select(index >= 0 && index < kIndicators ? index : -1);
    // The score is asked for by stage number, which counts from 1, not by button index.
    ShowStageScore(selected + 1);
  }
}

// The notice and the television exclude each other: turning one on hides the other. Callers that
// want both hidden have to hide the television afterwards.
void MetSoloStagesScreen::ShowCustomNotice(bool on) {
  if (on) {
    MetUi::SetText(noticeText, MetGetText(kCustomNotice));
    MetUi::Show(noticeText, true);
    MetUi::Show(tvView, false);
  } else {
    MetUi::Show(noticeText, false);
    MetUi::Show(tvView, true);
  }
}

// Only the texts follow the flag; the status meshes are hidden either way.
void MetSoloStagesScreen::ShowSongInfo(bool on) {
  for (Rnd::Text* text : {labelText, genreText, bioText, scoreText}) MetUi::Show(text, on);
  for (const auto& face : statusFaces) MetUi::Show(face.second, false);
}

void MetSoloStagesScreen::ShowStageScore(int stage) {
  const GameParams& params = *MetGameManager().GetGameParams();
  // The album counts stages from 0 and the campaign from 1: for stage 1 the target is read at 0
  // and the tallies at 1.
  const int target = AlbumCache::StageBeatval(stage - 1, params.difficulty);
  const MetPersonaData* player = MetGetFirstPlayer();
  const int score = player ? player->campaign.GetTierTally2(params.difficulty, stage) : 0;
  const int earned = player ? player->campaign.GetTierTally(params.difficulty, stage) : 0;
  // The group is hidden in a jam, in local play, when the stage has no target and when the tally
  // is already 1. Without a player both tallies are 0, so a target can still be shown beside a
  // score of 0.
  const bool show = params.kind != static_cast<int>(GameKind::Jam) && target != 0 &&
                    TheApp().GetPlayMode() != static_cast<int>(PlayMode::Local) && earned != 1;
  MetUi::Show(stageScoreGroup, show);
  if (show) {
    MetUi::SetText(stageScoreText, FormatZuStr("%d", score));
    MetUi::SetText(targetScoreText, FormatZuStr("%d", target));
  }
}

ZuStr MetSoloStagesScreen::SelectedLevel() const {
  const int selected = stageList->GetSelected();
  if (selected == kCustomSlot || !currentSongs || currentSongs->empty()) return {};
  // A selection of -1 does not get here, because `OnStageChanged` has then set `currentSongs` to
  // null. The clamp leaves `songIndex` itself unchanged: a stored 4 in a list of three songs reads
  // entry 2.
  const int index = std::clamp(songIndex[selected], 0, static_cast<int>(currentSongs->size()) - 1);
  return (*currentSongs)[index].name;
}

// Only requests the two pictures; `Update` takes them up when they are ready. A stage without a
// song makes no request, and the custom slot cancels any that are under way.
void MetSoloStagesScreen::LoadSongPictures() {
  if (stageList->GetSelected() == kCustomSlot) {
    logoPair->CancelLoad();
    picturePair->CancelLoad();
    return;
  }
  const ZuStr name = SelectedLevel();
  if (name.Empty()) return;
  picturePair->LoadImage(MetPicturePath::Pic(name));
  logoPair->LoadImage(MetPicturePath::Logo(name));
}

void MetSoloStagesScreen::Update(float) {
  // Both swaps run before the test below, so one new picture does not keep the other from being
  // taken up in the same update.
  const bool logoNew = logoPair->SwapIfLoaded();
  const bool pictureNew = picturePair->SwapIfLoaded();
  MetUi::Show(Rnd::Mesh::Find("sstv_logo right.mesh"), logoPair->GetFront() != nullptr);
  MetUi::Show(Rnd::Mesh::Find("sstv_label_right.mesh"), picturePair->GetFront() != nullptr);
  if (!logoNew && !pictureNew) return;
  shownLogo = logoPair->GetFront();
  shownPicture = picturePair->GetFront();
  if (tvPanel) tvPanel->SetFrame(0);
  MetUi::SetStageTex(pictureFaces[1], 0, shownPicture);
  MetUi::SetStageTex(logoFaces[1], 0, shownLogo);
  // The texts change together with the pictures: after up or down they keep the former song until
  // a picture of the new one is in.
  UpdateSongInfo();
}

void MetSoloStagesScreen::UpdateSongInfo() {
  // While `viewPending` is set nothing is written, so the call from `RefreshStages` may have no
  // effect; `Update` calls again when a picture arrives.
  if (viewPending) return;
  const int selected = stageList->GetSelected();
  if (selected == kCustomSlot) {
    ShowSongInfo(false);
    return;
  }
  if (selected < 0 || !currentSongs || currentSongs->empty()) return;
  ShowSongInfo(true);
  ShowCustomNotice(false);
  if (songIndex[selected] >= static_cast<int>(currentSongs->size())) songIndex[selected] = 0;
  const ZuStr name = (*currentSongs)[songIndex[selected]].name;
  ApplySongLook(name);
  MetUi::SetText(labelText, FormatZuStr("%s, %s", ScriptEvalString(ExprId::LevelArtist, name).c_str(),
                                        ScriptEvalString(ExprId::LevelName, name).c_str()));
  MetUi::SetText(bioText, ScriptEvalString(ExprId::LevelDescription, name));
  MetUi::SetText(genreText, FormatZuStr("%s - %s bpm", ScriptEvalString(ExprId::LevelGenre, name).c_str(),
                                        ScriptEvalString(ExprId::LevelTempo, name).c_str()));
  // Stays empty outside a solo game, so setting it below also removes a score left from an earlier
  // visit.
  ZuStr score;
  if (IsGameKind() && MetIsSoloPlay()) {
    const MetPersonaData* player = MetGetFirstPlayer();
    score = MetUi::FormatText(kHighScore, player ? player->campaign.GetHighScore(Difficulty(), name) : 0);
  }
  MetUi::SetText(scoreText, score);
}

void MetSoloStagesScreen::ApplySongLook(const ZuStr& name) {
  const SongStatus status = Status(name);
  for (Rnd::Mat* face : pictureFaces) MetUi::SetMatColor(face, kWhite);
  for (Rnd::Mat* face : logoFaces) MetUi::SetMatColor(face, kWhite);
  Rnd::Font* pink = Rnd::Font::Find("font1_pink_3");
  Rnd::Font* blue = Rnd::Font::Find("font2_blue_1");
  // A font that is not found leaves the text with the one it has.
  if (labelText && pink) labelText->SetFont(pink);
  if (genreText && blue) genreText->SetFont(blue);
  if (bioText && blue) bioText->SetFont(blue);
  MetUi::Show(scoreText, true);
  Rnd::Tex* look = status == SongStatus::Won ? wonTexture : availableTexture;
  for (const auto& face : statusFaces) MetUi::SetStageTex(face.first, 0, look);
}

void MetSoloStagesScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      if (event.type == MetMenuEventType::Up) {
        stageList->Prev();
      } else {
        stageList->Next();
      }
      OnStageChanged();
      LoadSongPictures();
      break;
    case MetMenuEventType::Select:
      FocusScreen("");
      MetHelpScreen::ShowInfo("", now);
      // The level is stored now, before the blink and the exit, so it is in place for the screens
      // that follow. The custom choice leaves the parameters as they are, and an empty level does
      // not overwrite the stored one.
      if (stageList->GetSelected() != kCustomSlot) {
        GameParams params = *MetGameManager().GetGameParams();
        if (const ZuStr level = SelectedLevel(); !level.Empty()) params.level = level;
        params.loadinggame = 0;
        MetGameManager().SetGameParams(params);
      }
      // The exit waits for the blink: `OnBlinkDone` hides the title and the help and calls
      // `Leave`.
      StartBlink(stageList->GetCurrent(), kConfirmBlinks, now, kConfirmBlinkPeriod);
      break;
    case MetMenuEventType::Back:
      FocusScreen("");
      MetHelpScreen::ShowInfo("", now);
      // `OnExitDone` tests this direction first, so going back wins over whichever button is
      // selected.
      LeaveTowards(kExitBack, {MetName::kTitle});
      break;
    default:
      break;
  }
}

void MetSoloStagesScreen::Leave() {
  BlankTelevision();
  MetScreen::Leave();
}

void MetSoloStagesScreen::OnEnterDone() {
  // The television was kept hidden during the enter. Its pictures are requested only now, and the
  // song's texts follow when `Update` receives them.
  MetUi::Show(tvView, true);
  LoadSongPictures();
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
}

void MetSoloStagesScreen::OnBlinkDone(Rnd::Button*) {
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  Leave();
  exitDirection = kExitForward;
}

void MetSoloStagesScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {IsGameKind() ? MetName::kSkill : MetName::kRemixType});
  } else if (stageList->GetSelected() == kCustomSlot) {
    // Without the remix screens the song choice comes back.
    const auto choose = MetServices().remixChooseCustomSong;
    if (!choose || !choose()) MetUi::ShowAndFocus(*this, {MetName::kStages});
  } else if (static_cast<int>(MetGameManager().GetPersonas().size()) <= kLastSoloPlayers) {
    // Set before the arena screen is shown, so that the name is already in the shared state when
    // that screen comes up.
    MetSharedState::Get()->nextScreen = MetName::kStages;
    ShowScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {MetName::kArenas});
  } else {
    GameParams params = *MetGameManager().GetGameParams();
    // Three or more personas skip the arena choice and get the last arena of the current session;
    // an empty list keeps the arena already in the parameters.
    if (const auto& arenas = MetSessionTable::Current(); !arenas.empty()) params.arena = arenas.back().name;
    MetGameManager().SetGameParams(params);
    MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
  }
  MetUi::SetText(noticeText, "");
  MetUi::SetText(bioText, "");
}
