// How render objects name image files.

#include <algorithm>
#include <ranges>

#include "host/kernel/Device.h"
#include "vorn/render/objects/material/Tex.h"

namespace Rnd {
namespace {

using Components = std::vector<std::string_view>;

/// The folder that relative image names are read from: that of the file being loaded.
struct MipFolder {
  ZuStr path;
};

ZuStr& MipPath() { return host::Device<MipFolder>().path; }

// The components are views into `path`, whose text must outlive them. Leading, doubled and
// trailing separators leave no component.
Components Split(std::string_view path) {
  Components components;
  while (!path.empty()) {
    const std::string_view component = path.substr(0, path.find_first_of("/\\"));
    if (!component.empty()) components.push_back(component);
    // The last component may have no separator behind it, and removing more than is left would be
    // undefined.
    path.remove_prefix(std::min(component.size() + 1, path.size()));
  }
  return components;
}

ZuStr Join(const Components& components) {
  std::string path;
  for (const std::string_view component : components) path.append(path.empty() ? "" : "/").append(component);
  return path;
}

}  // namespace

void Tex::SetMipPath(const ZuStr& folder) { AssignFile(MipPath(), folder); }

const ZuStr& Tex::GetMipPath() { return MipPath(); }

void Tex::NormalizePath(ZuStr& path) {
  // A named copy, because the components point into it until `Join` has built the result.
  // "/Tex/./Sub/../Gem.BMP" becomes "tex/gem.bmp", and a ".." with nothing before it simply
  // vanishes.
  const ZuStr lower = path.Lower();
  Components kept;
  for (const std::string_view component : Split(lower)) {
    if (!component.starts_with('.')) {
      kept.push_back(component);
    } else if (component.starts_with("..") && !kept.empty()) {
      kept.pop_back();
    }
  }
  path = Join(kept);
}

// An empty name counts as absolute, so `SetImage` stores it as no file and not as the mip folder.
bool Tex::IsAbsolutePath(const ZuStr& name) {
  return name.Empty() || name[0] == '/' || name[0] == '\\' || name[1] == ':';
}

ZuStr Tex::RelativePath(const ZuStr& path) {
  if (path.Empty()) return path;
  const Components folder = Split(MipPath()), file = Split(path);
  // Past the common start, each folder component left over costs one "..". From "textures/a", the
  // file "textures/b/gem.bmp" becomes "../b/gem.bmp", which `ResolveFile` turns back.
  const auto [folderRest, fileRest] = std::ranges::mismatch(folder, file);
  Components relative(folder.end() - folderRest, "..");
  relative.insert(relative.end(), fileRest, file.end());
  return Join(relative);
}

void Tex::ResolveFile(ZuStr& file, const ZuStr& name) {
  // An empty name stays empty, as the folder alone would look like a file.
  AssignFile(file, name.Empty() ? name : MipPath() + '/' + name);
}

void Tex::AssignFile(ZuStr& file, const ZuStr& name) { NormalizePath(file = name); }

void Tex::SavePath(const ZuStr& file, Stream& stream) { stream << RelativePath(file); }

void Tex::LoadPath(ZuStr& file, Stream& stream) { ResolveFile(file, ReadValue<ZuStr>(stream)); }

void Tex::PrintPath(const ZuStr& file, Debug& out) { out << "\"" << file << "\""; }

}  // namespace Rnd
