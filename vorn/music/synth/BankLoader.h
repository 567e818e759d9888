#pragma once

#include <array>
#include <optional>
#include <vector>

#include "host/modules/synth/SoundBank.h"
#include "vorn/core/ZuStr.h"
#include "vorn/media/MovieFormat.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/SoundRpc.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/SysFile.h"

/// Brings sound banks to the sound service, from pairs of files or from the chunks of a movie, and knows which bank
/// lies where. A header goes into a slot of the I/O processor's memory, and a body in pieces into sound memory.
/// A file that has been read whole but is damaged or cut short halts the console with its name: the header is checked
/// as it arrives, the body's length when its first piece goes out and its checksum before the bank is opened.
class BankLoader {
 public:
  explicit BankLoader(SoundRpc& service);
  ~BankLoader() { CancelLoad(); }

  /// Starts the reads, in place of any that are under way.
  void Load(const ZuStr& bodyPath, const ZuStr& headerPath, int port, BankKind kind);
  bool IsLoading() const { return mHeaderRead != 0 || mBody; }
  void UnloadAll();
  void SetHook(void (*hook)()) { mHook = hook; }

  /// The movie whose chunks come next, named when one of its bank headers is damaged.
  void SetMovieName(const ZuStr& name) { mMovieName = name; }
  void OnMovieChunk(const MovieChunkHeader& header, host::ByteView payload);

 private:
  static constexpr int kPieceBytes = 8192;
  static constexpr uint32_t kResidentAddress = 0x5010;
  static constexpr uint32_t kSwapAddresses[2] = {0x1D6B0, 0xF2B38};

  /// A record keeps its place in the table when a bank is released from it, so that the next bank at its address
  /// takes it over.
  struct Bank {
    static constexpr int kFree = -1;

    int port;
    uint32_t soundAddress;
    bool IsFree() const { return port == kFree; }
  };

  /// Hears that the header has been read.
  class CallbackXferHdToIop final : public AsyncCallback {
   public:
    explicit CallbackXferHdToIop(BankLoader& loader) : mLoader(loader) {}
    void OnComplete(int, int, void*, int, AsyncStatus status) override { mLoader.OnHeaderRead(status); }

   private:
    BankLoader& mLoader;
  };

  /// A body on its way, one piece at a time, and what hears that a piece has been read.
  struct CallbackXferBdToIop final : AsyncCallback {
    CallbackXferBdToIop(BankLoader& loader, const char* name) : loader(loader), file(name) {}
    void OnComplete(int, int, void*, int, AsyncStatus status) override { loader.OnPieceRead(status); }

    BankLoader& loader;
    SysFile file;
    ZuStr name;
    sreq::BankBlock open;
    uint32_t sent = 0;
    uint32_t checksum = 0;  ///< Of the pieces sent.
    bool unreadable = false;
    int read = 0;  ///< 0 when the piece has arrived.
    host::Bytes piece;
  };

  static bool HasRoom(host::IopAddress buffer);
  bool HasPieceBuffers() const;
  bool StartHeader(const ZuStr& path, BankKind kind);
  bool StartBody(const ZuStr& path, const Bank& bank);
  void ReadPiece();
  void OnHeaderRead(AsyncStatus status);
  void OnPieceRead(AsyncStatus status);
  void ForwardPiece();
  void CheckBody() const;
  void CancelLoad();
  void ForgetPaths();

  host::IopAddress NextSwappableSlot();
  void FlipSwapArea();
  void SendPiece(host::ByteView piece, uint32_t soundAddress);
  void ReleaseBankAt(uint32_t soundAddress);
  void Record(const Bank& bank);
  void CallHook() const;

  SoundRpc& mService;
  void (*mHook)() = nullptr;
  std::vector<Bank> mBanks;

  std::array<host::IopBuffer, 2> mPieceBuffers;
  int mPieceBuffer = 0;
  /// The first is for the menu or effects bank; level banks take the others in turn.
  std::array<host::IopBuffer, 3> mHeaderSlots;
  int mSwappableSlot = 1;
  int mSwapArea = 1;
  /// Where the movie's next bank goes.
  uint32_t mStreamAddress = kResidentAddress;
  int mPort = 0;

  ZuStr mBodyPath, mHeaderPath;
  /// The sound memory of the bank that these paths name.
  uint32_t mPathsAddress = kResidentAddress;
  ZuStr mHeaderName;
  ZuStr mMovieName;
  /// The header that arrived, which the body is checked against.
  std::optional<host::SoundBank> mArrivedHeader;
  host::IopAddress mHeaderSlot;
  host::Bytes mHeader;
  int mHeaderRead = 0;
  bool mHeaderFailed = false;
  CallbackXferHdToIop mHeaderXfer{*this};
  std::optional<CallbackXferBdToIop> mBody;
  unsigned mLoads = 0;  ///< Counts the loads begun or ended, so that a hook's own load is noticed.
};
