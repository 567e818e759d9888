#pragma once

#include <memory>

#include "vorn/core/ZuStr.h"
#include "vorn/core/stream/FileStream.h"
#include "vorn/core/time/Command.h"

class GameManager;
class GameParams;
class IBStream;
class OBStream;

/// Records the next local games into "rec.bin" of the data path (which, the disc being read-only, is the host's
/// folder): a header from which the game manager rebuilds the
/// game, then the scheduler's recorded commands. It stays armed after a game.
class GameRecorder {
 public:
  static constexpr const char* kFileName = "rec.bin";

  explicit GameRecorder(GameManager& owner) : mOwner(owner) {}
  ~GameRecorder();

  /// False, with a line on the console, when the file cannot be written.
  bool Start(int playMode, const GameParams& params);
  /// Posts the end mark, which is the last recorded command.
  void PostEnd();
  void End();

  static void WriteHeader(OBStream& out, const GameManager& manager, int playMode, const GameParams& params);
  /// The header that a waiting manager with no network writes for a local game.
  static void WriteLocalHeader(OBStream& out, int playMode, const GameParams& params);

 private:
  GameManager& mOwner;
  std::unique_ptr<OBFileStream> mStream;
  Sch::CmdID mEndCommand;
};

/// Rebuilds a recorded game and lets the scheduler feed its commands back.
class GamePlayback {
 public:
  /// `ok` tells whether the file could be read and the game rebuilt.
  GamePlayback(const ZuStr& file, GameManager& owner, bool& ok);
  ~GamePlayback();

  /// Reads past the banner, the summary and the options. False when they are not there.
  static bool SkipTexts(IBStream& in);

 private:
  GameManager& mOwner;
};

/// The end of a recording.
class EndRecordingCmd : public Sch::Command {
 public:
  static constexpr int kId = 6;

  EndRecordingCmd() = default;
  explicit EndRecordingCmd(GameRecorder* recorder) : mRecorder(recorder) {}

  int GetId() const override { return kId; }
  void Execute() override;
  void Print(std::ostream& out) const override;
  virtual void Idle() {}

 private:
  GameRecorder* mRecorder = nullptr;
};

/// The summary line of a recording: the level, the community, the rules and the difficulty.
ZuStr RecordingSummary(const GameParams& params, int playMode);
