/*
 * Turns the textures of the inventory file into assets, materials and shelves, and then loads two
 * lists of pre-made profiles. Loading advances only when somebody polls: Poll queues the file,
 * builds the tables once it has arrived and then starts the profile reads, which need those tables
 * to find their pieces. Lookups poll too, and give null until the tables are built. The manager
 * owns all it makes; pieces and shelves borrow plain pointers to it.
 */
#include "vorn/profile/avatar/VornAssetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/ImageDesc.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

constexpr char kInventoryFolder[] = "MetaGame/persona/";
constexpr char kInventoryFile[] = "vorn_maker_inventory_assets.rnd";
constexpr char kInventoryZone[] = "rndglobal";
constexpr char kPrototypeMaterial[] = "vorn_maker_prototype_material";
constexpr char kPrototypeMesh[] = "vorn_maker_prototype_mesh";
constexpr char kSpectrum[] = "spectrum.bmp";
constexpr char kInstanceMesh[] = "VORN_ASSET_INSTANCE_MESH";
constexpr char kPrefabs1[] = "metagame/persona/pre_fab_personas/pers_DZ2.dat";
constexpr char kPrefabs2[] = "metagame/persona/pre_fab_personas/teamvorn_pers_DZ2.dat";
constexpr char kBlocking[] = "VornAssetManager::GetPrefabVornVector() - blocking. Shouldn't be doing this.\n";
/// The textures of the file that are no inventory pieces.
constexpr const char* kNoAssets[] = {kSpectrum,
                                     "persona_texburn_prototype_texture.tex",
                                     "vorn_frame.bmp",
                                     "persona_texburn_texture_1.tex",
                                     "persona_texburn_texture_2.tex",
                                     "persona_texburn_texture_3.tex",
                                     "persona_texburn_texture_4.tex"};
/// Category and shelf by the letter of a texture's name.
struct CategoryLetter {
  char letter;
  int category;
  int shelf;
};
// Category 0 is not listed: it is what a name without a known letter gets, and it has no shelf.
// Several categories may share a shelf, as 3, 8, 9, 10 and 11 share shelf 3.
constexpr CategoryLetter kCategoryLetters[] = {{'B', 1, 1}, {'H', 2, 0},  {'D', 3, 3}, {'E', 4, 2},
                                               {'N', 5, 2}, {'M', 6, 2},  {'L', 7, 4}, {'R', 8, 3},
                                               {'A', 9, 3}, {'C', 10, 3}, {'S', 11, 3}};
/// The three marker letters stand before the name's four-character extension.
constexpr int kExtension = 4;
constexpr int kMarkers = 3;
/// The least a profile takes: version, campaign, appearance and birthday.
constexpr int kMinProfileBytes = 4 * 6;

// The single instance; null before Create and after Destroy, which callers of Instance test for.
std::unique_ptr<VornAssetManager> gManager;

// Changes only the letters a to z, whatever the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Pre-made profiles

VornLoader::~VornLoader() {
  // A read still under way would report to this object after it is gone. An id of 0 or more means
  // that one is pending.
  if (mReadId >= 0) AsyncCancel(mReadId);
}

void VornLoader::Start() {
  mStarted = true;
  // The profiles outlive the zones of the menus.
  ZoneScope heap(kNoZone);
  // No buffer is supplied here; OnComplete is handed one and frees it.
  mReadId = AsyncRead(mPath.c_str(), nullptr, 0, this);
}

void VornLoader::OnComplete(int, int, void* buffer, int size, AsyncStatus status) {
  mReadId = -1;
  // A list that cannot be read counts as loaded and stays empty, so that nobody waits for it for ever.
  mLoaded = true;
  // Owns the buffer from here, so that the early return frees it as well.
  const std::unique_ptr<void, ZoneDeleter> owned(buffer);
  if (status != AsyncStatus::Ok || !buffer) return;
  IOBMemStream in(buffer, size);
  in.Seek(0);
  // Profiles are gathered here first, so that a damaged last record can be dropped before anything
  // reaches the target list.
  PersonaList read;
  const int count = in.ReadCount(kMinProfileBytes);
  for (int i = 0; i < count && !in.Fail(); ++i) {
    std::unique_ptr<MetPersonaData>& persona = read.emplace_back(std::make_unique<MetPersonaData>());
    persona->Load(in);
    persona->isPrefab = 1;
    persona->campaign.BuildLevelList();
  }
  if (in.Fail()) {
    // The records read whole stand; the one that the damage cut is no profile.
    ConsolePrintf("The pre-made profiles %s are damaged\n", mPath.c_str());
    // The loop stops right after the record that failed, so only the last entry can be the cut
    // one. When the count itself was bad, the list is empty.
    if (!read.empty()) read.pop_back();
  }
  for (std::unique_ptr<MetPersonaData>& persona : read) mTarget.push_back(std::move(persona));
}

// Advances the manager, not this loader; IsLoaded is what moves the profile read along.
bool VornLoader::Poll() {
  VornAssetManager* assets = VornAssetManager::Instance();
  return assets && assets->Poll();
}

// Runs the file services before it answers, so a caller that repeats this call lets the read
// finish.
bool VornLoader::IsLoaded() {
  RndAsyncLoader::Poll();
  AsyncService();
  return mLoaded;
}

// The manager

VornAssetManager* VornAssetManager::Create() {
  // A second call replaces the manager without deleting the first: what the first made may still be in use.
  static_cast<void>(gManager.release());
  gManager = std::make_unique<VornAssetManager>();
  return gManager.get();
}

// reset clears the pointer before it deletes, so Instance already gives null while the destructor
// runs.
void VornAssetManager::Destroy() { gManager.reset(); }

VornAssetManager* VornAssetManager::Instance() { return gManager.get(); }

// Only ties each loader to its list and path; no reading starts until the inventory is built.
VornAssetManager::VornAssetManager()
    : mLoader1(std::make_unique<VornLoader>(mPrefabs1, kPrefabs1)),
      mLoader2(std::make_unique<VornLoader>(mPrefabs2, kPrefabs2)) {}

// Users go before what they use. The name burner lets go of the camera and view, the loaders
// cancel reads that would fill the lists, and the shelves drop their asset pointers before the
// assets go. The inventory goes last, since the materials refer to its textures.
VornAssetManager::~VornAssetManager() {
  ResetNameBurner();
  mLoader1.reset();
  mLoader2.reset();
  for (VornAssetInstanceGroup& shelf : mShelves) shelf.Clear();
  mInstanceMesh.reset();
  mMaterials.clear();
  mAssets.clear();
  mTable.clear();
  mLoaded = false;
  mInventory.reset();
}

void VornAssetManager::StartInventoryLoad() {
  // Poll comes here on each call until the load is done; the file is queued only the first time.
  if (mInventory) return;
  mInventory = std::make_unique<RndAsyncLoader>(kInventoryFolder, kInventoryFile, ZoneFind(kInventoryZone));
  mInventory->Queue();
}

bool VornAssetManager::Poll() {
  if (mLoaded) return true;
  StartInventoryLoad();
  RndAsyncLoader::Poll();
  mInventory->StopIfFailed();
  float progress = 0;
  if (!mInventory->GetProgress(progress)) return false;
  Build();
  // Set before the profile reads start: each piece of a profile is looked up through Poll, which
  // must then return at once and not build again.
  mLoaded = true;
  StartPrefabLoads();
  return true;
}

void VornAssetManager::WaitLoaded() {
  while (!Poll()) RndAsyncLoader::Poll();
}

bool VornAssetManager::IsLoaded() { return Poll() && Poll(); }

// Makes one asset for each texture that is not on the skip list, in the inventory's order. Ids are
// positions in that order and the message form sends them, so another order or skip list would
// change which piece a sent id means.
void VornAssetManager::Build() {
  mPrototypeMaterial = Rnd::Manager::Find<Rnd::Mat>(kPrototypeMaterial);
  mPrototypeMesh = Rnd::Manager::Find<Rnd::Mesh>(kPrototypeMesh);
  for (Rnd::Tex* texture : mInventory->Textures()) {
    const ZuStr& name = texture->Name();
    if (std::ranges::any_of(kNoAssets, [&](const char* skipped) { return name == skipped; })) continue;
    AddAsset(texture);
  }
}

std::unique_ptr<VornAsset> VornAssetManager::CreateAsset(Rnd::Tex* texture) {
  const ZuStr& name = texture->Name();
  std::unique_ptr<Rnd::Mat> material = Rnd::Create<Rnd::Mat>(name + ZuStr(".mat"));
  if (mPrototypeMaterial) material->Copy(mPrototypeMaterial, 0);
  // Without a prototype, or with one that has no stages, stage 0 would not exist for the next
  // line.
  if (material->Stages().empty()) material->AddStage();
  material->GetStage(0).SetTex(texture);
  material->SyncStages();

  auto asset = std::make_unique<VornAsset>();
  asset->name = name;
  asset->material = material.get();
  asset->width = texture->GetWidth();
  asset->height = texture->GetHeight();
  // Takes the three letters before the extension: "hat_HCR.bmp" gives "HCR", so category 2, colour
  // allowed and random allowed. A name shorter than seven characters keeps category 0 and neither
  // flag.
  if (name.Length() >= kExtension + kMarkers) {
    const std::string_view markers = name.View().substr(name.Length() - kExtension - kMarkers, kMarkers);
    for (const CategoryLetter& letter : kCategoryLetters)
      if (Upper(markers[0]) == letter.letter) asset->category = letter.category;
    asset->colour = Upper(markers[1]) == 'C';
    asset->random = Upper(markers[2]) == 'R';
  }
  // The manager keeps the material; the asset's plain pointer stays valid because moving the owner
  // does not move the object.
  mMaterials.push_back(std::move(material));
  return asset;
}

void VornAssetManager::AddAsset(Rnd::Tex* texture) {
  // For a repeated name the first texture stands. Leaving before an id is given keeps the ids
  // without gaps.
  if (mAssets.contains(texture->Name())) return;
  std::unique_ptr<VornAsset> asset = CreateAsset(texture);
  // The size before the push is the new index, so the third asset gets id 2 and GetAssetById can
  // index directly.
  asset->id = static_cast<int>(mTable.size());
  mTable.push_back(asset.get());
  mCategories[asset->category].push_back(asset.get());
  if (const int shelf = ShelfOf(asset->category); shelf != kNoShelf) {
    VornAssetInstance piece;
    piece.SetAsset(asset.get());
    // Added at the front, so a shelf lists its pieces in the reverse of the file's order.
    mShelves[shelf].AddInstance(piece, false);
  }
  // The owner moves into the map last; the pointers stored above still point to the same asset.
  mAssets.emplace(asset->name, std::move(asset));
}

// Any id outside the table gives null, negative ones included, so ids from a stream can be passed
// as they are.
const VornAsset* VornAssetManager::GetAssetById(int id) {
  Poll();
  return id >= 0 && id < AssetCount() ? mTable[id] : nullptr;
}

const VornAsset* VornAssetManager::GetAssetByName(const ZuStr& name) {
  Poll();
  const auto found = mAssets.find(name);
  return found == mAssets.end() ? nullptr : found->second.get();
}

// An out-of-range category is pulled to the nearest list: -1 gives that of category 0.
const std::vector<VornAsset*>& VornAssetManager::GetCategoryList(int category) const {
  return mCategories.at(std::clamp(category, 0, kCategories - 1));
}

int VornAssetManager::ShelfOf(int category) {
  for (const CategoryLetter& letter : kCategoryLetters)
    if (letter.category == category) return letter.shelf;
  return kNoShelf;
}

std::pair<int, int> VornAssetManager::PixelOf(const Rnd::Tex& texture, float u, float v) {
  // Any peer can send 1.0, and a stored float may be anything.
  const auto place = [](float at, int size) {
    if (!std::isfinite(at) || size <= 0) return 0;
    // With 256 pixels, 0.5 gives 128, while 1.0 gives 256 and is pulled back to 255; negative
    // values give 0. The product is taken in double so that a huge float stays finite, and clamped
    // before the conversion to int, which would be undefined out of range.
    return static_cast<int>(std::clamp(std::trunc(static_cast<double>(at) * size), 0.0, size - 1.0));
  };
  return {place(u, texture.GetWidth()), place(v, texture.GetHeight())};
}

Vector4 VornAssetManager::SampleSpectrum(float u, float v) {
  // Looked up on first use and kept; while it is not found, each call searches again.
  if (!mSpectrum) mSpectrum = Rnd::Tex::Find(kSpectrum);
  // Without the picture, or with one of no colour pixels, the pieces keep their own colours.
  if (!mSpectrum) return {1, 1, 1, 1};
  ACanvas* canvas = mSpectrum->LockImage(0, Rnd::Tex::Lock::Read);
  if (!canvas) return {1, 1, 1, 1};
  const ImageDesc& image = canvas->Desc();
  Vector4 colour{1, 1, 1, 1};
  const int bytes = ImageDesc::BytesPerPixel(image.format);
  const auto [x, y] = PixelOf(*mSpectrum, u, v);
  // The pixel was placed by the texture's size, so it is checked against the locked image's own
  // size before the read.
  if (bytes >= 3 && x < image.width && y < image.height) {
    uint8_t pixel[3];
    std::copy_n(image.Row(y) + x * bytes, 3, pixel);
    // Brings blue-first pixels into red, green, blue order for the division below.
    if (!imagesRedFirst) SwapRedBlue24(pixel, 1);
    colour = {static_cast<float>(pixel[0] / 255.0), static_cast<float>(pixel[1] / 255.0),
              static_cast<float>(pixel[2] / 255.0), 1.0f};
  }
  mSpectrum->UnlockImage();
  return colour;
}

// The counterpart of SampleSpectrum: writes one pixel at the place that the same coordinates would
// read.
void VornAssetManager::PaintSpectrum(Rnd::Tex* texture, const Vector4& colour, float u, float v) {
  if (!texture) return;
  ACanvas* canvas = texture->LockImage(0, Rnd::Tex::Lock::Read);
  if (!canvas) return;
  const ImageDesc& image = canvas->Desc();
  const int bytes = ImageDesc::BytesPerPixel(image.format);
  const auto [x, y] = PixelOf(*texture, u, v);
  if (bytes >= 3 && x < image.width && y < image.height) {
    // Drops the fraction, so 0.5 is stored as 127; values outside 0..1 are clamped first.
    const auto channel = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255); };
    uint8_t pixel[3] = {channel(colour.x), channel(colour.y), channel(colour.z)};
    if (!imagesRedFirst) SwapRedBlue24(pixel, 1);
    std::copy_n(pixel, 3, image.Row(y) + x * bytes);
  }
  texture->UnlockImage();
}

std::unique_ptr<Rnd::Mesh> VornAssetManager::CreateInstanceMesh(const ZuStr& name) {
  Poll();
  std::unique_ptr<Rnd::Mesh> mesh = Rnd::Create<Rnd::Mesh>(name);
  // Without a prototype the mesh stays as newly created; only its name and vertex colours are set.
  if (mPrototypeMesh) mesh->Copy(mPrototypeMesh, 0);
  // The middle of the spectrum, which is also where a new piece's u and v start.
  mesh->SetVertColors(GetColour(0.5f, 0.5f));
  return mesh;
}

// Made on first request and then shared. The manager owns it, so the pointer is good only until
// the manager is destroyed.
Rnd::Mesh* VornAssetManager::InstanceMesh() {
  if (!mInstanceMesh) mInstanceMesh = CreateInstanceMesh(kInstanceMesh);
  return mInstanceMesh.get();
}

// The counter rises with each call, so names do not repeat within one manager. The longest int
// needs 24 bytes with the terminator, which fits the buffer.
ZuStr VornAssetManager::GenerateName() {
  char name[32];
  std::snprintf(name, sizeof name, "autogen_obj_%i", mGeneratedNames++);
  return name;
}

void VornAssetManager::StartPrefabLoads() {
  mLoader1->Start();
  mLoader2->Start();
}

bool VornAssetManager::IsPrefabLoaded() {
  // Both loaders are asked before the answers are joined, so a first list still loading does not
  // keep the second from being polled.
  const bool first = mLoader1->IsLoaded();
  const bool second = mLoader2->IsLoaded();
  return first && second;
}

void VornAssetManager::WaitForPrefabs() {
  // The profile reads start only once the inventory is built; without this wait the loop below
  // would wait for reads that nobody had started.
  WaitLoaded();
  if (!mLoaded) return;
  while (true) {
    const bool first = mLoader1->IsLoaded();
    const bool second = mLoader2->IsLoaded();
    // A list that failed to load also reports itself loaded, so a missing file ends the wait with
    // an empty list.
    if (first && second) return;
    ConsolePrint(kBlocking);
  }
}

// Blocks until both lists are in. The choice is made on each call, so it follows the setting;
// without settings the first list is given. The manager keeps ownership of the list.
const PersonaList& VornAssetManager::GetPrefabVornVector() {
  WaitForPrefabs();
  const GlobalSettings* settings = GlobalSettings::Get();
  return settings && settings->teamVornsEnabled ? mPrefabs2 : mPrefabs1;
}

// Gives the second list whatever the setting says, and blocks in the same way.
const PersonaList& VornAssetManager::GetFullPrefabVornVector() {
  WaitForPrefabs();
  return mPrefabs2;
}
