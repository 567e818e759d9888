#include "sampledisc/vorn/VornFiles.h"

#include "sampledisc/Sources.h"
#include "vorn/platform/file/Gzip.h"

namespace sampledisc {

void VornFiles::Add(std::string_view path, Bytes contents) {
  ArchiveFor(path).Add(path, IsGzipName(path) ? GzipPack(contents) : std::move(contents));
}

void VornFiles::AddSources(std::string_view folder) {
  for (const std::string& path : ListSources(folder)) Add(path, ReadSource(std::string(folder) + "/" + path));
}

void VornFiles::WriteTo(DiscBuilder& disc) const {
  disc.Add("vorn/ark/loading.ark", mLoading.Build());
  disc.Add("vorn/ark/root.ark", mRoot.Build());
  disc.Add("vorn/ark/levels.ark", mLevels.Build());
  disc.Add("vorn/ark/arenas.ark", mArenas.Build());
}

ArkWriter& VornFiles::ArchiveFor(std::string_view path) {
  for (ArkWriter* archive : {&mLoading, &mLevels, &mArenas})
    if (archive->Covers(path)) return *archive;
  return mRoot;
}

}  // namespace sampledisc
