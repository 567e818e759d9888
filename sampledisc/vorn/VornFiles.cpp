#include "sampledisc/vorn/VornFiles.h"

#include "sampledisc/Sources.h"
#include "vorn/platform/file/Gzip.h"

namespace sampledisc {

void VornFiles::Add(std::string_view path, Bytes contents) {
  ArchiveFor(path).Add(path, IsGzipName(path) ? GzipPack(contents) : std::move(contents));
}

void VornFiles::Replace(std::string_view path, Bytes contents) {
  ArchiveFor(path).Replace(path, IsGzipName(path) ? GzipPack(contents) : std::move(contents));
}

void VornFiles::AddSources(std::string_view folder) {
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
  for (ArkWriter* archive : {&mLoading, &mLevels, &mArenas})
    if (archive->Covers(path)) return *archive;
  return mRoot;
}

}  // namespace sampledisc
