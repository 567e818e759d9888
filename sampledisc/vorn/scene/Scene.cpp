/*
 * Builds one scene out of render objects held by the engine's global manager, then turns it into
 * disc files. The helpers create named objects, give them to the manager and hang them in the
 * views they are passed; those that supply a picture also queue its level file in mLevels. AddTo
 * must run while the Scene lives: it saves the manager's objects as the scene file and adds the
 * queued levels after it. Because the manager is shared, one Scene must end before the next
 * begins.
 */
#include "sampledisc/vorn/scene/Scene.h"

#include <stdexcept>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/Streams.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace sampledisc {
namespace {

void StartEngine() {
  // The static's initialiser runs once, so the first scene starts the engine and later ones find
  // it running.
  static const bool started = (Rnd::Manager::Init(), true);
  (void)started;
}

/// A view draws, places and animates what it is given, in the order given.
void Adopt(Rnd::View* view, Rnd::Drawable* drawable, Rnd::Transformable* placed) {
  if (!view) return;
  if (drawable) view->AddDraw(drawable);
  if (placed) view->AddTrans(placed);
}

}  // namespace

Scene::Scene(std::string folder, std::string file) : mFolder(std::move(folder)), mFile(std::move(file)) {
  StartEngine();
  // Save writes whatever the manager holds, so leftovers would end up in this scene's file. When
  // this throws, the destructor does not run and the existing objects stay.
  if (!Rnd::Manager::Objects().empty()) throw std::logic_error("a scene begins while render objects exist");
  Rnd::Tex::SetMipPath(mFolder);
}

// Pointers that the helpers returned are dead after this.
Scene::~Scene() { Rnd::Manager::DeleteAll(); }

template <class T>
T* Scene::Make(const char* name) {
  // Objects are looked up by name across all types, so a texture and a view cannot share one
  // either. The check comes before the creation, and a clash adds nothing.
  if (Rnd::Manager::Find(name)) throw std::logic_error(std::string("the scene has two objects named ") + name);
  return Rnd::Create<T>(name).release();
}

Rnd::View* Scene::View(const char* name, Rnd::View* parent) {
  auto* view = Make<Rnd::View>(name);
  Adopt(parent, view, view);
  // Adopt covers drawing and placing only; without this the parent would not pass animation on to
  // the child.
  if (parent) parent->AddAnim(view);
  return view;
}

Rnd::Cam* Scene::Camera(const char* name, Rnd::View* view, const Vector3& eye, float fov, float farPlane) {
  auto* cam = Make<Rnd::Cam>(name);
  cam->SetFrustum(1, farPlane, fov);
  cam->SetLocalPos(eye);
  if (view) {
    // The camera goes ahead of what the view already draws, so it may be added after the meshes.
    view->AddDrawFirst(cam);
    view->AddTrans(cam);
  }
  return cam;
}

// Declares the size, depth and file name but supplies no pixels. ImageTexture, SheetFont and
// AlphaTexture queue the matching level file themselves; a direct caller has to provide it some
// other way.
Rnd::Tex* Scene::Texture(const char* name, const std::string& file, int width, int height, int bpp, int flags) {
  auto* tex = Make<Rnd::Tex>(name);
  tex->SetImage(width, height, bpp, file, Rnd::Tex::kDefaultMipMapK, flags);
  return tex;
}

Rnd::Tex* Scene::ImageTexture(const char* name, const std::string& file, const ImageDesc& image, int flags) {
  Rnd::Tex* tex = Texture(name, file, image.width, image.height, ImageDesc::BitsPerPixel(image.format), flags);
  ZuStr path;
  Rnd::Tex::ResolveFile(path, file.c_str());
  // The level is encoded here and kept as bytes until AddTo. Only level 0, the full-size picture,
  // is queued.
  mLevels.emplace_back(Rnd::TexLevelPath(path, 0).c_str(), Rnd::WriteTexLevel(image));
  return tex;
}

Rnd::Mat* Scene::Material(const char* name, const Vector4& color, Rnd::Tex* tex, Rnd::Mat::Blend blend) {
  auto* mat = Make<Rnd::Mat>(name);
  // Lit by its emissive colour alone: an unlit surface would show its vertices' colours instead.
  mat->SetAmbient({0, 0, 0, 1});
  mat->SetDiffuse({0, 0, 0, 1});
  mat->SetAlpha(color.w);
  mat->SetEmissive(color);
  mat->SetBlend(blend);
  if (tex) mat->AddStage().SetTex(tex);
  return mat;
}

Rnd::Mesh* Scene::Box(const char* name, Rnd::View* view, float halfSize, Rnd::Mat* mat, const Vector3& pos) {
  auto* mesh = Make<Rnd::Mesh>(name);
  mesh->MakeBox(halfSize);
  return Place(mesh, view, mat, pos);
}

Rnd::Mesh* Scene::Quad(const char* name, Rnd::View* view, float width, float height, Rnd::Mat* mat,
                       const Vector3& pos) {
  auto* mesh = Make<Rnd::Mesh>(name);
  const float x = width / 2, z = height / 2;
  const Vector3 towardsEye{0, -1, 0};
  // The quad stands in the x-z plane and faces -y, with the texture's top edge at +z. A width of 4
  // and a height of 2 put the corners at x -2 and 2, z -1 and 1.
  mesh->Verts() = {{.p = {-x, 0, z}, .n = towardsEye, .t1 = {0, 0}},
                   {.p = {x, 0, z}, .n = towardsEye, .t1 = {1, 0}},
                   {.p = {-x, 0, -z}, .n = towardsEye, .t1 = {0, 1}},
                   {.p = {x, 0, -z}, .n = towardsEye, .t1 = {1, 1}}};
  // Both triangles wind the same way round, clockwise as seen from -y; reversing one would turn it
  // to face the other way.
  mesh->AddFace(0, 1, 2);
  mesh->AddFace(2, 1, 3);
  return Place(mesh, view, mat, pos);
}

Rnd::Mesh* Scene::Place(Rnd::Mesh* mesh, Rnd::View* view, Rnd::Mat* mat, const Vector3& pos) {
  mesh->SetMat(mat);
  mesh->SetLocalPos(pos);
  // Taken from the vertices present now, so the mesh must have its shape before it gets here, and
  // later changes to its vertices need a new sphere.
  mesh->SetSphere(mesh->ComputeSphere());
  Adopt(view, mesh, mesh);
  return mesh;
}

Rnd::Font* Scene::Font(const char* name, Rnd::Mat* mat, const std::string& charSet, int rows, int cols, float size,
                       float space) {
  auto* font = Make<Rnd::Font>(name);
  font->SetType(Rnd::Font::FontType::Material);
  font->SetMaterialFont(mat, charSet, static_cast<float>(rows), static_cast<float>(cols), size, space);
  return font;
}

Rnd::Font* Scene::GlyphFont(const char* name, const std::string& file, std::string_view face,
                            const std::string& charSet, int rows, int cols, int cellPixels, float size, float space) {
  return SheetFont(name, file, DrawGlyphSheet(face, charSet, rows, cols, cellPixels), charSet, rows, cols, size, space);
}

Rnd::Font* Scene::OutlinedFont(const char* name, const std::string& file, std::string_view face,
                               const std::string& charSet, int rows, int cols, int cellPixels, float size, int rim) {
  // The rim's black lives in the colour bytes, so this sheet takes the 32-bit path through
  // SheetFont and not the alpha-only one.
  const GlyphSheet sheet = Outlined(DrawGlyphSheet(face, charSet, rows, cols, cellPixels), cellPixels, rim);
  return SheetFont(name, file, sheet, charSet, rows, cols, size, 0);
}

Rnd::Font* Scene::SheetFont(const char* name, const std::string& file, const GlyphSheet& sheet,
                            const std::string& charSet, int rows, int cols, float size, float space) {
  if (Rnd::Tex::PowerOfTwo(sheet.width) < 0 || Rnd::Tex::PowerOfTwo(sheet.height) < 0)
    throw std::logic_error(file + " is not a power of two on each side");
  // A font "score" also takes the names "score.tex" and "score.mat", and all three must be free in
  // the scene.
  const std::string prefix = name;
  Rnd::Tex* tex = Texture((prefix + ".tex").c_str(), file, sheet.width, sheet.height, 32);
  ZuStr path;
  Rnd::Tex::ResolveFile(path, file.c_str());
  mLevels.emplace_back(Rnd::TexLevelPath(path, 0).c_str(), Level32(sheet.width, sheet.height, sheet.pixels));
  Rnd::Mat* mat = Material((prefix + ".mat").c_str(), {1, 1, 1, 1}, tex);
  return Font(name, mat, charSet, rows, cols, size, space);
}

Rnd::Tex* Scene::GlyphTexture(const char* name, const std::string& file, std::string_view face,
                              const std::string& charSet, int rows, int cols, int cellPixels,
                              const std::vector<std::u32string>& shapes) {
  const GlyphSheet sheet = DrawGlyphSheet(face, charSet, rows, cols, cellPixels, shapes);
  return AlphaTexture(name, file, sheet.width, sheet.height, sheet.pixels);
}

Rnd::Tex* Scene::AlphaTexture(const char* name, const std::string& file, int width, int height,
                              const std::vector<uint32_t>& pixels) {
  if (Rnd::Tex::PowerOfTwo(width) < 0 || Rnd::Tex::PowerOfTwo(height) < 0)
    throw std::logic_error(file + " is not a power of two on each side");
  // The depth of 4 has to agree with the 4-bit level that Level4Alpha writes below.
  Rnd::Tex* tex = Texture(name, file, width, height, 4);
  ZuStr path;
  Rnd::Tex::ResolveFile(path, file.c_str());
  mLevels.emplace_back(Rnd::TexLevelPath(path, 0).c_str(), Level4Alpha(width, height, pixels));
  return tex;
}

Rnd::Text* Scene::Text(const char* name, Rnd::View* view, Rnd::Font* font, const std::string& text, const Vector3& pos,
                       int align) {
  auto* shown = Make<Rnd::Text>(name);
  shown->SetFont(font);
  shown->SetAlignment(align);
  shown->SetText(text);
  shown->SetLocalPos(pos);
  Adopt(view, shown, shown);
  return shown;
}

Rnd::TransAnim* Scene::Keys(const char* name, Rnd::View* view, Rnd::Transformable* target,
                            const std::vector<std::pair<float, Vector3>>& positions,
                            const std::vector<std::pair<float, float>>& turns, const Vector3& axis) {
  auto* anim = Make<Rnd::TransAnim>(name);
  anim->SetTrans(target);
  anim->SetTransInterp(Rnd::TransAnim::Interp::Linear);
  anim->SetRotInterp(Rnd::TransAnim::Interp::Linear);
  for (const auto& [frame, position] : positions) anim->TransKeys().push_back({.value = position, .frame = frame});
  for (const auto& [frame, angle] : turns) {
    anim->RotKeys().push_back({.value = Quat::FromAxisAngle(axis, angle), .frame = frame});
  }
  // Sorting lets callers list keys in any order. Either list may be empty, for an animation that
  // only moves or only turns.
  anim->SortTransKeys();
  anim->SortRotKeys();
  // The view that runs the animation need not hold the target: the tunnel's camera rides run in
  // "tnl.view", while each camera sits in its own local view.
  if (view) view->AddAnim(anim);
  return anim;
}

Bytes Scene::Save() const {
  Rnd::Tex::SetMipPath(mFolder);
  Rnd::MemStream out;
  // Saves from the manager and not from a list of the Scene's own, so objects made directly with
  // Rnd::Create, such as the tunnel and its path, are included.
  Rnd::Manager::Save(out);
  if (out.Fail()) throw std::runtime_error("cannot write " + mFile);
  return {out.Bytes().begin(), out.Bytes().end()};
}

void Scene::AddTo(VornFiles& files) const {
  // The folder must end in a slash: "tunnel/" and "launch.rnd" give "tunnel/gen/launch.rnd.gz".
  // The queued levels already carry their whole paths.
  files.Add(mFolder + "gen/" + mFile + ".gz", Save());
  for (const auto& [path, level] : mLevels) files.Add(path, level);
}

}  // namespace sampledisc
