/*
 * Decides on each update which numbered credit entries are visible by projecting their pictures
 * and texts through the camera. Build collects the entries by name and has to run before Update
 * can follow them, while Reset starts a showing by clearing the burnt marks and fetching the
 * personas. Update walks on from firstLive, burns a name when its entry is first seen on screen,
 * and stops at the first entry still to come. The entries must therefore be numbered in the order
 * in which they roll.
 */
#include "vorn/menu/framework/widgets/MetCredits.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace {

/// Which side of the screen a point lies on, upwards being the direction in which the credits roll.
enum Side { kBefore = 1, kOn = 2, kAfter = 4 };

/// A point on the camera's own plane has no depth to divide by and is mapped as it stands.
Side SideOf(const Rnd::Cam& camera, const Vector3& point) {
  // Dividing by depth gives -1 to 1 across the screen, which is then moved to 0 to 1. A quotient
  // of 1.5 becomes 1.25 and lies after the screen; exactly 0 or 1 still counts as on it.
  const Vector3 projected = point * camera.WorldProject();
  const float y = ((projected.z != 0 ? projected.y / projected.z : projected.y) + 1) * 0.5f;
  return y < 0 ? kBefore : y > 1 ? kAfter : kOn;
}

// NameOf returns a reference, so its answer for a number without a name must be an object that
// outlives the call.
const ZuStr kNoName;

}  // namespace

MetCredits::MetCredits(const ZuStr& picturePrefix, const ZuStr& textPrefix, Rnd::Cam* camera, int firstNumber,
                       PrefabSource prefabs, NameBurner burner)
    : picturePrefix(picturePrefix),
      textPrefix(textPrefix),
      camera(camera),
      firstNumber(firstNumber),
      prefabSource(std::move(prefabs)),
      burner(std::move(burner)) {
  // The services fill in only what the caller left empty, and must do so before Reset, which calls
  // prefabSource.
  if (!prefabSource && MetServices().prefabPersonas) prefabSource = MetServices().prefabPersonas;
  // The parameter hides the member of the same name and has already been moved from, hence the
  // explicit this.
  if (!this->burner && MetServices().burnPersonaName) this->burner = MetServices().burnPersonaName;
  Reset();
}

const std::vector<int>& MetCredits::NamedEntries() {
  static const std::vector<int> numbers = [] {
    std::vector<int> list;
    // The ranges are inclusive and give 29 numbers, matched by position with the 29 names of
    // EntryNames: the seventh name belongs to entry 12, because 11 is left out. A change to one
    // list needs the same change in the other.
    for (const auto& [from, to] : {std::pair{5, 10}, {12, 19}, {23, 26}, {29, 31}, {34, 38}, {41, 43}}) {
      for (int n = from; n <= to; ++n) list.push_back(n);
    }
    return list;
  }();
  return numbers;
}

const std::vector<ZuStr>& MetCredits::EntryNames() {
  // The pre-made avatars that stand for the people of the credits, in the order of their entries.
  static const std::vector<ZuStr> names = {
      "Ada Quill",  "Bram Tesco",  "Cyra Moss",  "Dov Kettle", "Esme Rook",   "Fenn Hollow",
      "Gus Vayne",  "Hana Prill",  "Ivo Marsh",  "Juno Bask",  "Kit Farrow",  "Lio Penn",
      "Mira Quell", "Nico Brandt", "Oona Vale",  "Pim Archer", "Quin Sorrel", "Rhea Tamsin",
      "Sol Ferris", "Tova Lind",   "Ugo Brisk",  "Vera Croft", "Wren Oakes",  "Xan Delph",
      "Yara Finch", "Zed Marlow",  "Ash Kimble", "Bo Lantern", "Cleo Winter",
  };
  return names;
}

void MetCredits::Build() {
  pictures.clear();
  texts.clear();
  for (int number = firstNumber;; ++number) {
    Rnd::Mesh* picture = Rnd::Mesh::Find(MakeString("%s%3.3i", picturePrefix.c_str(), number));
    Rnd::Text* text = Rnd::Text::Find(MakeString("%s%3.3i", textPrefix.c_str(), number));
    // An entry with just one of the two parts is kept with a null for the other, so that pictures
    // and texts stay aligned by index.
    if (!picture && !text) break;
    pictures.push_back(picture);
    texts.push_back(text);
  }
  // Names are kept by entry number in lists as long as the entries counted, so a name whose number lies at or
  // beyond the count has no place.
  names.assign(pictures.size(), ZuStr());
  nameDone.assign(pictures.size(), false);
  const std::vector<int>& numbers = NamedEntries();
  const std::vector<ZuStr>& entryNames = EntryNames();
  for (size_t i = 0; i < numbers.size() && i < entryNames.size(); ++i) {
    if (numbers[i] < Count()) names[numbers[i]] = entryNames[i];
  }
  HideAll();
}

void MetCredits::Reset() {
  nameSlot = 0;
  firstLive = firstNumber;
  // The persona pointers are kept until the next Reset, so the source must keep the personas alive
  // that long.
  prefabs = prefabSource ? prefabSource() : std::vector<MetPersonaData*>{};
  std::fill(nameDone.begin(), nameDone.end(), false);
}

void MetCredits::HideAll() {
  for (Rnd::Mesh* picture : pictures) {
    if (picture) picture->SetShowing(false);
  }
  for (Rnd::Text* text : texts) {
    if (text) text->SetShowing(false);
  }
}

const ZuStr& MetCredits::NameOf(int number) const {
  return number >= 0 && number < std::ssize(names) ? names[number] : kNoName;
}

Rnd::Mesh* MetCredits::Picture(int number) const {
  const int index = number - firstNumber;
  return index >= 0 && index < Count() ? pictures[index] : nullptr;
}

Rnd::Text* MetCredits::TextOf(int number) const {
  const int index = number - firstNumber;
  return index >= 0 && index < Count() ? texts[index] : nullptr;
}

MetCredits::Placement MetCredits::PlacePicture(const Rnd::Mesh* mesh) const {
  if (!mesh || mesh->Verts().empty() || !camera) return kNothing;
  int sides = 0;
  for (const Rnd::Mesh::Vert& vert : mesh->Verts()) sides |= SideOf(*camera, vert.p * mesh->WorldXfm());
  // The bits collect the sides of all vertices. A picture larger than the screen may have vertices
  // before and after it but none on it, giving 1 | 4 = 5, and still counts as on screen.
  if ((sides & kOn) || (sides & (kBefore | kAfter)) == (kBefore | kAfter)) return kOnScreen;
  return sides == kBefore ? kScrolledPast : kToCome;
}

MetCredits::Placement MetCredits::PlaceText(const Rnd::Text* text) const {
  if (!text || !camera) return kNothing;
  float top = 0, bottom = 0;
  text->VerticalExtent(top, bottom);
  const Vector3 pos = text->WorldXfm().pos;
  // The lower end must have left the screen before the text counts as past, and the upper end must
  // not yet have reached it for the text to be still to come.
  if (SideOf(*camera, pos + Vector3{0, 0, bottom}) == kBefore) return kScrolledPast;
  if (SideOf(*camera, pos + Vector3{0, 0, top}) == kAfter) return kToCome;
  return kOnScreen;
}

MetCredits::Placement MetCredits::PlaceEntry(int number) const {
  const Placement picture = PlacePicture(Picture(number));
  const Placement text = PlaceText(TextOf(number));
  if (picture == kOnScreen || text == kOnScreen) return kOnScreen;
  // When neither part is on screen the picture decides, and the text is asked only if there is no
  // picture to place.
  return picture == kNothing ? text : picture;
}

void MetCredits::ShowEntry(int number, bool show) {
  if (Rnd::Mesh* picture = Picture(number)) picture->SetShowing(show);
  if (Rnd::Text* text = TextOf(number)) text->SetShowing(show);
}

void MetCredits::BurnName(int number) {
  const ZuStr& name = NameOf(number);
  // A name that is not empty proves that the number lies within names, and nameDone has the same
  // length, so the index is in range.
  if (name.Empty() || nameDone[number]) return;
  const auto found = std::ranges::find_if(
      prefabs, [&](const MetPersonaData* persona) { return persona && persona->GetUsername() == name; });
  Rnd::Mesh* picture = Picture(number);
  if (found != prefabs.end() && burner) {
    Rnd::Tex* texture = burner(**found, nameSlot);
    // An entry without a picture, or one whose material has no second stage, has nowhere to show the name.
    Rnd::Mat* mat = picture ? picture->GetMat() : nullptr;
    if (texture && mat && mat->Stages().size() > 1) mat->GetStage(1).SetTex(texture);
  }
  // Marked even when no persona or texture was found, so the search runs once per entry in a
  // showing.
  nameDone[number] = true;
  // Slots go 0, 1, 2, 3 and back to 0, so the fifth name takes over the slot of the first.
  nameSlot = (nameSlot + 1) % kNameSlots;
}

bool MetCredits::Update() {
  for (int number = firstLive;; ++number) {
    // Getting here means that no entry is still to come, so the result is false even while the
    // last ones are on screen.
    if (!Picture(number) && !TextOf(number)) return false;
    switch (PlaceEntry(number)) {
      case kOnScreen:
        BurnName(number);
        ShowEntry(number, true);
        break;
      case kScrolledPast:
        ShowEntry(number, false);
        // Leaves this entry and all lower numbers out of later updates until Reset.
        firstLive = number + 1;
        break;
      case kToCome:
        ShowEntry(number, false);
        return true;
      default:
        break;
    }
  }
}
