#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/platform/file/Async.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/VornAppearance.h"

class RndAsyncLoader;
namespace Rnd {
class Mat;
class Mesh;
class Tex;
}  // namespace Rnd

/// Reads one list of pre-made profiles from the disc. A file that cannot be read gives an empty list, so that nobody
/// waits for it for ever.
class VornLoader : public AsyncCallback {
 public:
  VornLoader(PersonaList& target, ZuStr path) : mTarget(target), mPath(std::move(path)) {}
  /// A read still in flight is forgotten, and never completes into the deleted loader.
  ~VornLoader() override;

  void Start();
  void OnComplete(int id, int fd, void* buffer, int size, AsyncStatus status) override;
  /// Services the disc once, then tells.
  bool IsLoaded();
  /// Advances the asset manager's inventory load; true once the inventory is in.
  static bool Poll();
  bool GetLoadedFlag() const { return mLoaded; }

 private:
  PersonaList& mTarget;
  ZuStr mPath;
  int mReadId = -1;
  bool mLoaded = false;
  bool mStarted = false;
};

/// The one owner of the avatar maker's inventory and of the pre-made profiles.
///
/// It loads the inventory render file in the background, makes an asset with its own material of every inventory
/// texture, sorts them into twelve categories and five shelves, and then reads the two pre-made profile lists. Asset
/// ids follow the file's order, so every console that loads the same file agrees on them. Main thread only.
class VornAssetManager {
 public:
  static constexpr int kCategories = 12;
  static constexpr int kShelves = 5;
  static constexpr int kNoShelf = -1;

  /// A second call replaces the first manager and leaves it alive.
  static VornAssetManager* Create();
  static void Destroy();
  static VornAssetManager* Instance();

  VornAssetManager();
  VornAssetManager(const VornAssetManager&) = delete;
  VornAssetManager& operator=(const VornAssetManager&) = delete;
  virtual ~VornAssetManager();

  void StartInventoryLoad();
  /// Advances the inventory load; true once the inventory is in. Cheap once loaded. A damaged inventory file stops
  /// the program.
  bool Poll();
  /// Polls until the inventory is in, servicing the render-file loader. Blocks the main thread.
  void WaitLoaded();
  bool IsLoaded();

  /// None for an id outside the table, such as one that a peer sent.
  const VornAsset* GetAssetById(int id);
  const VornAsset* GetAssetByName(const ZuStr& name);
  int AssetCount() const { return static_cast<int>(mTable.size()); }
  const std::vector<VornAsset*>& GetCategoryList(int category) const;
  /// `kNoShelf` for category 0 and anything outside 1 to 11.
  static int ShelfOf(int category);
  VornAssetInstanceGroup& GetShelf(int shelf) { return mShelves.at(shelf); }

  /// The spectrum picture's colour at (u, v), clamped to the picture; white without one.
  Vector4 GetColour(float u, float v) { return SampleSpectrum(u, v); }
  Vector4 SampleSpectrum(float u, float v);
  /// Writes the colour into the texture's pixel at (u, v): what `SampleSpectrum` reads back.
  void PaintSpectrum(Rnd::Tex* texture, const Vector4& colour, float u, float v);
  /// A new mesh of that name, a copy of the prototype mesh, every vertex in the colour of the spectrum's middle.
  std::unique_ptr<Rnd::Mesh> CreateInstanceMesh(const ZuStr& name);
  /// The mesh that draws every piece, "VORN_ASSET_INSTANCE_MESH", made on first use and kept with the manager.
  Rnd::Mesh* InstanceMesh();
  ZuStr GenerateName();

  bool IsPrefabLoaded();
  /// Block until the inventory and both lists are in; the second list when team avatars are on.
  const PersonaList& GetPrefabVornVector();
  const PersonaList& GetFullPrefabVornVector();

 private:
  void Build();
  /// An asset of an inventory texture, with a material of its own and the category and flags its name gives; no id.
  std::unique_ptr<VornAsset> CreateAsset(Rnd::Tex* texture);
  /// Gives the texture's asset the next id and puts it into the table, its category and the front of its shelf.
  void AddAsset(Rnd::Tex* texture);
  void StartPrefabLoads();
  void WaitForPrefabs();
  /// The pixel at (u, v) of the spectrum picture, clamped to it.
  static std::pair<int, int> PixelOf(const Rnd::Tex& texture, float u, float v);

  bool mLoaded = false;
  PersonaList mPrefabs1;
  PersonaList mPrefabs2;
  std::unique_ptr<VornLoader> mLoader1;
  std::unique_ptr<VornLoader> mLoader2;
  std::unique_ptr<RndAsyncLoader> mInventory;
  std::map<ZuStr, std::unique_ptr<VornAsset>> mAssets;
  std::vector<VornAsset*> mTable;
  std::vector<std::unique_ptr<Rnd::Mat>> mMaterials;
  std::unique_ptr<Rnd::Mesh> mInstanceMesh;
  Rnd::Mat* mPrototypeMaterial = nullptr;
  Rnd::Mesh* mPrototypeMesh = nullptr;
  Rnd::Tex* mSpectrum = nullptr;
  std::array<std::vector<VornAsset*>, kCategories> mCategories;
  std::array<VornAssetInstanceGroup, kShelves> mShelves;
  int mGeneratedNames = 0;
};

inline VornAssetManager* TheVornAssetManager() { return VornAssetManager::Instance(); }

/// Whether the inventory is in; the maker's screens are not ready before.
inline bool VornAssetsLoaded() {
  VornAssetManager* assets = TheVornAssetManager();
  return assets && assets->Poll();
}
