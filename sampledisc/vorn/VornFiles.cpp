/*
 * Distributes files over four archives by their paths and writes these to a disc. Adding,
 * replacing and reading all choose the archive through ArchiveFor, so a file is sought where it
 * was put. Add and Replace pack ".gz" files, while ReplaceStored passes its bytes on untouched.
 */
#include "sampledisc/vorn/VornFiles.h"

#include <stdexcept>
#include <utility>

#include "sampledisc/Sources.h"
#include "vorn/platform/file/ArkFormat.h"
#include "vorn/platform/file/Gzip.h"

namespace sampledisc {

void VornFiles::Add(std::string_view path, Bytes contents) {
  ArchiveFor(path).Add(path, IsGzipName(path) ? GzipPack(contents) : std::move(contents));
}

void VornFiles::Replace(std::string_view path, Bytes contents) {
  ArchiveFor(path).Replace(path, IsGzipName(path) ? GzipPack(contents) : std::move(contents));
}

const Bytes& VornFiles::Stored(std::string_view path) const {
  const auto& files = ArchiveFor(path).Files();
  const auto file = files.find(ArkFoldName(path));
  if (file == files.end()) throw std::runtime_error(std::string(path) + " is not in its archive");
  return file->second;
}

void VornFiles::ReplaceStored(std::string_view path, Bytes stored) {
  ArchiveFor(path).Replace(path, std::move(stored));
}

void VornFiles::AddSources(std::string_view folder) {
  // The folder is put in front only for reading; the archive knows the file by its relative path.
  for (const std::string& path : ListSources(folder)) Add(path, ReadSource(std::string(folder) + "/" + path));
}

void VornFiles::WriteTo(DiscBuilder& disc, bool again) const {
  const auto put = [&](std::string_view path, Bytes archive) {
    again ? disc.Replace(path, std::move(archive)) : disc.Add(path, std::move(archive));
  };
  put("vorn/ark/loading.ark", mLoading.Build());
  put("vorn/ark/root.ark", mRoot.Build());
  put("vorn/ark/levels.ark", mLevels.Build());
  put("vorn/ark/arenas.ark", mArenas.Build());
}

ArkWriter& VornFiles::ArchiveFor(std::string_view path) {
  // Shares the const lookup. Casting const away is sound because this overload runs only on a
  // VornFiles that is not const.
  return const_cast<ArkWriter&>(std::as_const(*this).ArchiveFor(path));
}

const ArkWriter& VornFiles::ArchiveFor(std::string_view path) const {
  // The root archive is not asked but takes what the others leave, such as "rec.bin".
  for (const ArkWriter* archive : {&mLoading, &mLevels, &mArenas})
    if (archive->Covers(path)) return *archive;
  return mRoot;
}

}  // namespace sampledisc
