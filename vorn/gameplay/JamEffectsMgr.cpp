/*
 * Connects the sections' effect masks to the effectors of one track. ApplyMask switches every
 * effector to match a given mask. A JamEffectMsg for this track flips one bit of a section's
 * stored mask, switches the matching effector at once, and then informs the phrase manager and the
 * sinks.
 */
#include "vorn/gameplay/JamEffectsMgr.h"

#include "vorn/core/ExprId.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/muse/MuseSynth.h"
#include "vorn/script/ScriptEval.h"

namespace {

// The modulo keeps the shift below 64, so types 64 apart share a bit: 70 maps to bit 6.
uint64_t Bit(PowerupType type) { return uint64_t{1} << (static_cast<unsigned>(type) % 64); }

}  // namespace

JamEffectsMgr::JamEffectsMgr(int track, uint8_t channel, const PlayContext& context, PhraseMgr& phraseMgr,
                             MuseSynth& music)
    : mContext(context), mPhraseMgr(phraseMgr), mTrack(track), mChannel(channel) {
  std::vector<int> types;
  ScriptEvalIntList(types, ExprId::MfdPowerups);
  for (const int type : types) {
    auto effector = CreateEffector(static_cast<PowerupType>(type), mChannel, mTrack, *context.clock);
    // Skipping null here is what lets the loops below use each effector without a check.
    if (!effector) continue;
    effector->AddSink(&music);
    mEffectors.push_back(std::move(effector));
  }
}

JamEffectsMgr::~JamEffectsMgr() = default;

void JamEffectsMgr::OnMsg(Message& message) {
  if (const auto* effect = message.As<JamEffectMsg>()) OnJamEffect(*effect);
}

void JamEffectsMgr::ApplyMask(uint64_t mask) {
  for (const auto& effector : mEffectors) effector->SetActive((mask & Bit(effector->GetType())) != 0);
}

// Leaves the stored masks alone, so the next ApplyMask overrides it where they differ.
void JamEffectsMgr::SetAllActive(bool on) {
  for (const auto& effector : mEffectors) effector->SetActive(on);
}

Effector* JamEffectsMgr::FindEffector(PowerupType type) const {
  for (const auto& effector : mEffectors) {
    if (effector->GetType() == type) return effector.get();
  }
  return nullptr;
}

void JamEffectsMgr::OnJamEffect(const JamEffectMsg& effect) {
  if (effect.track != mTrack || !mPhraseMgr.IsPlausibleBar(effect.bar)) return;
  // A packet or a level may name an effect that this track does not have.
  Effector* effector = FindEffector(effect.type);
  if (!effector) return;
  uint64_t& mask = mPhraseMgr.GetSectionEffect(effect.bar);
  // Works through the reference and so changes the stored mask: bit 3 turns 0 into 8, and a second
  // message turns it back to 0.
  mask ^= Bit(effect.type);
  const bool on = (mask & Bit(effect.type)) != 0;
  effector->SetActive(on);
  InvalidateTrackMsg invalidate(mTrack);
  mPhraseMgr.OnMsg(invalidate);
  Send(RemixFXMsg(mTrack, effect.bar, effect.type, on, effect.player));
  const int type = static_cast<int>(effect.type);
  if (type >= static_cast<int>(PowerupType::FirstJamEffect) && type <= static_cast<int>(PowerupType::LastJamEffect)) {
    mContext.MarkEdited();
  }
}
