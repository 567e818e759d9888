/*
 * Holds the table of menu screens and creates, finds and deletes them by name. Screen classes add
 * their factories through static initialisers; CreateGroup then walks the table, calls the
 * factories of the wanted group and stores the results in Screens(), while the MetScreen
 * constructors fill the resource table. PollResources watches that table and hides the drawables
 * of files that have come in. The maps are function-local statics shared by the whole program, and
 * Destroy empties the screens before the resources.
 */
#include "vorn/menu/framework/MetScreenRegistry.h"

#include <algorithm>

#include "vorn/core/Zone.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/render/core/Drawable.h"

namespace {

using G = MetScreenGroup;

// Row order is creation order within a group. The first screen created with a given panel queues
// the file and later ones reuse its record: the three "create_id" rows lead to one create_id.rnd.
// The strings here are not handed to the factory, which gets only the renderer and the zone, so a
// change to a prefix, folder or panel has to be made in the screen class as well.
constexpr MetScreenRow kScreens[] = {
    {"MetKeloScreen", G::Boot, "kelo", "metagame/Shared", "kelo_pres"},
    {"MetMemDetectStartup", G::Boot, "", "metagame/Shared", "memdetect1"},
    {"MetMsgScreen", G::Boot, "dlg", "metagame/Shared", "dialogue"},
    {"MetLogoScreen", G::Boot, "fl", "metagame/Shared", "vorn_logo_panel"},
    {"MetMainScreen", G::Main, "fm", "metagame/_Solo", "2_main"},
    {"MetTopLogoScreen", G::Main, "lp", "metagame/Shared", "vorn_logo_panel"},
    {"MetLeftGizmoSmallScreen", G::Main, "lls", "metagame/shared", "left_panel_small"},
    {"MetLeftGizmoScreen", G::Main, "lll", "metagame/shared", "left_panel_large"},
    {"MetHelpScreen", G::Main, "so", "metagame/shared", "options_sl"},
    {"MetScreenTitleScreen", G::Main, "fst", "metagame/shared", "screen_title"},
    {"MetDemoFinishScreen", G::Main, "fde", "metagame/_Net", "fdemo_end"},
    {"MetLoadPreFabScreen", G::All, "cid", "metagame/_Solo", "create_id"},
    {"MetLoadVornScreen", G::All, "cid", "metagame/_Solo", "create_id"},
    {"MetVornCreateScreen", G::All, "cf", "metagame/_Solo", "create_vorn"},
    {"MetLoadNewVornScreen", G::All, "cid", "metagame/_Solo", "create_id"},
    {"MetModeScreen", G::All, "smm", "metagame/Shared", "sm_mode"},
    {"MetGameSkillScreen", G::All, "smgs", "metagame/_Solo", "gameskill"},
    {"MetRemixTypeScreen", G::All, "smrt", "metagame/Shared", "sm_remixtype"},
    {"MetSoloStagesScreen", G::All, "ss", "metagame/_Solo", "stage_sel"},
    {"MetArenasScreen", G::All, "as", "metagame/_Solo", "arena_sel"},
    {"MetVornMakerButtonsScreen", G::All, "fm_buttons", "metagame/persona", "vorn_maker_buttons"},
    {"MetVornMakerCanvasScreen", G::All, "fm_canvas", "metagame/persona", "vorn_maker_canvas"},
    {"MetVornMakerDirectionsScreen", G::All, "fm_directions", "metagame/persona", "vorn_maker_directions"},
    {"MetVornMakerInventoryScreen", G::All, "fm_inventory", "metagame/persona", "vorn_maker_inventory"},
    {"MetLocNumPlayersScreen", G::All, "mnp", "metagame/_Local", "num_players"},
    {"MetLocPickCharScreen", G::All, "mpc", "metagame/_Local", "character_loc"},
    {"MetPersonaSaverScreen", G::All, "dlg", "metagame/Shared", "dialogue"},
    {"MetGlobalSettingsSaverScreen", G::All, "dlg", "metagame/Shared", "dialogue"},
    {"MetRemixManager", G::All, "dlg", "metagame/Shared", "dialogue"},
    {"MetKeyboardScreen", G::All, "kb", "metagame/Shared", "keyboard"},
    {"MetConfigControllerScreen", G::All, "dzx", "metagame/shared", "dzx_config"},
    {"MetConfigGameOptionsScreen", G::All, "nop", "metagame/shared", "net_options_pangame"},
    {"MetExpansionPakScreen", G::All, "dlg", "metagame/Shared", "dialogue"},
    {"MetRightGizmoScreen", G::All, "rpl", "metagame/shared", "right_panel_large"},
    {"MetTutorialScreen", G::All, "tut", "metagame/Shared", "tutorial"},
    {"MetMemCardLoadScreen", G::All, "mcl", "metagame/Shared", "memcard_load"},
    {"MetMemCardTypeScreen", G::All, "mcrf", "metagame/Shared", "mcrf_load"},
    {"MetMCVornDelScreen", G::All, "mcfl", "metagame/Shared", "memcard_vorn_load"},
    {"MetRemixDelScreen", G::All, "mcrd", "metagame/Shared", "memcard_remix_del"},
    {"MetRemixLoadScreen", G::All, "mcrl", "metagame/Shared", "memcard_remix_load"},
    {"MetNetCustomErrorScreen", G::All, "mcrl", "metagame/Shared", "memcard_remix_load"},
    {"MetRemixDataScreen", G::All, "mcdat", "metagame/Shared", "memcard_remix_data"},
    {"MetNetErrorScreen", G::All, "egc", "metagame/_Solo", "end_game_congrats"},
    {"MetNetSettingsScreen", G::All, "nsip", "metagame/_Net", "net_settings"},
    {"MetNetConfigScreen", G::All, "ncfg", "metagame/_Net", "net_config"},
    {"MetNetLobrinScreen", G::All, "nlrn", "metagame/_Net", "net_lobrin"},
    {"MetNetServerScreen", G::All, "sss", "metagame/_Net", "serversel"},
    {"MetNetWelcomeScreen", G::All, "nw", "metagame/_Net", "net_welcome"},
    {"MetNetGameTips1Screen", G::All, "gt1", "metagame/_Net", "net_gtip_01"},
    {"MetNetGameTips2Screen", G::All, "gt2", "metagame/_Net", "net_gtip_02"},
    {"MetNetGameTips3Screen", G::All, "gt3", "metagame/_Net", "net_gtip_03"},
    {"MetNetGameTips4Screen", G::All, "gt4", "metagame/_Net", "net_gtip_04"},
    {"MetNetGameTips5Screen", G::All, "gt5", "metagame/_Net", "net_gtip_05"},
    {"MetNetGameTips6Screen", G::All, "gt6", "metagame/_Net", "net_gtip_06"},
    {"MetNetRemixTips1Screen", G::All, "rt1", "metagame/_Net", "net_rtip_01"},
    {"MetNetRemixTips2Screen", G::All, "rt2", "metagame/_Net", "net_rtip_02"},
    {"MetNetMainScreen", G::All, "nmb", "metagame/_Net", "net_main_butts"},
    {"MetNetMainChatroomsScreen", G::All, "nmcr", "metagame/_Net", "net_main_chatrooms"},
    {"MetNetMainGamesScreen", G::All, "ncg", "metagame/_Net", "net_main_join"},
    {"MetNetMainPlayersScreen", G::All, "nmp", "metagame/_Net", "net_main_players"},
    {"MetNetMainGizmoPanel", G::All, "nmi", "metagame/_Net", "net_main_instruct"},
    {"MetNetMainNewChatScreen", G::All, "nmnc", "metagame/_Net", "net_main_newchat"},
    {"MetNetChatLaunchScreen", G::All, "ncc", "metagame/_Net", "net_chat_chatpan"},
    {"MetNetChatMainScreen", G::All, "nmc", "metagame/_Net", "net_main_chat"},
    {"MetNetHostingScreen", G::All, "nh", "metagame/_Net", "net_hosting"},
    {"MetNetSearchingScreen", G::All, "ns", "metagame/_Net", "sorting"},
    {"MetNetSortedGamesScreen", G::All, "nsh", "metagame/_Net", "net_sorted"},
    {"MetNetLaunchHostScreen", G::All, "nch", "metagame/_Net", "net_chat_host"},
    {"MetNetLaunchClientScreen", G::All, "nlc", "metagame/_Net", "net_chat_guest"},
    {"MetNetLaunchSessionScreen", G::All, "nchg", "metagame/_Net", "net_chat_host_games"},
    {"MetNetLaunchPlayerScreen", G::All, "nchp", "metagame/_Net", "net_chat_host_players"},
    {"MetCreditsScreen", G::All, "cred", "metagame/Shared", "credit"},
    {"MetConfigOptionsButtonsScreen", G::All, "nob", "metagame/shared", "net_options_butts"},
    {"MetMultiTips1Screen", G::All, "tp1", "metagame/_Local", "multi_tip_01"},
    {"MetMultiTips2Screen", G::All, "tp2", "metagame/_Local", "multi_tip_02"},
    {"MetMultiTips3Screen", G::All, "tp3", "metagame/_Local", "multi_tip_03"},
    {"MetMultiTips4Screen", G::All, "tp4", "metagame/_Local", "multi_tip_04"},
    {"MetMultiTips5Screen", G::All, "tp5", "metagame/_Local", "multi_tip_05"},
    {"MetLoadGameScreen", G::All, "", "metagame/Transition", "loadgame"},
    {"MetPauseGameScreen", G::All, "pmgr", "metagame/Transition", "pause_multi"},
    {"MetPauseNetGameScreen", G::All, "pngr", "metagame/Transition", "pause_net"},
    {"MetPauseSoloGameScreen", G::All, "psgr", "metagame/Transition", "pause_solo"},
    {"MetPauseSoloRemixScreen", G::All, "psr", "metagame/Transition", "pause_soloremix"},
    {"MetPauseMultiRemixScreen", G::All, "pngr", "metagame/Transition", "pause_net"},
    {"MetSoloLoseScreen", G::All, "egb", "metagame/_Solo", "end_game_butts"},
    {"MetSoloWinScreen", G::All, "egwb", "metagame/_Solo", "end_win_butts"},
    {"MetSoloEndRemixScreen", G::All, "erss", "metagame/_Solo", "end_remix"},
    {"MetMultiEndScreen", G::All, "egb", "metagame/_Solo", "end_game_butts"},
    {"MetMultiEndRemixScreen", G::All, "erm", "metagame/Shared", "end_multi_remix"},
    {"MetSoloStatsScreen", G::All, "egs", "metagame/_Solo", "end_game_stats"},
    {"MetStageFinishScreen", G::All, "egc", "metagame/_Solo", "end_game_congrats"},
    {"MetMultiStatsScreen", G::All, "ems", "metagame/_Local", "end_multi_stats"},
    {"MetSaveRemixScreen", G::All, "ers", "metagame/_Solo", "save_remix"},
    {"MetMultiSaveRemixScreen", G::All, "dlg", "metagame/Shared", "dialogue"},
    {"MetNetEndScreen", G::All, "emb", "metagame/_Local", "end_multi_butt"},
    {"MetNetEndRemixScreen", G::All, "erm", "metagame/Shared", "end_multi_remix"},
    {"MetEndGameGizmoScreen", G::All, "egg", "metagame/shared", "end_game_gizmo"},
};

// Built on first use because Add is called from static initialisers in other source files, whose
// order against this one is not fixed. A plain global map might not be constructed yet when the
// first factory arrives.
std::map<ZuStr, MetScreenFactory>& Factories() {
  static std::map<ZuStr, MetScreenFactory> factories;
  return factories;
}

// A row of the All group, so its screen normally exists only after that group has been created;
// CreateAllScreens uses it as the sign that the work is done.
constexpr const char* kGuardScreen = "MetLoadGameScreen";
constexpr const char* kScreenZone = "rndglobal";

}  // namespace

// The span looks into the constant array, so it stays valid for the whole run, as do the row
// pointers from MetFindScreenRow.
std::span<const MetScreenRow> MetScreenTable() { return kScreens; }

// MetScreen::LoadResources fills this. A lookup with [] can leave a null record, so readers test
// the pointer as well as the presence of the key.
std::map<ZuStr, std::unique_ptr<MetScreenResource>>& MetScreenResourceTable() {
  static std::map<ZuStr, std::unique_ptr<MetScreenResource>> resources;
  return resources;
}

// Scans the table for the exact name. A row that is found says nothing about whether its screen
// has been created or has a factory; Screens() and MetScreenFactories::Find tell that.
const MetScreenRow* MetFindScreenRow(const ZuStr& name) {
  const auto found = std::ranges::find_if(kScreens, [&](const MetScreenRow& row) { return name == row.name; });
  return found == std::end(kScreens) ? nullptr : &*found;
}

namespace MetScreenFactories {

// A second Add under the same name replaces the first factory. The constant result lets
// MET_REGISTER_SCREEN initialise a static with the call, which is what makes it run at start-up.
bool Add(const char* name, MetScreenFactory factory) {
  Factories()[name] = factory;
  return true;
}

// A name without a factory gives null and leaves no entry behind; CreateGroup relies on the null
// to skip the row.
MetScreenFactory Find(const ZuStr& name) {
  const auto found = Factories().find(name);
  return found == Factories().end() ? nullptr : found->second;
}

}  // namespace MetScreenFactories

namespace MetScreenRegistry {

// Owns the screens; pointers from MetScreen::FindScreen are borrowed and end with Destroy. An
// entry may hold a null screen, while its factory runs or after the guard lookup in
// CreateAllScreens, so a name in the map does not prove that the screen exists.
std::map<ZuStr, Entry>& Screens() {
  static std::map<ZuStr, Entry> screens;
  return screens;
}

// May be called again for the same group: rows whose screen exists are passed over, so a repeat
// creates only what is still absent.
void CreateGroup(MetScreenGroup group, MetRenderer* renderer) {
  const int zone = ZoneFind(kScreenZone);
  for (const MetScreenRow& row : kScreens) {
    if (row.group != group) continue;
    const MetScreenFactory factory = MetScreenFactories::Find(row.name);
    // Tested before the [] below, so a row without a factory adds no empty entry.
    if (!factory) continue;
    // A std::map reference stays valid when other entries are inserted, so this one can still be
    // used after the factory has run, even if that code adds names.
    Entry& entry = Screens()[row.name];
    if (entry.screen) continue;
    entry.group = Entry::kCreating;
    // The registry takes ownership of the raw pointer. Until the factory returns, the entry is
    // still null, so a FindScreen for this name from inside the constructor gives null, while
    // screens created earlier can already be found.
    entry.screen.reset(factory(renderer, zone));
    entry.group = Entry::kStored;
  }
}

void CreateBootScreens(MetRenderer* renderer) { CreateGroup(MetScreenGroup::Boot, renderer); }

void CreateMainScreens(MetRenderer* renderer) { CreateGroup(MetScreenGroup::Main, renderer); }

void CreateAllScreens(MetRenderer* renderer) {
  // On a first call the [] adds an entry with a null screen, which CreateGroup later fills. If the
  // guard screen has no factory, this test does not stop a repeat, and CreateGroup's own check for
  // existing screens does.
  if (Screens()[kGuardScreen].screen) return;
  CreateGroup(MetScreenGroup::All, renderer);
}

void PollResources() {
  for (auto& [name, record] : MetScreenResourceTable()) {
    // The null test covers entries left by a [] lookup. Loaded records are skipped so that the
    // hiding below happens once per file; otherwise the next frame's call would hide a screen that
    // has been shown since.
    if (!record || !record->loader || record->loaded) continue;
    record->loader->StopIfFailed();
    float progress = 0;
    // A file that is still loading is tried again on the next call.
    if (!record->loader->GetProgress(progress)) continue;
    // MetScreen::Poll may set this flag first for a screen waiting to be shown. Such a file is
    // skipped here, and that screen's LoadView hides its view before Enter shows it.
    record->loaded = true;
    for (Rnd::Drawable* drawable : record->loader->Drawables()) drawable->SetShowing(false);
  }
}

void Destroy() {
  // One at a time from the front: a screen's destructor may still look others up.
  auto& screens = Screens();
  while (!screens.empty()) {
    // reset clears the stored pointer before it deletes the screen, so a lookup of the dying
    // screen's name gives null. The entry is erased only afterwards, which keeps the map intact
    // while the destructor runs.
    screens.begin()->second.screen.reset();
    screens.erase(screens.begin());
  }
  // The records go after the last screen, so a screen's destructor can still reach its loader and
  // drawables through Resource(). Erasing a record deletes its loader too.
  auto& resources = MetScreenResourceTable();
  while (!resources.empty()) resources.erase(resources.begin());
}

}  // namespace MetScreenRegistry
