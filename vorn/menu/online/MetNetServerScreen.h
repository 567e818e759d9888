#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetQuietMovesScreen.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"

/// The lobby's locations, the servers a player can play on. Entering asks the lobby for them and lists them;
/// confirming picks the highlighted one and logs the player in, which leads to the welcome screen. Back asks whether
/// to leave the lobby service and returns to the connect screen; so do an empty list and a refused log-in, once the
/// lobby connection is down. Neither the search nor the log-in has a time limit of its own.
class MetNetServerScreen : public MetQuietMovesScreen, public ListDataProvider {
 public:
  static constexpr const char* kName = "MetNetServerScreen";
  /// How long the search notice stays after the end of the list, in menu clock units.
  static constexpr float kListLinger = 200.0f;

  struct Location {
    int id = 0;
    ZuStr name;
  };

  MetNetServerScreen(MetRenderer* renderer, int loadZone);
  ~MetNetServerScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  /// Starts a new search; the screen itself enters once the list is in.
  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool GetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  const std::vector<Location>& Locations() const { return locations; }
  int CurrentLocation() const { return currentLocation; }
  const ScrollingList* List() const { return list.get(); }

 private:
  void ShowList();
  void OnLoginResult(int result);
  void Disconnect();
  ZuStr SelectedName() const;

  float closeTime = 0.0f;
  std::unique_ptr<ScrollingList> list;
  std::vector<Location> locations;
  int currentLocation = -1;
};
