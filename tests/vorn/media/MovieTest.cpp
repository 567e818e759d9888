#include <gmock/gmock.h>

#include "host/base/ByteWriter.h"
#include "tests/support/vorn/VornTest.h"
#include "tests/vorn/render/objects/CanvasTex.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Zone.h"
#include "vorn/media/Movie.h"
#include "vorn/render/core/files/Streams.h"

namespace {

using Rnd::Movie;
using Rnd::Tex;

std::string Chunk(std::string_view tag, int ticks, const host::Bytes& payload = {}, int track = 1) {
  host::ByteWriter out;
  out.Text(tag).U32(track).U32(payload.size()).I32(ticks).Append(payload);
  return std::string(host::AsText(out.View()));
}

constexpr int kWidth = 8, kHeight = 4;

std::string Header() {
  host::ByteWriter track;
  track.U32(0).I16(kWidth).I16(kHeight).Append(host::Bytes(36));
  return Chunk("MOVS", 0) + Chunk("MOVT", 0, track.Release());
}

host::Bytes Palette(std::initializer_list<uint32_t> colours) {
  host::ByteWriter out;
  out.U32(colours.size()).U32(0);
  for (const uint32_t colour : colours) out.U32(colour);
  return out.Release();
}

/// An 8-bit picture of one index, its descriptor's size as given (or its own).
host::Bytes Frame(uint8_t index, int storedSize = -1) {
  ImageDesc image;
  image.Init(nullptr, ImageFormat::Indexed8, false, kWidth, kHeight);
  if (storedSize >= 0) image.size = storedSize;
  host::Bytes stored(ImageDesc::kStoredSize);
  image.WriteStored(std::span<uint8_t, ImageDesc::kStoredSize>(stored.data(), stored.size()));
  host::ByteWriter out;
  out.I16(0).I16(0).U32(0).U32(0).Append(stored).Append(host::Bytes(kWidth * kHeight, index));
  return out.Release();
}

host::Bytes Colour(uint32_t colour) {
  host::ByteWriter out;
  out.U32(colour);
  return out.Release();
}

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

/// Records the palette it is given in its first level, as the console's texture does.
class PaletteTex : public test::CanvasTex {
 public:
  using CanvasTex::CanvasTex;
  void SetPalette(const APalette* palette) override {
    if (Mip(0)) *Mip(0)->palette = *palette;
  }
};

class TextureMovies : public test::VornTest {
 protected:
  TextureMovies() {
    Rnd::Manager::Init();
    Rnd::SetCreateHook<Tex, PaletteTex>();
    Tex::SetMipPath("");
    SetNotifyCallback(TheDebug, [](const char* text) { sNotices += text; });
    sNotices.clear();
  }
  ~TextureMovies() override {
    Rnd::Manager::DeleteAll();
    ZoneDeleteAll();
  }

  static Movie* Open(const char* name, Tex* tex) {
    Movie* movie = Rnd::Create<Movie>(name).release();
    movie->SetTrackTex(1, tex);
    movie->SetFile("clip.mmv");
    movie->Reload();
    return movie;
  }

  /// Services the movie at a time in milliseconds, a multiple of 25.
  static void At(Movie& movie, int time) { movie.UpdateFrame(time * 24 / 25 - 7680); }

  static Tex* MakeTex(const char* name, int width, int height, int bpp) {
    Tex* tex = Rnd::Create<Tex>(name).release();
    tex->SetImage(width, height, bpp, "", 0, 0);
    tex->Reload();
    return tex;
  }

  /// The colour of the texture's first pixel, without its alpha, which the movie brings into the range 0 to 128.
  static uint32_t Shown(Tex& tex) {
    ImageDesc& level = *tex.Mip(0);
    return level.palette->colours[level.pixels[0]] & 0xFFFFFF;
  }

  static inline std::string sNotices;
};

TEST_F(TextureMovies, ALoopingMovieRepaintsItsTexture) {
  Mount({{"gen/clip_mmv.mmv", Header() + Chunk("PALL", 0, Palette({kRed, kGreen, kBlue})) + Chunk("FRAM", 0, Frame(1)) +
                                  Chunk("BLAK", 50, Colour(kBlue)) + Chunk("LOOP", 100)}});
  Tex* tex = MakeTex("screen", 16, 16, 32);
  Movie* movie = Open("movie", tex);
  while (!movie->HasTrack(1)) AsyncService();
  EXPECT_FALSE(movie->TracksReady());

  // The first update makes the texture fit its track and starts the clock, whatever the frame.
  movie->UpdateFrame(123);
  EXPECT_TRUE(movie->TracksReady());
  EXPECT_EQ(std::tuple(tex->GetWidth(), tex->GetHeight(), tex->GetBpp()), std::tuple(kWidth, kHeight, 8));
  EXPECT_THAT(Text(), testing::HasSubstr("RNDMOVIE: SWITCHING FROM 16x16x32 to 8x4x8\n"));

  // One picture chunk a service: the palette came first, then the frame. Steps of 24 frames are 25 ms exactly.
  EXPECT_EQ(Shown(*tex), kRed);
  const std::pair<int, uint32_t> steps[] = {{0, kGreen},   {25, kGreen}, {50, kBlue},  {100, kBlue},
                                            {125, kGreen}, {150, kBlue}, {200, kBlue}, {225, kGreen}};
  for (const auto& [time, colour] : steps) {
    movie->UpdateFrame(123 + time * 24 / 25);
    EXPECT_EQ(Shown(*tex), colour) << time;
  }
  EXPECT_EQ(movie->GetTrackTex(1), tex);
  EXPECT_EQ(sNotices, "");
}

TEST_F(TextureMovies, AFrameIsDrawnFromItsChunksBytesWhateverSizeItsDescriptorGives) {
  Mount({{"gen/clip_mmv.mmv", Header() + Chunk("PALL", 0, Palette({kRed, kGreen, kBlue})) +
                                  Chunk("FRAM", 0, Frame(1, 0)) + Chunk("LOOP", 100)}});
  Tex* tex = MakeTex("screen", 16, 16, 32);
  Movie* movie = Open("movie", tex);
  while (!movie->HasTrack(1)) AsyncService();
  movie->UpdateFrame(123);
  EXPECT_EQ(Shown(*tex), kRed);
  // A descriptor that gives no size: the chunk holds the rows, so the frame is drawn.
  movie->UpdateFrame(123);
  EXPECT_EQ(Shown(*tex), kGreen);
}

TEST_F(TextureMovies, TexturesOfTracksTheMovieLacksAreMadeEmpty) {
  Mount({{"gen/clip_mmv.mmv", Header() + Chunk("BLAK", 0, Colour(kRed))}});
  Tex* absent = MakeTex("absent", 16, 16, 32);
  Movie* movie = Rnd::Create<Movie>("movie").release();
  movie->SetTrackTex(3, absent);
  movie->SetFile("clip.mmv");
  movie->Reload();
  while (!movie->HasTrack(1)) AsyncService();
  movie->UpdateFrame(0);
  EXPECT_EQ(std::tuple(absent->GetWidth(), absent->GetHeight(), absent->GetBpp()), std::tuple(0, 0, 8));
  EXPECT_THAT(Text(), testing::HasSubstr("RNDMOVIE: SWITCHING FROM 16x16x32 to 0x0x8\n"));

  // Routed while the file is open, a texture takes its track's size at once, even before the file is read.
  Tex* late = MakeTex("late", kWidth, kHeight, 8);
  movie->SetTrackTex(5, late);
  EXPECT_THAT(Text(), testing::HasSubstr("SetTrackTex, switching from 8x4x8 to 0x0x8\n"));
  movie->Reload();
  Tex* early = MakeTex("early", 16, 16, 32);
  movie->SetTrackTex(1, early);
  EXPECT_THAT(Text(), testing::HasSubstr("SetTrackTex, switching from 16x16x32 to 0x0x8\n"));
  while (!movie->HasTrack(1)) AsyncService();
  movie->UpdateFrame(0);
  EXPECT_EQ(std::tuple(early->GetWidth(), early->GetHeight()), std::tuple(kWidth, kHeight));
}

TEST_F(TextureMovies, FramesCountAt960ASecondFromTheirFirst) {
  const std::pair<float, int> cases[] = {{-7680, 0}, {0, 8000}, {-7584, 100}, {-7679, 1}};
  for (const auto& [frame, time] : cases) EXPECT_EQ(Movie::TimeOfFrame(frame), time) << frame;
}

TEST_F(TextureMovies, KeepTheirTracksThroughFilesAndLetDeletedTexturesGo) {
  Mount({{"gen/clip_mmv.mmv", Header() + Chunk("PALL", 0, Palette({kGreen, kRed})) + Chunk("BLAK", 0, Colour(kRed)) +
                                  Chunk("BLAK", 25, Colour(kGreen))}});
  Tex* first = MakeTex("first", kWidth, kHeight, 8);
  Tex* second = MakeTex("second", kWidth, kHeight, 8);
  Movie* movie = Open("movie", first);
  movie->SetTrackTex(2, second);
  movie->SetTrackTex(1, second);  // replaces the first texture of track 1, and goes to the end of the list

  Rnd::MemStream out;
  movie->Save(out);
  Movie* copy = Rnd::Create<Movie>("copy").release();
  const host::Bytes record(out.Bytes().begin(), out.Bytes().end());
  Rnd::BufStream in(record);
  copy->Load(in);
  EXPECT_EQ(copy->GetFile(), "clip.mmv");
  EXPECT_EQ(copy->GetTrackTex(2), second);
  EXPECT_EQ(copy->GetTrackTex(1), second);
  EXPECT_EQ(first->References().size(), 0u);

  while (!copy->HasTrack(1)) AsyncService();
  At(*copy, 0);
  EXPECT_EQ(Shown(*second), kRed);
  delete second;
  EXPECT_EQ(copy->GetTrackTex(1), nullptr);
  At(*copy, 25);  // the chunk for the deleted texture goes nowhere

  const host::Bytes newer = {3, 0, 0, 0};
  Rnd::BufStream none(newer);
  copy->Load(none);
  EXPECT_EQ(sNotices, "Can't load new Movie\n");
  delete copy;

  // A file that is missing is noticed, and the movie plays nothing.
  Movie* lost = Rnd::Create<Movie>("lost").release();
  lost->SetFile("absent.mmv");
  lost->Reload();
  EXPECT_THAT(sNotices, testing::HasSubstr("Couldn't load movie file: gen/absent_mmv.mmv\n"));
  At(*lost, 0);
  EXPECT_FALSE(lost->HasTrack(1));
}

}  // namespace
