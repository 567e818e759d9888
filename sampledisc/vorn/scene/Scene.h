#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sampledisc/DiscBuilder.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace sampledisc {

class VornFiles;
struct GlyphSheet;

/// One render file, built from the engine's own objects and written by the engine's own writer.
///
/// Object names are global, so one scene is built at a time: a scene starts with no render object in existence and
/// deletes its objects when it goes. Every object is made with the names and owners that the game expects, the view
/// passed to a builder takes it into its lists, and the file holds them in the order that the loader needs.
///
/// The game's camera looks along +y with z up, so a quad or a text faces it when it lies in the x-z plane.
class Scene {
 public:
  /// The file "<folder>gen/<file>.gz" that `RndAsyncLoader(folder, file)` reads, such as ("loading/", "loading.rnd").
  Scene(std::string folder, std::string file);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  /// Another view can be drawn, placed and animated as a part of `parent`.
  Rnd::View* View(const char* name, Rnd::View* parent = nullptr);
  /// A camera at `eye`, looking along +y, with a vertical field of view in radians. It goes first into `view`'s
  /// drawing list, so that what the view draws is seen through it.
  Rnd::Cam* Camera(const char* name, Rnd::View* view, const Vector3& eye, float fov = 0.8f, float farPlane = 1000);

  /// A texture whose pixels come from the level files of the image `file`, relative to the scene's folder.
  Rnd::Tex* Texture(const char* name, const std::string& file, int width, int height, int bpp, int flags = 0);
  /// A texture of one level that holds `image`, kept as the file `file` relative to the scene's folder.
  Rnd::Tex* ImageTexture(const char* name, const std::string& file, const ImageDesc& image, int flags = 0);
  /// In one colour whatever the lights, which it takes as its emissive colour, with the texture (if any) in its one
  /// stage.
  Rnd::Mat* Material(const char* name, const Vector4& color, Rnd::Tex* tex = nullptr,
                     Rnd::Mat::Blend blend = Rnd::Mat::Blend::SrcAlpha);

  /// A cube of `halfSize` about `pos`.
  Rnd::Mesh* Box(const char* name, Rnd::View* view, float halfSize, Rnd::Mat* mat, const Vector3& pos = {});
  /// A rectangle of `width` by `height` in the x-z plane about `pos`, textured from (0, 0) at its top left.
  Rnd::Mesh* Quad(const char* name, Rnd::View* view, float width, float height, Rnd::Mat* mat, const Vector3& pos = {});

  /// A font that cuts `charSet` from a grid of `rows` by `cols` cells in the first texture of `mat`.
  Rnd::Font* Font(const char* name, Rnd::Mat* mat, const std::string& charSet, int rows, int cols, float size,
                  float space = 0);
  /// A font whose glyphs are drawn from a DejaVu face, such as "DejaVuSans-Bold.ttf", into a texture of its own:
  /// the image `file` in the scene's folder, of `rows` by `cols` cells of `cellPixels`, whose sides are powers of
  /// two. Its texture and material are the font's name with ".tex" and ".mat".
  Rnd::Font* GlyphFont(const char* name, const std::string& file, std::string_view face, const std::string& charSet,
                       int rows, int cols, int cellPixels, float size, float space = 0);
  /// The same as `GlyphFont`, with glyphs inked white inside a black rim of `rim` pixels, to be read over anything.
  Rnd::Font* OutlinedFont(const char* name, const std::string& file, std::string_view face, const std::string& charSet,
                          int rows, int cols, int cellPixels, float size, int rim);
  /// The glyph texture alone, in 4 bits a pixel, for fonts that share it through materials of their own colours.
  /// `shapes` as for `DrawGlyphSheet`.
  Rnd::Tex* GlyphTexture(const char* name, const std::string& file, std::string_view face, const std::string& charSet,
                         int rows, int cols, int cellPixels, const std::vector<std::u32string>& shapes = {});
  /// A texture of white with the given alpha, in 4 bits a pixel, from pixels as `GlyphSheet` holds them.
  Rnd::Tex* AlphaTexture(const char* name, const std::string& file, int width, int height,
                         const std::vector<uint32_t>& pixels);
  /// A line of text in the x-z plane; `align` combines the text's alignment flags.
  Rnd::Text* Text(const char* name, Rnd::View* view, Rnd::Font* font, const std::string& text, const Vector3& pos,
                  int align = Rnd::Text::kCenter | Rnd::Text::kMiddle);

  /// Linear keys that move `target` through positions at frames, and turn it by angles in radians about an axis.
  /// The animation plays when `view` is set to a frame.
  Rnd::TransAnim* Keys(const char* name, Rnd::View* view, Rnd::Transformable* target,
                       const std::vector<std::pair<float, Vector3>>& positions,
                       const std::vector<std::pair<float, float>>& turns = {}, const Vector3& axis = {0, 0, 1});

  /// The render file as the game reads it, inflated.
  Bytes Save() const;
  /// Adds the file, packed, to the disc.
  void AddTo(VornFiles& files) const;

 private:
  template <class T>
  T* Make(const char* name);
  /// A font cut from `sheet`, kept in 32 bits a pixel as the image `file`.
  Rnd::Font* SheetFont(const char* name, const std::string& file, const GlyphSheet& sheet, const std::string& charSet,
                       int rows, int cols, float size, float space);
  /// Gives a made mesh its material and place, bounds it and puts it under `view`.
  Rnd::Mesh* Place(Rnd::Mesh* mesh, Rnd::View* view, Rnd::Mat* mat, const Vector3& pos);

  std::string mFolder;
  std::string mFile;
  std::vector<std::pair<std::string, Bytes>> mLevels;  ///< The textures' level files, by path.
};

}  // namespace sampledisc
