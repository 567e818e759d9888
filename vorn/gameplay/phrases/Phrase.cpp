/*
 * Keeps one bar's gems and stick movement sorted by tick, and reads and writes them with the
 * recorded music. Additions go straight to the end when they come in order and are placed by
 * binary search otherwise; the lookups rely on that order. The owner pointer is never null,
 * because each place that sets it falls back to the null player. Loading reports damage through
 * the stream's fail state and leaves no half-read phrase behind.
 */
#include "vorn/gameplay/phrases/Phrase.h"

#include <algorithm>
#include <ostream>

#include "vorn/core/Console.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/game/players/Player.h"

namespace {

constexpr uint8_t kPresent = '1';
constexpr uint8_t kAbsent = '0';
// Two bytes of tick, one of value and one of trans, as Save writes them.
constexpr int kStoredGemSize = 4;
constexpr int kStoredAxisPointSize = 3;
constexpr float kAxisScale = 255.0f;

/// The owner of a loaded phrase: nobody owns it only when it says so.
Player* StoredOwner(int id) {
  // The null id must be tested first, since any other id without a real player behind it falls to
  // player 0.
  if (id == Player::kNullId) return &NullPlayer::Get();
  Player* player = Player::FindById(id);
  if (player && !player->IsNull()) return player;
  Player* first = Player::FindById(0);
  return first ? first : &NullPlayer::Get();
}

}  // namespace

Phrase::Phrase() : mOwner(&NullPlayer::Get()) {}

void Phrase::SetOwner(Player* owner) { mOwner = owner ? owner : &NullPlayer::Get(); }

int Phrase::AddGem(Sch::Tick tick, int gem, int trans, bool toggle) {
  // A gem on the last gem's tick must not take this path, because it has to replace that gem
  // below.
  if (!mGems.empty() && mGems.back().tick < tick) {
    mGems.push_back({tick, gem, trans});
    return -1;
  }
  auto at = std::partition_point(mGems.begin(), mGems.end(), [&](const PhraseGem& g) { return g.tick < tick; });
  int previous = -1;
  if (at != mGems.end() && at->tick == tick) {
    previous = at->gem;
    at = mGems.erase(at);
  }
  // The old gem is already erased here, so returning early is what removes it. With value 2 on the
  // tick, toggling 2 leaves the tick empty, while 1 takes its place; both answer 2.
  if (toggle && previous == gem) return previous;
  mGems.insert(at, {tick, gem, trans});
  return previous;
}

void Phrase::AddMusic(Sch::Tick offset, const MuseMsg& message) {
  if (!mMusic) mMusic = MakeRef<MultiMuse>();
  mMusic->Add(message, offset);
}

void Phrase::AddAxisPoint(Sch::Tick tick, float value) {
  // A point on the last point's tick goes behind it, so AxisValueAt finds the newer value.
  if (!mAxis.empty() && tick >= mAxis.back().tick) {
    mAxis.push_back({tick, value});
    return;
  }
  const auto at = std::partition_point(mAxis.begin(), mAxis.end(), [&](const AxisPoint& p) { return p.tick < tick; });
  mAxis.insert(at, {tick, value});
}

float Phrase::AxisValueAt(Sch::Tick tick) const {
  // This finds the first point after the tick, and the one before it is still in force. With
  // points at 0 and 480, tick 479 takes the first and tick 480 the second.
  const auto after =
      std::partition_point(mAxis.begin(), mAxis.end(), [&](const AxisPoint& p) { return p.tick <= tick; });
  return after == mAxis.begin() ? 0.5f : after[-1].value;
}

void Phrase::Save(OBStream& out) const {
  out << static_cast<int8_t>(kVersion) << static_cast<int32_t>(mGems.size());
  for (const PhraseGem& gem : mGems) {
    out << static_cast<uint16_t>(gem.tick) << static_cast<uint8_t>(gem.gem) << static_cast<int8_t>(gem.trans);
  }
  out << static_cast<int32_t>(mOwner->GetId());
  if (!mMusic) {
    out << kAbsent;
    return;
  }
  out << kPresent;
  mMusic->Save(out);
  out << static_cast<int16_t>(mAxis.size());
  for (const AxisPoint& point : mAxis) {
    // The value is cut down to a byte: 0.5 gives 127.5, is stored as 127 and loads as about 0.498.
    out << static_cast<int16_t>(point.tick) << static_cast<uint8_t>(point.value * kAxisScale);
  }
}

void Phrase::Clear() {
  mGems.clear();
  mAxis.clear();
  mMusic.reset();
  mOwner = &NullPlayer::Get();
}

void Phrase::Load(IBStream& in) {
  const auto version = in.Get<int8_t>();
  if (version < kVersion) {
    // Only versions from 2 on share this layout; anything else is damage, which must not stop the game.
    if (version == kFirstVersion)
      ConsolePrintf("need to write support for version 1 phrase gems\n");
    else
      ConsolePrintf("Error reading phrase. Unknown version#\n");
    in.SetFail();
    Clear();
    return;
  }
  const int gems = in.ReadCount(kStoredGemSize);
  mGems.resize(gems);
  for (PhraseGem& gem : mGems) {
    gem.tick = in.Get<uint16_t>();
    gem.gem = in.Get<uint8_t>();
    gem.trans = in.Get<int8_t>();
  }
  mOwner = StoredOwner(in.Get<int32_t>());
  // Music and axis points are replaced only by stored ones.
  if (in.Get<uint8_t>() == kPresent) {
    mMusic = MakeRef<MultiMuse>();
    mMusic->Load(in);
    // A negative count reads no points.
    const int points = std::max<int>(in.Get<int16_t>(), 0);
    mAxis.clear();
    // The count is checked before the resize, so a damaged one cannot claim memory. Ten remaining
    // bytes have room for three points.
    if (points > in.Remaining() / kStoredAxisPointSize) {
      in.SetFail();
    } else {
      mAxis.resize(points);
      for (AxisPoint& point : mAxis) {
        point.tick = in.Get<int16_t>();
        point.value = in.Get<uint8_t>() / kAxisScale;
      }
    }
  }
  // One check at the end covers the reads above, whichever of them failed.
  if (in.Fail()) Clear();
}

void Phrase::SaveOptional(OBStream& out, const Phrase* phrase) {
  out << (phrase ? kPresent : kAbsent);
  if (phrase) phrase->Save(out);
}

RefPtr<Phrase> Phrase::LoadOptional(IBStream& in) {
  if (in.Get<uint8_t>() == kAbsent || in.Fail()) return nullptr;
  auto phrase = MakeRef<Phrase>();
  phrase->Load(in);
  return in.Fail() ? nullptr : phrase;
}

void Phrase::Print(std::ostream& out) const {
  out << '[';
  if (!mGems.empty()) {
    out << "gems: (";
    for (const PhraseGem& gem : mGems) out << '[' << gem.tick << ' ' << gem.gem << ' ' << gem.trans << "] ";
    out << ")\n";
  }
  if (mMusic) {
    mMusic->Print(out);
    out << '\n';
  }
  if (!mAxis.empty()) {
    out << "X: (";
    for (const AxisPoint& point : mAxis) out << '[' << point.tick << ": " << point.value << "] ";
    out << ')';
  }
  out << "pl: " << *mOwner << "]\n";
}

std::ostream& operator<<(std::ostream& out, const Phrase& phrase) {
  phrase.Print(out);
  return out;
}
