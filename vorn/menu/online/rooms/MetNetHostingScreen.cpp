/*
 * Lets the host choose mode, skill, song, arena and player count in five rows and turns the
 * choices into game parameters. Enter fills the rows with defaults for a new game, or from
 * existing parameters when a running session is edited. A change of mode or skill rebuilds the
 * level list, which the song index points into, and Update swaps in the pictures as they load.
 * Select writes the parameters before the screen leaves. OnExitDone then starts the hosting, opens
 * the remix lists for a custom song or, on going back from an edit, restores the parameters kept
 * at entry.
 */
#include "vorn/menu/online/rooms/MetNetHostingScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Random.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/AlbumCache.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetNetHostingScreen);

namespace {

constexpr int kTitle = 1070;
constexpr int kLegend = 1113;
constexpr int kRowHelp[] = {1086, 1087, 1088, 1089, 1090};
constexpr int kModeTexts[] = {107, 108};
constexpr int kSkillTexts[] = {114, 115, 116};
constexpr int kSongRandomLabel = 953;
constexpr int kArenaRandomLabel = 954;
constexpr int kRandomText = 965;
constexpr const char* kRandom = "random";
// An upper bound on the arenas offered while the album number equals the one in the global
// settings; a shorter table lowers it further.
constexpr int kOfferedOnBaseAlbum = 4;

struct Caption {
  const char* name;
  int text;
};
constexpr Caption kCaptions[] = {
    {"nh_mode.txt", 957},    {"nh_skill.txt", 958},    {"nh_levels.txt", 959},   {"nh_arenas.txt", 960},
    {"nh_players.txt", 961}, {"nh_levelpan.txt", 959}, {"nh_arenapan.txt", 960}, {"nh_hostpan.txt", 955},
};
constexpr const char* kRowButtons[] = {"nh_mode.but", "nh_skill.but", "nh_levels.but", "nh_arenas.but",
                                       "nh_players.but"};

const Vector4 kWhite{1, 1, 1, 1};
const Vector4 kCustomTint{1, 0, 1, 1};

GameManager& Manager() { return *TheApp().GetGameManager(); }

/// One step of a row's choice, down or up: below the first it goes to the last, past the last to the first. An arena
/// found beyond the choices that the row offers therefore steps down through the table's arenas one by one.
int Step(int value, int step, int count) {
  // With 5 choices and a value of 7, a step down gives 6, while a step up gives 8, which is past
  // the end and becomes 0. An empty list stays at 0.
  const int next = value + step;
  if (step < 0) return next < 0 ? std::max(count - 1, 0) : next;
  return next >= count ? 0 : next;
}

// Gives the first match, or -1 when the name is absent, which the callers turn into the random
// song.
int IndexOf(const std::vector<ZuStr>& names, const ZuStr& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

/// The name, or its short form when the name is wider than the text's wrap width.
ZuStr Fitted(Rnd::Text* text, const ZuStr& name, const ZuStr& level) {
  if (text && text->WrapWidth() < text->TextWidth(name.View(), name.Length()))
    return ScriptEvalString(ExprId::LevelAbbrevName, level);
  return name;
}

// The mesh is hidden on each call and shown again only when the pair has a front texture, so a
// panel without a picture never shows a stale one.
void ShowPair(MetDoubleTex& pair, Rnd::Mesh* mesh, Rnd::Mat* mat) {
  pair.SwapIfLoaded();
  MetUi::Show(mesh, false);
  if (Rnd::Tex* front = pair.GetFront()) {
    MetUi::Show(mesh, true);
    MetUi::SetStageTex(mat, 0, front);
  }
}

}  // namespace

MetNetHostingScreen::MetNetHostingScreen(MetRenderer* renderer, int loadZone)
    : MetNetHoster(renderer, loadZone, "nh", "metagame/_Net", "net_hosting"),
      buttons(std::make_unique<MetButtonList>()) {
  for (int help : kRowHelp) helpTexts.push_back(MetGetText(help));
  // The flag is a variable of the whole program and outlives any screen, so a value left over from
  // earlier is dropped here.
  SetKeepParams(0);
}

MetNetHostingScreen::~MetNetHostingScreen() = default;

MetScreen* MetNetHostingScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetHostingScreen(renderer, loadZone);
}

// This has to agree with the test in MetNetHoster::StartHosting: OnExitDone hides title and help
// by this one, and StartHosting chooses between opening a session and updating it by the other.
bool MetNetHostingScreen::IsEdit() const {
  const MetSharedState* shared = MetSharedState::Get();
  return shared && shared->nextScreen == MetNetName::kHostRoom;
}

void MetNetHostingScreen::LoadView() {
  MetNetHoster::LoadView();
  for (const Caption& caption : kCaptions) MetUi::SetText(MetUi::FindText(caption.name), MetGetText(caption.text));
  songText = MetUi::FindText("nh_levelname.txt");
  genreText = MetUi::FindText("nh_levelgenre.txt");
  labelMat = Rnd::Mat::Find("nh_label.mat");
  logoMat = Rnd::Mat::Find("nh_logo.mat");
  arenaMat = Rnd::Mat::Find("nh_arena.mat");
  logoMesh = Rnd::Mesh::Find("nh_logo.mesh");
  labelMesh = Rnd::Mesh::Find("nh_label panel.mesh");
  arenaMesh = Rnd::Mesh::Find("nh_arena panel.mesh");

  // The lists are emptied first so that loading the view again doesn't double the rows. The
  // buttons are added in row order, because the row constants are later used to look them up and
  // to compare with the selection.
  buttons->Clear();
  modeLabels.clear();
  for (int text : kModeTexts) modeLabels.push_back(MetGetText(text));
  buttons->AddButton(kRowButtons[kModeRow], MetUi::At(modeLabels, modeIndex));
  skillLabels.clear();
  for (int text : kSkillTexts) skillLabels.push_back(MetGetText(text));
  buttons->AddButton(kRowButtons[kSkillRow], MetUi::At(skillLabels, skillIndex));
  buttons->AddButton(kRowButtons[kSongRow], MetGetText(kSongRandomLabel));
  buttons->AddButton(kRowButtons[kArenaRow], MetGetText(kArenaRandomLabel));
  playerIndex = 0;
  playerLabels = {"2", "3", "4"};
  // Both defaults are indexes into playerLabels: 2 stands for "4" in a game and 0 for "2" in a
  // remix.
  gameDefault = static_cast<int>(playerLabels.size()) - 1;
  remixDefault = 0;
  buttons->AddButton(kRowButtons[kPlayersRow], MetUi::At(playerLabels, playerIndex));
  buttons->Select(kModeRow);

  leftArrows.clear();
  rightArrows.clear();
  for (int n = 1; n <= kRows; ++n) {
    // The widget names count from 1 and the rows from 0, so nh_left_01.but lands at index 0, where
    // RefreshArrows finds it by the selected row.
    leftArrows.push_back(Rnd::Button::Find(MakeString("nh_left_0%d.but", n)));
    rightArrows.push_back(Rnd::Button::Find(MakeString("nh_right_0%d.but", n)));
  }
}

// The arenas are counted from the start of the table, and a random arena is drawn from the same
// range. When the album number matches the settings, a table of 7 offers 4 and a table of 3 offers
// 3; otherwise the whole table is offered.
int MetNetHostingScreen::OfferedArenas() const {
  const int tableSize = static_cast<int>(MetSessionTable::Current().size());
  const GlobalSettings* settings = GlobalSettings::Get();
  if (settings && AlbumCache::AlbumNum() == settings->albumNumber) return std::min(kOfferedOnBaseAlbum, tableSize);
  return tableSize;
}

void MetNetHostingScreen::Enter() {
  MetNetHoster::Enter();
  // One more than the arenas, for the random choice. Table entry i has arena index i + 1, so 4
  // offered arenas make 5 choices.
  arenaCount = OfferedArenas() + 1;
  Rnd::Button* playersButton = buttons->GetButton(kPlayersRow);
  if (!IsEdit()) {
    SetKeepParams(0);
    // Mode and skill must be set before the rebuild, which collects the levels by both. The song
    // goes to random first so that no level from an earlier visit is looked up in the new list.
    modeIndex = kGameMode;
    songIndex = kRandomSong;
    skillIndex = 1;
    RebuildLevelList();
    playerIndex = gameDefault;
    arenaIndex = kRandomArena;
    if (playersButton)
      playersButton->SetState(buttons->GetSelected() == kPlayersRow ? Rnd::Button::kHighlighted : Rnd::Button::kPlain);
  } else {
    buttons->Select(kModeRow);
    // The button is disabled in an edit, yet the row's value is still read from the parameters
    // below and written back by ApplyParams.
    if (playersButton) playersButton->SetState(Rnd::Button::kDisabled);
    const GameParams current = *Manager().GetGameParams();
    // params is what going back restores. With the flag set, the copy from an earlier entry stays,
    // since ApplyParams may have overwritten the manager's own parameters by then. The flag is
    // used up here and serves one entry.
    if (GetKeepParams()) {
      SetKeepParams(0);
    } else {
      params = current;
    }
    modeIndex = params.kind == static_cast<int>(GameKind::Jam) ? kRemixMode : kGameMode;
    skillIndex = std::clamp(params.difficulty, 0, static_cast<int>(std::size(kSkillTexts)) - 1);
    // The list must fit the mode and skill before the level is looked up in it. A level that isn't
    // in the list falls back to the random song.
    RebuildLevelList();
    if (params.loadinggame) {
      songIndex = kCustomSong;
    } else {
      const int level = IndexOf(levels, params.level);
      songIndex = level < 0 ? kRandomSong : kFirstLevel + level;
    }
    // The search runs over the whole table, beyond the arenas that the row offers.
    arenaIndex = kRandomArena;
    const auto& arenas = MetSessionTable::Current();
    for (size_t i = 0; i < arenas.size(); ++i) {
      if (arenas[i].name != params.arena) continue;
      arenaIndex = static_cast<int>(i) + 1;
      break;
    }
    // The reverse of the sum in ApplyParams; a count outside the offered labels is moved to the
    // nearest one so that the index stays valid.
    playerIndex = std::clamp(params.maxplayers - kMinPlayers, 0, static_cast<int>(playerLabels.size()) - 1);
  }
  RefreshLabels();
  ShowSong();
  ShowArena();
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetHelpScreen::SetLegend(MetGetText(kLegend));
}

void MetNetHostingScreen::OnEnterDone() {
  MetShowListInfo(*this, *buttons, helpTexts);
  RefreshArrows();
}

// The old pair is reset before the new one is looked up, so only the selected row's arrows stay
// highlighted. A row outside the lists leaves both pointers null, and left and right then do
// nothing.
void MetNetHostingScreen::RefreshArrows() {
  if (currentLeft) currentLeft->SetState(Rnd::Button::kPlain);
  if (currentRight) currentRight->SetState(Rnd::Button::kPlain);
  const int row = buttons->GetSelected();
  currentLeft = row >= 0 && row < static_cast<int>(leftArrows.size()) ? leftArrows[row] : nullptr;
  currentRight = row >= 0 && row < static_cast<int>(rightArrows.size()) ? rightArrows[row] : nullptr;
  if (currentLeft) currentLeft->SetState(Rnd::Button::kHighlighted);
  if (currentRight) currentRight->SetState(Rnd::Button::kHighlighted);
}

// Both ways out call this before Leave, so that no picture load stays pending for a screen that is
// going away.
void MetNetHostingScreen::CancelPictures() {
  for (MetDoubleTex* pair : {&logoPair, &labelPair, &arenaPair}) {
    pair->CancelLoad();
    pair->Blank();
  }
}

void MetNetHostingScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      MetMenuListEvent(*this, *buttons, helpTexts, event);
      RefreshArrows();
      break;
    case MetMenuEventType::Left:
    case MetMenuEventType::Right: {
      Rnd::Button* arrow = event.type == MetMenuEventType::Left ? currentLeft : currentRight;
      if (!arrow) break;
      StartBlink(arrow, kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
      ChangeValue(arrow);
      break;
    }
    case MetMenuEventType::Select: {
      // With no level to draw from there is nothing to host.
      if (!ApplyParams()) {
        OnError();
        break;
      }
      FocusScreen("");
      CancelPictures();
      exitDirection = kExitForward;
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      // In an edit without a custom song, title and help stay up for now and are hidden in
      // OnExitDone, just before StartHosting.
      if (!IsEdit() || songIndex == kCustomSong) {
        HideScreen(MetName::kTitle);
        HideScreen(MetName::kHelp);
      }
      Leave();
      break;
    }
    case MetMenuEventType::Back:
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      exitDirection = kExitBack;
      CancelPictures();
      HideScreen(MetName::kTitle);
      Leave();
      break;
    default:
      break;
  }
}

void MetNetHostingScreen::SetRowText(int row, const ZuStr& text) {
  if (Rnd::Button* button = buttons->GetButton(row)) MetUi::SetText(button->GetText(), text);
}

void MetNetHostingScreen::ChangeValue(Rnd::Button* arrow) {
  if (!currentLeft && !currentRight) return;
  const int step = arrow == currentLeft ? -1 : 1;
  switch (buttons->GetSelected()) {
    case kModeRow:
      // The rebuild comes before the labels because it can move a custom song back to random, and
      // the song decides whether the skill button is enabled.
      modeIndex = Step(modeIndex, step, static_cast<int>(modeLabels.size()));
      RebuildLevelList();
      RefreshLabels();
      break;
    case kSkillRow:
      skillIndex = Step(skillIndex, step, static_cast<int>(skillLabels.size()));
      RebuildLevelList();
      RefreshLabels();
      break;
    case kSongRow:
      songIndex = Step(songIndex, step, songCount);
      ShowSong();
      // Stepping onto or off the custom song disables or enables the skill button, so the labels
      // are refreshed here too.
      RefreshLabels();
      break;
    case kArenaRow:
      arenaIndex = Step(arenaIndex, step, arenaCount);
      ShowArena();
      break;
    case kPlayersRow:
      playerIndex = Step(playerIndex, step, static_cast<int>(playerLabels.size()));
      SetRowText(kPlayersRow, MetUi::At(playerLabels, playerIndex));
      break;
    default:
      break;
  }
  FocusScreen(kName);
}

void MetNetHostingScreen::RefreshLabels() {
  SetRowText(kModeRow, MetUi::At(modeLabels, modeIndex));
  if (Rnd::Button* skill = buttons->GetButton(kSkillRow)) {
    if (modeIndex == kRemixMode || songIndex == kCustomSong) {
      skill->SetState(Rnd::Button::kDisabled);
    } else {
      skill->SetState(buttons->GetSelected() == kSkillRow ? Rnd::Button::kHighlighted : Rnd::Button::kPlain);
    }
  }
  // Only a refresh with the mode row selected resets the player count to the mode's default.
  // Stepping skill or song keeps the count the player chose, and an edit keeps the session's.
  if (buttons->GetSelected() == kModeRow && !IsEdit())
    playerIndex = modeIndex == kRemixMode ? remixDefault : gameDefault;
  SetRowText(kSkillRow, MetUi::At(skillLabels, skillIndex));
  SetRowText(kPlayersRow, MetUi::At(playerLabels, playerIndex));
}

void MetNetHostingScreen::RebuildLevelList() {
  // The level is remembered by name because its position may differ in the new list: one that
  // moves from position 5 to 2 gets the index kFirstLevel + 2. Random and custom have no name to
  // find, so both end as random.
  const ZuStr chosen = songIndex >= kFirstLevel ? MetUi::At(levels, songIndex - kFirstLevel) : ZuStr();
  levels.clear();
  const int kind = modeIndex == kRemixMode ? static_cast<int>(GameKind::Jam) : static_cast<int>(GameKind::Game);
  MetSessionTable::CollectLevels(levels, skillIndex, kind);
  songCount = static_cast<int>(levels.size()) + kFirstLevel;
  const int found = chosen.Empty() ? -1 : IndexOf(levels, chosen);
  if (found >= 0) {
    songIndex = kFirstLevel + found;
    // The same level is still chosen, so the song display needs no redraw. The fallback below does
    // need one.
    return;
  }
  songIndex = kRandomSong;
  ShowSong();
}

void MetNetHostingScreen::ShowSong() {
  ZuStr level;
  ZuStr label;
  ZuStr name;
  if (songIndex < kFirstLevel) {
    level = kRandom;
    label = name = MetGetText(songIndex == kRandomSong ? kRandomText : MetNetText::kCustom);
    MetUi::Show(genreText, false);
    logoPair.CancelLoad();
    logoPair.Blank();
    MetUi::Show(logoMesh, false);
    // Random and custom load the same label picture, so the tint is what tells them apart.
    if (labelMesh) labelMesh->SetVertColors(songIndex == kRandomSong ? kWhite : kCustomTint);
  } else {
    if (labelMesh) labelMesh->SetVertColors(kWhite);
    MetUi::Show(logoMesh, true);
    level = MetUi::At(levels, songIndex - kFirstLevel);
    const ZuStr full = ScriptEvalString(ExprId::LevelName, level);
    Rnd::Button* songButton = buttons->GetButton(kSongRow);
    // The row and the panel are fitted separately, as their texts may have different wrap widths;
    // one can show the full name while the other shows the short one.
    label = Fitted(songButton ? songButton->GetText() : nullptr, full, level);
    name = Fitted(songText, full, level);
    MetUi::Show(genreText, true);
  }
  SetRowText(kSongRow, label);
  MetUi::SetText(songText, name);
  // The texts are already set here; an empty level name stops before a picture path is built from
  // it.
  if (level.Empty()) return;
  labelPair.LoadImage(MetPicturePath::Pic(level));
  // The logo mesh was shown or hidden above, so a logo is loaded only for a level from the list.
  if (logoMesh && logoMesh->Showing()) logoPair.LoadImage(MetPicturePath::Logo(level));
  if (genreText && genreText->Showing())
    MetUi::SetText(genreText, FormatZuStr("%s - %s bpm", ScriptEvalString(ExprId::LevelGenre, level).c_str(),
                                          ScriptEvalString(ExprId::LevelTempo, level).c_str()));
}

void MetNetHostingScreen::ShowArena() {
  ZuStr name = kRandom;
  ZuStr label = MetGetText(kRandomText);
  const auto& arenas = MetSessionTable::Current();
  // Random, or an index past the table's end, keeps the random name and picture. Index 3 reads
  // table entry 2.
  if (arenaIndex != kRandomArena && arenaIndex <= static_cast<int>(arenas.size())) {
    name = arenas[arenaIndex - 1].name;
    label = ScriptEvalString(ExprId::ArenaName, name);
  }
  MetUi::Show(arenaMesh, true);
  SetRowText(kArenaRow, label);
  arenaPair.LoadImage(MetPicturePath::ArenaPic(name));
}

void MetNetHostingScreen::Update(float) {
  // Pictures finish loading some time after ShowSong and ShowArena ask for them, so the swap is
  // tried on each update.
  ShowPair(logoPair, logoMesh, logoMat);
  ShowPair(labelPair, labelMesh, labelMat);
  ShowPair(arenaPair, arenaMesh, arenaMat);
}

// A blink can end after the player has moved to another row. Such an arrow goes back to plain,
// while the current row's arrows keep their highlight.
void MetNetHostingScreen::OnBlinkDone(Rnd::Button* button) {
  if (button && button != currentLeft && button != currentRight) button->SetState(Rnd::Button::kPlain);
}

bool MetNetHostingScreen::ApplyLevel(GameParams& out) {
  if (songIndex >= kFirstLevel) {
    out.level = MetUi::At(levels, songIndex - kFirstLevel);
    return true;
  }
  // The level stays as the manager had it, since the remix is chosen only after this screen has
  // left.
  if (songIndex == kCustomSong) return true;
  // A random song: any level of the list that has a stage and may be played in the chosen mode.
  const ExprId available = modeIndex == kRemixMode ? ExprId::LevelIsAvailJam : ExprId::LevelIsAvailGame;
  std::vector<ZuStr> candidates;
  for (const ZuStr& level : levels)
    if (ScriptEvalInt(ExprId::LevelStage, level) != 0 && ScriptEvalBool(available, level)) candidates.push_back(level);
  if (candidates.empty()) return false;
  // The draw relies on Range leaving out its upper bound: 3 candidates need an index from 0 to 2.
  out.level = candidates[static_cast<size_t>(SharedRand.Range(0, static_cast<int32_t>(candidates.size())))];
  return true;
}

// All changes go into a copy that is handed over at the very end, so a false return leaves the
// manager's parameters as they were and the player can choose again.
bool MetNetHostingScreen::ApplyParams() {
  GameParams copy = *Manager().GetGameParams();
  if (!ApplyLevel(copy)) return false;
  const auto& arenas = MetSessionTable::Current();
  int arena = arenaIndex - 1;
  if (arenaIndex == kRandomArena) {
    const int offered = OfferedArenas();
    if (offered <= 0) return false;
    // A random draw stays within the offered arenas, although an edited session may hold one from
    // further down the table.
    arena = SharedRand.Range(0, offered);
  }
  if (arena < 0 || arena >= static_cast<int>(arenas.size())) return false;
  copy.arena = arenas[static_cast<size_t>(arena)].name;
  copy.kind = modeIndex == kRemixMode ? static_cast<int>(GameKind::Jam) : static_cast<int>(GameKind::Game);
  copy.difficulty = skillIndex;
  copy.netgame = 1;
  if (songIndex == kCustomSong) {
    copy.loadinggame = 1;
    // The skill row is disabled for a custom song, so its value is replaced by the third skill.
    copy.difficulty = 2;
  } else {
    copy.loadinggame = 0;
  }
  copy.maxplayers = playerIndex + kMinPlayers;
  Manager().SetGameParams(copy);
  return true;
}

void MetNetHostingScreen::OnExitDone() {
  // With a network event pending, no follow-up screen is opened and no hosting starts.
  if (renderer->HasNetEvent()) return;
  if (exitDirection == kExitBack) {
    if (!IsEdit()) {
      MetUi::ShowAndFocus(*this, {MetNetName::kLobby});
      return;
    }
    // ApplyParams may already have written new choices during this edit, so the parameters kept at
    // entry are put back before the launch room shows again.
    Manager().SetGameParams(params);
    MetUi::ShowAndFocus(*this, {MetNetName::kHostRoom});
    return;
  }
  if (exitDirection != kExitForward) return;
  if (songIndex != kCustomSong) {
    if (IsEdit()) {
      HideScreen(MetName::kHelp);
      HideScreen(MetName::kTitle);
    }
    StartHosting();
    return;
  }
  std::vector<MemcardState> sources;
  const MetSharedState* shared = MetSharedState::Get();
  const GlobalSettings* settings = GlobalSettings::Get();
  // The first card state is listed ahead of the disc, and only when autosave is on and a card
  // state exists. The disc is a source in either case.
  if (shared && shared->autosave && settings && !settings->cardStates.empty())
    sources.push_back(settings->cardStates.front());
  sources.push_back(MetRemixManager::DiscSource());
  if (MetRemixManager* remixes = MetRemixManager::Instance())
    remixes->LoadRemixLists({MetName::kRemixLoad, MetName::kTitle, MetName::kRemixData, MetName::kHelp}, sources,
                            false);
}
