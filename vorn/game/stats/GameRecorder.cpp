/*
 * Writes a game to a file as three texts, the manager's saved state and the scheduler's recorded
 * commands, and reads them back in that order to replay it. GameRecorder owns the output stream
 * while the scheduler records into it, so recording is stopped before the stream is released. A
 * recording ends at once through End, or through a posted EndRecordingCmd that calls it.
 */
#include "vorn/game/stats/GameRecorder.h"

#include <ostream>

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/core/time/Clock.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GameParams.h"
#include "vorn/script/ZuModule.h"

namespace {

constexpr const char* kBanner = "DZ2 application...  Unknown size and modification time\n Details below: ";
constexpr const char* kOptions = "no autoexec";

const Sch::CommandRegistrar<EndRecordingCmd> gEndRecording;

/// A recording is named by its data path. A name without a device is read where the data files are, from the disc
/// when the program runs from it; it is written to the host's folder, since the disc cannot be written.
ZuStr RecordingPath(const ZuStr& name) { return MakeDataPath(name); }

bool ReadText(IBStream& in, ZuStr& text) {
  const auto length = in.Get<int32_t>();
  // The length is checked against what the stream still holds before anything is allocated: a
  // length of 12 with 5 bytes left fails here. Zero passes and gives an empty text.
  if (in.Fail() || length < 0 || length > in.Remaining()) {
    in.SetFail();
    return false;
  }
  std::string characters(length, '\0');
  in.Read(characters.data(), length);
  text = ZuStr(std::move(characters));
  return !in.Fail();
}

/// The banner and the summary of a recording, which is opened as it is named.
ZuStr RecordingInfo(ZuStr file) {
  IBFileStream in(file);
  ZuStr banner, summary;
  if (in.Fail() || !ReadText(in, banner) || !ReadText(in, summary)) {
    RaiseRuntimeError("cannot read the recording " + std::string(file.View()));
  }
  return ZuStr(std::string(banner.View()) + "\n" + std::string(summary.View()));
}

void WriteTexts(OBStream& out, const GameParams& params, int playMode) {
  // SkipTexts has to read as many texts as are written here, or the manager's state would be
  // loaded from the wrong place.
  out << ZuStr(kBanner) << RecordingSummary(params, playMode) << ZuStr(kOptions);
}

const ZuCommand kRecInfo("rec_info", "requires 1 arg: filename", RecordingInfo);

}  // namespace

// Level "abc" in solo mode with the game kind and difficulty 0 gives "abc (solo game easy)" and a
// line break. The last branch of each choice takes all remaining values, so a difficulty of 7
// reads as hard.
ZuStr RecordingSummary(const GameParams& params, int playMode) {
  std::string text(params.level.View());
  text += playMode == static_cast<int>(PlayMode::Solo)    ? " (solo "
          : playMode == static_cast<int>(PlayMode::Local) ? " (local "
                                                          : " (net ";
  text += params.kind == static_cast<int>(GameKind::Game) ? "game " : "jam ";
  text += params.difficulty == 0 ? "easy)\n" : params.difficulty == 1 ? "medium)\n" : "hard)\n";
  return ZuStr(std::move(text));
}

GameRecorder::~GameRecorder() {
  // A posted end mark must not run on a recorder that is gone.
  if (Sch::Scheduler* scheduler = TheApp().GetScheduler()) {
    scheduler->Cancel(mEndCommand);
    // mStream is destroyed after this body, so the scheduler has to let go of it here.
    if (mStream) scheduler->StopRecording();
  }
}

void GameRecorder::WriteHeader(OBStream& out, const GameManager& manager, int playMode, const GameParams& params) {
  WriteTexts(out, params, playMode);
  manager.Save(out);
}

void GameRecorder::WriteLocalHeader(OBStream& out, int playMode, const GameParams& params) {
  WriteTexts(out, params, playMode);
  GameManagerImpl::SaveLocalGame(out, playMode, params);
}

bool GameRecorder::Start(int playMode, const GameParams& params) {
  // Recordings share one file name, so a running one is closed before the file is opened again.
  if (mStream) End();
  auto stream = std::make_unique<OBFileStream>(RecordingPath(kFileName));
  if (stream->Fail()) {
    AlertF("Cannot write the recording %s.", kFileName);
    return false;
  }
  WriteHeader(*stream, mOwner, playMode, params);
  // The header is written before the scheduler gets the stream, so that the commands follow it. A
  // start that fails to open the file leaves mStream null, which PostEnd takes as no recording.
  mStream = std::move(stream);
  TheApp().GetScheduler()->StartRecording(*mStream);
  return true;
}

void GameRecorder::PostEnd() {
  if (!mStream) return;
  mEndCommand = Sch::CmdID();
  TheApp().GetTimer()->PostInWithId(MakeRef<EndRecordingCmd>(this), 0, mEndCommand, true);
}

void GameRecorder::End() {
  TheApp().GetScheduler()->StopRecording();
  if (mStream) {
    // Flushing first lets a failure of buffered writes show in the check below.
    mStream->Flush();
    if (mStream->Fail()) AlertF("The recording %s could not be written whole.", kFileName);
  }
  mStream.reset();
}

void EndRecordingCmd::Execute() {
  if (mRecorder) {
    mRecorder->End();
  } else {
    // A default-constructed command has no recorder, so it stops the scheduler directly.
    TheApp().GetScheduler()->StopRecording();
  }
}

void EndRecordingCmd::Print(std::ostream& out) const { out << "{EndRecordingCmd}"; }

bool GamePlayback::SkipTexts(IBStream& in) {
  ZuStr text;
  return ReadText(in, text) && ReadText(in, text) && ReadText(in, text);
}

GamePlayback::GamePlayback(const ZuStr& file, GameManager& owner, bool& ok) : mOwner(owner) {
  // Set first so that the early returns report failure.
  ok = false;
  const ZuStr path = RecordingPath(file);
  const DebugFileBeingRead reading(TheDebug, path);
  IBFileStream in(path);
  if (in.Fail() || !SkipTexts(in)) {
    AlertF("Cannot read the recording %s.", file.c_str());
    return;
  }
  // The manager's state begins right after the three texts, and playback goes on from where Load
  // stops reading.
  if (!mOwner.Load(in)) return;
  TheApp().GetScheduler()->StartPlayback(in);
  ok = true;
}

GamePlayback::~GamePlayback() { TheApp().GetScheduler()->StopRecording(); }
