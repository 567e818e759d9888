/*
 * Draws avatar pieces with the asset manager's one shared mesh and edits the lists that hold them.
 * A group lays its pieces out as a grid of cells, while an avatar paints them over each other from
 * last to first, so that index 0 comes last. Both set a base scale with a resetting ApplyScale and
 * then call the piece's own Draw, which multiplies the texture's size in; in an avatar, whose
 * pieces are scaled in place, the scale would otherwise grow from frame to frame. The rest
 * recolours, swaps, nudges, reorders and backs up pieces.
 */
#include <algorithm>
#include <cmath>
#include <ostream>

#include "vorn/core/Random.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

/// Canvas units that a piece takes for 128 pixels of its texture.
constexpr double kCanvasUnits = 110;
constexpr double kTexturePixels = 128;
constexpr float kGridDepth = -1.0f;
// Indexed by shelf, so the order has to follow ShelfOf. A new shelf needs its own entry: a missing
// one would be zero and flatten its pieces.
constexpr float kShelfScales[VornAssetManager::kShelves] = {0.86f, 0.86f, 1.29f, 0.86f, 1.72f};
constexpr char kInventoryView[] = "MainInventoryView";
/// How far a piece may go from the middle: 90% of its half size and half the canvas.
constexpr double kNudgeShare = 0.5 * 0.9;
constexpr double kNudgeMargin = kCanvasUnits * 0.5;
/// Categories whose pieces keep their asset when an avatar is shuffled.
constexpr int kFixedCategories[] = {1, 2, 8};
constexpr int kBodyCategory = 1;

struct Backup {
  VornAssetInstance piece;
  int index = -1;
};

// One backup serves all avatars, so a second BackupInstance replaces the first, whichever avatar
// made it.
Backup& TheBackup() {
  static Backup backup;
  return backup;
}

/// Takes scale and mirror out of the axes, keeping them right-handed.
void Orthonormalize(Matrix3& rot) {
  // Row 1 keeps its direction and the others are rebuilt from cross products, which give a
  // right-handed set. Rows (-2,0,0), (0,1,0), (0,0,3) become (1,0,0), (0,1,0), (0,0,1): the mirror
  // in row 0 is gone.
  rot.row1 = Normalize(rot.row1);
  rot.row0 = Normalize(Cross(rot.row1, rot.row2));
  rot.row2 = Cross(rot.row0, rot.row1);
}

Rnd::View* ViewOf(Rnd::Drawable* drawable) { return dynamic_cast<Rnd::View*>(drawable); }

}  // namespace

// One piece

void VornAssetInstance::SetColour(float newU, float newV) {
  u = newU;
  v = newV;
  if (VornAssetManager* assets = VornAssetManager::Instance()) colour = assets->GetColour(u, v);
}

void VornAssetInstance::Mirror() { transform.rot.row0 = -transform.rot.row0; }

// Multiplies the axes as they stand, so calls without reset add up. With reset the old scale goes
// first, but a mirrored piece stays mirrored.
void VornAssetInstance::ApplyScale(bool reset, float sx, float sz) {
  if (reset) {
    // Asked before the axes are rebuilt, since afterwards there is no mirror left to find.
    const bool mirrored = IsMirrored();
    Orthonormalize(transform.rot);
    if (mirrored) Mirror();
  }
  transform.rot.row0 = transform.rot.row0 * sx;
  transform.rot.row2 = transform.rot.row2 * sz;
}

void VornAssetInstance::SetPosition(bool relative, float x, float y, float depth) {
  transform.pos.y = depth;
  if (relative) {
    transform.pos.x += x;
    transform.pos.z += y;
  } else {
    transform.pos.x = x;
    transform.pos.z = y;
  }
}

void VornAssetInstance::RandomColour() {
  if (!GetRandomFlag()) return;
  // Two statements, because the order in which call arguments are evaluated is not fixed and u has
  // to take the first number.
  const float newU = SharedRand.Unit();
  const float newV = SharedRand.Unit();
  SetColour(newU, newV);
}

void VornAssetInstance::RandomAsset() {
  if (!asset || !asset->random || std::ranges::count(kFixedCategories, asset->category) > 0) return;
  VornAssetManager* assets = VornAssetManager::Instance();
  if (!assets) return;
  const std::vector<VornAsset*>& list = assets->GetCategoryList(asset->category);
  // On an empty list the unsigned size() - 1 below would wrap to a huge number. With five assets,
  // a draw of 0.9 gives 3.6, cut to index 3.
  if (list.empty()) return;
  // The last of a category is never drawn.
  const auto k = static_cast<size_t>(std::trunc(SharedRand.Unit() * static_cast<float>(list.size() - 1)));
  asset = list[std::min(k, list.size() - 1)];
}

void VornAssetInstance::Draw(Rnd::View* view) {
  VornAssetManager* assets = VornAssetManager::Instance();
  if (!assets || !asset) return;
  Rnd::Mesh* mesh = assets->InstanceMesh();
  // The mesh still carries the previous piece's colour, transform and material, so all three are
  // set anew before it draws.
  mesh->SetVertColors(colour);
  // Comes on top of the caller's base scale: in an avatar a texture 64 pixels wide gives 110 * 64
  // / 128 = 55 units.
  ApplyScale(false, static_cast<float>(asset->width / kTexturePixels),
             static_cast<float>(asset->height / kTexturePixels));
  mesh->SetLocalXfm(transform);
  mesh->SetMat(asset->material);
  mesh->UpdateWorldXfm(view, true);
  mesh->Draw();
}

// A group of pieces

bool VornAssetInstanceGroup::Draw(Rnd::Drawable* drawable) {
  DrawInstances(ViewOf(drawable));
  return true;
}

void VornAssetInstanceGroup::SetLayout(int cellWidth, int cellHeight, int columns, int rows, int firstRow) {
  mLayout = {cellWidth, cellHeight, columns, rows, firstRow};
}

void VornAssetInstanceGroup::RemoveInstance(int index) {
  if (index >= 0 && index < GetNumInstances()) mInstances.erase(mInstances.begin() + index);
}

int VornAssetInstanceGroup::AddInstance(const VornAssetInstance& instance, bool atEnd) {
  if (atEnd) {
    mInstances.push_back(instance);
    return GetNumInstances() - 1;
  }
  mInstances.insert(mInstances.begin(), instance);
  return 0;
}

int VornAssetInstanceGroup::MoveInstance(int from, int to) {
  if (mInstances.empty() || from < 0 || from >= GetNumInstances()) return from;
  // The target is the index after the move: in A B C D, moving 1 to 3 gives A C D B. Clamped to
  // the last index, it is still a valid insert position once the piece has been erased.
  to = std::clamp(to, 0, GetNumInstances() - 1);
  if (to == from) return from;
  const VornAssetInstance moved = mInstances[from];
  mInstances.erase(mInstances.begin() + from);
  mInstances.insert(mInstances.begin() + to, moved);
  return to;
}

void VornAssetInstanceGroup::DrawInstances(Rnd::View* view) {
  const Layout& layout = mLayout;
  if (mInstances.empty() || layout.rows <= 0 || layout.columns <= 0) return;
  // Scrolling skips whole rows: with four columns and firstRow 2 the first cell shows piece 8. A
  // negative firstRow counts as 0.
  int k = layout.columns * std::max(layout.firstRow, 0);
  for (int r = 0; r < layout.rows; ++r) {
    for (int c = 0; c < layout.columns && k < GetNumInstances(); ++c, ++k) {
      // A copy, so that the grid's position and scale never reach the stored piece.
      VornAssetInstance cell = mInstances[k];
      cell.transform.pos = {static_cast<float>(c * layout.cellWidth), kGridDepth,
                            static_cast<float>(-r * layout.cellHeight)};
      const int shelf = VornAssetManager::ShelfOf(cell.GetCategory());
      const float scale = shelf == VornAssetManager::kNoShelf ? 1.0f : kShelfScales[shelf];
      cell.ApplyScale(true, scale * static_cast<float>(layout.cellWidth),
                      scale * static_cast<float>(layout.cellHeight));
      cell.Draw(view);
    }
  }
}

// An avatar

bool Vorn::Draw(Rnd::Drawable* drawable) {
  // The same avatar object can hang on the inventory view, where its pieces are shown as a grid
  // instead of a picture.
  if (drawable->Name() == kInventoryView) return VornAssetInstanceGroup::Draw(drawable);
  Rnd::View* view = ViewOf(drawable);
  for (int i = GetNumInstances() - 1; i >= 0; --i) {
    VornAssetInstance& piece = mInstances[i];
    piece.ApplyScale(true, static_cast<float>(kCanvasUnits), static_cast<float>(kCanvasUnits));
    piece.Draw(view);
  }
  Rnd::Callback::Draw(drawable);
  return true;
}

int Vorn::AddInstance(const VornAssetInstance& instance, bool atEnd) {
  return VornAssetInstanceGroup::AddInstance(instance, atEnd);
}

Vorn& Vorn::Assign(const Vorn& other) {
  // Clearing first would empty the source if an avatar were assigned to itself. Only the pieces
  // are copied, not the grid layout.
  if (this == &other) return *this;
  Clear();
  for (int i = 0; i < other.GetNumInstances(); ++i) AddInstance(other.GetInstance(i), true);
  return *this;
}

void Vorn::Print(std::ostream& out) const { out << GetNumInstances() << " vorn asset instances."; }

int Vorn::MoveToFront(int index) {
  if (mInstances.empty()) return index;
  // An index past the end starts from the last piece: 9 in a list of four becomes 3.
  int at = std::clamp(index, 0, GetNumInstances() - 1);
  while (at > 0) at = RaiseInstance(at);
  GetInstance(0).SetIdentity();
  return index <= 0 ? index : at;
}

// Each axis is tested alone, so a step that is refused sideways can still move the piece up or
// down. A width of 100 gives a bound of 100 * 0.45 + 55 = 100: from x = 98 a dx of 5 is dropped, a
// dx of 1 is taken.
void Vorn::NudgeInstance(int index, int dx, int dy) {
  VornAssetInstance& piece = GetInstance(index);
  const double xBound = piece.GetWidth() * kNudgeShare + kNudgeMargin;
  const double yBound = piece.GetHeight() * kNudgeShare + kNudgeMargin;
  const double x = piece.GetX() + dx;
  const double y = piece.GetY() + dy;
  if (!(x > -xBound && x < xBound)) dx = 0;
  if (!(y > -yBound && y < yBound)) dy = 0;
  if (VornAssetManager::ShelfOf(piece.GetCategory()) == VornAssetManager::ShelfOf(kBodyCategory) && y > 0) dy = 0;
  piece.SetPosition(true, static_cast<float>(dx), static_cast<float>(dy), VornAssetInstance::kDepth);
}

// Each piece has one chance in three of a new colour, one of a new asset and one of staying as it
// is. A piece that may not change in the way drawn for it also stays.
void Vorn::Randomize() {
  for (VornAssetInstance& piece : mInstances) {
    const float r = SharedRand.Unit();
    if (r < 1.0f / 3.0f) {
      piece.RandomColour();
    } else if (r < 2.0f / 3.0f) {
      piece.RandomAsset();
    }
  }
}

void Vorn::BackupInstance(int index) { TheBackup() = {GetInstance(index), index}; }

void Vorn::RestoreInstance(int index) {
  Backup& backup = TheBackup();
  // The saved state goes in at the piece's present index before the move; after it, that index
  // could belong to another piece.
  GetInstance(index) = backup.piece;
  if (backup.index >= 0) MoveInstance(index, backup.index);
}

// An index of -1 marks the backup as empty; the stored piece stays until the next BackupInstance
// overwrites it.
void Vorn::ClearBackup() { TheBackup().index = -1; }

int Vorn::BackupIndex() { return TheBackup().index; }
