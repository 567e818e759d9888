#pragma once

#include <iosfwd>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/math/Transform.h"

class IBStream;
class OBStream;
namespace Rnd {
class Mat;
class View;
}  // namespace Rnd

/// One piece of the avatar maker's inventory. The asset manager makes and owns them; everyone else borrows.
struct VornAsset {
  int id = -1;  ///< index in the asset table, in the order of the inventory file
  ZuStr name;   ///< the texture's name, unique in the table
  Rnd::Mat* material = nullptr;
  bool colour = false;  ///< takes a colour from the spectrum
  bool random = false;  ///< may be recoloured and swapped at random
  int category = 0;     ///< 0 to 11
  int width = 0;        ///< the texture's pixels
  int height = 0;
};

/// One placed piece of an avatar: an asset with a colour, a position and perhaps a mirror image.
///
/// Its transform carries no rotation: the axis rows hold the drawing scale and the mirror sign, the translation the
/// position (x, depth, y); the avatar lies in the x-z plane.
struct VornAssetInstance {
  static constexpr float kDepth = 0.1f;

  /// Stores the spectrum coordinates and takes the colour there.
  void SetColour(float newU, float newV);
  void SetIdentity() { transform = Transform(); }
  void Mirror();
  bool IsMirrored() const { return transform.rot.row0.x < 0; }
  /// With `reset`, first takes out scale while keeping the mirror; then scales the x axis by `sx` and z by `sz`.
  void ApplyScale(bool reset, float sx, float sz);
  void SetPosition(bool relative, float x, float y, float depth);
  float GetX() const { return transform.pos.x; }
  float GetY() const { return transform.pos.z; }

  void SetAsset(const VornAsset* newAsset) { asset = newAsset; }
  bool GetRandomFlag() const { return asset && asset->random; }
  int GetCategory() const { return asset ? asset->category : 0; }
  int GetWidth() const { return asset ? asset->width : 0; }
  int GetHeight() const { return asset ? asset->height : 0; }
  /// When the asset allows it.
  void RandomColour();
  /// Another asset of the same category, drawn at random; categories 1, 2 and 8 keep theirs.
  void RandomAsset();
  /// Draws the piece through the shared instance mesh. Scales this instance's own transform as it does so.
  void Draw(Rnd::View* view);

  bool operator==(const VornAssetInstance& other) const {
    return u == other.u && v == other.v && transform == other.transform && asset == other.asset;
  }

  float u = 0.5f;  ///< spectrum coordinates, meant to lie in 0..1
  float v = 0.5f;
  Vector4 colour{1, 1, 1, 1};  ///< taken from (u, v); never stored
  Transform transform;
  const VornAsset* asset = nullptr;
};

/// An ordered list of pieces, index 0 at the front. It can stand in for a render object's drawing; laid out as a
/// grid it serves as an inventory shelf.
class VornAssetInstanceGroup : public Rnd::Callback {
 public:
  VornAssetInstanceGroup() = default;
  VornAssetInstanceGroup(const VornAssetInstanceGroup&) = default;
  VornAssetInstanceGroup& operator=(const VornAssetInstanceGroup&) = default;
  ~VornAssetInstanceGroup() override = default;

  /// Draws the grid into the drawable's view, instead of the view's own drawing.
  bool Draw(Rnd::Drawable* drawable) override;
  /// Draws in the object's stead from now on.
  virtual void AttachTo(Rnd::Object* object) { object->SetCallback(this); }
  virtual void SetLayout(int cellWidth, int cellHeight, int columns, int rows, int firstRow);
  virtual int GetNumInstances() const { return static_cast<int>(mInstances.size()); }
  virtual void Clear() { mInstances.clear(); }
  virtual void RemoveInstance(int index);
  /// At the end or at the front; gives the index it took.
  virtual int AddInstance(const VornAssetInstance& instance, bool atEnd);
  /// The index is in range.
  virtual VornAssetInstance& GetInstance(int index) { return mInstances.at(index); }
  const VornAssetInstance& GetInstance(int index) const { return mInstances.at(index); }
  /// Clamps the target into the list; gives the new index.
  virtual int MoveInstance(int from, int to);
  /// The cells of the layout from its first row, each with one piece scaled to its shelf.
  virtual void DrawInstances(Rnd::View* view);

  bool operator==(const VornAssetInstanceGroup& other) const { return mInstances == other.mInstances; }

 protected:
  struct Layout {
    int cellWidth = -1;
    int cellHeight = -1;
    int columns = -1;
    int rows = -1;
    int firstRow = -1;
  };

  Layout mLayout;
  std::vector<VornAssetInstance> mInstances;
};

/// An avatar, and the editing that the avatar maker does on it.
class Vorn : public VornAssetInstanceGroup {
 public:
  /// The avatar maker adds no piece beyond this; a stream may bring more.
  static constexpr int kFullCount = 17;

  /// Draws the pieces from the back to the front and then the view itself; on the inventory's view, the grid.
  bool Draw(Rnd::Drawable* drawable) override;
  int AddInstance(const VornAssetInstance& instance, bool atEnd) override;
  bool IsFull() const { return GetNumInstances() >= kFullCount; }
  Vorn& Assign(const Vorn& other);
  void Print(std::ostream& out) const;

  VornAssetInstance& GetItem(int index) { return GetInstance(index); }
  void MirrorInstance(int index) { GetInstance(index).Mirror(); }
  void SetInstanceColour(int index, float u, float v) { GetInstance(index).SetColour(u, v); }
  int RaiseInstance(int index) { return MoveInstance(index, index - 1); }
  int LowerInstance(int index) { return MoveInstance(index, index + 1); }
  /// Brings the piece to index 0 and resets its transform.
  int MoveToFront(int index);
  /// By whole canvas units, within the canvas; a body piece never rises above the middle.
  void NudgeInstance(int index, int dx, int dy);
  void Randomize();

  /// One backup slot serves every avatar.
  void BackupInstance(int index);
  void RestoreInstance(int index);
  static void ClearBackup();
  static int BackupIndex();
};

/// The avatar that an appearance owns.
class MetVornAvatar : public Vorn {};

/// A player's look and name, as profiles, packets, lobby lists and remix records carry it.
///
/// The profile form names each piece's asset; the message form packs a piece into 8 bytes with its asset's id; the
/// text form is the message form in 64 printable characters. Pieces are found in the asset manager's inventory: one
/// whose asset is not there is left out. Every reader fails its stream on a count or a length that the bytes cannot
/// hold and stops there.
class VornAppearance {
 public:
  static constexpr int kFormat = 8;
  /// The encoder emits at most this many characters, and the decoder reads at most the next size.
  static constexpr int kMaxTextLength = 255;
  static constexpr int kMaxDecodedText = 343;
  /// Persona texture slots.
  static constexpr int kSlots = 4;

  VornAppearance() = default;
  VornAppearance(const VornAppearance& other) { *this = other; }
  /// Copies the name, the pieces and the skill status; not the avatar's layout.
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

  /// False, with `out` unchanged, when the message form does not fit the text.
  bool ToText(ZuStr& out) const;
  /// False when the text is too long or does not decode to a whole appearance; the appearance is then unchanged.
  bool FromText(const ZuStr& text);

  void Print(std::ostream& out) const;
  /// Has the avatar, as it is now, drawn into persona texture `slot` in the next menu frame. Slots outside 0 to 3 are
  /// ignored.
  void BurnName(int slot) const;

  bool operator==(const VornAppearance& other) const {
    return mUserName == other.mUserName && mSkillStatus == other.mSkillStatus && mAvatar == other.mAvatar;
  }

 private:
  ZuStr mUserName = "initial name";
  int mSkillStatus = 0;
  MetVornAvatar mAvatar;
};
