/*
 * Switches a panel mesh between a lit and an unlit material, directly through SetLit or by a timed
 * blink that Update advances. A blink ends at blinkLimit swaps or through Toggle, and both ways go
 * through StopBlink.
 */
#include "vorn/menu/framework/widgets/MetPanelHilighter.h"

#include "vorn/render/core/Manager.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"

void MetPanelHilighter::Init(Rnd::Mesh* panel, Rnd::Drawable* steady, Rnd::Drawable* blink, Rnd::Mat* lit,
                             Rnd::Mat* unlit) {
  mesh = panel;
  steadyObject = steady;
  blinkObject = blink;
  // A material passed in takes precedence over the one found by name.
  litMat = lit ? lit : Rnd::Manager::Find<Rnd::Mat>(kLitMat);
  unlitMat = unlit ? unlit : Rnd::Manager::Find<Rnd::Mat>(kUnlitMat);
}

void MetPanelHilighter::SetLit(bool on) {
  lit = on;
  if (mesh) mesh->SetMat(lit ? litMat : unlitMat);
}

void MetPanelHilighter::StartBlink(float now) {
  nextBlink = now;
  blinking = 1;
  if (blinkObject) blinkObject->SetShowing(true);
  if (steadyObject) steadyObject->SetShowing(false);
}

void MetPanelHilighter::Update(float now) {
  // A zero in nextBlink means that no blink is being timed.
  if (!blinking || nextBlink == 0.0f || !(nextBlink + blinkPeriod < now)) return;
  ++blinkCount;
  if (mesh) mesh->SetMat(mesh->GetMat() == unlitMat ? litMat : unlitMat);
  if (blinkCount >= blinkLimit) {
    blinkCount = 0;
    StopBlink();
  } else {
    nextBlink = now + blinkPeriod;
  }
}

void MetPanelHilighter::ShowSteady() {
  if (blinkObject) blinkObject->SetShowing(false);
  if (steadyObject) steadyObject->SetShowing(true);
}

void MetPanelHilighter::Toggle() {
  StopBlink();
  ShowSteady();
}

void MetPanelHilighter::StopBlink() {
  blinkCount = 0;
  blinking = 0;
  // The swaps in Update leave lit alone, so this flips the state last set by SetLit, whatever
  // material the blink stopped on.
  SetLit(!lit);
  nextBlink = 0.0f;
}
