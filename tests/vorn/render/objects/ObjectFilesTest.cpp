/*
 * Checks the binary format of render files from both ends: a full scene is saved, loaded and saved
 * again, and hand-written records are fed to the readers byte by byte. Small helpers append the
 * parts that records share to a ByteWriter, and FileOf puts a file frame around the finished
 * records. Each test then looks at the objects by name through getters, at the notices they raised
 * and, for several classes, at the bytes they save. Where a test loads a second record under a
 * name that is still in use, it is read into the standing object, so the order of loads matters:
 * fields that the later record lacks must still hold the earlier values.
 */
#include "host/base/ByteWriter.h"
#include "tests/support/Damage.h"
#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/core/Arena.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/Generator.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/core/anim/LightAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/effects/Blur.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/particles/ParticleSysAnim.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace test {
namespace {

using namespace Rnd;
// Names the suite and gives its tests the helpers of SceneryTest, such as Make, Load, SaveAll and
// TakeNotices. The scene builder is a static member so that it can use those helpers and yet be
// defined apart from the tests.
class ObjectFiles : public SceneryTest {
 protected:
  static void BuildEveryClass();
};

/// One file's frame around records that the test writes itself: every object is new and of its own class.
host::Bytes FileOf(const std::vector<std::pair<std::string, std::string>>& objects,
                   const std::vector<host::Bytes>& records) {
  // The layout is a header word, the number of objects, one entry for each object (class name,
  // object name, one byte), and then the record bodies, each closed by the 0xDEADDEAD marker.
  // Bodies carry no name or length, so records must be given in the order of the entries, one for
  // each. A reader that stops too early or too late in a body misses the marker behind it.
  host::ByteWriter file;
  file.U32(6).U32(static_cast<uint32_t>(objects.size()));
  for (const auto& [className, name] : objects) file.TerminatedText(className).TerminatedText(name).U8(1);
  for (const host::Bytes& record : records) file.Append(record).U32(0xDEADDEAD);
  return file.Release();
}

// Returns the writer it was given, so calls can be nested and chained. In Floats(head(out),
// {...}).U32(1) the head is written first, as an argument is evaluated before the call, then the
// floats, then the word.
host::ByteWriter& Floats(host::ByteWriter& out, std::initializer_list<float> values) {
  for (const float value : values) out.F32(value);
  return out;
}

/// A stage record after its blend: coordinate set 1, sphere mapping, a texture moved by (1, 2, 3), clamped.
host::ByteWriter& StageRest(host::ByteWriter& out, const char* tex) {
  // The caller has already written the blend, as one word in current records and as two in
  // revision 1, which is why it is not part of this helper. Of the twelve floats nine are the
  // identity rotation and three the offset.
  out.I32(1).I32(1);
  Floats(out, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3});
  return out.U8(1).I32(0).TerminatedText(tex);
}

/// Colours 0.1 to 0.4 (ambient), 0.5... (diffuse), 0.9... (specular) and 1.3... (emissive).
host::ByteWriter& Colours(host::ByteWriter& out) {
  // Each pass writes four floats that rise by 0.1, so every component is different and a swapped
  // field shows. Diffuse w, for instance, is 0.5 + 0.3 = 0.8 and specular y is 0.9 + 0.1 = 1.0.
  // The sums are rounded, so the tests compare them with EXPECT_FLOAT_EQ.
  for (float first : {0.1f, 0.5f, 0.9f, 1.3f}) Floats(out, {first, first + 0.1f, first + 0.2f, first + 0.3f});
  return out;
}

/// A scene with an object of every class that a render file may name, each with settings of its own.
void ObjectFiles::BuildEveryClass() {
  // Objects are made before those that refer to them: the texture before its material, the
  // material before the mesh, font and string, and the view last. The settings differ from plain
  // defaults where the test reads them back after loading.
  auto* tex = Make<Tex>("tex");
  tex->SetImage(16, 8, 8, "", -64, Tex::kTransparentBlack);
  tex->Reload();
  auto* mat = Make<Mat>("mat");
  mat->AddStage().SetTex(tex);
  mat->SetBlend(Mat::Blend::Add);
  mat->SetFlat(true);
  mat->SetSpecular({0.5f, 0.5f, 0.5f, 1}, 8);
  auto* mesh = Make<Mesh>("mesh");
  mesh->MakeBox(2);
  mesh->SetMat(mat);
  auto* font = Make<Font>("font");
  font->SetType(Font::FontType::Material);
  font->SetMaterialFont(mat, "AB", 1, 2, 10, 1);
  auto* text = Make<Rnd::Text>("text");
  text->SetFont(font);
  // Uses just the two characters that the font above has. Word wrap is turned on below, so the
  // test later asks for PreWrapText, which must give the text as it was set here.
  text->SetText("ABBA");
  text->SetAlignment(Rnd::Text::kCenter | Rnd::Text::kMiddle);
  text->SetWordWrap(true);
  auto* cam = Make<Cam>("cam");
  cam->SetFrustum(2, 500, 1);
  auto* light = Make<Light>("light");
  light->SetRange(40);
  auto* environ = Make<Environ>("environ");
  environ->AddLight(light);
  environ->SetAmbient({0.25f, 0.25f, 0.25f, 1});
  auto* path = MakePath("path", {0, 0, 10}, 10);
  auto* lightAnim = Make<LightAnim>("lightAnim");
  lightAnim->SetLight(light);
  // The keys of the animations lie between frames 0 and 10, so that the frames 2 and 4 which the
  // damage test plays fall on or between them.
  lightAnim->DiffuseKeys() = {{{1, 0, 0, 1}, 0}, {{0, 1, 0, 1}, 5}};
  auto* meshAnim = Make<MeshAnim>("meshAnim");
  meshAnim->SetMesh(mesh);
  meshAnim->PointKeys() = {{{{1, 2, 3}}, 0}, {{{4, 5, 6}}, 10}};
  auto* matAnim = Make<MatAnim>("matAnim");
  matAnim->SetMat(mat);
  matAnim->SetNumStages(1);
  matAnim->Stages()[0].AddTexKey(tex, 3);
  matAnim->AlphaKeys() = {{0.5f, 2}};
  auto* tunnel = Make<Tunnel>("tunnel");
  tunnel->SetShape({.numSides = 3, .numRings = 2, .numLods = 1, .radius = 4});
  tunnel->SetPath(path);
  auto* string = Make<String>("string");
  string->SetNumPoints(3);
  string->SetPointPos(2, {0, 5, 0});
  string->SetWidth(0.5f);
  string->SetMat(mat);
  auto* particles = Make<ParticleSys>("particles");
  particles->SetNumParticles(20);
  particles->SetMode(ParticleSys::Mode::Sprite);
  particles->SetEmitRate(3, 4);
  particles->SetMat(mat);
  auto* particleAnim = Make<ParticleSysAnim>("particleAnim");
  particleAnim->SetParticleSys(particles);
  particleAnim->EmitRateKeys() = {{1, 0}, {7, 4}};
  auto* multiMesh = Make<MultiMesh>("multiMesh");
  multiMesh->SetMesh(mesh);
  // Two transforms, of which just the last is moved. Reading back y = 2 from the last one shows
  // that both the count and the order came through.
  multiMesh->Transforms().resize(2);
  multiMesh->Transforms().back().pos = {1, 2, 3};
  auto* blur = Make<Blur>("blur");
  blur->SetMesh(mesh);
  blur->SetLength(4);
  auto* generator = Make<Generator>("generator");
  generator->SetPath(path);
  generator->SetMesh(mesh);
  generator->SetRateGen(5, 6);
  auto* button = Make<Button>("button");
  button->SetMesh(mesh);
  button->SetStateMat(1, mat);
  auto* arena = Make<Arena>("arena");
  arena->SetNumSections(1);
  auto* view = Make("view");
  // The element type is spelled out because the pointers are of different classes and a plain
  // braced list could not deduce a common one. Tunnel, particles and generator stand in this list
  // and in the next, since they are both drawn and animated.
  for (Drawable* drawable : std::initializer_list<Drawable*>{mesh, text, tunnel, string, particles, multiMesh, blur,
                                                             generator, environ, cam}) {
    view->AddDraw(drawable);
  }
  for (Animatable* anim : std::initializer_list<Animatable*>{path, lightAnim, meshAnim, matAnim, particleAnim, tunnel,
                                                             particles, generator, arena}) {
    view->AddAnim(anim);
  }
  // Puts the mesh among the view's transforms as well, next to its place among the drawn objects,
  // so that the view has an entry in each of its three lists to save.
  view->AddTrans(mesh);
}

TEST_F(ObjectFiles, EveryClassComesBackAsItWasSaved) {
  BuildEveryClass();
  const host::Bytes file = SaveAll();
  // The scene must be gone before the load. Otherwise the second save could write settings that
  // were still in memory and not those that came from the file.
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  // One for each object made by BuildEveryClass: 21 named ones, the path among them, and the view.
  EXPECT_EQ(Manager::NewObjects().size(), 22u);
  // Equal bytes also mean that the objects are written in the same order as before and that
  // references between them resolved to the same names.
  EXPECT_EQ(SaveAll(), file);

  // The byte comparison cannot notice a field that is neither saved nor loaded, as it would be
  // absent from both files. These getters check the values themselves against what BuildEveryClass
  // set.
  EXPECT_EQ(Tex::Find("tex")->GetMipMapK(), -64);
  EXPECT_EQ(Mat::Find("mat")->Stages().at(0).GetTex(), Tex::Find("tex"));
  EXPECT_EQ(Mat::Find("mat")->GetBlend(), Mat::Blend::Add);
  EXPECT_EQ(Mat::Find("mat")->Power(), 8);
  EXPECT_EQ(Rnd::Text::Find("text")->PreWrapText(), "ABBA");
  EXPECT_EQ(Rnd::Text::Find("text")->GetFont(), Font::Find("font"));
  EXPECT_EQ(Font::Find("font")->CharSet(), "AB");
  EXPECT_EQ(Cam::Find("cam")->NearPlane(), 2);
  EXPECT_EQ(ParticleSys::Find("particles")->NumParticles(), 20);
  EXPECT_EQ(ParticleSys::Find("particles")->GetSettings().mode, ParticleSys::Mode::Sprite);
  EXPECT_EQ(MatAnim::Find("matAnim")->Stages().at(0).texKeys.at(0).frame, 3);
  EXPECT_EQ(MultiMesh::Find("multiMesh")->Transforms().back().pos.y, 2);
  EXPECT_EQ(String::Find("string")->NumPoints(), 3);
  EXPECT_EQ(Blur::Find("blur")->Length(), 4);
  EXPECT_EQ(Tunnel::Find("tunnel")->NumSides(), 3);
  EXPECT_EQ(TakeNotices(), "");

  // Every reader meets cut and flipped records, and what it accepted is then played and drawn.
  FeedDamagedCopies(file, [](host::ByteView copy) {
    // Each copy starts from an empty manager, so an object left by the copy before cannot stand in
    // for one that this copy lost.
    Manager::DeleteAll();
    // The result is left unread on purpose: a damaged copy may be refused or partly accepted, and
    // both are allowed. What counts is that the objects which remain can be used.
    Load(copy);
    // The damage may have hit the view's own entry or name, in which case there is nothing to
    // play.
    if (View* view = View::Find("view")) {
      view->SetFrame(2);
      // Two frames, so that the animations move from one state to another: the texture key at
      // frame 3 lies between them and the last emit rate key is at 4.
      view->SetFrame(4);
      view->UpdateWorldXfm();
      view->Draw();
    }
  });
}

TEST_F(ObjectFiles, ATextureRecordHoldsItsFieldsInTheirOrder) {
  // With a mip path set, GetFile and the saved bytes must still give the file name just as the
  // record holds it.
  Tex::SetMipPath("levels/arena");
  host::ByteWriter current;
  // Revision 4: width, height and depth as 32-bit words, the file name, the flags and the K value.
  // Width and height differ, so a swap would show.
  current.U32(4).I32(64).I32(32).I32(8).TerminatedText("tex/gem.bmp").I32(Tex::kMipMaps).I32(-100);
  const host::Bytes file = FileOf({{"Tex", "gem"}}, {current.Release()});
  ASSERT_TRUE(Load(file));
  const Tex* gem = Tex::Find("gem");
  EXPECT_EQ(gem->GetWidth(), 64);
  EXPECT_EQ(gem->GetHeight(), 32);
  EXPECT_EQ(gem->GetBpp(), 8);
  EXPECT_EQ(gem->GetFile(), "tex/gem.bmp");
  EXPECT_EQ(gem->GetFlags(), Tex::kMipMaps);
  EXPECT_EQ(gem->GetMipMapK(), -100);
  EXPECT_EQ(SaveAll(), file);

  // The first revision had 16-bit sizes and a byte after the flags; the K value stays as it was.
  Manager::DeleteAll();
  host::ByteWriter first;
  // The stored 0xFFFF is read as a signed 16-bit number and so becomes -1, not 65535. The load
  // still succeeds; the impossible size is reported as a notice and the width is kept as read.
  first.U32(1).U16(0xFFFF).U16(8).I32(4).TerminatedText("").I32(Tex::kCubeMap).U8(1);
  ASSERT_TRUE(Load(FileOf({{"Tex", "old"}}, {first.Release()})));
  const Tex* old = Tex::Find("old");
  EXPECT_EQ(old->GetWidth(), -1);
  EXPECT_EQ(old->GetFlags(), Tex::kCubeMap);
  // The object is new, so the K value that the record lacks is the default one.
  EXPECT_EQ(old->GetMipMapK(), Tex::kDefaultMipMapK);
  EXPECT_EQ(TakeNotices(), "Texture old cannot be -1 x 8\n");
}

TEST_F(ObjectFiles, AMaterialRecordHoldsItsFieldsInTheirOrder) {
  host::ByteWriter current;
  // Revision 7, one stage, and the stage's blend. The stage and the material are given different
  // blends, so that mixing up the two fields would show below.
  current.U32(7).U32(1).I32(static_cast<int>(Mat::Blend::SrcAlpha));
  StageRest(current, "").I32(static_cast<int>(Mat::Blend::InvSrcAlpha));
  // After the colours come six flag bytes with the second and fifth set, two words, and two more
  // bytes that are both set. The four set bytes are what comes out as vertAmbient, vertEmissive,
  // normalize and Flat.
  Colours(current).U8(0).U8(1).U8(0).U8(0).U8(1).U8(0).I32(2).I32(2).U8(1).U8(1);
  const host::Bytes file = FileOf({{"Mat", "m"}}, {current.Release()});
  ASSERT_TRUE(Load(file));
  Mat* mat = Mat::Find("m");
  const Mat::Stage& stage = mat->Stages().at(0);
  EXPECT_EQ(stage.blend, Mat::Blend::SrcAlpha);
  EXPECT_EQ(stage.coordIndex, 1);
  EXPECT_EQ(stage.genMode, Mat::TexGen::Sphere);
  EXPECT_TRUE(Near(stage.xfm.pos, {1, 2, 3}));
  EXPECT_TRUE(stage.useXfm);
  EXPECT_EQ(stage.wrap, Mat::TexWrap::Clamp);
  // An empty name in the record stands for no texture.
  EXPECT_EQ(stage.GetTex(), nullptr);
  EXPECT_EQ(mat->GetBlend(), Mat::Blend::InvSrcAlpha);
  EXPECT_FLOAT_EQ(mat->Ambient().x, 0.1f);
  EXPECT_FLOAT_EQ(mat->Diffuse().w, 0.8f);
  EXPECT_FLOAT_EQ(mat->Specular().y, 1.0f);
  EXPECT_FLOAT_EQ(mat->Emissive().z, 1.5f);
  const Mat::Lighting& lighting = mat->GetLighting();
  EXPECT_FALSE(lighting.enable);
  EXPECT_TRUE(lighting.vertAmbient && lighting.vertEmissive && lighting.normalize);
  EXPECT_FALSE(lighting.vertDiffuse || lighting.vertSpecular || lighting.vertAlpha);
  EXPECT_EQ(mat->GetCull(), Mat::Cull::NoCull);
  EXPECT_EQ(mat->MultiPass(), 2);
  EXPECT_TRUE(mat->Flat());
  EXPECT_EQ(SaveAll(), file);
}

TEST_F(ObjectFiles, OldMaterialsTranslateTheirBlendPairs) {
  // The pair first and second is the material's, as stored in revision 1, and matBlend what it
  // becomes. For the stage just the first number varies, and stageBlend is its expected result.
  struct Case {
    int first, second;
    Mat::Blend matBlend;
    int stageFirst;
    Mat::Blend stageBlend;
  };
  // A pair without a meaning leaves the blend as it was: Add, here, or Multiply for the new stage.
  for (const auto& [first, second, matBlend, stageFirst, stageBlend] :
       {Case{4, 5, Mat::Blend::SrcAlpha, 5, Mat::Blend::SrcAlpha},
        Case{6, 2, Mat::Blend::Multiply2, 3, Mat::Blend::Add},
        Case{9, 8, Mat::Blend::InvDestAlpha, 6, Mat::Blend::InvDestAlpha},
        Case{3, 3, Mat::Blend::Add, 7, Mat::Blend::Multiply}}) {
    Manager::DeleteAll();
    // The material is made before the load and is read into, so its Add blend is what remains when
    // the pair has no meaning. The last case, 3 and 3, shows this.
    Make<Mat>("m")->SetBlend(Mat::Blend::Add);
    host::ByteWriter record;
    // The second number of the stage's pair is 99 in all four cases, yet 5, 3 and 6 are
    // translated, so the first number alone decides. With 7 the new stage keeps Multiply.
    record.U32(1).U32(1).I32(stageFirst).I32(99);
    StageRest(record, "").I32(first).I32(second);
    Colours(record);
    // Revision 1 holds power and alpha as two floats after the colours, then six flag bytes and
    // the cull word, with nothing behind it: here 16, 0.25 and 1, which is CCW.
    Floats(record, {16, 0.25f}).U8(1).U8(0).U8(0).U8(0).U8(0).U8(0).I32(1);
    host::ByteWriter file;
    file.U32(6).U32(1).TerminatedText("Mat").TerminatedText("m").U8(1).Append(record.Release()).U32(0xDEADDEAD);
    ASSERT_TRUE(Load(file.Release())) << first << "," << second;
    const Mat* mat = Mat::Find("m");
    EXPECT_EQ(mat->GetBlend(), matBlend) << first << "," << second;
    EXPECT_EQ(mat->Stages().at(0).blend, stageBlend) << stageFirst;
    EXPECT_EQ(mat->Power(), 16);
    EXPECT_EQ(mat->Alpha(), 0.25f);
    EXPECT_EQ(mat->GetCull(), Mat::Cull::CCW);
  }
}

TEST_F(ObjectFiles, OldMaterialAnimationsListTheirTexturesOneAFrame) {
  for (const char* name : {"a", "b", "c"}) Make<Tex>(name);
  // The stage is there so that playing the animation has a place to put its texture.
  Make<Mat>("m")->AddStage();
  // The animatable part (revision, no filters, no children), the material, one stage, the keys' owner.
  const auto file = [](uint32_t revision) {
    host::ByteWriter record;
    record.U32(revision).U32(0).U32(0).U32(0).TerminatedText("m").U32(1);
    // Textures are stored as a bare list of names without frames; the position in the list becomes
    // the frame, so a is at 0, b at 1 and c at 2. Revision 1 adds three more counts after the
    // list, all zero here.
    record.U32(3).TerminatedText("a").TerminatedText("b").TerminatedText("c");
    if (revision == 1) record.U32(0).U32(0).U32(0);
    // The animation names itself as the owner of its keys.
    record.TerminatedText("anim");
    return FileOf({{"MatAnim", "anim"}}, {record.Release()});
  };
  for (const uint32_t revision : {0u, 1u}) {
    // Removes the animation of the pass before, so that each revision is read into a new one. On
    // the first pass there is none, and deleting a null pointer does nothing.
    delete MatAnim::Find("anim");
    ASSERT_TRUE(Load(file(revision))) << revision << TakeNotices();
    MatAnim* anim = MatAnim::Find("anim");
    EXPECT_EQ(anim->GetMat(), Mat::Find("m"));
    const std::vector<MatAnim::TexKey>& keys = anim->Stages().at(0).texKeys;
    ASSERT_EQ(keys.size(), 3u) << revision;
    for (int index = 0; index < 3; ++index) {
      EXPECT_EQ(keys[index].frame, static_cast<float>(index));
      // Builds the expected name from the index, so index 2 gives "c", and compares with the
      // object that the manager finds under it.
      EXPECT_EQ(keys[index].value.Get(), Manager::Find(std::string(1, static_cast<char>('a' + index)).c_str()));
    }
    // Textures are switched, not blended: frame 1.5 lies between b at 1 and c at 2 and still shows
    // b.
    anim->SetFrame(1.5f);
    EXPECT_EQ(Mat::Find("m")->Stages()[0].GetTex(), Tex::Find("b"));
  }

  // Read into an animation that is there already, a record without them leaves the stage's other keys alone.
  MatAnim* anim = MatAnim::Find("anim");
  anim->Stages().at(0).transKeys = {{{1, 2, 3}, 4}};
  // A fourth texture key at frame 9. It must be gone after the load, as the list of three replaces
  // the texture keys, whereas the translation key above has to survive.
  anim->Stages().at(0).AddTexKey(Tex::Find("c"), 9);
  anim->DiffuseKeys() = {{{0.5f, 0.5f, 0.5f, 1}, 0}};
  ASSERT_TRUE(Load(file(0))) << TakeNotices();
  // The pointer is compared to show that the load filled the standing object; the checks below
  // rely on its being the same one.
  ASSERT_EQ(MatAnim::Find("anim"), anim);
  ASSERT_EQ(anim->Stages().size(), 1u);
  EXPECT_EQ(anim->Stages()[0].transKeys.size(), 1u);
  EXPECT_EQ(anim->Stages()[0].texKeys.size(), 3u) << "the texture list takes the place of the texture keys";
  EXPECT_EQ(anim->DiffuseKeys().size(), 1u);
}

TEST_F(ObjectFiles, FontRecordsOfEveryRevision) {
  Mat* mat = Make<Mat>("m");
  const auto head = [](host::ByteWriter& out, uint32_t revision) -> host::ByteWriter& {
    // Material, height 14, bold, italic, Swiss, "face".
    return out.U32(revision).I32(2).I32(14).I32(2).U8(1).I32(2).TerminatedText("face");
  };
  host::ByteWriter current;
  // The tail of a revision 2 record: material name, rows, columns, size and space as floats, then
  // the characters in the order of their cells.
  Floats(head(current, 2).TerminatedText("m"), {4, 8, 10, 1}).TerminatedText("xyz");
  const host::Bytes record = current.Release();
  const host::Bytes file = FileOf({{"Font", "f"}}, {record});
  ASSERT_TRUE(Load(file));
  Font* font = Font::Find("f");
  EXPECT_EQ(font->GetType(), Font::FontType::Material);
  const Font::Builtin& builtin = font->GetBuiltin();
  EXPECT_EQ(std::tuple(builtin.height, builtin.weight, builtin.italic, builtin.family, builtin.name),
            std::tuple(14, Font::Weight::Bold, true, Font::Family::Swiss, ZuStr("face")));
  EXPECT_EQ(font->GetMat(), mat);
  EXPECT_EQ(std::tuple(font->Rows(), font->Cols(), font->Size(), font->Space()), std::tuple(4.0f, 8.0f, 10.0f, 1.0f));
  EXPECT_EQ(font->CharSet(), "xyz");
  // Save writes the bare record without the file frame, so the comparison is with the record and
  // not with the file.
  Rnd::MemStream saved;
  font->Save(saved);
  EXPECT_EQ(host::Bytes(saved.Bytes().begin(), saved.Bytes().end()), record);

  // Revision 1 counted cells in integers, and knew only the printable characters. The grid is kept as stored.
  host::ByteWriter first;
  // Rows 0 and columns 3 are integers here, size 12 and space 2 are floats. The font still holds
  // the grid of the load before, so a value that was not read would show as 4, 8, 10 or 1.
  Floats(head(first, 1).TerminatedText("m").I32(0).I32(3), {12, 2});
  ASSERT_TRUE(Load(FileOf({{"Font", "f"}}, {first.Release()})));
  EXPECT_EQ(std::tuple(font->Rows(), font->Cols(), font->Size(), font->Space()), std::tuple(0.0f, 3.0f, 12.0f, 2.0f));
  // From the blank (32) to the tilde (126), both included, that is 95 characters. They replace the
  // three of the earlier record.
  EXPECT_EQ(font->CharSet().Length(), '~' - ' ' + 1);

  // Revision 0 had a material for each character, which is passed over; what it lacks stays as it was.
  host::ByteWriter zero;
  // Two entries, each a character, a material name and two words. No object is called "old", and
  // the font must keep its own material m.
  head(zero, 0).U32(2).U8('a').TerminatedText("old").U32(0).U32(0).U8('b').TerminatedText("").U32(0).U32(0);
  ASSERT_TRUE(Load(FileOf({{"Font", "f"}}, {zero.Release()}))) << TakeNotices();
  EXPECT_EQ(font->GetMat(), mat);
  EXPECT_EQ(std::tuple(font->Cols(), font->Size()), std::tuple(3.0f, 12.0f));
  // A count below 1 names no entry, and the objects behind the record still load; a count past the file's end is
  // refused.
  for (const int32_t count : {0, -1, 1000}) {
    host::ByteWriter none;
    head(none, 0).I32(count);
    // This second font shows where the reader stopped: had it taken even one entry too many or too
    // few from the record before, the marker and this record would be out of place.
    host::ByteWriter next;
    Floats(head(next, 2).TerminatedText("m"), {1, 2, 5, 0}).TerminatedText("q");
    // Empties the collected notices, so that those checked below come from this load alone.
    TakeNotices();
    const bool loaded = Load(FileOf({{"Font", "f"}, {"Font", "next"}}, {none.Release(), next.Release()}));
    if (count > 0) {
      EXPECT_FALSE(loaded) << count;
      // Just the start is compared, since the failed load may report more after the bad count.
      EXPECT_THAT(TakeNotices(), testing::StartsWith("Bad count 1000 in render file\n"));
      continue;
    }
    EXPECT_TRUE(loaded) << count << TakeNotices();
    EXPECT_EQ(font->CharSet().Length(), '~' - ' ' + 1) << count;
    ASSERT_NE(Font::Find("next"), nullptr) << count;
    EXPECT_EQ(Font::Find("next")->CharSet(), "q") << count;
    EXPECT_EQ(TakeNotices(), "") << count;
  }

  // A grid stored finer than one cell lays every character out along the first row; one without rows has no glyphs.
  // (This picture cannot be read back, so each cell measures as if its ink filled it.)
  auto* tex = Make<Tex>("blank");
  tex->SetImage(16, 8, 8, "", -64, Tex::kTransparentBlack);
  tex->Reload();
  mat->AddStage().SetTex(tex);
  // The grid still has the 0 rows of the revision 1 record, so there is no cell to measure
  // although the material now has a texture.
  EXPECT_EQ(font->CharWidth('A'), 0);
  host::ByteWriter fine;
  Floats(head(fine, 2).TerminatedText("m"), {1, 0.5f, 10, 1}).TerminatedText("xyz");
  ASSERT_TRUE(Load(FileOf({{"Font", "f"}}, {fine.Release()})));
  EXPECT_EQ(font->Cols(), 0.5f);
  EXPECT_EQ(font->CharWidth('y'), 10);
  Vector2 topLeft, bottomRight;
  font->GlyphUV('z', topLeft, bottomRight);
  // With half a column to the texture's width, one cell is 1 / 0.5 = 2 widths across. The z has
  // index 2 and so reaches from 2 * 2 = 4 to 6, past the usual range of 0 to 1; the single row
  // spans 0 to 1 in height.
  EXPECT_EQ(std::tuple(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y), std::tuple(4.0f, 0.0f, 6.0f, 1.0f));
  // A copy takes the grid as it is.
  auto* copy = Make<Font>("copy");
  copy->Copy(font, 0);
  EXPECT_EQ(std::tuple(copy->Rows(), copy->Cols(), copy->GetMat()), std::tuple(1.0f, 0.5f, mat));
}

/// The parts of a mesh or a camera at rest: placed at the origin with no constraint, showing, without children.
host::ByteWriter& MeshParts(host::ByteWriter& out, bool collideable = true) {
  // Takes the writer after the caller has put in the object's own revision, and begins with that
  // of the placement part. Two identity transforms with zero offset follow, two zero words and an
  // origin, then the drawable part. The last two words are the collision part, which is left out
  // for camera records of revision 6 and below.
  out.U32(5);
  for (int xfm = 0; xfm < 2; ++xfm) Floats(out, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  out.U32(0).I32(0);
  Floats(out, {0, 0, 0});
  out.U32(0).U8(1).U32(0);
  return collideable ? out.U32(0).U32(0) : out;
}

TEST_F(ObjectFiles, MeshRecordsOfEveryRevision) {
  Mat* mat = Make<Mat>("mat");
  View* place = Make("place");
  host::ByteWriter current;
  // Depth mode 4 and depth function 7 are read back below as WReadWrite and Always.
  MeshParts(current.U32(10)).I32(4).I32(7);
  // The material, followed by three owners: of the vertices, of the faces and of the transform.
  // Owners are stored by name, and a mesh that shares nothing names itself.
  current.TerminatedText("mat").TerminatedText("m").TerminatedText("m").TerminatedText("m");
  current.TerminatedText("place").TerminatedText("");
  Floats(current, {1, 2, 3, 4}).TerminatedText("").F32(0.5f).I32(1).U32(1);
  // One vertex of 14 floats: place, normal, four colour values and two pairs of texture
  // coordinates. Its face has three 16-bit indices and its edge two, each list behind its count.
  Floats(current, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}).U32(1).U16(0).U16(0).U16(0).U32(1).U16(0).U16(0);
  const host::Bytes record = current.Release();
  ASSERT_TRUE(Load(FileOf({{"Mesh", "m"}}, {record})));
  Mesh* mesh = Mesh::Find("m");
  EXPECT_EQ(std::tuple(mesh->GetZMode(), mesh->GetZFunc()), std::tuple(Mesh::ZMode::WReadWrite, Mesh::ZFunc::Always));
  EXPECT_EQ(mesh->GetMat(), mat);
  EXPECT_EQ(std::tuple(mesh->VertsOwner(), mesh->FacesOwner()), std::tuple(mesh, mesh));
  // The casts turn the pointers into the type that the getters return, so that both sides of the
  // comparison have one type.
  EXPECT_EQ(mesh->TransOwner(), static_cast<Transformable*>(mesh));
  EXPECT_EQ(std::tuple(mesh->Trans1Owner(), mesh->Trans2Owner()),
            std::tuple(static_cast<Transformable*>(place), static_cast<Transformable*>(nullptr)));
  EXPECT_EQ(mesh->GetSphere().centre, (Vector3{1, 2, 3}));
  EXPECT_EQ(mesh->GetSphere().radius, 4);
  EXPECT_EQ(std::tuple(mesh->Next(), mesh->MinScreen(), mesh->MaxVerts()), std::tuple(nullptr, 0.5f, 1));
  ASSERT_EQ(mesh->Verts().size(), 1u);
  const Mesh::Vert& vert = mesh->Verts()[0];
  EXPECT_EQ(std::tuple(vert.p, vert.n, vert.c, vert.t1, vert.t2),
            std::tuple(Vector3{1, 2, 3}, Vector3{4, 5, 6}, Vector4{7, 8, 9, 10}, Vector2{11, 12}, Vector2{13, 14}));
  EXPECT_EQ(std::tuple(mesh->Faces().size(), mesh->Edges().size()), std::tuple(1u, 1u));
  Rnd::MemStream saved;
  mesh->Save(saved);
  EXPECT_EQ(host::Bytes(saved.Bytes().begin(), saved.Bytes().end()), record);

  // Revision 7: a vertex had two more floats after its place, and a zero byte after the radius dropped the edges.
  // What it lacks stays as it was.
  host::ByteWriter seventh;
  MeshParts(seventh.U32(7)).I32(2).I32(1);
  seventh.TerminatedText("").TerminatedText("m").TerminatedText("m").TerminatedText("m");
  seventh.TerminatedText("").TerminatedText("");
  Floats(seventh, {0, 0, 0, 0}).U8(0).TerminatedText("").F32(2).U8(1).U32(1);
  // The values 98 and 99 mark the two floats that must be skipped. Were they not, the normal would
  // read (98, 99, 4) in place of (4, 5, 6).
  Floats(seventh, {1, 2, 3, 98, 99, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}).U32(1).U16(0).U16(0).U16(0);
  // The edge list is still in the record and has to be read over, although the zero byte above
  // means that the mesh ends up without edges.
  seventh.U32(1).U16(0).U16(0);
  ASSERT_TRUE(Load(FileOf({{"Mesh", "m"}}, {seventh.Release()}))) << TakeNotices();
  EXPECT_EQ(mesh->GetMat(), nullptr);
  EXPECT_EQ(std::tuple(mesh->MinScreen(), mesh->MaxVerts()), std::tuple(2.0f, 1));
  EXPECT_EQ(std::tuple(mesh->Verts()[0].p, mesh->Verts()[0].n), std::tuple(Vector3{1, 2, 3}, Vector3{4, 5, 6}));
  EXPECT_EQ(std::tuple(mesh->Faces().size(), mesh->Edges().size()), std::tuple(1u, 0u));

  // Revision 2: a constraint after the depth function, an origin after the last link, no edges, and index lists at
  // the end. A whole record leaves nothing unread.
  host::ByteWriter second;
  MeshParts(second.U32(2)).I32(2).I32(1).I32(static_cast<int32_t>(Transformable::Constraint::Y));
  second.TerminatedText("").TerminatedText("m").TerminatedText("m").TerminatedText("m");
  second.TerminatedText("").TerminatedText("");
  Floats(second, {5, 6, 7});
  // A zero sphere, no vertices and no faces, then two index lists: one with the single index 3 and
  // one that is empty.
  Floats(second, {0, 0, 0, 0}).U32(0).U32(0).U32(2).U32(1).U16(3).U32(0);
  const host::Bytes secondRecord = second.Release();
  // Read straight from a stream and not through Load, because the stream can tell how much is
  // left. Each list has to be consumed to its end for Remaining to be 0.
  Rnd::BufStream in(secondRecord);
  mesh->Load(in);
  EXPECT_FALSE(in.Fail());
  EXPECT_EQ(in.Remaining(), 0);
  // MeshParts has already given no constraint and a zero origin in the placement part, so the
  // values that come later in the record are the ones that count.
  EXPECT_EQ(mesh->TransConstraint(), Transformable::Constraint::Y);
  EXPECT_EQ(mesh->Origin(), (Vector3{5, 6, 7}));
  EXPECT_TRUE(mesh->Verts().empty());
}

TEST_F(ObjectFiles, MeshAnimationsPlayTheirOwnKeysOrTheirOwnersAndBracketEachFrame) {
  Mesh* mesh = Make<Mesh>("mesh");
  mesh->Verts().resize(2);
  // The animatable part (revision, no filters, no children), then the mesh and the three key lists.
  const auto head = [](host::ByteWriter& out) -> host::ByteWriter& {
    return out.U32(0).U32(0).U32(0).U32(0).TerminatedText("mesh");
  };
  host::ByteWriter owner;
  head(owner).U32(4);
  // Two keys share frame 5, which makes a jump in the motion. Each key is written as its number of
  // values, the values and then the frame.
  for (const auto& [x, frame] : {std::pair(0.0f, 0.0f), {5.0f, 5.0f}, {6.0f, 5.0f}, {10.0f, 10.0f}}) {
    Floats(owner.U32(1), {x, 0, 0, frame});
  }
  // One key for the first texture coordinates at frame 20, then one colour key at frame 45, then
  // the owner's name. The last frame of all three lists, 45, is what EndFrame gives.
  Floats(owner.U32(1).U32(1), {0.25f, 0.75f, 20});
  Floats(owner.U32(1).U32(1), {1, 0, 0, 1, 45}).TerminatedText("a");
  host::ByteWriter sharer;
  // Three empty lists and the name of another animation: it plays the keys of a and, as the saved
  // bytes show, writes none of them into its own record.
  head(sharer).U32(0).U32(0).U32(0).TerminatedText("a");
  const host::Bytes sharerRecord = sharer.Release();
  ASSERT_TRUE(Load(FileOf({{"MeshAnim", "a"}, {"MeshAnim", "b"}}, {owner.Release(), sharerRecord})));
  MeshAnim* b = MeshAnim::Find("b");
  EXPECT_EQ(b->KeysOwner(), MeshAnim::Find("a"));
  EXPECT_EQ(b->GetMesh(), mesh);
  EXPECT_EQ(b->EndFrame(), 45);
  Rnd::MemStream saved;
  b->Save(saved);
  EXPECT_EQ(host::Bytes(saved.Bytes().begin(), saved.Bytes().end()), sharerRecord);

  // A frame on two keys of one frame takes the first; one past the last key takes the last.
  const struct {
    float frame;
    // Frame 7.5 lies halfway between the second key at 5 and the one at 10, so x is 6 + 0.5 * (10
    // - 6) = 8. Before the first key the first one holds.
    float x;
  } cases[] = {{-1, 0}, {2.5f, 2.5f}, {5, 5}, {7.5f, 8}, {11, 10}};
  for (const auto& c : cases) {
    b->SetFrame(c.frame);
    EXPECT_EQ(mesh->Verts()[0].p.x, c.x) << c.frame;
    EXPECT_EQ(mesh->Verts()[1].p, Vector3{}) << "a key with one value leaves the second vertex alone";
  }
  // The last frame set was 11, ahead of the keys at 20 and 45: a list with one key applies it at
  // once and does not wait for its frame.
  EXPECT_EQ(mesh->Verts()[0].t1, (Vector2{0.25f, 0.75f}));
  EXPECT_EQ(mesh->Verts()[0].c, (Vector4{1, 0, 0, 1}));
}

TEST_F(ObjectFiles, CameraRecordsOfEveryRevision) {
  auto* target = Make<Tex>("target");
  target->SetImage(64, 16, 32, "", 0, 0);
  target->Reload();
  host::ByteWriter current;
  // Near and far plane, field of view, screen rectangle (x, y, width, height), depth range and
  // target name. A field of view of 0 makes the camera orthographic.
  Floats(MeshParts(current.U32(8)), {2, 500, 0, 0.25f, 0.5f, 0.5f, 0.25f, 0.1f, 0.9f}).TerminatedText("target");
  const host::Bytes record = current.Release();
  ASSERT_TRUE(Load(FileOf({{"Cam", "c"}}, {record})));
  Cam* cam = Cam::Find("c");
  EXPECT_EQ(std::tuple(cam->NearPlane(), cam->FarPlane(), cam->Fov()), std::tuple(2.0f, 500.0f, 0.0f));
  EXPECT_EQ(std::tuple(cam->ScreenRect().x, cam->ScreenRect().y, cam->ScreenRect().w, cam->ScreenRect().h),
            std::tuple(0.25f, 0.5f, 0.5f, 0.25f));
  EXPECT_EQ(cam->ZRange(), (Vector2{0.1f, 0.9f}));
  EXPECT_EQ(cam->TargetTex(), target);
  // The target is 64 by 16, so the ratio is 16 / 64. The screen rectangle narrows it further: 0.25
  // * 0.25 / 0.5 = 0.125 is the aspect of the viewport.
  EXPECT_EQ(cam->YRatio(), 0.25f);
  // Orthographic: x from 0 to 1 across the viewport and z from 0 down to minus the aspect, here 0.125.
  EXPECT_EQ(cam->LocalProject().rot.row2, (Vector3{0, -16, 0}));
  EXPECT_EQ(cam->LocalProject().pos, (Vector3{-1, -1, 0}));
  Rnd::MemStream saved;
  cam->Save(saved);
  EXPECT_EQ(host::Bytes(saved.Bytes().begin(), saved.Bytes().end()), record);

  // Revision 6 had no collision part and a word after the target; revision 4 no target, which then stays.
  host::ByteWriter sixth;
  Floats(MeshParts(sixth.U32(6), false), {1, 100, 1, 0, 0, 1, 1, 0, 1}).TerminatedText("").U32(7);
  ASSERT_TRUE(Load(FileOf({{"Cam", "c"}}, {sixth.Release()}))) << TakeNotices();
  EXPECT_EQ(cam->TargetTex(), nullptr);
  EXPECT_EQ(cam->Fov(), 1);
  // Revision 6 has just cleared the target through its empty name. It is set again by hand, so
  // that the next load can show that a record without the field leaves it alone.
  cam->SetTargetTex(target);
  host::ByteWriter fourth;
  Floats(MeshParts(fourth.U32(4), false), {1, 100, 1.5f, 0, 0, 1, 1, 0, 1});
  ASSERT_TRUE(Load(FileOf({{"Cam", "c"}}, {fourth.Release()}))) << TakeNotices();
  EXPECT_EQ(cam->TargetTex(), target);
  EXPECT_EQ(cam->Fov(), 1.5f);

  // Revision 1 had a word after the field of view and one after the screen rectangle, and nothing after them.
  host::ByteWriter first;
  Floats(MeshParts(first.U32(1), false), {3, 300, 0.5f}).U32(9);
  Floats(first, {0, 0, 0.5f, 0.5f}).U32(9);
  const host::Bytes firstRecord = first.Release();
  Rnd::BufStream in(firstRecord);
  cam->Load(in);
  EXPECT_FALSE(in.Fail());
  // Both extra words have to be consumed for this to hold; if the first were taken for the
  // rectangle, its width would not be 0.5 either.
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(std::tuple(cam->NearPlane(), cam->Fov(), cam->ScreenRect().w), std::tuple(3.0f, 0.5f, 0.5f));

  host::ByteWriter newer;
  // One above revision 8, which the reader above accepts. The notice tells that the record was
  // refused, and the near plane must still be the 3 from the load before.
  MeshParts(newer.U32(9));
  Load(FileOf({{"Cam", "c"}}, {newer.Release()}));
  EXPECT_EQ(TakeNotices(), "Can't load new Cam\n");
  EXPECT_EQ(cam->NearPlane(), 3);
}

TEST_F(ObjectFiles, BlurRecordsGainedFalloffAndText) {
  Mesh* mesh = Make<Mesh>("mesh");
  Make<Rnd::Text>("text");
  // The drawable part (revision, showing, no draws), then the mesh, length and rate.
  const auto head = [](host::ByteWriter& out, uint32_t revision) -> host::ByteWriter& {
    return out.U32(revision).U32(0).U8(1).U32(0).TerminatedText("mesh").I32(6).I32(2);
  };
  host::ByteWriter current;
  // Falloff and text are what revision 2 has beyond revision 0. The record of revision 0 further
  // down ends after the rate.
  head(current, 2).F32(0.5f).TerminatedText("text");
  const host::Bytes file = FileOf({{"Blur", "b"}}, {current.Release()});
  ASSERT_TRUE(Load(file));
  Blur* blur = Blur::Find("b");
  EXPECT_EQ(std::tuple(blur->Length(), blur->Rate(), blur->Falloff()), std::tuple(6, 2, 0.5f));
  EXPECT_EQ(blur->GetMesh(), mesh);
  EXPECT_EQ(blur->GetText(), Rnd::Text::Find("text"));

  host::ByteWriter zero;
  head(zero, 0);
  ASSERT_TRUE(Load(FileOf({{"Blur", "b"}}, {zero.Release()})));
  EXPECT_EQ(blur->Falloff(), 0.5f) << "a field that the revision lacks keeps its value";
  EXPECT_EQ(blur->GetText(), Rnd::Text::Find("text"));
}

TEST_F(ObjectFiles, ParticleRecordsOfTheFirstRevisionAndPlanesOfAnyScale) {
  Make<Mat>("m");
  auto* system = Make<ParticleSys>("p");
  // Set beforehand because the record has neither field. They must come through the load
  // unchanged, as the checks at the end of this part require.
  system->SetLineLength(0);
  system->SetCollide(true);
  // No interface parts; life, start box, speed, pitch, yaw, rate, size and four colours; one plane that is passed
  // over; force, material, mode and the size of the pool.
  host::ByteWriter zero;
  zero.U32(0);
  // Eighteen floats: life 50 to 60, a start box of two corners, and then pairs for speed, pitch,
  // yaw, rate (7 to 8) and size (1 to 2).
  Floats(zero, {50, 60, 0, 0, 0, 1, 1, 1, 2, 3, 0, 0, 0, 0, 7, 8, 1, 2});
  for (int colour = 0; colour < 4; ++colour) Floats(zero, {0.5f, 0.5f, 0.5f, 1});
  zero.U32(1);
  // The first six floats belong to the plane that is passed over, the last three are the force.
  // Force z = -0.1 comes out right just when exactly six are skipped.
  Floats(zero, {0, 0, 0, 0, 0, 1, 0, 0, -0.1f}).TerminatedText("m").I32(2).U32(30);
  ASSERT_TRUE(Load(FileOf({{"ParticleSys", "p"}}, {zero.Release()}))) << TakeNotices();
  const ParticleSys::Settings& settings = system->GetSettings();
  EXPECT_EQ(settings.life.y, 60);
  EXPECT_EQ(settings.emitRate.x, 7);
  EXPECT_EQ(settings.mode, ParticleSys::Mode::Sprite);
  EXPECT_EQ(settings.force.z, -0.1f);
  EXPECT_EQ(system->GetMat(), Mat::Find("m"));
  EXPECT_EQ(system->NumParticles(), 30);
  EXPECT_TRUE(settings.collide) << "the first revisions had no collision of their own";
  EXPECT_EQ(system->LineLength(), 0);

  // A plane is stored as a point on it and its normal, so a normal that is not of unit length scales its distance.
  system->SetCollidePlane({0, 0, 2, -4});
  const host::Bytes file = SaveAll();
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  const Plane& plane = ParticleSys::Find("p")->GetSettings().collidePlane;
  // The normal comes back as (0, 0, 2), and d = -16 means a stored point at z = 8, which is 4
  // times the normal. For a normal of length 2 the distance thus grows by 2 * 2 = 4, from -4 to
  // -16; for a unit normal it would stay.
  EXPECT_EQ(std::tuple(plane.a, plane.b, plane.c, plane.d), std::tuple(0.0f, 0.0f, 2.0f, -16.0f));
}

TEST_F(ObjectFiles, EnvironmentsAndMaterialAnimationsTakeEveryRevisionWordAboveTheirsAsNewer) {
  auto* environ = Make<Environ>("env");
  environ->SetAmbient({0.5f, 0.5f, 0.5f, 1});
  auto* anim = Make<MatAnim>("anim");
  anim->SetMat(Make<Mat>("m"));
  // The revisions just above the known ones, and two with the top bit set. Taken as signed numbers
  // those two would be negative and pass for very old revisions, so the comparison has to be
  // unsigned.
  const struct {
    Object* object;
    uint32_t revision;
  } cases[] = {{environ, 1}, {environ, 0x80000000}, {environ, 0xFFFFFFFF},
               {anim, 3},    {anim, 0x80000000},    {anim, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    host::ByteWriter record;
    // Behind the revision word this is a complete environment record with zero ambient. A reader
    // that went on past the word would change the ambient of 0.5 that is checked at the end.
    record.U32(c.revision).U32(0).U8(1).U32(0).U32(0);
    Floats(record, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}).I32(0);
    const host::Bytes bytes = record.Release();
    Rnd::BufStream in(bytes);
    c.object->Load(in);
    EXPECT_EQ(TakeNotices(), "Can't load new " + std::string(c.object->ClassName().c_str()) + "\n") << c.revision;
    // The revision word is 4 bytes, and nothing behind it may be consumed once it has been
    // refused.
    EXPECT_EQ(in.Remaining(), static_cast<int>(bytes.size()) - 4) << "nothing more is read";
  }
  EXPECT_EQ(environ->Ambient().x, 0.5f);
  EXPECT_EQ(anim->GetMat(), Mat::Find("m"));
}

TEST_F(ObjectFiles, TexturesMaterialsMultiMeshesAndParticleSystemsTakeARevisionWordWithItsTopBitSetAsNewer) {
  Object* const objects[] = {Make<Tex>("t"), Make<Mat>("m"), Make<MultiMesh>("mm"), Make<ParticleSys>("p")};
  for (Object* object : objects) {
    for (const uint32_t revision : {0x80000000u, 0xFFFFFFFFu}) {
      host::ByteWriter record;
      // Zero words follow, so there is something to read, and Remaining can tell whether the
      // reader stopped after the revision.
      record.U32(revision).U32(0).U32(0).U32(0).U32(0);
      const host::Bytes bytes = record.Release();
      Rnd::BufStream in(bytes);
      object->Load(in);
      EXPECT_EQ(TakeNotices(), "Can't load new " + std::string(object->ClassName().c_str()) + "\n") << revision;
      EXPECT_EQ(in.Remaining(), static_cast<int>(bytes.size()) - 4) << object->ClassName().c_str();
    }
  }
}

TEST_F(ObjectFiles, EnvironmentsNameTheirLightsAndKeepAnEmptyPlace) {
  auto* lamp = Make<Light>("lamp");
  const Environ fresh("fresh");
  EXPECT_TRUE(fresh.Lights().empty());
  EXPECT_EQ(fresh.Ambient().w, 0);
  EXPECT_EQ(std::tuple(fresh.GetFog().start, fresh.GetFog().end, fresh.GetFog().mode),
            std::tuple(0.0f, 1.0f, Environ::FogMode::None));

  // The drawable part (revision, showing, no draws), two lights of which one is gone, ambient, then the fog.
  host::ByteWriter record;
  // No object is called "gone". Its place stays in the list as a null pointer, so code that walks
  // the lights must expect one.
  record.U32(0).U32(0).U8(1).U32(0).U32(2).TerminatedText("lamp").TerminatedText("gone");
  Floats(record, {0.1f, 0.2f, 0.3f, 1, 10, 110, 0.5f, 0.9f, 0.8f, 0.7f, 1}).I32(6);
  const host::Bytes written = record.Release();
  ASSERT_TRUE(Load(FileOf({{"Environ", "env"}}, {written})));
  Environ* environ = Environ::Find("env");
  ASSERT_EQ(environ->Lights().size(), 2u);
  EXPECT_EQ(environ->Lights()[0], lamp);
  EXPECT_EQ(environ->Lights()[1], nullptr);
  EXPECT_EQ(std::tuple(environ->GetFog().end, environ->GetFog().mode),
            std::tuple(110.0f, Environ::FogMode::PixelLinear));
  Rnd::MemStream saved;
  environ->Save(saved);
  host::Bytes expected = written;
  const auto gone = std::ranges::search(expected, std::string_view("gone"));
  // Takes out the four letters but leaves the byte that ends the name, which is how an empty name
  // is stored. The rest of the record must be saved as it was read.
  expected.erase(gone.begin(), gone.end());
  EXPECT_EQ(host::Bytes(saved.Bytes().begin(), saved.Bytes().end()), expected) << "an empty place is an empty name";

  auto* copy = Make<Environ>("copy");
  auto* own = Make<Light>("own");
  copy->AddLight(own);
  // Fog and the other settings are taken over, but the copy keeps its own light and gets neither
  // the lamp nor the empty place.
  copy->Copy(environ, Environ::kCopyKeepLights);
  ASSERT_EQ(copy->Lights().size(), 1u);
  EXPECT_EQ(copy->Lights()[0], own);
  EXPECT_EQ(copy->GetFog().end, 110);

  // A file that lists a light twice: removing it takes one place at a time.
  host::ByteWriter twice;
  twice.U32(0).U32(0).U8(1).U32(0).U32(2).TerminatedText("own").TerminatedText("own");
  Floats(twice, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}).I32(0);
  ASSERT_TRUE(Load(FileOf({{"Environ", "twice"}}, {twice.Release()})));
  Environ* doubled = Environ::Find("twice");
  ASSERT_EQ(doubled->Lights().size(), 2u);
  doubled->RemoveLight(own);
  ASSERT_EQ(doubled->Lights().size(), 1u);
  EXPECT_EQ(doubled->Lights()[0], own);
  doubled->RemoveLight(own);
  EXPECT_TRUE(doubled->Lights().empty());

  // Drops whatever was collected so far, so that the next check sees just what deleting the lamp
  // reports.
  TakeNotices();
  delete lamp;
  // The notice begins with a blank because the light's name comes first in it, and an empty place
  // has none.
  EXPECT_EQ(TakeNotices(), " already in env\n") << "the empty place is noticed as it goes";
  EXPECT_TRUE(environ->Lights().empty()) << "the deleted light and the empty place both go";
  // Drawing an environment makes it the current one. Deleting it must clear that pointer again, or
  // Current would return an object that no longer exists.
  environ->Draw();
  EXPECT_EQ(Environ::Current(), environ);
  delete environ;
  EXPECT_EQ(Environ::Current(), nullptr);
}

}  // namespace
}  // namespace test
