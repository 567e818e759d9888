#pragma once

#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"

class ScrollingList;
struct RemixInfo;

namespace Rnd {
class Mat;
class Mesh;
class Text;
}  // namespace Rnd

/// The panel beside the remix lists: the highlighted remix's song title, logo and picture, the date it was saved
/// and up to four of its makers with their avatars. A remix of a level that this disc does not hold says so and shows
/// no song. It takes no input; the list screens fill it.
///
/// A picture changes only once the next one has loaded, so the previous song's stays up meanwhile.
class MetRemixDataScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetRemixDataScreen";
  static constexpr int kSlots = 4;

  MetRemixDataScreen(MetRenderer* renderer, int loadZone);
  ~MetRemixDataScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Nothing before the panel's view has loaded; the remix is not kept for later.
  void ShowRemix(const RemixInfo& remix);
  /// Shows or hides every field but the not-playable notice.
  void ShowFields(bool show);
  /// The registered panel's `ShowRemix` for entry n of the list, or hides its fields past the end.
  static void ShowEntry(const std::vector<RemixInfo>* list, int n);
  /// Moves the highlight of a remix list one up or down within its `count` entries; false where it stands still.
  static bool StepList(ScrollingList* list, int count, bool up);

  void Enter() override;
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

  const Rnd::Text* GetSongTitle() const { return mSongTitle; }
  const Rnd::Text* GetUnavailableText() const { return mUnavailable; }
  const std::vector<Rnd::Text*>& GetCreatorNames() const { return mCreatorNames; }
  const std::vector<Rnd::Mesh*>& GetCreatorMeshes() const { return mCreatorMeshes; }

 private:
  void BlankPictures();

  std::vector<Rnd::Text*> mCreatorNames;
  std::vector<Rnd::Mat*> mCreatorMats;
  std::vector<Rnd::Mesh*> mCreatorMeshes;
  Rnd::Text* mSongTitle = nullptr;
  Rnd::Text* mDate = nullptr;
  Rnd::Mat* mPictureMat = nullptr;
  Rnd::Mat* mLogoMat = nullptr;
  Rnd::Text* mUnavailable = nullptr;
  Rnd::Mesh* mLabelMesh = nullptr;
  Rnd::Mesh* mLogoMesh = nullptr;
  MetDoubleTex mLogoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex mPicturePair{"gSongLabel1.tex", "gSongLabel2.tex"};
};
