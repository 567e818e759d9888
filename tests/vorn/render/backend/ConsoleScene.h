#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/gfx/Display.h"
#include "host/gfx/Picture.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/Console.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/ConsoleBackEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace test {

/// The graphics device with the console back end, a camera at the origin looking along +y with a 90 degree view,
/// and the means to build and draw scenes under it. VORN_TEST_SHOTS names a folder for the screenshots.
class ConsoleScene : public VornTest {
 protected:
  static constexpr uint32_t kBlack = 0;

  ConsoleScene() {
    Rnd::Manager::Init();
    mPs.Init(640, 448, 32, std::make_unique<Rnd::ConsoleBackEnd>());
    mCam = Make<Rnd::Cam>("cam");
    mCam->SetFrustum(1, 1000, kHalfPi);
    Notices().clear();
    SetNotifyCallback(TheDebug, [](const char* text) { Notices() += text; });
  }
  ~ConsoleScene() override {
    Rnd::Manager::DeleteAll();
    mPs.Deinit();
    SetNotifyCallback(TheDebug, nullptr);
  }

  static std::string& Notices() {
    static std::string notices;
    return notices;
  }
  static std::string TakeNotices() { return std::exchange(Notices(), {}); }

  template <class T>
  static T* Make(const char* name) {
    return Rnd::Create<T>(name).release();
  }

  /// An unlit material that replaces the frame, optionally with a modulating texture.
  static Rnd::Mat* PlainMat(const char* name, Rnd::Tex* tex = nullptr) {
    auto* mat = Make<Rnd::Mat>(name);
    mat->SetBlend(Rnd::Mat::Blend::Src);
    mat->SetLighting({.enable = false});
    if (tex) mat->AddStage().SetTex(tex);
    return mat;
  }

  /// A square facing the camera at `centre`, with texture coordinates 0 to 1 from its top left corner.
  static Rnd::Mesh* Square(const char* name, const Vector3& centre, float half, Rnd::Mat* mat,
                           const Vector4& colour = {1, 1, 1, 1}) {
    auto* mesh = Make<Rnd::Mesh>(name);
    const Vector2 corners[] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (const Vector2& corner : corners) {
      Rnd::Mesh::Vert vert;
      vert.p = centre + Vector3{corner.x * half, 0, corner.y * half};
      vert.n = {0, -1, 0};
      vert.c = colour;
      vert.t1 = {(corner.x + 1) / 2, (1 - corner.y) / 2};
      mesh->Verts().push_back(vert);
    }
    mesh->AddFace(0, 1, 2);
    mesh->AddFace(0, 2, 3);
    mesh->FacesChanged();
    mesh->SetSphere(mesh->ComputeSphere());
    mesh->SetMat(mat);
    return mesh;
  }

  /// A sheet of `side` x `side` vertices facing the camera, its colours running across it.
  static Rnd::Mesh* Sheet(const char* name, int side, const Vector3& centre, float half, Rnd::Mat* mat) {
    auto* mesh = Make<Rnd::Mesh>(name);
    for (int row = 0; row < side; ++row) {
      for (int column = 0; column < side; ++column) {
        const float u = static_cast<float>(column) / static_cast<float>(side - 1);
        const float v = static_cast<float>(row) / static_cast<float>(side - 1);
        Rnd::Mesh::Vert vert;
        vert.p = centre + Vector3{(2 * u - 1) * half, 0, (1 - 2 * v) * half};
        vert.n = {0, -1, 0};
        vert.c = {u, v, 1 - u, 1};
        vert.t1 = {u * 4, v * 4};
        mesh->Verts().push_back(vert);
      }
    }
    for (int row = 0; row + 1 < side; ++row) {
      for (int column = 0; column + 1 < side; ++column) {
        const int corner = row * side + column;
        mesh->AddFace(corner, corner + 1, corner + side + 1);
        mesh->AddFace(corner, corner + side + 1, corner + side);
      }
    }
    mesh->FacesChanged();
    mesh->SetSphere(mesh->ComputeSphere());
    mesh->SetMat(mat);
    return mesh;
  }

  /// 32-bit, with squares of `side` texels in two colours (alpha is the hardware's full 128).
  static Rnd::Tex* Checker(const char* name, int size, int side, uint32_t first, uint32_t second) {
    auto* tex = Make<Rnd::Tex>(name);
    tex->SetImage(size, size, 32, "", 0, 0);
    tex->Reload();
    ImageDesc& image = *tex->Mip(0);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint32_t colour = ((x / side + y / side) % 2 ? second : first) | 0x80000000;
        std::memcpy(image.Row(y) + 4 * x, &colour, 4);
      }
    }
    return tex;
  }

  /// Draws the camera's list in a frame, or straight to the GS, and captures the screen.
  host::gfx::Picture Draw(bool inFrame, const char* shot = nullptr) {
    mPs.SwapBuffers();
    if (inFrame) mPs.BeginFrame();
    for (const auto& [name, object] : Rnd::Manager::Objects()) {
      auto* transformable = dynamic_cast<Rnd::Transformable*>(object);
      if (transformable && !transformable->TransParent()) transformable->UpdateWorldXfm();
    }
    mCam->Draw();
    if (inFrame) mPs.CloseTags();
    mPs.EndFrame(true);
    host::gfx::Picture picture = host::gfx::CaptureScreen();
    if (const char* folder = std::getenv("VORN_TEST_SHOTS"); folder && shot) {
      EXPECT_TRUE(
          host::gfx::SavePng(picture, std::string(folder) + "/" + shot + (inFrame ? "-frame" : "-direct") + ".png"));
    }
    return picture;
  }

  static int Channel(uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }
  /// Within `tolerance` in each of red, green and blue.
  static bool Near(uint32_t a, uint32_t b, int tolerance = 12) {
    for (const int shift : {0, 8, 16}) {
      if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    }
    return true;
  }
  /// How many pixels are not black, and how many of those differ between the two pictures.
  static std::pair<int, int> Compare(const host::gfx::Picture& a, const host::gfx::Picture& b) {
    int covered = 0, different = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
      covered += a.pixels[i] != kBlack || b.pixels[i] != kBlack;
      different += !Near(a.pixels[i], b.pixels[i], 40);
    }
    return {covered, different};
  }

  /// Where a point of view space (x right, y depth, z up) lands on the screen.
  static std::pair<int, int> PixelOf(const Vector3& p) {
    // The screen is 0.75 as high as it is wide, in fewer pixels.
    return {static_cast<int>(320 + p.x / p.y * 320), static_cast<int>(224 - p.z / p.y * 224 / 0.75f)};
  }

  Ps& mPs = Ps::Device();
  Rnd::Cam* mCam;
};

}  // namespace test
