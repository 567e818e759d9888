/*
 * Builds one mesh for each level of detail and links it to the next. All levels take their
 * vertices and transform from the first, so colour and visibility are handled through that one.
 * Drawing and the look need at least one level.
 */
#include "vorn/render/objects/tunnel/LodGroup.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {

LodGroup::LodGroup(const ZuStr& baseName, int levels, bool internal) {
  for (int level = 0; level < levels; ++level) {
    Mesh& mesh =
        *mLevels.emplace_back(Create<Mesh>(FormatZuStr(internal ? "[%s.%d]" : "%s.%d", baseName.c_str(), level)));
    mesh.SetInternal(internal);
    mesh.SetZMode(Mesh::ZMode::ZReadWrite, Mesh::ZFunc::Less);
    mesh.SetVertsOwner(&First());
    mesh.SetTransOwner(&First());
    if (level > 0) mLevels[level - 1]->SetNext(&mesh, 0);
  }
}

LodGroup::~LodGroup() {
  // The owner of the vertices goes last, or each level would take a copy of them.
  while (!mLevels.empty()) mLevels.pop_back();
}

void LodGroup::ShareFaces(const LodGroup& source) {
  // `source` needs at least as many levels as this group.
  for (int level = 0; level < NumLevels(); ++level) {
    mLevels[level]->SetFacesOwner(source[level].FacesOwner());
    mLevels[level]->FacesChanged();
  }
}

void LodGroup::SetDistances(const std::vector<float>& distances) {
  for (size_t level = 0; level < std::min(distances.size(), mLevels.size()); ++level) {
    mLevels[level]->SetNext(mLevels[level]->Next(), distances[level]);
  }
}

LodGroup::Look LodGroup::GetLook() const { return {First().GetMat(), First().Verts().front().c}; }

void LodGroup::SetLook(const Look& look) {
  First().SetMatChain(look.mat);
  First().SetVertColors(look.color);
}

void LodGroup::Draw(float distance) const {
  if (!First().Showing()) return;
  // The search leaves out the last level, which is drawn when no earlier one reaches. If the first
  // two of three levels have a MinScreen of 10 and 50, a distance of 30 draws the second and 80
  // the third.
  const auto reaches = [&](const auto& mesh) { return mesh->MinScreen() >= distance; };
  (*std::find_if(mLevels.begin(), mLevels.end() - 1, reaches))->Draw();
}

}  // namespace Rnd
