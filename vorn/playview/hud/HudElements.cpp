/*
 * Looks up the named drawables, animations and materials of the HUD and drives them as small
 * independent elements. The constructors resolve the names, many of them built from the layout
 * prefix and a slot number, so SetHudPrefix has to run before those elements are made. Calls such
 * as Show, SetScore or Slide record a value or arm a clock, and the Update methods then take the
 * time and move frames, colours and vertices. A lookup can leave a null pointer, which is why most
 * uses are guarded.
 */
#include "vorn/playview/hud/HudElements.h"

#include <cmath>
#include <string>

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/PowerupType.h"
#include "vorn/core/time/Tick.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/hud/HudFind.h"
#include "vorn/playview/hud/HudTexts.h"
#include "vorn/playview/hud/Overlay.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/effects/Blur.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace {

// Eight bytes hold "HUD", a number of up to four digits and the terminator; snprintf cuts off a
// longer one.
char gPrefix[8] = "";

// A far-off time that is read in three ways: HudTextMsg takes it as a start still to be stamped,
// HudScore as nothing pending, and HudScreenRect as a fade that does not begin.
constexpr float kIdle = 1e9f;
constexpr float kEnterMs = 250;
constexpr float kScoreDelayMs = 600;
constexpr float kLowEnergy = 0.2f;
/// Compared in double precision, so that a float of exactly 0.01 lies below it.
constexpr double kNoEnergy = 0.01;
constexpr int kBlinkTicks = 240;
constexpr float kPulseLead = 80;
constexpr float kIntroTicks = 500;
/// The energy bar's animation runs from frame 0, empty, to this, full.
constexpr float kEnergyBarFrames = 100;
/// The filters of the bar's animation move once a call; this many calls settle them.
constexpr int kSettleUpdates = 100;
/// The points-exit view flies a captured value out over its first span of frames, and the shown points over the
/// second; the first ends at the resting frame.
constexpr float kExitRestFrame = 100;
constexpr float kCashExitFrom = 200, kCashExitTo = 300;
/// A countdown shows its last bars from 9 down, a little ahead of each bar.
constexpr int kCountdownBars = 9;
constexpr float kCountdownLead = 100;

// Fills in the prefix and then the number: with the prefix "HUD2" and the number 1, "%s
// score%d.mesh" becomes "HUD2 score1.mesh".
const char* Name(const char* format, int number) { return MakeString(format, HudPrefix(), number); }

// Takes a lookup result as it is, null included. Classes with a SetShowing of their own must write
// ::SetShowing to reach it, because the member hides the name.
void SetShowing(Rnd::Drawable* drawable, bool showing) {
  if (drawable) drawable->SetShowing(showing);
}

void SetFrame(Rnd::Animatable* anim, float frame) {
  if (anim) anim->SetFrame(frame);
}

ZuStr Number(int value) { return ZuStr(std::to_string(value).c_str()); }

bool InGame() { return TheApp().GetGameKind() == static_cast<int>(GameKind::Game); }

// Never reset, so the objects of a later HUD get fresh names; the first one is numbered 0001.
int gHudObjects = 0;

/// The name of an object that the HUD makes while it runs.
ZuStr NewObjectName() { return MakeString("<hud%04d>", ++gHudObjects); }

}  // namespace

const char* HudPrefix() { return gPrefix; }

void SetHudPrefix(int layout) { std::snprintf(gPrefix, sizeof gPrefix, "HUD%d", layout); }

ZuStr FxName(int kind) {
  using namespace hudtext;
  // Indexed by the PowerupType value, so the rows must follow the order of that enum. The
  // assertion below checks how many rows there are, not their order.
  static constexpr int kTexts[] = {kNeutralizer,
                                   kCrippler,
                                   kFreestyler,
                                   kAutocatcher,
                                   kBumper,
                                   kFirstJamEffect,
                                   kFirstJamEffect + 1,
                                   kFirstJamEffect + 2,
                                   kFirstJamEffect + 3,
                                   kFirstJamEffect + 4,
                                   kFirstJamEffect + 5,
                                   kGuides,
                                   kMultiplier};
  static_assert(std::size(kTexts) == kPowerupTypeCount);
  // A kind of -1, or another one outside the table, gives an empty name.
  if (kind < 0 || kind >= static_cast<int>(std::size(kTexts))) return "";
  return MetGetText(kTexts[kind]);
}

HudEnergy::HudEnergy() {
  const bool solo = InGame() && TheApp().GetPlayMode() == static_cast<int>(PlayMode::Solo);
  SetShowing(HudFind<Rnd::Mesh>("HUD1 energy.mesh"), solo);
  mBar = HudFind<Rnd::Mesh>("HUD1 energy bar.mesh");
  mBarAnim = HudFind<Rnd::Animatable>("HUD1 energy bar.msnm");
  // A tick of -1 leaves the remainder -1, which falls in the shown half of the blink, so a low
  // value does not begin hidden.
  for (int i = 0; i < kSettleUpdates; ++i) Update(-1);
}

void HudEnergy::Update(float tick) {
  SetFrame(mBarAnim, mValue * kEnergyBarFrames);
  bool shown = true;
  if (static_cast<double>(mValue) < kNoEnergy) {
    shown = false;
  } else if (mValue < kLowEnergy) {
    // The blink lasts 240 ticks, half on and half off: tick 300 leaves 60 and shows the bar, tick
    // 400 leaves 160 and hides it.
    shown = static_cast<int>(tick) % kBlinkTicks < kBlinkTicks / 2;
  }
  SetShowing(mBar, shown);
}

HudTextMsg::HudTextMsg(const ZuStr& name) {
  mBlur = HudFindOptional<Rnd::Blur>((name + ".blur").c_str());
  mText = HudFind<Rnd::Text>((name + ".txt").c_str());
  mAnim = HudFind<Rnd::TransAnim>((name + ".tnm").c_str());
  mFont = mText ? mText->GetFont() : nullptr;
  // Show scales from this size and not from the font's current one, so messages do not compound: a
  // base of 20 and a size of 1.5 give 30 each time.
  mBaseSize = mFont ? mFont->Size() : 0;
  SetShowing(mText, false);
  SetShowing(mBlur, true);
}

HudTextMsg::~HudTextMsg() {
  // The font is found, not owned, and may already be gone. If it lives on, an element made later
  // would otherwise take the scaled size as its base.
  if (mFont && Rnd::Manager::HasObject(mFont)) mFont->SetSize(mBaseSize);
}

void HudTextMsg::Show(const ZuStr& text, float size, float holdMs) {
  // A pinned message holds the line: later texts are dropped, not queued, until it runs out or
  // Hide is called.
  if (mBusy || !mText) return;
  if (mBlur) mBlur->ClearTrail();
  if (mFont) mFont->SetSize(mBaseSize * size);
  mText->SetText(text);
  mText->SetShowing(true);
  mHold = holdMs;
  // Show is not told the time, so the next Update stamps the start.
  mStart = kIdle;
  SetFrame(mAnim, 0);
}

void HudTextMsg::Update(float ms) {
  if (mStart == 0) return;
  if (mStart == kIdle) mStart = ms;
  const float t = ms - mStart;
  // The hold counts from the start, the 250 ms of entering included. With a hold of 1000 the frame
  // is 100 at t = 100, rests at 250 until t = 1000 and is 350 at t = 1100; the text goes once t
  // passes 1250.
  SetFrame(mAnim, t < kEnterMs ? t : t < mHold ? kEnterMs : t - mHold + kEnterMs);
  if (t - mHold > kEnterMs) {
    mBusy = false;
    mStart = 0;
    SetShowing(mText, false);
  }
}

// The clock is left running, so Update still steps the animation to its end; only the text and the
// pin go at once.
void HudTextMsg::Hide() {
  SetShowing(mText, false);
  mBusy = false;
}

bool HudTextMsg::Showing() const { return mText && mText->Showing(); }

void HudTextMsg::Pin() {
  // An idle line must not be pinned: its Update returns early and would not lift the pin, so Show
  // would go on refusing texts.
  if (Showing()) mBusy = true;
}

HudLoop::HudLoop(int slot) {
  mLoop = HudFind<Rnd::Mesh>(Name("%s loop%d.mesh", slot));
  mWires = HudFind<Rnd::Mesh>(Name("%s loopwires%d.mesh", slot));
  SetShowing(mWires, TheApp().GetGameKind() == static_cast<int>(GameKind::Jam));
  SetShowing(mLoop, true);
}

HudTrack::HudTrack(int slot) {
  mMesh = HudFind<Rnd::Mesh>(Name("%s track%d.mesh", slot));
  mText = HudFind<Rnd::Text>(Name("%s track%d.txt", slot));
  SetShowing(mMesh, true);
}

HudPoints::HudPoints(int slot) {
  mExitBlur = HudFindOptional<Rnd::Blur>(Name("%s pts_exit%d.blur", slot));
  mExitView = HudFind<Rnd::View>(Name("%s pts_exit%d.view", slot));
  mExitText = HudFind<Rnd::Text>(Name("%s pts_exit%d.txt", slot));
  mText = HudFind<Rnd::Text>(Name("%s pts%d.txt", slot));
  mMultText = HudFind<Rnd::Text>(Name("%s ptsmult%d.txt", slot));
  mColdMat = HudFind<Rnd::Mat>("HUD ptstmp.mat");
  mHotMat = HudFind<Rnd::Mat>("HUD ptstmphot.mat");
  if (mExitView) {
    mExit.SetAnim(mExitView);
    // Start and end are the same frame, so the view has no distance to fly until ShowExit or Cash.
    mExit.Play(kExitRestFrame, kExitRestFrame);
  }
  SetShowing(mText, false);
  SetShowing(mMultText, false);
}

// Draws first and decays afterwards, so a heat or scale set since the last call is seen once in
// full. The steps are per call, not per millisecond: a heat of 1 fades in about five calls.
void HudPoints::Update(float ms) {
  const bool running = mExitView && mExit.Update(ms);
  SetShowing(mExitView, running);
  if (mText) {
    // Half size is the smallest: a scale of 0 gives 0.5 and a scale of 1 gives 1. The brightness
    // below follows the same rule.
    const float s = 0.5f + 0.5f * mScale;
    // The whole local transform: the text's place comes from what carries it.
    mText->SetLocalXfm({Matrix3{{s, 0, 0}, {0, 1, 0}, {0, 0, s}}, {}});
    const float c = 0.5f + 0.5f * mHeat;
    mText->SetColor({c, c, c, 1});
  }
  // The colour is read from the material on each call, so a change to the material reaches the
  // text.
  if (Rnd::Mat* mat = mHot ? mHotMat : mColdMat; mat && mMultText) mMultText->SetColor(mat->Emissive());
  mHeat -= 0.2f;
  if (mHeat < 0) mHeat = 0;
  mScale -= 0.05f;
  if (mScale < mMinScale) mScale = mMinScale;
}

void HudPoints::SetPoints(int points) {
  mPoints = points;
  if (mText) {
    mText->SetText(Number(points));
    mText->SetShowing(true);
  }
  mHeat = 0;
  mShowing = true;
  // Only the floor drops; mScale stays, so the text shrinks to its resting size over the next
  // updates instead of jumping.
  mMinScale = 0;
}

void HudPoints::SetMultiplier(int multiplier) {
  mMultiplier = multiplier;
  if (!mMultText) return;
  mMultText->SetText(HudTextWithNumber(hudtext::kMultiplierFormat, multiplier));
  mMultText->SetShowing(multiplier >= 2);
}

void HudPoints::SetProgress(int index, int count) {
  // The last step changes nothing, nor does the single step of a count of 1. For an index from 0
  // up this also keeps a count of 0 away from the division.
  if (index + 1 >= count) return;
  mHeat = 1;
  // Index 2 of 4 gives a floor of 0.5 and a scale of 0.75: the text is drawn at 0.875 of its size
  // and settles at 0.75 in about five updates.
  mMinScale = static_cast<float>(index) / static_cast<float>(count);
  mScale = mMinScale + 0.25f;
}

// Flies out the caller's value, where Cash flies out the points on show. Clearing mShowing keeps a
// Cash that follows from restarting the flight with the old points.
void HudPoints::ShowExit(int value) {
  SetShowing(mText, false);
  mShowing = false;
  mHeat = 1;
  mMinScale = 0;
  if (mExitText) mExitText->SetText(Number(value));
  if (mExitView) mExit.Play(0, kExitRestFrame);
  if (mExitBlur) mExitBlur->ClearTrail();
}

void HudPoints::Cash() {
  if (mShowing) {
    if (mExitText) mExitText->SetText(Number(mPoints));
    if (mExitView) mExit.Play(kCashExitFrom, kCashExitTo);
    if (mExitBlur) mExitBlur->ClearTrail();
  }
  SetShowing(mText, false);
  mShowing = false;
  mMinScale = 0;
}

HudCountdown::HudCountdown(int slot, int endBar, bool disabled) : mEnd(endBar), mDisabled(disabled) {
  mAnim = HudFind<Rnd::TransAnim>(Name("%s countdown%d.tnm", slot));
  mText = HudFind<Rnd::Text>(Name("%s countdown%d.txt", slot));
  mBlur = HudFind<Rnd::Blur>(Name("%s countdown%d.blur", slot));
  SetShowing(mBlur, false);
}

void HudCountdown::Update(float tick) {
  if (mDisabled) return;
  const int bar = static_cast<int>((tick + kCountdownLead) / Sch::kTicksPerBar);
  // With an end bar of 40, bar 31 gives 9 and opens the countdown, bar 39 gives 1, and bar 40
  // gives 0 and hides it. The lead makes the number change 100 ticks before the bar line.
  const int remaining = mEnd - bar;
  const bool show = remaining >= 1 && remaining <= kCountdownBars;
  SetShowing(mBlur, show);
  if (!show) return;
  // A new number restarts the animation from frame 0; until the next one only the frame moves.
  if (remaining != mShown) {
    mShown = remaining;
    if (mText) mText->SetText(Number(remaining));
    mStart = tick;
  }
  SetFrame(mAnim, tick - mStart);
}

HudScore::HudScore(Player& player, int slot) {
  mMesh = HudFind<Rnd::Mesh>(Name("%s score%d.mesh", slot));
  mText = HudFind<Rnd::Text>(Name("%s score%d.txt", slot));
  Rnd::Font* font = HudFind<Rnd::Font>(Name("%s score%d.font", slot));
  Rnd::Mat* mat = HudFind<Rnd::Mat>(MakeString("HUD score font %s.mat", player.GetName().c_str()));
  // The font belongs to the slot and the material to the player's name, so this is where a slot
  // takes on its player's look.
  if (font && mat) font->SetMat(mat);
  SetShowing(mMesh, InGame());
}

void HudScore::SetScore(int points) {
  mScore = points;
  // Asks the next Update to stamp the time. A score that comes within the delay restarts the wait,
  // so a quick run of scores shows just the last one.
  mTime = -1;
}

void HudScore::Update(float ms) {
  if (mTime == kIdle) return;
  if (mTime == -1) mTime = ms;
  if (ms - mTime > kScoreDelayMs) {
    if (mText) mText->SetText(Number(mScore));
    mTime = kIdle;
  }
}

HudAvatar::HudAvatar(Player& player, int slot) {
  mPulseAnim = HudFind<Rnd::MatAnim>("HUD vorn pulse.mnm");
  mIntro = HudFind<Rnd::TransAnim>(Name("%s vorn%d.tnm", slot));
  // TnlArena looks up the same material by player id, so the colour and texture set below also
  // show on the arena's screens.
  mMat = HudFind<Rnd::Mat>(MakeString("HUD vorn%d.mat", player.GetId()));
  mMesh = HudFind<Rnd::Mesh>(Name("%s vorn%d.mesh", slot));
  if (mMat) {
    mMat->SetEmissive(ColourFromName(player.GetName()));
    // The name texture goes into the second stage; a material with a single stage goes without it.
    if (mMat->Stages().size() > 1) {
      mMat->GetStage(1).SetTex(GetPersonaNameTexture(player.GetId()));
      mMat->SyncStages();
    }
  }
  if (mMesh && mMat) mMesh->SetMat(mMat);
  SetShowing(mMesh, !TheApp().GetJukeboxMode());
}

void HudAvatar::Update(float tick) {
  // From tick 500 on the intro is left at the last frame it was given.
  if (tick < kIntroTicks) SetFrame(mIntro, tick);
  // The beat stands still once the pulse stops, so that the animation runs out and the icon comes back to rest.
  if (mPulse) mPulseBeat = static_cast<int>((tick + kPulseLead) / Sch::kTicksPerBeat);
  if (auto* anim = dynamic_cast<Rnd::MatAnim*>(mPulseAnim)) {
    // The name of the pulse animation has no slot in it, so the avatars share one object. It has
    // to be pointed at this avatar's material before its frame is set.
    anim->SetMat(mMat);
    anim->SetFrame(tick + kPulseLead - static_cast<float>(mPulseBeat * Sch::kTicksPerBeat));
  }
}

HudScreenRect::HudScreenRect() {
  mMesh = HudFind<Rnd::Mesh>("HUD screen rect");
  if (mMesh) {
    mMesh->SetShowing(true);
    mMesh->SetVertColors({0, 0, 0, 1});
  }
  mMsFactor = 1000.0f / static_cast<float>(TimeTicksPerSecond());
}

void HudScreenRect::Start(float durationMs, bool fromBlack) {
  mStart = static_cast<float>(GetTimeMs()) * mMsFactor;
  // The lower bound of 1 keeps a duration of 0 from dividing by zero.
  mRate = 1 / std::max(durationMs, 1.0f);
  mFromBlack = fromBlack;
}

void HudScreenRect::Update() {
  const float now = static_cast<float>(GetTimeMs()) * mMsFactor;
  if (now < mStart) return;
  float f = (now - mStart) * mRate;
  if (f > 1) {
    f = 1;
    // Puts the start out of reach, so later calls return early and the mesh keeps the final alpha:
    // 0 after a fade from black, 1 after a fade to black.
    mStart = kIdle;
  }
  if (!mMesh) return;
  // A quarter of the way through, the alpha is 0.75 coming from black and 0.25 going to it.
  mMesh->SetVertColors({0, 0, 0, mFromBlack ? 1 - f : f});
  mMesh->SetShowing(true);
}

HudWinMsg::HudWinMsg(int gemDifficulty) : mDifficulty(gemDifficulty) {
  mGenMsg = HudFind<Rnd::Text>("HUD genmsg.txt");
  SetShowing(mGenMsg, false);
}

void HudWinMsg::HideGenMsg() { SetShowing(mGenMsg, false); }

HudPowerups::HudPowerups(int slot) {
  const auto icon = [slot](const char* name) {
    // The icons are made per slot but not per layout, so their names leave the prefix out.
    return HudFind<Rnd::View>(MakeString("HUD pup %s%d.view", name, slot));
  };
  mAuto = icon("auto");
  mNeut = icon("neut");
  mBump = icon("bump");
  mCrip = icon("crip");
  mFree = icon("free");
  mMult = icon("mult");
  SetShowing(HudFind<Rnd::Mesh>(Name("%s pup%d.mesh", slot)), InGame());
  mSlot = HudFind<Rnd::View>(Name("%s pup%d.view", slot));
  Show(-1);
}

void HudPowerups::Show(int kind) {
  if (!mSlot) return;
  // Emptied first, so that the slot holds at most one icon; a kind without an icon, such as -1,
  // leaves it empty.
  mSlot->ClearDraws();
  mSlot->ClearAnims();
  mSlot->ClearTrans();
  Rnd::View* icon = nullptr;
  switch (static_cast<PowerupType>(kind)) {
    case PowerupType::Neutralizer:
      icon = mNeut;
      break;
    case PowerupType::Crippler:
      icon = mCrip;
      break;
    case PowerupType::Freestyler:
      icon = mFree;
      break;
    case PowerupType::Autocatcher:
      icon = mAuto;
      break;
    case PowerupType::Bumper:
      icon = mBump;
      break;
    case PowerupType::Multiplier:
      icon = mMult;
      break;
    default:
      break;
  }
  if (!icon) return;
  icon->SetShowing(true);
  AddToView(*mSlot, *icon);
}

HudFx::HudFx(int slot, const std::vector<int>& kinds) {
  mOnMat = HudFind<Rnd::Mat>("HUD fx_on.mat");
  mOffMat = HudFind<Rnd::Mat>("HUD fx_off.mat");
  mOnFont = HudFind<Rnd::Font>("HUD fx_on.font");
  mOffFont = HudFind<Rnd::Font>("HUD fx_off.font");
  for (size_t e = 0; e < kinds.size(); ++e) {
    HudFxEntry entry;
    // Slot and entry index stand side by side: slot 1 and entry 2 under the prefix "HUD1" give
    // "HUD1 fx12.mesh".
    entry.mMesh = HudFind<Rnd::Mesh>(MakeString("%s fx%d%d.mesh", HudPrefix(), slot, static_cast<int>(e)));
    entry.mText = HudFind<Rnd::Text>(MakeString("%s fx%d%d.txt", HudPrefix(), slot, static_cast<int>(e)));
    entry.mKind = kinds[e];
    if (entry.mText) entry.mText->SetText(FxName(entry.mKind));
    if (entry.mMesh && mOffMat) entry.mMesh->SetMat(mOffMat);
    mEntries.push_back(entry);
  }
  mWires = HudFind<Rnd::Mesh>(Name("%s fxwires%d.mesh", slot));
  SetShowing(mWires, TheApp().GetGameKind() == static_cast<int>(GameKind::Jam));
}

void HudFx::SetStates(uint64_t mask) {
  // The guides are switched on their own, by `SetState`.
  constexpr int kGuides = static_cast<int>(PowerupType::GhostNotes);
  for (HudFxEntry& entry : mEntries) {
    if (entry.mKind == kGuides || !entry.mMesh) continue;
    // A negative kind from the level's script names its bit as any other, counted round from 64.
    const int bit = (entry.mKind % 64 + 64) % 64;
    // A kind of -3 gives (-3 + 64) % 64 = 61 and a kind of 5 stays 5, so the shift remains within
    // the mask's 64 bits.
    const bool on = ((mask >> bit) & 1) != 0;
    if (Rnd::Mat* mat = on ? mOnMat : mOffMat) entry.mMesh->SetMat(mat);
  }
}

void HudFx::SetState(int kind, bool on) {
  for (HudFxEntry& entry : mEntries)
    if (entry.mKind == kind && entry.mMesh)
      if (Rnd::Mat* mat = on ? mOnMat : mOffMat) entry.mMesh->SetMat(mat);
}

// The labels of the chosen kind get the on font and the rest the off font; a kind that no entry
// has turns them all off.
void HudFx::SetChosen(int kind) {
  for (HudFxEntry& entry : mEntries)
    if (entry.mText)
      if (Rnd::Font* font = entry.mKind == kind ? mOnFont : mOffFont) entry.mText->SetFont(font);
}

HudHilite::HudHilite() {
  mMesh = HudFind<Rnd::Mesh>("HUD1 hilite_box.mesh");
  mMat = HudFind<Rnd::Mat>("HUD hilite_box.mat");
  if (mMesh && !Usable()) {
    AlertF("The highlight box has %d vertices, too few for its corners", mMesh->NumVerts());
    // Without a mesh the later calls do nothing, so the corner indices cannot reach past a short
    // vertex list.
    mMesh = nullptr;
  }
  ::SetShowing(mMesh, false);
}

bool HudHilite::Usable() const {
  constexpr int kVerts = 16;
  return mMesh && static_cast<int>(mMesh->Verts().size()) >= kVerts;
}

void HudHilite::SetShowing(bool showing) { ::SetShowing(mMesh, showing); }

// Shifts a corner's vertices by one common amount, which keeps the shape of the piece. Callers
// must have checked mMesh, and they sync the points once all groups have moved.
void HudHilite::MoveGroup(int group, float dx, float dy) {
  auto& verts = mMesh->Verts();
  for (uint8_t index : kCorners[group]) {
    verts[index].p.x += dx;
    verts[index].p.y += dy;
  }
}

Vector2 HudHilite::Corner(int group) const {
  const bool right = group == kTopRight || group == kBottomRight;
  const bool bottom = group == kBottomRight || group == kBottomLeft;
  // The target is stored as left, top, right, bottom, so index 2 is the right edge and 3 the
  // bottom one.
  return {mTarget[right ? 2 : 0], mTarget[bottom ? 3 : 1]};
}

void HudHilite::Snap(float x0, float y0, float x1, float y1) {
  if (!mMesh) return;
  // Copies, because MoveGroup shifts the live vertices. Two opposite corners are enough to place
  // the box: with the top-left one at x = 10, an x0 of 4 moves both left pieces by -6.
  const Vector3 topLeft = mMesh->Verts()[kCorners[kTopLeft][0]].p;
  const Vector3 bottomRight = mMesh->Verts()[kCorners[kBottomRight][0]].p;
  const float dxL = x0 - topLeft.x, dxR = x1 - bottomRight.x;
  const float dyT = y0 - topLeft.y, dyB = y1 - bottomRight.y;
  MoveGroup(kTopLeft, dxL, dyT);
  MoveGroup(kTopRight, dxR, dyT);
  MoveGroup(kBottomRight, dxR, dyB);
  MoveGroup(kBottomLeft, dxL, dyB);
  mMesh->Sync(Rnd::Mesh::kSyncPoints);
}

// Moves nothing yet: it works out speeds and lines from where the corners stand now, and Update
// does the moving.
void HudHilite::Slide(float x0, float y0, float x1, float y1, float duration) {
  if (!mMesh) return;
  mTarget[0] = x0, mTarget[1] = y0, mTarget[2] = x1, mTarget[3] = y1;
  // A slide of no duration has no speed; its one step puts the corners on the rectangle.
  const auto perTick = [duration](float distance) { return duration == 0 ? 0 : distance / duration; };
  const auto& verts = mMesh->Verts();
  // The left pieces go sideways with the top-left one, the right pieces with the bottom-right one.
  const float left = perTick(x0 - verts[kCorners[kTopLeft][0]].p.x);
  const float right = perTick(x1 - verts[kCorners[kBottomRight][0]].p.x);
  // In the order of the corner groups' numbers; renumbering the groups means reordering this row.
  const float speeds[kGroups] = {left, right, right, left};
  for (int g = 0; g < kGroups; ++g) {
    const Vector3& from = verts[kCorners[g][0]].p;
    const Vector2 target = Corner(g);
    mSpeedX[g] = speeds[g];
    // A corner already above or below its target has no line to slope along: it moves straight there.
    mUpright[g] = from.x == target.x;
    // From (0, 0) to (10, 5) in 20 ticks the speed across is 0.5, the slope 0.5 and the intercept
    // 0, so after 4 ticks the corner stands at (2, 1).
    mSlope[g] = mUpright[g] ? 0 : (from.y - target.y) / (from.x - target.x);
    mIntercept[g] = target.y - mSlope[g] * target.x;
    mSpeedY[g] = perTick(target.y - from.y);
  }
  mFadeRate = duration == 0 ? 0 : static_cast<float>(1.0 / duration);
  mFade = 0;
  if (mMat) mMat->SetAlpha(0);
  mDuration = duration;
  mArmed = true;
  mDone = false;
}

void HudHilite::Update(float tick) {
  if (!mMesh) return;
  // The first call after Slide only stamps the clock, so the duration counts from this tick and
  // the box starts moving with the next call.
  if (mArmed) {
    mLast = tick;
    mEnd = tick + mDuration;
    mArmed = false;
    return;
  }
  float t = tick;
  // The last step is cut at the end time: stamped at 100 for 50 ticks, updates at 140 and 160
  // advance by 40 and then 10. After that mDone stops the motion.
  if (mEnd < tick) {
    if (mDone) return;
    mDone = true;
    t = mEnd;
  }
  const float dt = t - mLast;
  for (int g = 0; g < kGroups; ++g) {
    const Vector3& at = mMesh->Verts()[kCorners[g][0]].p;
    if (mDuration == 0) {
      MoveGroup(g, Corner(g).x - at.x, Corner(g).y - at.y);
      continue;
    }
    const float dx = mUpright[g] ? 0 : mSpeedX[g] * dt;
    // The height is taken from the line and not summed from steps, so rounding does not build up
    // into a drift off the path.
    const float dy = mUpright[g] ? mSpeedY[g] * dt : mSlope[g] * (at.x + dx) + mIntercept[g] - at.y;
    MoveGroup(g, dx, dy);
  }
  mMesh->Sync(Rnd::Mesh::kSyncPoints);
  mFade = mDuration == 0 ? 1.0f : std::min(mFade + mFadeRate * dt, 1.0f);
  if (mMat) mMat->SetAlpha(mFade);
  mLast = tick;
}

HudStick::HudStick() {
  mMesh = HudFind<Rnd::Mesh>("HUD1 analog_stick.mesh");
  mInOutMat = HudFind<Rnd::Mat>("HUD in_out_stick.mat");
  mUpDownMat = HudFind<Rnd::Mat>("HUD up_down_stick.mat");
  ::SetShowing(mMesh, false);
}

void HudStick::SetShowing(bool showing) { ::SetShowing(mMesh, showing); }

void HudStick::SetMat(const ZuStr& look) {
  // Another name gives null and leaves the mesh as it is.
  Rnd::Mat* mat = look == "in_out" ? mInOutMat : look == "up_down" ? mUpDownMat : nullptr;
  if (mat && mMesh) mMesh->SetMat(mat);
}

HudController::HudController() {
  mView = HudFind<Rnd::View>("tc_hi_group.view");
  if (Rnd::Text* label = HudFind<Rnd::Text>("tc_pan.txt")) label->SetText(MetGetText(hudtext::kController));
  ::SetShowing(mView, false);
}

void HudController::SetShowing(bool showing) { ::SetShowing(mView, showing); }

HudScorePulse::HudScorePulse() {
  mMesh = HudFind<Rnd::Mesh>(MakeString("%s score pulse.mesh", HudPrefix()));
  ::SetShowing(mMesh, false);
}

// One mesh is moved from tag to tag, taking the player's colour and the place of the score box. A
// tag without a score mesh shows it where it last stood.
void HudScorePulse::Place(const HudTag& tag) {
  if (!mMesh) return;
  if (Rnd::Mat* mat = mMesh->GetMat(); mat && tag.mPlayer) mat->SetEmissive(ColourFromName(tag.mPlayer->GetName()));
  if (tag.mScore.mMesh) mMesh->SetLocalPos(tag.mScore.mMesh->LocalXfm().pos);
  mMesh->SetShowing(true);
}

void HudScorePulse::Hide() { ::SetShowing(mMesh, false); }

HudPos::HudPos(PlayMap* map) : mMap(map) {
  constexpr int kBarFrames = 410;
  constexpr float kGapFrames = 21;
  constexpr int kLengthVertex = 7;
  mView = HudFind<Rnd::View>(MakeString("%s pos.view", HudPrefix()));
  if (!mView) return;
  // The view is found, not made here, so what it holds is cleared before the new segments go in.
  mView->ClearTrans();
  mView->ClearDraws();
  mNormMat = HudFind<Rnd::Mat>("pos_norm.mat");
  mPastMat = HudFind<Rnd::Mat>("pos_past.mat");
  mCurrentMat = HudFind<Rnd::Mat>("pos_current.mat");
  mBlackFont = HudFind<Rnd::Font>("HUD pos_black.font");
  mWhiteFont = HudFind<Rnd::Font>("HUD pos_white.font");
  mShape = HudFind<Rnd::MeshAnim>("HUD pos.msnm");
  mRepeat = HudFind<Rnd::View>("HUD pos_repeat.view");
  mView->SetShowing(true);
  mView->SetOrigin({0, 0, 0});
  const Rnd::Mesh* segment = HudFindOptional<Rnd::Mesh>("HUD pos_norm.mesh");
  const Rnd::Text* label = HudFindOptional<Rnd::Text>("HUD pos.txt");
  const int sections = map ? map->NumInstances() : 0;
  // A map without sections gets an empty bar.
  if (sections <= 0) return;
  // The division is in whole numbers: 4 sections give 410 / 4 = 102, less the gap 81. The result
  // is a frame of the shape animation, not a length.
  const float width = static_cast<float>(kBarFrames / sections) - kGapFrames;
  float offset = 0;
  int start = 0;
  for (int i = 0; i < sections; ++i) {
    const int section = map->InstanceSection(i);
    HudPosEntry entry;
    entry.mMesh = Rnd::Create<Rnd::Mesh>(NewObjectName());
    // Without its template a segment is an empty mesh, which still carries its section's label and place.
    if (segment) entry.mMesh->Copy(segment, 0);
    if (mShape) {
      // One shape animation is pointed at each new segment in turn and poses it at the width
      // frame. The segment's length can only be read from its vertices after that.
      mShape->SetMesh(entry.mMesh.get());
      mShape->SetFrame(width);
    }
    const auto& verts = entry.mMesh->Verts();
    const float length = verts.size() > kLengthVertex ? verts[kLengthVertex].p.y : 0;
    entry.mMesh->SetLocalPos({0, offset, 0});
    mView->AddDraw(entry.mMesh.get(), mView->Draws().empty() ? nullptr : mView->Draws().begin()->Get());
    mView->AddTrans(entry.mMesh.get());
    entry.mText = Rnd::Create<Rnd::Text>(NewObjectName());
    // Without its template a label is a plain text that takes only its name and place.
    if (label) entry.mText->Copy(label, 0);
    entry.mText->SetText(map->GetSectionName(section));
    // The label sits halfway along its segment: an offset of 100 and a length of 40 put it at 120.
    entry.mText->SetLocalPos({0, offset + length / 2, 0});
    entry.mText->SetShowing(false);
    mView->AddDraw(entry.mText.get());
    mView->AddTrans(entry.mText.get());
    entry.mStart = start;
    entry.mLength = map->GetSectionLength(section);
    entry.mWidthFrame = width;
    // The starts add up the section lengths: 8, 8 and 4 give starts of 0, 8 and 16.
    start += entry.mLength;
    offset += length;
    mEntries.push_back(std::move(entry));
  }
  mLength = offset;
  if (mRepeat) {
    mView->AddDraw(mRepeat, mEntries.front().mText.get());
    mView->AddTrans(mRepeat);
  }
}

HudPos::~HudPos() {
  mEntries.clear();
  // The view may be gone before this element, so it is looked up before it is touched.
  if (mView && Rnd::Manager::HasObject(mView)) mView->SetOrigin({0, 0, 0});
}

void HudPos::Tick(float tick) {
  // Rounds down, so a tick just before the song's start gives bar -1; a plain cast would give 0
  // and mark the first section as current too early.
  const int bar = static_cast<int>(std::floor(tick / Sch::kTicksPerBar));
  if (bar == mBar) return;
  mBar = bar;
  Refresh();
}

void HudPos::Refresh() {
  constexpr float kWide = 1.85f, kNarrow = 1.1f;
  // With -1 no segment counts as past or current, so they all take the normal material and the
  // narrow width.
  const int current = mBar < 0 || !mMap ? -1 : mMap->InstanceInPass(mBar);
  mCurrent = -1;
  for (int i = 0; i < static_cast<int>(mEntries.size()); ++i) {
    HudPosEntry& entry = mEntries[i];
    float factor = kNarrow;
    Rnd::Mat* mat = i < current ? mPastMat : mNormMat;
    Rnd::Font* font = mWhiteFont;
    if (i == current) {
      factor = kWide;
      mat = mCurrentMat;
      font = mBlackFont;
      mCurrent = i;
    }
    // Scales x alone. The segments are stacked along y, so their lengths and places do not change.
    entry.mMesh->SetLocalRot(Matrix3{{factor, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    if (mat) entry.mMesh->SetMat(mat);
    if (font) entry.mText->SetFont(font);
  }
  if (!mRepeat) return;
  // A current segment is found only with a map, so the first test also keeps a null map from being
  // used.
  if (mCurrent != -1 && mMap->IsHeld(mBar)) {
    mRepeat->SetLocalPos(mEntries[mCurrent].mMesh->LocalXfm().pos);
    // The same frame the segments were shaped with, so the marker follows their width.
    mRepeat->SetFrame(mEntries[mCurrent].mWidthFrame);
    mRepeat->SetShowing(true);
  } else {
    mRepeat->SetShowing(false);
  }
}
