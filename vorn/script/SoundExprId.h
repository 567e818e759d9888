#pragma once

/// What the sound driver asks about the current level. `RegisterSoundExprs` enters the texts.
enum class SoundExprId {
  UseHardEffect = 10000,
  HardEffectId,
  HardEffectVolume,
  HardDelayTime,
  HardFeedback,
  EffectStart,
  NoPauseChannels,
  ChorusRate,
  ChorusDepth,
  ChorusShape,
  LevelExists,
  ErrorFile,
};
