/*
 * Stores and restores a player profile as a version number, the campaign, the appearance and the
 * birthday, in that order. Load has to read in the order Save writes. isPrefab and playerId are
 * not written, so Load leaves them as they were.
 */
#include "vorn/profile/avatar/MetPersonaData.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

void GameOptions::Write(OBStream& out) const {
  out << static_cast<uint8_t>(expansionPack) << static_cast<uint8_t>(vibration) << static_cast<uint8_t>(stereo);
}

void GameOptions::Read(IBStream& in) {
  // Any nonzero byte counts as set: a stored 7 reads back as 1.
  expansionPack = in.Get<uint8_t>() != 0;
  vibration = in.Get<uint8_t>() != 0;
  stereo = in.Get<uint8_t>() != 0;
}

MetPersonaData::MetPersonaData() { campaign.BuildLevelList(); }

MetPersonaData& MetPersonaData::operator=(const MetPersonaData& other) {
  if (this == &other) return *this;
  appearance = other.appearance;
  nameCopy = other.nameCopy;
  campaign = other.campaign;
  birthday = other.birthday;
  isPrefab = other.isPrefab;
  playerId = other.playerId;
  return *this;
}

void MetPersonaData::Save(OBStream& out) const {
  out << int32_t{kVersion};
  campaign.Save(out);
  appearance.SavePersona(out);
  out << birthday;
}

void MetPersonaData::Load(IBStream& in) {
  // A later version is read as this one.
  const auto version = in.Get<int32_t>();
  campaign.Load(in);
  appearance.LoadPersona(in);
  // The copy is not in the stream, so it is taken anew from the name just read.
  nameCopy = appearance.GetUsername();
  if (version <= 0) {
    // The old tail is read past; a count of none or less reads nothing, and the end of the data ends the reading.
    const auto values = in.Get<int32_t>();
    for (int32_t i = 0; i < values && !in.Fail(); ++i) in.Get<int32_t>();
    // Read into a temporary only to move the stream past the three option bytes.
    GameOptions().Read(in);
    const auto pairs = in.Get<int32_t>();
    for (int32_t i = 0; i < pairs && !in.Fail(); ++i) {
      in.Get<int32_t>();
      in.Get<ZuStr>();
    }
  }
  // Version 1 has neither the old tail nor a birthday; the birthday then keeps the value it had.
  if (version >= 2) in >> birthday;
}

void MetPersonaData::Print(std::ostream& out) const {
  out << " CampaignStats=";
  campaign.Print(out);
  out << " VornAppearance=";
  appearance.Print(out);
  out << " Birthday=" << birthday << " IsPrefab=" << isPrefab << " PlayerID=" << playerId;
}

// Tests run from the highest tier down and the first that passes decides. With the (2, 5) test
// passed the status is 3, or 4 when the bonus tier is open; with no test passed it is 0.
void MetPersonaData::UpdateSkillStatus() {
  int status = 0;
  if (campaign.IsTierComplete(2, 5)) {
    status = campaign.IsBonusTierOpen() ? 4 : 3;
  } else if (campaign.IsTierComplete(1, 4)) {
    status = 2;
  } else if (campaign.IsTierComplete(0, 3)) {
    status = 1;
  }
  appearance.SetSkillStatus(status);
}
