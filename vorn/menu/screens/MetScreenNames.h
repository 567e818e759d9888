/*
 * Holds the string keys by which the menu screens reach one another: a screen passes one of these
 * to `ShowScreen`, `HideScreen`, `FocusScreen` or `FindScreen` and needs no knowledge of the other
 * screen's class. The compiler cannot catch a misspelt key, so a string must stay equal to the
 * name its screen is registered under. Some constants are shorter than or differ from their
 * strings, so search for both when renaming a screen.
 */
#pragma once

/// The registry names of the screens that the offline menus show, focus and hide.
namespace MetName {

inline constexpr const char* kKelo = "MetKeloScreen";
inline constexpr const char* kLogo = "MetLogoScreen";
inline constexpr const char* kMain = "MetMainScreen";
inline constexpr const char* kDemoFinish = "MetDemoFinishScreen";
inline constexpr const char* kMsg = "MetMsgScreen";

inline constexpr const char* kHelp = "MetHelpScreen";
inline constexpr const char* kTitle = "MetScreenTitleScreen";
inline constexpr const char* kTopLogo = "MetTopLogoScreen";
inline constexpr const char* kLeftGizmo = "MetLeftGizmoScreen";
inline constexpr const char* kLeftGizmoSmall = "MetLeftGizmoSmallScreen";
inline constexpr const char* kRightGizmo = "MetRightGizmoScreen";
inline constexpr const char* kEndGameGizmo = "MetEndGameGizmoScreen";

inline constexpr const char* kTutorial = "MetTutorialScreen";
// With autosave on, `MetShowSoloAvatarScreen` picks this one on the road back, or from the main
// menu when the card lists profiles. An empty list from the main menu gives `kLoadNewVorn`, and
// autosave off gives `kLoadPreFab`.
inline constexpr const char* kLoadVorn = "MetLoadVornScreen";
inline constexpr const char* kLoadNewVorn = "MetLoadNewVornScreen";
inline constexpr const char* kLoadPreFab = "MetLoadPreFabScreen";
inline constexpr const char* kLocNumPlayers = "MetLocNumPlayersScreen";
inline constexpr const char* kLocPickChar = "MetLocPickCharScreen";
inline constexpr const char* kOptions = "MetConfigOptionsButtonsScreen";
inline constexpr const char* kNetSettings = "MetNetSettingsScreen";

inline constexpr const char* kMode = "MetModeScreen";
// Backing out of the song choice leads here for a game and to `kRemixType` for the other kinds.
inline constexpr const char* kSkill = "MetGameSkillScreen";
inline constexpr const char* kRemixType = "MetRemixTypeScreen";
inline constexpr const char* kStages = "MetSoloStagesScreen";
// After a numbered stage, one or two personas go on to this screen; three or more go straight to
// `kLoadGame`.
inline constexpr const char* kArenas = "MetArenasScreen";
inline constexpr const char* kLoadGame = "MetLoadGameScreen";
inline constexpr const char* kRemixLoad = "MetRemixLoadScreen";
inline constexpr const char* kRemixData = "MetRemixDataScreen";

inline constexpr const char* kSoloLose = "MetSoloLoseScreen";
inline constexpr const char* kSoloWin = "MetSoloWinScreen";
inline constexpr const char* kSoloStats = "MetSoloStatsScreen";
inline constexpr const char* kStageFinish = "MetStageFinishScreen";
inline constexpr const char* kSettingsSaver = "MetGlobalSettingsSaverScreen";

inline constexpr const char* kPauseGame = "MetPauseGameScreen";
inline constexpr const char* kPauseMultiRemix = "MetPauseMultiRemixScreen";
inline constexpr const char* kPauseNetGame = "MetPauseNetGameScreen";
inline constexpr const char* kPauseSoloGame = "MetPauseSoloGameScreen";
inline constexpr const char* kPauseSoloRemix = "MetPauseSoloRemixScreen";
inline constexpr const char* kConfigController = "MetConfigControllerScreen";
inline constexpr const char* kConfigGameOptions = "MetConfigGameOptionsScreen";
inline constexpr const char* kCredits = "MetCreditsScreen";
inline constexpr const char* kMemCardLoad = "MetMemCardLoadScreen";
inline constexpr const char* kNetMain = "MetNetMainScreen";
inline constexpr const char* kMultiTips1 = "MetMultiTips1Screen";
inline constexpr const char* kMultiStats = "MetMultiStatsScreen";
inline constexpr const char* kMultiEnd = "MetMultiEndScreen";

/// The name that the jukebox's playlist editor leaves for the loading screen.
inline constexpr const char* kJukeboxEditDone = "MetJukeboxEditPlaylistScreenDone";

}  // namespace MetName
