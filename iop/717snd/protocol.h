#pragma once

// What the main processor can ask of 717snd, the sound library module. All words are little-endian.

#include <cstddef>
#include <cstdint>

namespace snd717 {

/// Runs the command whose number is the call's function. The reply is `kReplyMark`, the results, `kReplyMark`;
/// a command without a result leaves its word as it was.
inline constexpr uint32_t SND_RPC_COMMAND = 0x123456;
/// Loads on a thread of its own. The reply is one word: the handle, or 0.
inline constexpr uint32_t SND_RPC_LOADER = 0x123457;

inline constexpr int32_t kReplyMark = -1;
inline constexpr size_t kCommandWords = 7;
/// A batch is a count and that many entries: `kCommandWords` arguments, then the command's number.
inline constexpr size_t kBatchEntryBytes = 32;
inline constexpr size_t kMaxBatch = 128;
inline constexpr size_t kLoaderRequestBytes = 256;

/// A FILE request is a byte offset and a path; a MEM request is a disc sector and a byte offset.
enum LoaderFunction : uint32_t { SND_LOAD_BANK_FILE = 2, SND_LOAD_BANK_MEM, SND_LOAD_DATA_FILE, SND_LOAD_DATA_MEM };

enum Command : uint32_t {
  SND_CMD_INIT = 0,
  SND_CMD_SHUTDOWN = 1,
  SND_CMD_LOAD_BANK_FILE = 2,
  SND_CMD_LOAD_BANK_SECTOR = 3,
  SND_CMD_LOAD_MIDI_FILE = 4,
  SND_CMD_LOAD_MIDI_SECTOR = 5,
  SND_CMD_UNLOAD_BANK = 6,
  SND_CMD_UNLOAD_MIDI = 7,
  SND_CMD_LINK_BANKS = 8,
  SND_CMD_SET_MASTER_VOLUME = 9,
  SND_CMD_GET_MASTER_VOLUME = 10,
  SND_CMD_SET_OUTPUT_MODE = 11,
  SND_CMD_GET_OUTPUT_MODE = 12,
  SND_CMD_SET_VOICE_LAYOUT = 13,
  SND_CMD_SET_REVERB_TYPE = 14,
  SND_CMD_SET_REVERB_DEPTH = 15,
  SND_CMD_RAMP_REVERB_DEPTH = 16,
  SND_CMD_PLAY_SOUND = 17,
  SND_CMD_PLAY_SOUND_NO_REPLY = 18,
  SND_CMD_PAUSE_SOUND = 19,
  SND_CMD_CONTINUE_SOUND = 20,
  SND_CMD_STOP_SOUND = 21,
  SND_CMD_PAUSE_GROUPS = 22,
  SND_CMD_CONTINUE_GROUPS = 23,
  SND_CMD_STOP_ALL_SOUNDS = 24,
  SND_CMD_SOUND_ACTIVE = 25,
  SND_CMD_SOUND_IS_LOOPED = 26,
  SND_CMD_SET_SOUND_VOL_PAN = 27,
  SND_CMD_GET_SOUND_BASE_PITCH = 28,
  SND_CMD_GET_SOUND_PITCH = 29,
  SND_CMD_SET_SOUND_PITCH = 30,
  SND_CMD_SET_SOUND_PITCH_BEND = 31,
  SND_CMD_SET_SOUND_PITCH_MOD = 32,
  SND_CMD_SET_SOUND_PARAMS = 33,
  SND_CMD_RAMP_SOUND_VOLUME = 34,
  SND_CMD_RAMP_SOUND_PAN = 35,
  SND_CMD_RAMP_SOUND_PITCH = 36,
  SND_CMD_RAMP_SOUND_PITCH_BEND = 37,
  SND_CMD_GET_GLOBAL_REGISTER = 38,
  SND_CMD_SET_GLOBAL_REGISTER = 39,
  SND_CMD_GET_SOUND_REGISTER = 40,
  SND_CMD_SET_SOUND_REGISTER = 41,
  SND_CMD_STREAM_INIT = 42,
  SND_CMD_RESERVED_43 = 43,
  SND_CMD_PLAY_STREAM = 44,
  SND_CMD_PAUSE_STREAM = 45,
  SND_CMD_CONTINUE_STREAM = 46,
  SND_CMD_STOP_STREAM = 47,
  SND_CMD_STREAM_QUEUE_LENGTH = 48,
  SND_CMD_GET_STREAM_POSITION = 49,
  SND_CMD_GET_STREAM_REMAINING = 50,
  SND_CMD_GET_STREAM_LENGTH = 51,
  SND_CMD_STOP_ALL_STREAMS = 52,
  SND_CMD_STREAM_SHUTDOWN = 53,
  SND_CMD_WAIT_DISC_IDLE = 54,
  SND_CMD_CD_BREAK = 55,
  SND_CMD_CD_READ = 56,
  SND_CMD_ALLOC_IOP_MEMORY = 57,
  SND_CMD_FREE_IOP_MEMORY = 58,
  SND_CMD_PCM_OPEN = 59,
  SND_CMD_PCM_CLOSE = 60,
  SND_CMD_PCM_STOP = 61,
  SND_CMD_PCM_PLAY = 62,
  SND_CMD_PCM_HALT = 63,
  SND_CMD_PCM_STATUS = 64,
  SND_CMD_GET_TICK = 65,
  SND_CMD_GET_VOICE_STATES = 66,
  SND_CMD_LOCK = 67,
  SND_CMD_ALLOC_VOICE = 68,
  SND_CMD_FREE_VOICE = 69,
  SND_CMD_UNLOCK = 70,
  SND_CMD_SPU_ALLOC = 71,
  SND_CMD_SPU_RESERVE = 72,
  SND_CMD_SPU_FREE = 73,
  SND_CMD_SPU_FREE_TOTAL = 74,
  SND_CMD_SPU_FREE_LARGEST = 75,
  SND_CMD_CALL_EXTENSION = 76,
  SND_CMD_BATCH = 77,
  SND_CMD_SET_VOICE_GROUP_RANGE = 78,
  SND_CMD_STREAM_STARTED = 79,
  SND_CMD_SET_REVERB = 80,
  SND_CMD_RESERVE_REVERB_AREA = 81,
  SND_CMD_GET_LAST_ERROR = 82,
  SND_CMD_SET_PAN_TABLE = 83,
};

/// Volumes in commands run from 0 to this.
inline constexpr int kFullScale = 1024;
/// As a volume: full at the start of a sound, unchanged later.
inline constexpr int kDefaultVolume = INT32_MAX;
/// As the target of a volume ramp.
inline constexpr int kFadeAndStop = -4;
/// Pans are degrees clockwise from the front, or one of these.
inline constexpr int kOwnPan = -1, kKeepPan = -2;
/// The flags word of SND_CMD_PLAY_STREAM.
inline constexpr uint32_t kStreamStartPaused = 1, kStreamReverbSend = 2;

/// The `SndStatusBlock`, in the main processor's memory, tells how a sector read ended. The code arrives first.
struct SndStatusBlock {
  alignas(16) uint32_t busy;
  alignas(16) uint32_t code;  ///< 0, the drive's error, or one of the four below
};
static_assert(sizeof(SndStatusBlock) == 32);
inline constexpr uint32_t kReadAlreadyRunning = 19, kReadOfNothing = 34, kReadNotStarted = 48, kReadUnavailable = 255;

}  // namespace snd717
