/*
 * Plays the tracks of a movie file into textures. UpdateFrame turns the animation frame into a
 * time and services the file, whose track handlers pass chunks to OnChunk, which changes the
 * palette or draws into the track's texture. The list of tracks and textures is independent of the
 * open file: it can be filled before a file is loaded and outlives a reload. Each successful load
 * makes UpdateFrame fit the textures, enable the tracks and set the time base again.
 */
#include "vorn/media/Movie.h"

#include <array>

#include "host/base/ByteReader.h"
#include "host/base/Float.h"
#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"
#include "vorn/core/GenFile.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/render/image/ACanvas.h"

namespace Rnd {
namespace {

constexpr int kRevision = 2;
/// Revisions before this one hold a byte behind the file name.
constexpr int kNoOldByte = 2;
constexpr float kFirstFrame = -7680;
constexpr double kFramesPerSecond = 960;
constexpr int kTrackBpp = 8;

// Indexed by the negated MovieError, so the order has to follow its values: -2 gives "Can't open
// file".
constexpr const char* kErrorTexts[] = {"NO ERROR",
                                       "Out of memory",
                                       "Can't open file",
                                       "Read error",
                                       "Write error",
                                       "Invalid filename or extension",
                                       "File/data format is bad",
                                       "Missing driver",
                                       "Driver/file is wrong version",
                                       "Invalid mode",
                                       "Can't access device",
                                       "Exceeded limit"};

const char* ErrorText(MovieError error) {
  const int index = -static_cast<int>(error);
  return index >= 0 && index < std::ssize(kErrorTexts) ? kErrorTexts[index] : "Unknown error";
}

}  // namespace

Movie::Movie(const ZuStr& name) : Object(name) {}

Movie::~Movie() {
  // The track handlers hold `this`, so the file goes before the rest of the object.
  UnloadFile();
  NotifyDeleted();
}

// In milliseconds from frame -7680: that frame gives 0, and frame 0 gives 7680 * 1000 / 960 =
// 8000.
int Movie::TimeOfFrame(float frame) {
  return host::ToInt(static_cast<double>(frame - kFirstFrame) * 1000.0 / kFramesPerSecond);
}

// The first entry of the track, or null.
Movie::TrackTex* Movie::Entry(int track) {
  for (TrackTex& entry : mTrackTextures) {
    if (entry.track == track) return &entry;
  }
  return nullptr;
}

// Returns early without touching mMovieFile, so the callers here unload the old file first.
void Movie::LoadFile() {
  if (mFile.Empty()) return;
  ZuStr generated = mFile;
  GenFilePath(generated, ".mmv");
  if (SysFileSize(generated.c_str()) <= 0) {
    DebugNotify(TheDebug, "Couldn't load movie file: %s\n", generated.c_str());
    return;
  }
  MovieError error;
  mMovieFile = std::make_unique<MovieFile>(generated.c_str(), false, error);
  if (error != MovieError::None) {
    DebugNotify(TheDebug, "Couldn't load movie file %s: %s\n", generated.c_str(), ErrorText(error));
    // The other methods take a non-null mMovieFile for a usable one, so a file that failed to open
    // is not kept.
    mMovieFile.reset();
    return;
  }
  // The new file has no handlers yet, and its track sizes may not be known before it is ready.
  mTracksReady = false;
  mResyncTime = true;
}

void Movie::UnloadFile() { mMovieFile.reset(); }

void Movie::Reload() {
  UnloadFile();
  LoadFile();
}

// Needs an open file and a track within range. `format` takes five integers: the old width, height
// and depth, then the new width and height.
void Movie::FitTexture(Tex& tex, int track, const char* format) {
  // A track that the file lacks, or that it has not yet described, has the size 0 x 0.
  const MovieTrackInfo& info = mMovieFile->Track(track);
  if (info.width == tex.GetWidth() && info.height == tex.GetHeight() && tex.GetBpp() == kTrackBpp) return;
  ConsolePrintf(format, tex.GetWidth(), tex.GetHeight(), tex.GetBpp(), info.width, info.height);
  tex.SetImage(info.width, info.height, kTrackBpp, "", tex.GetMipMapK(), tex.GetFlags());
  tex.Reload();
}

void Movie::UpdateFrame(float frame) {
  if (!mMovieFile) return;
  // Done once per loaded file, and before Service, so that the handlers are in place when it runs.
  if (!mTracksReady && mMovieFile->IsReady()) {
    for (TrackTex& entry : mTrackTextures) {
      // Such entries stay in the list, and are saved with it, but play nothing.
      if (!entry.tex || entry.track < 0 || entry.track >= kMovieTracks) continue;
      EnableTrack(entry.track);
      FitTexture(*entry.tex, entry.track, "RNDMOVIE: SWITCHING FROM %dx%dx%d to %dx%dx8\n");
    }
    mTracksReady = true;
  }
  const int time = TimeOfFrame(frame);
  // The first update after a load gives its own time as the base: a movie first updated at frame 0
  // gets 8000, not 0.
  if (std::exchange(mResyncTime, false)) mMovieFile->SetTimeBase(time);
  mMovieFile->Service(time, 0);
}

// Replaces the track's texture; null only clears it. The entry is kept even without a file, for
// UpdateFrame to enable later.
void Movie::SetTrackTex(int track, Tex* tex) {
  ClearTrackTex(track);
  if (!tex) return;
  mTrackTextures.push_back({track, Ref<Tex>(this, tex)});
  if (!mMovieFile || track < 0 || track >= kMovieTracks) return;
  // If the file is not ready yet this fits the texture to 0 x 0, and UpdateFrame fits it again
  // once the size is known.
  FitTexture(*tex, track, "SetTrackTex, switching from %dx%dx%d to %dx%dx8\n");
  EnableTrack(track);
}

void Movie::ClearTrackTex(int track) {
  for (auto entry = mTrackTextures.begin(); entry != mTrackTextures.end(); ++entry) {
    if (entry->track == track) {
      mTrackTextures.erase(entry);
      // Erasing invalidates the iterator, so the loop must end here.
      break;
    }
  }
  DisableTrack(track);
}

Tex* Movie::GetTrackTex(int track) const {
  for (const TrackTex& entry : mTrackTextures) {
    if (entry.track == track) return entry.tex;
  }
  return nullptr;
}

// False as well while the file is not ready; a width of 0 marks a track that the file lacks.
bool Movie::HasTrack(int track) const {
  return mMovieFile && mMovieFile->IsReady() && track >= 0 && track < kMovieTracks &&
         mMovieFile->Track(track).width > 0;
}

void Movie::EnableTrack(int track) {
  if (!mMovieFile || track < 0 || track >= kMovieTracks) return;
  mMovieFile->SetHandler(track,
                         [this](const MovieChunkHeader& header, host::ByteSpan payload) { OnChunk(header, payload); });
}

void Movie::DisableTrack(int track) {
  if (mMovieFile && track >= 0 && track < kMovieTracks) mMovieFile->SetHandler(track, nullptr);
}

void Movie::OnChunk(const MovieChunkHeader& header, host::ByteSpan payload) {
  // Looked up for each chunk, so a texture exchanged by Replace is used without setting the
  // handler again.
  const TrackTex* entry = Entry(static_cast<int>(header.track));
  if (!entry || !entry->tex) return;
  Tex& tex = *entry->tex;
  host::ByteReader in(payload);
  switch (header.tag) {
    case MovieTag::Palette: {
      const int count = static_cast<int>(in.U32());
      // The four bytes of the count are already read, which leaves kEntries - 4 up to the first
      // colour.
      in.Skip(MoviePalette::kEntries - 4);
      std::array<uint32_t, APalette::kSize> colours{};
      // A count above APalette::kSize is cut down to it, here and in SetEntries.
      for (int i = 0; i < count && i < APalette::kSize; ++i) colours[i] = in.U32();
      // The tracks share this one palette, so it also applies to later frames of other tracks.
      mPalette->SetEntries(colours.data(), 0, std::min(count, APalette::kSize));
      tex.SetPalette(mPalette.get());
      break;
    }
    case MovieTag::Frame: {
      const int x = in.I16(), y = in.I16();
      ImageDesc image;
      image.ReadStored(payload.subspan<MovieFrame::kImage, ImageDesc::kStoredSize>());
      // The pixels are the chunk's own bytes after the descriptor, whatever size the descriptor gives.
      image.size = static_cast<int>(payload.size() - MovieFrame::kPixels);
      // Tested after the size is replaced, so the check sees the chunk's real byte count. On
      // failure the texture keeps its picture.
      if (!image.IsSound()) return;
      // Borrowed from the payload, not copied; `image` is gone before the call returns.
      image.pixels = payload.data() + MovieFrame::kPixels;
      image.palette = mPalette;
      // Without a canvas the frame is dropped, and there is nothing to unlock.
      if (ACanvas* canvas = tex.LockImage(0)) {
        canvas->Blit(image, x, y);
        tex.UnlockImage();
      }
      break;
    }
    case MovieTag::Blank: {
      const uint32_t colour = in.U32();
      // A chunk too short to hold a colour leaves the texture as it is.
      if (!in.Ok()) return;
      if (ACanvas* canvas = tex.LockImage(0)) {
        canvas->SetPen32(colour);
        canvas->FillRect({0, 0, canvas->Desc().width, canvas->Desc().height});
        tex.UnlockImage();
      }
      break;
    }
    default:
      break;
  }
}

void Movie::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  if (out.DetailLevel() <= 0) return;
  out << "[Movie]\nfile:";
  Tex::PrintPath(mFile, out);
  out << " trackTextures:(size:" << static_cast<unsigned>(mTrackTextures.size()) << ")";
  int index = 0;
  for (const TrackTex& entry : mTrackTextures) {
    out << "\n" << index++ << "\t(trackId:" << entry.track << " tex:";
    if (entry.tex) {
      out << "\"" << entry.tex->Name() << "\"";
    } else {
      out << "no object";
    }
    out << ")";
  }
  out << "\n";
}

// Load reads the fields in this same order, so the two must change together, with a new revision.
void Movie::Save(Stream& out) const {
  Animatable::Save(out << kRevision);
  Tex::SavePath(mFile, out);
  WriteCount(out, mTrackTextures.size());
  for (const TrackTex& entry : mTrackTextures) out << entry.track << entry.tex;
}

void Movie::Load(Stream& in) {
  const std::optional<int> revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Animatable::Load(in);
  // The old file is closed before the name and the entries that belong to it are replaced.
  UnloadFile();
  Tex::LoadPath(mFile, in);
  // Revision 1, for example, has this byte, which is read and dropped.
  if (*revision < kNoOldByte) ReadValue<uint8_t>(in);
  // A track number and at least the name's terminator.
  const int count = ReadCount(in, sizeof(int32_t) + 1);
  mTrackTextures.clear();
  for (int i = 0; i < count && !in.Fail(); ++i) {
    const int track = ReadValue<int32_t>(in);
    mTrackTextures.push_back({track, Ref<Tex>(this, ReadObject<Tex>(in))});
  }
  LoadFile();
}

void Movie::Copy(const Object* source, int flags) {
  Animatable::Copy(source, flags);
  // Throws std::bad_cast when the source is not a Movie.
  const auto& other = dynamic_cast<const Movie&>(*source);
  UnloadFile();
  mFile = other.mFile;
  mTrackTextures.clear();
  for (const TrackTex& entry : other.mTrackTextures) mTrackTextures.push_back({entry.track, Ref<Tex>(this, entry.tex)});
  // Opens a file of its own; the two movies share only the textures.
  LoadFile();
}

void Movie::Replace(Object* from, Object* to) {
  Animatable::Replace(from, to);
  for (TrackTex& entry : mTrackTextures) {
    if (!entry.tex.Is(from)) continue;
    // With a new texture the handler stays; without one the track has nowhere to draw.
    if (!to) DisableTrack(entry.track);
    entry.tex.Replace(from, to);
  }
  // Also removes entries that had no texture before the call.
  std::erase_if(mTrackTextures, [](const TrackTex& entry) { return !entry.tex; });
}

}  // namespace Rnd
