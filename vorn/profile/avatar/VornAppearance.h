#pragma once

#include <iosfwd>
#include <vector>

#include "vorn/core/ZuStr.h"

class IBStream;
class OBStream;

/// One placed piece of an avatar: an inventory picture with a colour, a position and perhaps a mirror image.
struct VornAssetInstance {
  static constexpr float kDepth = 0.1f;

  /// The piece's index in the asset table and the name of its texture.
  int assetId = -1;
  ZuStr assetName;
  float u = 0.5f;  ///< colour coordinates on the spectrum picture
  float v = 0.5f;
  bool mirrored = false;
  float x = 0;
  float y = 0;

  bool operator==(const VornAssetInstance&) const = default;
};

/// A player's avatar: its pieces, index 0 at the front.
class MetVornAvatar {
 public:
  /// The avatar maker adds no piece beyond this; a stream may bring more.
  static constexpr int kFullCount = 17;

  int GetNumInstances() const { return static_cast<int>(mInstances.size()); }
  bool IsFull() const { return GetNumInstances() >= kFullCount; }
  /// At the end or at the front; gives the index it took.
  int AddInstance(const VornAssetInstance& instance, bool atEnd);
  const VornAssetInstance& GetInstance(int index) const { return mInstances.at(index); }
  void RemoveInstance(int index);
  void Clear() { mInstances.clear(); }
  /// Clamps the target into the list; gives the new index.
  int MoveInstance(int from, int to);
  void Print(std::ostream& out) const;

  bool operator==(const MetVornAvatar&) const = default;

 private:
  std::vector<VornAssetInstance> mInstances;
};

/// A player's look and name, as profiles, packets, lobby lists and remix records carry it.
///
/// The profile form keeps every field; the message form packs a piece into 8 bytes; the text form is the message form
/// in 64 printable characters. Every reader fails its stream on a count or a length that the bytes cannot hold.
// TODO(profile): look the pieces up in the asset manager's table, which is not built yet; until then a piece keeps
// the id or the name that it was read with.
class VornAppearance {
 public:
  static constexpr int kFormat = 8;
  /// The encoder emits at most this many characters, and the decoder reads at most the next size.
  static constexpr int kMaxTextLength = 255;
  static constexpr int kMaxDecodedText = 343;

  VornAppearance() = default;
  VornAppearance(const VornAppearance& other) { *this = other; }
  VornAppearance& operator=(const VornAppearance& other);
  virtual ~VornAppearance() = default;

  const ZuStr& GetUsername() const { return mUserName; }
  void SetUsername(const ZuStr& name) { mUserName = name; }
  int GetSkillStatus() const { return mSkillStatus; }
  void SetSkillStatus(int status) { mSkillStatus = status; }
  MetVornAvatar& GetAvatar() { return mAvatar; }
  const MetVornAvatar& GetAvatar() const { return mAvatar; }

  virtual void SavePersona(OBStream& out) const;
  virtual void Save(OBStream& out) const;
  virtual void LoadPersona(IBStream& in);
  virtual void Load(IBStream& in);

  /// False, with the appearance unchanged, when the message form does not fit the text.
  bool ToText(ZuStr& out) const;
  /// False when the text is too long or does not decode to a whole appearance; the appearance is then unchanged.
  bool FromText(const ZuStr& text);

  void Print(std::ostream& out) const;

  bool operator==(const VornAppearance&) const = default;

 private:
  ZuStr mUserName = "initial name";
  int mSkillStatus = 0;
  MetVornAvatar mAvatar;
};
