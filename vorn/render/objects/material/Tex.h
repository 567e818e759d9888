#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorn/render/core/Ref.h"
#include "vorn/render/image/ImageDesc.h"

class ACanvas;

namespace Rnd {

/// A texture. Its record names a source image; the pixels of each mip level come from a generated file, read in the
/// background and collected by `PollMipReads`. A texture without a file has one blank level.
///
/// Levels are allocated in the zone that is current when they are requested, and last no longer than it.
class Tex : public Object {
 public:
  static constexpr char kClassName[] = "Tex";
  static Tex* Find(const ZuStr& name) { return Manager::Find<Tex>(name); }

  static constexpr int kTransparentWhite = 0x01;
  static constexpr int kTransparentBlack = 0x02;
  static constexpr int kMipMaps = 0x04;
  static constexpr int kGreyscaleAlpha = 0x10;  ///< The palette's alpha is its red.
  static constexpr int kGreyscaleWhite = 0x20;  ///< The same, and its colours become white.
  static constexpr int kCubeMap = 0x40;         ///< A level holds six faces, three across and two down.

  static constexpr int kDefaultMipMapK = -128;

  enum class Lock {
    Plain = 0,
    Read = 1,
    ReadBack = 2,  ///< Fetches what has been drawn into the texture first.
  };

  explicit Tex(const ZuStr& name);
  ~Tex() override;

  ZuStr ClassName() const override { return kClassName; }
  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;
  void Replace(Object*, Object*) override {}

  /// Describes another image and cancels pending reads; `Reload` then brings it in. An empty name means no file.
  void SetImage(int width, int height, int bpp, const ZuStr& name, int mipMapK, int flags);
  virtual void Reload();
  void LoadMips();
  virtual void FreeMips();
  void CancelMipReads();

  /// Collects the levels that have arrived. True when none is pending, and also when one has just failed.
  bool PollMipReads();
  void WaitMips();
  bool Loaded() const { return mPendingReads.empty(); }
  /// The level file that lies on the disc but could not be read or decoded since the reads last began, or empty.
  const ZuStr& FailedLevelPath() const { return mFailedLevelPath; }

  /// Only the back end's textures give access to pixels.
  virtual ACanvas* LockImage(int /*level*/, Lock = Lock::Plain) { return nullptr; }
  virtual void UnlockImage() {}
  virtual void SetPalette(const APalette*) {}
  virtual void SetPinned(bool) {}
  /// The size of level 0 and the bytes of all levels with their palettes. False when no level can be locked.
  bool GetInfo(int& width, int& height, int& bpp, int& bytes);

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetBpp() const { return mBpp; }
  /// The bias of the choice of mip level, in sixteenths.
  int GetMipMapK() const { return mMipMapK; }
  int GetFlags() const { return mFlags; }
  ZuStr GetFile() const { return RelativePath(mFile); }
  int NumMips() const { return static_cast<int>(mMips.size()); }
  /// Null for a level that is pending, has failed or does not exist.
  ImageDesc* Mip(int level);
  /// Whether the palette of level 0 has an entry that is not opaque.
  bool HasAlpha();

  /// The folder against which the names of image files are resolved: that of the render file being read.
  static void SetMipPath(const ZuStr& folder);
  static const ZuStr& GetMipPath();
  /// Lower case, slashes, and no ".", ".." or empty component.
  static void NormalizePath(ZuStr& path);
  static bool IsAbsolutePath(const ZuStr& name);
  /// From the mip folder to a normalised path, and back.
  static ZuStr RelativePath(const ZuStr& path);
  static void ResolveFile(ZuStr& file, const ZuStr& name);
  static void AssignFile(ZuStr& file, const ZuStr& name);
  static void SavePath(const ZuStr& file, Stream& stream);
  static void LoadPath(ZuStr& file, Stream& stream);
  static void PrintPath(const ZuStr& file, Debug& out);

  static void GreyToAlpha(ImageDesc& image, bool white);
  /// Finds the colour key that the flags ask for, and turns the image's key into alpha.
  static void ApplyTransparency(ImageDesc& image, int flags);
  /// -1 when `n` is no power of two, 0 for 1, and otherwise 1.
  static int PowerOfTwo(int n);

 protected:
  /// Prepares a level that has just arrived.
  virtual void OnMipRead(int level);
  /// Called once the last level is in.
  virtual void RestoreSurfaces();

  const ZuStr& FullPath() const { return mFile; }

 private:
  struct MipRead {
    int level;
    int id;
  };

  void StartMipReads();
  void MakeBlankLevel();
  bool AdoptLevel(int level, void* block, int size);
  void CheckLevelSize(int level, const ImageDesc& image) const;

  int mWidth = 0;
  int mHeight = 0;
  int mBpp = 0;
  int mFlags = 0;
  int mMipMapK = kDefaultMipMapK;
  ZuStr mFile;
  std::vector<MipRead> mPendingReads;
  ZuStr mFailedLevelPath;
  std::vector<std::optional<ImageDesc>> mMips;
};

}  // namespace Rnd
