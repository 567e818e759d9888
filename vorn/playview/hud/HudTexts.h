#pragma once

#include "vorn/core/ZuStr.h"

/// The text `number` of the text table with its one "%d" replaced by `value`. Whatever else the text holds is shown as
/// it stands.
ZuStr HudTextWithNumber(int number, int value);

/// The numbers in the text table of the texts that the play view shows.
namespace hudtext {
inline constexpr int kStart = 1400;
inline constexpr int kFinalSection = 1401;
inline constexpr int kFinish = 1402;
inline constexpr int kAutocatcher = 1403;
inline constexpr int kBumper = 1404;
inline constexpr int kCrippler = 1405;
inline constexpr int kFreestyler = 1406;
inline constexpr int kNeutralizer = 1407;
/// The six jam effects' names follow in the order of their kinds.
inline constexpr int kFirstJamEffect = 1408;
inline constexpr int kGuides = 1414;
inline constexpr int kMultiplier = 1415;
inline constexpr int kMultiplierFormat = 1416;
inline constexpr int kTrueVorn = 1417;
/// Follows the three ranks, for a difficulty outside them.
inline constexpr int kYup = 1420;
inline constexpr int kThanks = 1421;
inline constexpr int kHopeYouEnjoyed = 1422;
inline constexpr int kPressStartToExit = 1423;
inline constexpr int kDrums = 1424;
inline constexpr int kAxe = 1430;
inline constexpr int kScratch = 1431;
inline constexpr int kJukebox = 1432;
inline constexpr int kDemo = 1433;
inline constexpr int kFreestyle = 1434;
inline constexpr int kYou = 1435;
inline constexpr int kWin = 1436;
inline constexpr int kLose = 1437;
inline constexpr int kGame = 1438;
inline constexpr int kOver = 1439;
inline constexpr int kCaptured = 1440;
inline constexpr int kDeployed = 1441;
inline constexpr int kBumped = 1442;
inline constexpr int kAutocatcherFailed = 1443;
inline constexpr int kCripplerFailed = 1444;
inline constexpr int kNeutralizerFailed = 1445;
inline constexpr int kBumperFailed = 1446;
inline constexpr int kFreestylerFailed = 1447;
inline constexpr int kAdvance = 1448;
inline constexpr int kRepeat = 1449;
inline constexpr int kLoopOn = 1450;
inline constexpr int kLoopOff = 1451;
inline constexpr int kPressSelect = 1452;
inline constexpr int kBarErased = 1453;
inline constexpr int kTrackErased = 1454;
inline constexpr int kRotate = 1455;
inline constexpr int kNeutralized = 1456;
inline constexpr int kController = 1457;
}  // namespace hudtext
