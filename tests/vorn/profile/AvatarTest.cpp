/*
 * Checks avatar pieces and the profiles that carry them, from the disc's inventory through editing
 * and drawing to the bytes they are stored as. The fixture boots the renderer and the asset
 * manager anew for each test, and its helpers build pieces by asset name. Most byte tests put the
 * records together by hand, so that a reader and a writer wrong in the same way do not pass. Loads
 * from disc, host and card are polled up to a fixed limit. Drawing is watched through a callback
 * on the mesh the pieces share.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "host/disc/FileService.h"
#include "tests/support/vorn/HostBoot.h"
#include "tests/support/vorn/SavedBytes.h"
#include "tests/support/vorn/VornTest.h"
#include "tests/vorn/render/objects/CanvasTex.h"
#include "vorn/core/Random.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

std::string BytesOf(const VornAppearance& look, bool profileForm = false) {
  IOBMemStream stream;
  profileForm ? look.SavePersona(stream) : look.Save(stream);
  // The length comes from the view, since both forms hold zero bytes that would end a C string
  // early. It has to be a copy, because the stream ends with the function.
  return std::string(reinterpret_cast<const char*>(stream.View().data()), stream.View().size());
}

/// Reads `bytes` into `look`; true when the stream did not fail.
bool LoadInto(VornAppearance& look, const std::string& bytes, bool profileForm = false) {
  IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.Seek(0);
  profileForm ? look.LoadPersona(stream) : look.Load(stream);
  return !stream.Fail();
}

using test::Float;
using test::Int;
using test::Str;

/// The sample disc's inventory, loaded by the asset manager.
class Avatars : public test::VornTest {
 protected:
  Avatars() {
    // The order matters: the hook has to be in place before the inventory makes its textures,
    // because a texture created earlier would not be a CanvasTex. WaitLoaded comes last, so that
    // test bodies can look up assets at once.
    Rnd::Manager::Init();
    Rnd::SetCreateHook<Rnd::Tex, test::CanvasTex>();
    MountSampleDisc();
    StartPython();
    assets = VornAssetManager::Create();
    assets->WaitLoaded();
  }
  ~Avatars() override {
    // The manager goes first, while the materials its assets point to still exist; DeleteAll then
    // removes the render objects.
    VornAssetManager::Destroy();
    Rnd::Manager::DeleteAll();
  }

  /// Reads a pre-made profile file into `list`, with the text printed so far taken; whether the loader said it is done.
  bool LoadPreMade(PersonaList& list, const char* path) {
    VornLoader loader(list, path);
    // Dropped here, so that a later Text() holds just what was printed from the start of this load
    // on.
    TakeText();
    loader.Start();
    bool loaded = false;
    for (int i = 0; i < 10000 && !loaded; ++i) loaded = loader.IsLoaded();
    return loaded;
  }

  const VornAsset& Asset(const char* name) {
    const VornAsset* asset = assets->GetAssetByName(name);
    if (!asset) throw std::runtime_error(std::string("no asset ") + name);
    return *asset;
  }
  VornAssetInstance Piece(const char* name, float x = 0, float y = 0) {
    VornAssetInstance piece;
    piece.SetAsset(&Asset(name));
    piece.SetColour(0.25f, 0.75f);
    piece.SetPosition(false, x, y, VornAssetInstance::kDepth);
    return piece;
  }

  VornAssetManager* assets = nullptr;
};

TEST_F(Avatars, TheInventoryGivesEveryPieceAnIdInFileOrderAndAShelf) {
  ASSERT_GT(assets->AssetCount(), 20);
  EXPECT_EQ(assets->GetAssetByName("spectrum.bmp"), nullptr) << "the file's other textures are no pieces";
  EXPECT_EQ(assets->GetAssetByName("persona_texburn_texture_2.tex"), nullptr);
  for (int id = 0; id < assets->AssetCount(); ++id) EXPECT_EQ(assets->GetAssetById(id)->id, id);
  for (int id : {-1, assets->AssetCount(), 32767}) EXPECT_EQ(assets->GetAssetById(id), nullptr) << id;

  const VornAsset& body = Asset("vorn_body_roundBcr.tex");
  EXPECT_EQ(body.category, 1);
  EXPECT_TRUE(body.colour);
  EXPECT_TRUE(body.random);
  EXPECT_EQ(body.width, 128);
  EXPECT_EQ(body.material->Stages().at(0).tex->Name(), "vorn_body_roundBcr.tex");
  EXPECT_EQ(Asset("vorn_legs_stubLcr.tex").category, 7);
  // The mapping is not one to one: categories 4 and 6 share shelf 2, and 3 and 11 share shelf 3.
  // Categories 0 and 12 have no shelf.
  const struct {
    int category, shelf;
  } shelves[] = {{1, 1}, {2, 0}, {3, 3}, {4, 2}, {6, 2}, {7, 4}, {11, 3}, {0, -1}, {12, -1}};
  for (const auto& c : shelves) EXPECT_EQ(VornAssetManager::ShelfOf(c.category), c.shelf) << c.category;

  // A category lists its pieces in file order, its shelf in the reverse order.
  const std::vector<VornAsset*>& eyes = assets->GetCategoryList(4);
  ASSERT_GE(eyes.size(), 2u);
  EXPECT_LT(eyes[0]->id, eyes[1]->id);
  VornAssetInstanceGroup& faces = assets->GetShelf(2);
  EXPECT_GT(faces.GetInstance(0).asset->id, faces.GetInstance(faces.GetNumInstances() - 1).asset->id);
}

// The profile form stores a piece by its texture name: the name, two floats, a mirror byte, then x
// and y. A name that is not in the inventory costs that piece alone, not the profile.
TEST_F(Avatars, TheProfileFormMatchesItsBytesAndSkipsUnknownPieces) {
  const std::string piece =
      Str("vorn_head_roundHcr.tex") + Float(0.25f) + Float(0.5f) + "\x01" + Float(-3.5f) + Float(12);
  const std::string unknown =
      Str("no_such_pieceHxx.tex") + Float(0) + Float(0) + std::string(1, '\0') + Float(0) + Float(0);
  // The unknown piece stands first on purpose: the reader has to consume its whole record to find
  // the head and the skill status that follow.
  const std::string fixture = Int(8) + Str("kim") + Int(2) + unknown + piece + Int(3);
  VornAppearance look;
  ASSERT_TRUE(LoadInto(look, fixture, true));
  EXPECT_EQ(look.GetUsername(), "kim");
  EXPECT_EQ(look.GetSkillStatus(), 3);
  ASSERT_EQ(look.GetAvatar().GetNumInstances(), 1);
  const VornAssetInstance& head = look.GetAvatar().GetInstance(0);
  EXPECT_EQ(head.asset, &Asset("vorn_head_roundHcr.tex"));
  EXPECT_TRUE(head.IsMirrored());
  EXPECT_EQ(head.GetX(), -3.5f);
  EXPECT_EQ(head.GetY(), 12);
  // Depth is not among the bytes, so the loader has to set it; GetY reads a different part of the
  // transform than pos.y.
  EXPECT_EQ(head.transform.pos.y, VornAssetInstance::kDepth);
  EXPECT_EQ(BytesOf(look, true), Int(8) + Str("kim") + Int(1) + piece + Int(3));

  // 28 = 4 for the leading word, 4 + 12 for the name with its length, 4 for the piece count and 4
  // for the skill status; so a new appearance already has a twelve-character name.
  EXPECT_EQ(BytesOf(VornAppearance(), true).size(), 28u);
  VornAppearance kept;
  kept.SetUsername("kept");
  const std::string tooMany = Int(8) + Str("x") + Int(1000) + piece + Int(0);
  const std::string negativeName = Int(8) + Int(-4) + Int(0) + Int(0);
  EXPECT_FALSE(LoadInto(kept, tooMany, true));
  EXPECT_FALSE(LoadInto(kept, negativeName, true));
  // Ten bytes off the end take the skill status (4), y (4) and half of x (2), so the data stops
  // inside a float.
  EXPECT_FALSE(LoadInto(kept, fixture.substr(0, fixture.size() - 10), true));
}

// The message form replaces the name by a two-byte id and packs the rest into six more bytes: x
// and y as 16-bit integers, u and v as one byte each. A mirrored piece is marked by a negative id,
// so it needs no flag byte.
TEST_F(Avatars, TheMessageFormPacksEachPieceIntoEightBytes) {
  VornAppearance look;
  look.SetUsername("sixteen chars ok");
  const VornAsset& fifth = *assets->GetAssetById(5);
  VornAssetInstance mirrored;
  mirrored.SetAsset(&fifth);
  mirrored.Mirror();
  // The fractions are cut towards zero: -3.7 becomes -3 (FD FF) and 99.9 becomes 99 (63 00). The u
  // of 1.3 and the v of -0.2 lie outside 0 to 1 and end at 255 and 0.
  mirrored.SetPosition(false, -3.7f, 99.9f, VornAssetInstance::kDepth);
  mirrored.u = 1.3f;
  mirrored.v = -0.2f;
  look.GetAvatar().AddInstance(mirrored, true);
  const std::string bytes = BytesOf(look);
  // Offset 25 follows from the header: 4 for the leading word, 4 + 16 for the name and 1 for the
  // piece count.
  EXPECT_EQ(bytes.substr(25, 8), std::string("\xFB\xFF\xFD\xFF\x63\x00\xFF\x00", 8)) << "id -5, x -3, y 99, u, v";

  VornAssetInstance first;
  first.SetAsset(assets->GetAssetById(0));
  // Minus 0 is 0, so the mirror mark is lost on the way while the piece itself survives.
  first.Mirror();
  look.GetAvatar().Clear();
  look.GetAvatar().AddInstance(first, true);
  VornAppearance decoded;
  ASSERT_TRUE(LoadInto(decoded, BytesOf(look)));
  EXPECT_FALSE(decoded.GetAvatar().GetInstance(0).IsMirrored()) << "asset 0 has no negative id";

  look.GetAvatar().Clear();
  // The positions differ, so that a mix-up of the order shows after decoding. With 17 pieces the
  // size is 4 + 20 + 1 + 17 * 8 + 4 = 165.
  for (int i = 0; i < Vorn::kFullCount; ++i) look.GetAvatar().AddInstance(Piece("vorn_eyes_dotsEcr.tex", i, -i), true);
  EXPECT_TRUE(look.GetAvatar().IsFull());
  EXPECT_EQ(BytesOf(look).size(), 165u);
  ZuStr text;
  ASSERT_TRUE(look.ToText(text));
  // Four characters stand for three bytes: 165 / 3 * 4 = 220.
  EXPECT_EQ(text.Length(), 220);
  ASSERT_TRUE(decoded.FromText(text));
  ASSERT_EQ(decoded.GetAvatar().GetNumInstances(), 17);
  EXPECT_EQ(decoded.GetAvatar().GetInstance(16).GetY(), -16);
  EXPECT_EQ(decoded.GetUsername(), "sixteen chars ok");

  ASSERT_TRUE(VornAppearance().ToText(text));
  // With no pieces and the default name the message is 4 + 16 + 1 + 4 = 25 bytes; rounded up to
  // 27, that gives 36 characters.
  EXPECT_EQ(text.Length(), 36);
  EXPECT_FALSE(decoded.FromText(ZuStr(400, 'A'))) << "longer than the decoder takes";
  EXPECT_FALSE(decoded.FromText("0000"));
  EXPECT_EQ(decoded.GetAvatar().GetNumInstances(), 17) << "a refused text changes nothing";

  // A piece whose id is outside the table is left out.
  std::string foreign = Int(8) + Str("p") + "\x02" + std::string("\x10\x27\0\0\0\0\0\0", 8) +
                        std::string("\x01\0\0\0\0\0\0\0", 8) + Int(0);
  // The first id is 10 27, low byte first, which is 10000; the second is 1. The reader still has
  // to step over the eight bytes of the refused piece.
  ASSERT_TRUE(LoadInto(decoded, foreign));
  ASSERT_EQ(decoded.GetAvatar().GetNumInstances(), 1);
  EXPECT_EQ(decoded.GetAvatar().GetInstance(0).asset->id, 1);
}

TEST_F(Avatars, ColoursComeFromTheSpectrumAndStayInsideIt) {
  Rnd::Tex* spectrum = Rnd::Tex::Find("spectrum.bmp");
  ASSERT_NE(spectrum, nullptr);
  ASSERT_EQ(spectrum->GetWidth(), 256);
  // 0.5 lands on column 0.5 * 256 = 128 and row 0.5 * 16 = 8. The colour is read before painting,
  // so that the check below shows the match came from the paint.
  const Vector4 middle = assets->GetColour(0.5f, 0.5f);
  assets->PaintSpectrum(spectrum, {1, 0, 0, 1}, 0.5f, 0.5f);
  EXPECT_EQ(assets->GetColour(128.5f / 256, 8.5f / 16), (Vector4{1, 0, 0, 1})) << "pixel (128, 8)";
  EXPECT_NE(middle, (Vector4{1, 0, 0, 1}));
  // 0.999 falls in the last column and row (255 and 15), while 1.0 would give 256 and 16, one past
  // the end, and has to be pulled back.
  assets->PaintSpectrum(spectrum, {0, 0, 1, 1}, 0.999f, 0.999f);
  EXPECT_EQ(assets->GetColour(1.0f, 1.0f), (Vector4{0, 0, 1, 1})) << "1.0 is the last pixel";
  EXPECT_EQ(assets->GetColour(7.0f, 1e30f), (Vector4{0, 0, 1, 1}));
  assets->PaintSpectrum(spectrum, {0, 1, 0, 1}, 0, 0);
  EXPECT_EQ(assets->GetColour(std::nanf(""), -5), (Vector4{0, 1, 0, 1})) << "not a number counts as 0";
}

TEST_F(Avatars, AnInstanceMeshIsACopyOfThePrototypeInTheMiddleColour) {
  const Rnd::Mesh* prototype = Rnd::Manager::Find<Rnd::Mesh>("vorn_maker_prototype_mesh");
  ASSERT_NE(prototype, nullptr);
  ASSERT_FALSE(prototype->Verts().empty());
  const Vector4 middle = assets->GetColour(0.5f, 0.5f);
  const std::unique_ptr<Rnd::Mesh> mesh = assets->CreateInstanceMesh("test instance mesh");
  EXPECT_EQ(mesh->Name(), "test instance mesh");
  ASSERT_EQ(mesh->Verts().size(), prototype->Verts().size());
  for (const Rnd::Mesh::Vert& vert : mesh->Verts()) EXPECT_EQ(vert.c, middle);
  EXPECT_NE(mesh.get(), assets->InstanceMesh()) << "each call makes a new mesh";
  EXPECT_EQ(assets->InstanceMesh()->Name(), "VORN_ASSET_INSTANCE_MESH");
  EXPECT_EQ(assets->InstanceMesh(), assets->InstanceMesh()) << "the shared mesh is made once";
  // The count starts at 0, so neither the inventory nor the meshes above has taken a generated
  // name.
  EXPECT_EQ(assets->GenerateName(), "autogen_obj_0");
  EXPECT_EQ(assets->GenerateName(), "autogen_obj_1");
}

TEST_F(Avatars, ThePreMadeListsHoldProfilesWithTheirPieces) {
  const PersonaList& players = assets->GetPrefabVornVector();
  const PersonaList& team = assets->GetFullPrefabVornVector();
  EXPECT_TRUE(assets->IsPrefabLoaded());
  ASSERT_EQ(team.size(), 29u);
  ASSERT_FALSE(players.empty());
  for (const PersonaList* list : {&players, &team}) {
    for (const std::unique_ptr<MetPersonaData>& persona : *list) {
      EXPECT_EQ(persona->isPrefab, 1);
      // A loader that meets an unknown name drops the piece, so a list that no longer fits the
      // inventory shows as too low a count.
      EXPECT_GE(persona->GetAvatar().GetNumInstances(), 6) << persona->GetUsername() << ": every piece is found";
    }
  }
}

TEST_F(Avatars, EditingMovesPiecesWithinTheAvatar) {
  MetVornAvatar avatar;
  for (const char* name : {"vorn_eyes_dotsEcr.tex", "vorn_mouth_ohMcr.tex", "vorn_nose_beakNcr.tex",
                           "vorn_head_boxHcr.tex", "vorn_body_bellBcr.tex"})
    avatar.AddInstance(Piece(name), true);
  EXPECT_EQ(avatar.RaiseInstance(0), 0);
  EXPECT_EQ(avatar.LowerInstance(4), 4);
  // The backup keeps the index along with the piece: restoring from index 0 puts it back at 2,
  // with the x it had before the move to 7.
  avatar.BackupInstance(2);
  avatar.GetItem(2).SetPosition(true, 7, 7, VornAssetInstance::kDepth);
  EXPECT_EQ(avatar.MoveToFront(2), 0);
  EXPECT_EQ(avatar.GetItem(0).asset->name, "vorn_nose_beakNcr.tex");
  EXPECT_EQ(avatar.GetItem(0).transform, Transform()) << "brought to the front with its transform reset";
  EXPECT_EQ(avatar.GetItem(1).asset->name, "vorn_eyes_dotsEcr.tex");
  avatar.RestoreInstance(0);
  EXPECT_EQ(avatar.GetItem(2).asset->name, "vorn_nose_beakNcr.tex");
  EXPECT_EQ(avatar.GetItem(2).GetX(), 0) << "the backed-up piece comes back unchanged";

  // A 64-pixel piece may go up to 0.45 * 64 + 55 = 83.8 units from the middle; a body never above it.
  VornAssetInstance& head = avatar.GetItem(3);
  // A step of 1 from 83 would reach 84 and is refused, while y still moves: one blocked axis does
  // not cancel the whole step. The references are taken after the reordering, since an index names
  // a different piece once the pieces shift.
  head.SetPosition(false, 83, 0, VornAssetInstance::kDepth);
  avatar.NudgeInstance(3, 1, 1);
  EXPECT_EQ(head.GetX(), 83);
  EXPECT_EQ(head.GetY(), 1);
  avatar.NudgeInstance(3, -1, 0);
  EXPECT_EQ(head.GetX(), 82);
  VornAssetInstance& body = avatar.GetItem(4);
  body.SetPosition(false, 0, 0, VornAssetInstance::kDepth);
  avatar.NudgeInstance(4, 0, 1);
  EXPECT_EQ(body.GetY(), 0);
  avatar.NudgeInstance(4, 0, -1);
  EXPECT_EQ(body.GetY(), -1);
}

TEST_F(Avatars, ARandomPieceIsNeverTheLastOfItsCategory) {
  const std::vector<VornAsset*>& eyes = assets->GetCategoryList(4);
  ASSERT_GE(eyes.size(), 2u);
  VornAssetInstance piece = Piece("vorn_eyes_dotsEcr.tex");
  // The fixed seed gives the same 200 draws on each run, so that a failure can be repeated.
  SharedRand.Seed(7);
  for (int i = 0; i < 200; ++i) {
    piece.RandomAsset();
    ASSERT_NE(piece.asset, eyes.back());
    ASSERT_EQ(piece.asset->category, 4);
  }
  VornAssetInstance body = Piece("vorn_body_bellBcr.tex");
  body.RandomAsset();
  EXPECT_EQ(body.asset->name, "vorn_body_bellBcr.tex") << "bodies keep their piece";
}

TEST_F(Avatars, AnUnreadablePreMadeFileGivesAnEmptyListWithoutWaiting) {
  PersonaList list;
  // Done does not mean read: the loader ends with true, and the caller has to look at the list.
  EXPECT_TRUE(LoadPreMade(list, "metagame/persona/pre_fab_personas/missing.dat"));
  EXPECT_TRUE(list.empty());
  // The disc read reports its own error; the list adds nothing.
  EXPECT_THAT(Text(), testing::MatchesRegex("AsyncJobComplete: job [0-9]+ has error: 2\n"));
}

TEST_F(Avatars, APreMadeFileCutInsideARecordListsTheRecordsBeforeIt) {
  IOBMemStream out;
  out << int32_t{3};
  for (const char* name : {"ada", "bo", "cy"}) {
    MetPersonaData persona;
    persona.SetUsername(name);
    persona.Save(out);
  }
  host::Bytes file(out.View().begin(), out.View().end());
  // The last six bytes belong to the third record's birthday text, so two whole records remain
  // behind a count of 3.
  file.resize(file.size() - 6);
  ASSERT_EQ(host::file::Save("host0:cut.dat", file), 0);
  const test::HostBoot fromTheHost;
  PersonaList list;
  ASSERT_TRUE(LoadPreMade(list, "cut.dat"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->GetUsername(), "ada");
  EXPECT_EQ(list[1]->GetUsername(), "bo");
  EXPECT_THAT(Text(), testing::HasSubstr("are damaged"));
}

TEST_F(Avatars, AProfileOnTheCardKeepsItsPiecesInOrder) {
  struct Heard : MemcardUser {
    void OnSavePersonas(int, int r) override { results.push_back(r); }
    void OnLoadPersonas(int, int r) override { results.push_back(r); }
    std::vector<int> results;
  } heard;
  MemcardFrontEnd cards(std::make_unique<MemcardDZ2>());
  cards.SetUser(&heard);
  PersonaList saved;
  saved.push_back(std::make_unique<MetPersonaData>());
  MetVornAvatar& avatar = saved[0]->GetAvatar();
  avatar.AddInstance(Piece("vorn_eyes_visorEcr.tex", 0, 30), true);
  avatar.AddInstance(Piece("vorn_head_boxHcr.tex", 0, 28), true);
  avatar.AddInstance(Piece("vorn_body_pebbleBcr.tex", 4, -34), true);
  avatar.MirrorInstance(1);
  cards.SavePersonas(0, saved);
  PersonaList loaded;
  // The load is asked for before the save has run, so the front end has to take the two in order.
  // Both lists stay alive until the loop ends.
  cards.LoadPersonas(0, loaded);
  for (int frame = 0; frame < 2000 && !cards.IsIdle(); ++frame) {
    cards.Update();
    test::RunFor(host::kFieldTime);
  }
  EXPECT_THAT(heard.results, testing::ElementsAre(0, 0));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->GetAvatar(), avatar);
  EXPECT_TRUE(loaded[0]->GetAvatar().GetInstance(1).IsMirrored());
  EXPECT_EQ(loaded[0]->GetAvatar().GetInstance(2).GetX(), 4);
}

/// Stands in for the shared mesh's drawing, and notes what each draw would show.
struct DrawLog : Rnd::Callback {
  // The values are copied at the moment of drawing, because one mesh serves the pieces in turn and
  // is then given the next material and position.
  bool Draw(Rnd::Drawable* drawable) override {
    auto* mesh = dynamic_cast<Rnd::Mesh*>(drawable);
    materials.push_back(mesh->GetMat());
    positions.push_back(mesh->LocalXfm().pos);
    return false;
  }
  std::vector<Rnd::Mat*> materials;
  std::vector<Vector3> positions;
};

TEST_F(Avatars, AGridShowsTheCellsFromItsFirstRowAndAnAvatarDrawsBackToFront) {
  DrawLog log;
  assets->InstanceMesh()->SetCallback(&log);
  VornAssetInstanceGroup group;
  ASSERT_GE(assets->AssetCount(), 20);
  for (int id = 0; id < 20; ++id) {
    VornAssetInstance piece;
    piece.SetAsset(assets->GetAssetById(id));
    group.AddInstance(piece, true);
  }
  group.DrawInstances(nullptr);
  EXPECT_TRUE(log.materials.empty()) << "a group never laid out draws nothing";
  // Eight columns and three rows, starting at row 1: instance 8 comes first, and the 20 pieces run
  // out before the 24 cells do. Instance 17 is cell 9, so column 1 and row 1, at 47 and -47.
  group.SetLayout(47, 47, 8, 3, 1);
  group.DrawInstances(nullptr);
  ASSERT_EQ(log.materials.size(), 12u) << "instances 8 to 19";
  EXPECT_EQ(log.materials[0], assets->GetAssetById(8)->material);
  EXPECT_EQ(log.positions[0], (Vector3{0, -1, 0}));
  EXPECT_EQ(log.positions[9], (Vector3{47, -1, -47})) << "instance 17: the second row, second column";
  EXPECT_EQ(group.GetInstance(8).transform, Transform()) << "the stored pieces stay as they were";

  log.materials.clear();
  MetVornAvatar avatar;
  for (int id : {3, 4, 5}) avatar.AddInstance(group.GetInstance(id), true);
  Rnd::View* view = Rnd::Create<Rnd::View>("avatar test view").release();
  avatar.Draw(view);
  avatar.Draw(view);
  ASSERT_EQ(log.materials.size(), 6u);
  EXPECT_EQ(log.materials[0], assets->GetAssetById(5)->material) << "the last index first, index 0 on top";
  EXPECT_EQ(log.materials[2], assets->GetAssetById(3)->material);
  // Each draw takes the scale out first, so that drawing twice gives the same picture.
  const float scale = 110.0f * static_cast<float>(assets->GetAssetById(3)->width) / 128.0f;
  // A width of 128 gives 110, one of 64 gives 55. Unlike the group, the avatar keeps the scale in
  // its stored pieces.
  EXPECT_FLOAT_EQ(avatar.GetInstance(0).transform.rot.row0.x, scale);
  // The log is a local, and the shared mesh lives on until the fixture ends, so the pointer has to
  // be taken back.
  assets->InstanceMesh()->SetCallback(nullptr);
  delete view;
}

TEST_F(Avatars, AProfileRecordReadsEveryVersionToItsEnd) {
  const std::string look = Int(8) + Str("pat") + Int(0) + Int(2);
  const std::string campaign = Int(2) + Int(0);
  const std::string current = Int(2) + campaign + look + Str("01/02/03  04:05");
  const std::string later = Int(3) + campaign + look + Str("01/02/03  04:05");
  const std::string first = Int(1) + campaign + look;
  // The older tail is a count with that many words, three single bytes, then a count of pairs of a
  // word and a string. A negative count, as in the last case, stands for no entries.
  const std::string oldest = Int(0) + campaign + look + Int(3) + Int(7) + Int(8) + Int(9) +
                             std::string("\x01\x00\x01", 3) + Int(2) + Int(5) + Str("ab") + Int(6) + Str("");
  const struct {
    const char* what;
    std::string bytes;
    const char* birthday;
  } cases[] = {{"version 2", current, "01/02/03  04:05"},
               {"a later version read as version 2", later, "01/02/03  04:05"},
               {"version 1 keeps the birthday", first, "0/0/00, 12:00"},
               {"version 0 with its older tail", oldest, "0/0/00, 12:00"},
               {"version 0 whose tail counts are negative",
                Int(0) + campaign + look + Int(-1) + std::string("\x01\x00\x01", 3) + Int(-5), "0/0/00, 12:00"}};
  for (const auto& c : cases) {
    // A second record follows, so that a reader that stops short or reads too far shows.
    const std::string bytes = c.bytes + current;
    IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0);
    MetPersonaData persona, next;
    persona.playerId = 5;
    persona.Load(stream);
    next.Load(stream);
    EXPECT_FALSE(stream.Fail()) << c.what;
    EXPECT_EQ(stream.Remaining(), 0) << c.what;
    EXPECT_EQ(persona.GetUsername(), "pat") << c.what;
    EXPECT_EQ(persona.nameCopy, "pat") << c.what;
    EXPECT_EQ(persona.GetSkillStatus(), 2) << c.what;
    EXPECT_EQ(persona.birthday, c.birthday) << c.what;
    EXPECT_EQ(persona.playerId, 5) << c.what << ": not stored";
    EXPECT_EQ(next.birthday, "01/02/03  04:05") << c.what;
  }
  MetPersonaData written;
  IOBMemStream out;
  written.Save(out);
  // 4 for the version, 8 for the campaign words, 28 for the default appearance and 4 for the
  // length of the birthday text.
  EXPECT_EQ(out.View().size(), 4 + 8 + 28 + 4 + std::string("0/0/00, 12:00").size());
}

TEST(GameOptions, ThreeBytesInTheirOrder) {
  IOBMemStream out;
  GameOptions().Write(out);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.View().data()), 3), std::string("\0\x01\x01", 3));
  // The length is given because the first byte is 0. The 5 has to come back as 1: a value other
  // than zero counts as on.
  const std::string bytes("\0\x05\0", 3);
  IOBMemStream in(bytes.data(), 3);
  in.Seek(0);
  GameOptions options;
  options.Read(in);
  EXPECT_EQ(options.expansionPack, 0);
  EXPECT_EQ(options.vibration, 1);
  EXPECT_EQ(options.stereo, 0);
}

}  // namespace
