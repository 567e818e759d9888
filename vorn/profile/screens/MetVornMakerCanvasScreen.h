#pragma once

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/memcard/MemcardUser.h"

class Vorn;

/// The avatar maker's canvas: the avatar being edited at full size, and its name under it. It takes no input; the
/// inventory screen gives it the avatar each time the maker is entered, and it forgets it when it leaves.
class MetVornMakerCanvasScreen : public MetScreen, public MemcardUser {
 public:
  static constexpr const char* kName = "MetVornMakerCanvasScreen";

  MetVornMakerCanvasScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// The canvas view draws this avatar, which must live until the screen has left; null draws nothing.
  void SetAvatar(Vorn* avatar);
  void SetName(const ZuStr& name);
  Vorn* GetAvatar() const { return avatar; }

  /// Not before the avatar asset manager has its inventory.
  bool IsReady() override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnExitDone() override;
  void LoadView() override;

 private:
  Vorn* avatar = nullptr;
  Rnd::View* canvasView = nullptr;
};
