#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/game/stats/CampaignStats.h"
#include "vorn/profile/avatar/VornAppearance.h"

class IBStream;
class OBStream;

/// The three option flags of the global settings. Stored as three bytes: expansion, vibration, stereo.
class GameOptions {
 public:
  void Write(OBStream& out) const;
  void Read(IBStream& in);

  bool operator==(const GameOptions&) const = default;

  int stereo = 1;
  int expansionPack = 0;
  int vibration = 1;
};

/// One player profile: campaign progress, look and name, birthday and a few flags.
class MetPersonaData {
 public:
  static constexpr int kVersion = 2;

  MetPersonaData();
  MetPersonaData(const MetPersonaData& other) { *this = other; }
  MetPersonaData& operator=(const MetPersonaData& other);
  virtual ~MetPersonaData() = default;

  virtual void Save(OBStream& out) const;
  /// Reads this form or an older one; a later version is read as this one.
  virtual void Load(IBStream& in);
  void Print(std::ostream& out) const;

  const ZuStr& GetUsername() const { return appearance.GetUsername(); }
  void SetUsername(const ZuStr& name) { appearance.SetUsername(name); }
  MetVornAvatar& GetAvatar() { return appearance.GetAvatar(); }
  int GetSkillStatus() const { return appearance.GetSkillStatus(); }
  void UpdateSkillStatus();
  /// Draws the avatar into persona texture `slot` in the next menu frame.
  void BurnName(int slot) const { appearance.BurnName(slot); }

  CampaignStats campaign;
  VornAppearance appearance;
  ZuStr birthday = "0/0/00, 12:00";
  int isPrefab = 0;
  ZuStr nameCopy;
  int playerId = 0;
};

/// A list of profiles that owns them, in order.
using PersonaList = std::vector<std::unique_ptr<MetPersonaData>>;
