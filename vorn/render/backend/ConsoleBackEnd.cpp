/*
 * Swaps the console render classes in and out, and opens a frame by resetting the material state
 * and drawing the default camera. That camera lives from Start to Stop, so StartFrame draws
 * nothing outside that span.
 */
#include "vorn/render/backend/ConsoleBackEnd.h"

#include "host/gfx/StandardProgram.h"
#include "host/gfx/VectorUnit.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsEnviron.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/backend/PsMesh.h"
#include "vorn/render/backend/PsMultiMesh.h"
#include "vorn/render/backend/PsParticleSys.h"
#include "vorn/render/backend/PsTex.h"
#include "vorn/render/core/Manager.h"

namespace Rnd {

void ConsoleBackEnd::Start() {
  PsTex::Init();
  PsMat::Init();
  PsCam::Init();
  // Takes the default camera, so it has to follow PsCam::Init.
  PsEnviron::Init(*PsCam::DefaultCam(), *PsCam::DefaultCam());
  PsMesh::Init();
  PsMultiMesh::Init();
  PsParticleSys::Init();
}

void ConsoleBackEnd::Stop() {
  // Goes before the camera that Start handed it.
  PsEnviron::Terminate();
  PsCam::Terminate();
  PsMat::GetState().curMat = nullptr;
  Register<Tex>();
  Register<Mat>();
  Register<Mesh>();
  Register<MultiMesh>();
  Register<ParticleSys>();
}

void ConsoleBackEnd::LoadMicroprogram() { host::gfx::LoadStandardProgram(host::gfx::GetVectorUnit()); }

void ConsoleBackEnd::StartFrame() {
  PsMat::Reset();
  if (PsCam* cam = PsCam::DefaultCam()) {
    cam->UpdateWorldXfm();
    cam->Draw();
  }
}

}  // namespace Rnd
