#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "vorn/core/Zone.h"
#include "vorn/media/CircBuff.h"
#include "vorn/media/MovieFormat.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/SysFile.h"

enum class MovieError { None = 0, NoMemory = -1, Missing = -2, NotAMovie = -6 };

/// Hands a movie's chunks to their tracks' handlers, in file order and as their times come. The file is read whole
/// into the current zone, or streamed through the zone "movieStreamBuff", which holds one movie at a time.
/// A file that is damaged or cannot be read is fatal.
class MovieFile : private AsyncCallback {
 public:
  /// The payload lasts for the call only. A frame's or palette's is known to hold what its fields announce, but for
  /// the soundness of the picture.
  using Handler = std::function<void(const MovieChunkHeader& header, host::ByteSpan payload)>;

  /// Starts the first read. After an error the object does nothing.
  MovieFile(const char* name, bool streaming, MovieError& error);
  ~MovieFile() override;
  MovieFile(const MovieFile&) = delete;
  MovieFile& operator=(const MovieFile&) = delete;

  /// Whether the first read has arrived, and with it the track records.
  bool IsReady() const { return mRing.has_value(); }
  const MovieTrackInfo& Track(int track) const { return mTracks.at(track); }

  /// The chunks of a track without a handler are dropped.
  void SetHandler(int track, Handler handler) { mHandlers.at(track) = std::move(handler); }
  /// What is added to every chunk's time. Becoming ready and starting over set it to 0.
  void SetTimeBase(int time) { mTimeBase = time; }

  /// Reads ahead and delivers what is due, but at most one picture or palette and one sound chunk.
  /// A time before the last one starts over.
  void Service(int time, int readMax);
  /// Returns the number of bytes asked of the disc.
  int ReadAhead(int readMax);

 private:
  /// What has been delivered in one service.
  struct Delivered {
    bool picture = false;
    bool sound = false;
    /// Whether a "LOOP" was passed in this service, and a picture or sound chunk delivered since.
    bool looped = false;
    bool counted = false;
  };

  void OpenStream(const char* name);
  void OnComplete(int id, int fd, void* buffer, int size, AsyncStatus status) override;
  MovieError ParseHeader(int bytesRead);
  void CancelRead();
  void SeekToData();
  void Restart();
  bool DeliverNext(int time, Delivered& delivered);
  void Loop(const MovieChunkHeader& header);

  bool mStreaming;
  int mFileLength;
  std::optional<SysFile> mFile;
  int mFilePosition = 0;
  int mHeaderLength = 0;
  int mReadId = 0;

  std::unique_ptr<uint8_t, ZoneDeleter> mBuffer;
  int mBufferSize = 0;
  std::optional<CircBuff> mRing;

  std::array<MovieTrackInfo, kMovieTracks> mTracks;
  std::array<Handler, kMovieTracks> mHandlers;
  int64_t mTimeBase = 0;
  int mLastTime = 0;
};
