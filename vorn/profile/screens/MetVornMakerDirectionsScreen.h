#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"

/// The avatar maker's instructions: seven lines on what the player is doing now (the topic), each a controller glyph
/// and a short text, with the matching info line and controller legend on the help overlay. It takes no input; the
/// other maker screens set the topic.
class MetVornMakerDirectionsScreen : public MetScreen, public ListDataProvider {
 public:
  static constexpr const char* kName = "MetVornMakerDirectionsScreen";
  static constexpr int kRows = 7;
  static constexpr int kColumns = 2;

  /// What the player is doing, as the maker's screens tell it.
  enum Topic {
    kBrowsing = 0,
    kColourPanel = 1,
    kPlacingNew = 2,
    kEditingOwn = 3,
    kRandomize = 4,
    kMutate = 5,
    kBody = 6,
    kHead = 7,
    kFace = 8,
    kDetails = 9,
    kLogos = 10,
    kEdit = 11,
    kNaming = 12,
    kSaveToCard = 13,
    kAccept = 14,
    kFull = 15,
    kNothing = 16,
  };
  static constexpr int kTopics = 17;

  MetVornMakerDirectionsScreen(MetRenderer* renderer, int loadZone);
  ~MetVornMakerDirectionsScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Any topic from 0 to 16.
  void SetTopic(int topic);
  int GetTopic() const { return topic; }
  /// The cell of the current topic's table as it shows.
  static ZuStr Cell(int topic, int row, int column);

  bool SetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool SetItemMesh(int, int, Rnd::Mesh*, int) override { return false; }

  void Enter() override;
  bool IsReady() override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnBlinkDone(Rnd::Button*) override;
  void OnExitDone() override;
  void LoadView() override;

 private:
  Rnd::View* linePrototype = nullptr;
  std::unique_ptr<ScrollingList> list;
  int topic = kNothing;
};
