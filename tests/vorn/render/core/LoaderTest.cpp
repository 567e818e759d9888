/*
 * Builds render files in memory, mounts them as a disc's contents and checks how RndAsyncLoader
 * brings them into the global Manager. Except in the last test, which reads a sample disc, a test
 * makes objects, saves and deletes them through FileOf, mounts the bytes and then queues a loader.
 * From there it either waits for the loader or polls it by hand to look at the state in between.
 * The Manager, the zones and the mip path are global, so the order of making, saving, mounting and
 * loading decides what a test sees.
 */
#include <algorithm>

#include "tests/support/vorn/VornTest.h"
#include "tests/vorn/render/objects/CanvasTex.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/render/core/files/Streams.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/material/TexLevel.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using Rnd::Manager;

class Loader : public VornTest {
 protected:
  // The test framework makes a new fixture for each test, so the global Manager is set up again
  // before each one.
  Loader() { Manager::Init(); }
  // Zones are a global switch. Turning them off here keeps a test that called UseZones from
  // changing the memory limits of the next one.
  ~Loader() override { ZoneEnable(false); }

  /// A file of these objects, given as class and name, which ends in unread bytes up to `size`. Textures are blank
  /// 32-bit ones: a loaded blank texture takes the depth of the level it makes, which for depth 0 would be 16.
  static std::string FileOf(std::vector<std::pair<const char*, const char*>> objects, size_t size = 0) {
    for (const auto& [className, name] : objects) {
      Rnd::Object* object = Manager::CreateObject(className, name);
      // The cast gives null for the other classes, so only textures get an image.
      if (auto* tex = dynamic_cast<Rnd::Tex*>(object)) tex->SetImage(8, 8, 32, "", Rnd::Tex::kDefaultMipMapK, 0);
    }
    // This saves whatever the Manager holds, not just the objects made above. A test that makes
    // its own textures first gets them into the file too, and they are deleted along with the
    // rest. Saving has to come before DeleteAll.
    std::string file = SaveAll();
    Manager::DeleteAll();
    // The larger of the two sizes is taken, so a small `size` never cuts the file. The padding is
    // zero bytes.
    file.resize(std::max(size, file.size()));
    return file;
  }

  // Returns a copy of the bytes, since the stream ends with the function. Comparing two results
  // shows whether a load restored the same objects with the same contents.
  static std::string SaveAll() {
    Rnd::MemStream out;
    Manager::Save(out);
    return {out.Bytes().begin(), out.Bytes().end()};
  }

  static void UseZones() {
    ZoneEnable(true);
    // The zone holds 675,840 bytes. One padded file of 400,000 fits, two at once do not, and a
    // file of 700,000 does not fit even alone.
    ZoneCreate("rndfile", 660 * 1024);
  }
};

TEST_F(Loader, OwnsWhatItsFileCreated) {
  const std::string file = FileOf({{"Mesh", "a"}, {"Tex", "b"}, {"Mat", "c"}, {"Tex", "d"}, {"TransAnim", "e"}});
  // The loader is given "metagame/" and "x.rnd", while the disc has the file under "metagame/gen/"
  // with ".gz" added. The mounted path must follow that pattern or the file isn't found.
  Mount({{"metagame/gen/x.rnd.gz", file}});
  RndAsyncLoader first("metagame/", "x.rnd", kNoZone), second("metagame/", "x.rnd", kNoZone);
  first.Queue();
  first.Wait();
  std::string order;
  for (const Rnd::Object* object : Manager::NewObjects()) order += object->Name().View();
  // This is not the order of creation, a to e: the animation comes first, then the textures d and
  // b, the material and last the mesh.
  EXPECT_EQ(order, "edbca");
  EXPECT_EQ(SaveAll(), file);

  // The second load finds the five objects already there and creates none, so clearing that loader
  // must leave them in place.
  second.Queue();
  second.Wait();
  second.Clear();
  EXPECT_EQ(SaveAll(), file);
  // One of the first loader's objects goes away behind its back. Clear must then delete the other
  // four without touching the dead one.
  delete Manager::Find("b");
  first.Clear();
  EXPECT_TRUE(Manager::Objects().empty());
}

TEST_F(Loader, ListsTheDrawablesItsFileCreated) {
  // Views, meshes, texts and transform animations are drawables; textures and materials are not. A drawable that was
  // deleted drops out.
  const std::string file = FileOf(
      {{"View", "v"}, {"Tex", "b"}, {"Mesh", "m"}, {"Mat", "c"}, {"Text", "t"}, {"TransAnim", "e"}, {"Mesh", "gone"}});
  Mount({{"metagame/gen/x.rnd.gz", file}});
  RndAsyncLoader loader("metagame/", "x.rnd", kNoZone);
  loader.Queue();
  loader.Wait();
  // The names are gathered before "gone" is deleted, so it has to be left out by name. Keeping the
  // order of NewObjects makes the comparison below check the order as well as the members.
  std::string expected;
  for (const Rnd::Object* object : Manager::NewObjects()) {
    if (dynamic_cast<const Rnd::Drawable*>(object) && object->Name().View() != "gone") {
      expected += object->Name().View();
    }
  }
  delete Manager::Find("gone");
  std::string listed;
  for (const Rnd::Drawable* drawable : loader.Drawables()) listed += drawable->Name().View();
  EXPECT_EQ(listed, expected);
  // Sorting gives a fixed list to compare with, in case the loop above left out too much:
  // animation, mesh, text and view, without b and c.
  std::ranges::sort(listed);
  EXPECT_EQ(listed, "emtv");
}

TEST_F(Loader, CountsTheTexturesThatAreIn) {
  Rnd::Tex::SetMipPath("");
  // These three are registered before FileOf runs, so they are saved into the same file as "blank"
  // and the load has four textures to count.
  for (const char* name : {"a", "b", "c"}) Rnd::Create<Rnd::Tex>(name).release()->SetImage(8, 8, 32, "p.bmp", 0, 0);
  // A level that spans several blocks of the disc is not in the cache when the file has been parsed, so its reads
  // are still under way at the first question. Once read, it ends its texture's load.
  ImageDesc image;
  image.InitEmpty(ImageDesc::FormatOfBpp(32), 256, 256);
  std::vector<uint8_t> pixels(image.size);
  uint32_t seed = 1;
  // The multiplication wraps modulo 2 to the 32nd, which is well defined for unsigned numbers. The
  // top byte of each step is stored: seed 1 becomes 1015568748, which gives 60. Such noise hardly
  // compresses, so the level stays large.
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
  // The image only points at the pixels, so the vector has to live until WriteTexLevel has run.
  image.pixels = pixels.data();
  const host::Bytes level = Rnd::WriteTexLevel(image);
  Mount({{"gen/x.gz", FileOf({{"Tex", "blank"}})},
         {Rnd::TexLevelPath("p.bmp", 0).c_str(), std::string(level.begin(), level.end())}});
  RndAsyncLoader loader("", "x", kNoZone);
  loader.Queue();
  while (!Manager::Find("a")) RndAsyncLoader::Poll();
  float progress = 0;
  EXPECT_FALSE(loader.GetProgress(progress));
  // One of four textures is in: "blank" has no level file to wait for, while a, b and c still wait
  // for theirs.
  EXPECT_EQ(progress, 0.25f);
  loader.Wait();
  EXPECT_TRUE(loader.GetProgress(progress));
  EXPECT_EQ(progress, 1.0f);
}

TEST_F(Loader, TakesTurnsInTheZoneAndStopsForWhatCannotLoad) {
  Mount({{"gen/a.gz", FileOf({{"View", "a"}}, 400000)},
         {"gen/b.gz", FileOf({{"View", "b"}}, 400000)},
         {"gen/cut.gz", FileOf({{"View", "c"}}).substr(0, 30)},
         {"gen/huge.gz", FileOf({}, 700000)}});
  UseZones();
  RndAsyncLoader a("", "a", kNoZone), b("", "b", kNoZone);
  a.Queue();
  b.Queue();
  // Waiting for a must not bring in b as well. Both files together need 800,000 bytes, more than
  // the zone has, so b's turn comes after a's.
  a.Wait();
  EXPECT_TRUE(Manager::Find("a") && !Manager::Find("b"));
  b.Wait();
  EXPECT_TRUE(Manager::Find("b"));

  for (const auto& [file, reason] :
       {std::pair{"cut", "couldn't load"}, {"huge", "too large"}, {"no", "couldn't find"}}) {
    RndAsyncLoader bad("", file, kNoZone);
    bad.Queue();
    // HaltMessage runs the call and returns the text it stopped with, so the test itself goes on
    // to the next file.
    EXPECT_NE(HaltMessage([&] { bad.Wait(); }).find(reason), std::string::npos) << file;
  }
}

TEST_F(Loader, StopsForADamagedFileOrPictureAndNamesIt) {
  // A garbled class name in a header: no class has it, and the stop shows its bytes escaped, and the file.
  std::string garbled = FileOf({{"Mesh", "m"}});
  // Four bytes replace four, so the rest of the file keeps its place. The last escape ends before
  // the h, which is no hexadecimal digit.
  garbled.replace(garbled.find("Mesh"), 4, "M\x01\xFFh");
  Rnd::Tex::SetMipPath("");
  Rnd::Create<Rnd::Tex>("t").release()->SetImage(8, 8, 32, "p.bmp", 0, 0);
  Mount({{"gen/garbled.gz", garbled},
         {"gen/pictured.gz", FileOf({})},
         {Rnd::TexLevelPath("p.bmp", 0).c_str(), "not a picture"}});
  RndAsyncLoader bad("", "garbled", kNoZone);
  bad.Queue();
  const std::string stop = HaltMessage([&] { bad.Wait(); });
  EXPECT_NE(stop.find("Failed to create object m of class M\\x01\\xFFh\n"), std::string::npos) << stop;
  EXPECT_NE(stop.find("while reading gen/garbled.gz"), std::string::npos) << stop;

  // A texture whose picture cannot be read counts as done, but the file's load fails: whoever waits stops.
  RndAsyncLoader pictured("", "pictured", kNoZone);
  pictured.Queue();
  float progress = 0;
  // Wait would stop the program at the failure, so the test polls until the loader reports it.
  while (!pictured.Failed()) {
    ASSERT_FALSE(pictured.GetProgress(progress));
    RndAsyncLoader::Poll();
  }
  // Progress does not report completion after a failure either. A caller that polls has to ask
  // Failed as well, or it would loop for ever.
  EXPECT_FALSE(pictured.GetProgress(progress));
  const std::string named = HaltMessage([&] { pictured.StopIfFailed(); });
  EXPECT_NE(named.find("gen/pictured.gz"), std::string::npos) << named;
  EXPECT_NE(named.find(Rnd::TexLevelPath("p.bmp", 0).c_str()), std::string::npos) << named;
}

TEST_F(Loader, GoesOnWithoutAPictureThatTheDiscLacks) {
  Rnd::Tex::SetMipPath("");
  // No level file is mounted for this picture. Unlike a damaged one, a missing one lets the load
  // finish, and the mip stays null.
  Rnd::Create<Rnd::Tex>("t").release()->SetImage(8, 8, 32, "absent.bmp", 0, 0);
  Mount({{"gen/lacking.gz", FileOf({})}});
  RndAsyncLoader loader("", "lacking", kNoZone);
  loader.Queue();
  float progress = 0;
  while (!loader.Failed() && !loader.GetProgress(progress)) RndAsyncLoader::Poll();
  EXPECT_FALSE(loader.Failed());
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(Rnd::Tex::Find("t")->Mip(0), nullptr);
}

TEST_F(Loader, ReadsTheLoadingSceneOfTheSampleDisc) {
  MountSampleDisc();
  ASSERT_TRUE(ArkfileOpen("vorn/ark/loading.ark"));
  // The hook has to be set before the load, so that the textures the file creates are of the
  // test's own class.
  Rnd::SetCreateHook<Rnd::Tex, CanvasTex>();
  RndAsyncLoader loader("loading/", "loading.rnd", kNoZone);
  loader.Queue();
  loader.Wait();
  Rnd::View* view = Rnd::View::Find("view");
  ASSERT_TRUE(view);
  ASSERT_FALSE(view->Draws().empty());
  EXPECT_EQ(view->Draws()[0], Rnd::Cam::Find("loading.cam")) << "the camera is drawn first";

  Rnd::Mesh* box = Rnd::Mesh::Find("box.mesh");
  ASSERT_TRUE(box && box->GetMat());
  EXPECT_EQ(box->Verts().size(), 8u);
  EXPECT_GT(box->GetSphere().radius, 0);
  EXPECT_EQ(Rnd::TransAnim::Find("box.anim")->Trans(), box);
  // SetFrame passes the frame to the animation, which changes the box's local transform. Only
  // UpdateWorldXfm carries that into the world transform read below.
  view->SetFrame(30);
  view->UpdateWorldXfm();
  const Vector3 turned = Vector3{1, 0, 0} * box->WorldXfm().rot;
  EXPECT_NEAR(turned.x, 0, 1e-4f);
  // The absolute value accepts a turn in either direction.
  EXPECT_NEAR(std::abs(turned.y), 1, 1e-4f) << "a quarter turn about z at frame 30";
  EXPECT_NEAR(box->WorldXfm().pos.z, 1.5f, 1e-5f);

  // The font's glyphs are cut from ink that its texture's level file holds.
  Rnd::Font* font = Rnd::Font::Find("loading.font");
  ASSERT_TRUE(font);
  EXPECT_GT(font->CharWidth('W'), font->CharWidth('i'));
  EXPECT_GT(font->CharWidth('i'), 0);
  const Rnd::Text* text = Rnd::Text::Find("loading.text");
  ASSERT_TRUE(text && text->GetMesh());
  // Four vertices for each of seven characters, 28 in all.
  EXPECT_EQ(text->GetMesh()->Verts().size(), 4u * 7);

  loader.Clear();
  EXPECT_TRUE(Manager::Objects().empty());
}

}  // namespace
}  // namespace test
