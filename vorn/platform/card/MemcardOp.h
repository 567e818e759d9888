#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "host/card/Card.h"
#include "vorn/core/ZuStr.h"

class MemcardCBHandler;

enum class MemcardStatus {
  Ok = 0,
  Unformatted = 1,
  Full = 2,
  Refused = 3,  ///< No such entry, or the name is taken; for a read, no permission.
  NotOpen = 4,
  Denied = 5,
  TooManyOpen = 6,
  WriteDenied = 7,
  NothingToList = 10,
  NothingToDelete = 11,
  NotReplaced = 14,  ///< For a deletion, the directory is not empty.
  Failed = 15,       ///< Anything else, such as a missing card.
};

/// One request to a memory card, with its arguments and, once it has finished, its outcome.
struct MemcardOp {
  enum class State { Queued = 0, Started = 1 };

  virtual ~MemcardOp() = default;

  /// Hands the request to the card; false when it is refused.
  virtual bool Start() = 0;
  /// Sets the status from the result and tells the handler.
  virtual void Finish() = 0;

  int mCardAddr = 0;  ///< The port times 256, plus the slot.
  int mOwnerId = 0;
  State mState = State::Queued;
  int mResult = 0;
  MemcardStatus mStatus = MemcardStatus::Failed;
  MemcardCBHandler* mpHandler = nullptr;  ///< Null once the operation is cancelled.

 protected:
  struct Meaning {
    host::card::Result result;
    MemcardStatus status;
  };

  /// Whether a positive result is a count, a descriptor or a position, or a result no request gives.
  enum class Success { OnZero, OnCount };

  /// `meanings` lists the failures that the operation tells apart, beside the unformatted card.
  void ParseResult(Success success, std::initializer_list<Meaning> meanings);
  host::card::Slot CardSlot() const { return host::card::Slot::FromAddress(mCardAddr); }
  int Count() const { return std::max(mResult, 0); }
};

/// A card that was changed for another formatted one counts as `Ok`.
struct CheckInfoOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  host::card::Info mInfo;
};

/// The number of free entries is the result.
struct EntSpaceOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  ZuStr mPath;
};

struct FormatOp final : MemcardOp {
  bool Start() override;
  void Finish() override;
};

struct UnformatOp final : MemcardOp {
  bool Start() override;
  void Finish() override;
};

struct CreateDirOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  ZuStr mName;
};

struct ListDirOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  static constexpr int kMaxEntries = 20;

  /// The one table that every listing fills. The next listing overwrites it, so a handler copies what it needs.
  static std::span<host::card::DirectoryEntry, kMaxEntries> Table();
  std::span<const host::card::DirectoryEntry> Entries() const { return Table().first(Count()); }
  /// Whether the table came back full, so that a resumed listing may bring more.
  bool HasMore() const { return Count() == kMaxEntries; }

  ZuStr mPattern;
  bool mResume = false;
};

/// The card fills the operation's own copy, so that the buffer of a cancelled read is never touched.
struct ReadOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  int BytesRead() const { return Count(); }

  int mDescriptor = -1;
  host::ByteSpan mBuffer;
  host::Bytes mCopy;
};

struct WriteOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  int BytesWritten() const { return Count(); }

  int mDescriptor = -1;
  host::Bytes mData;
};

struct SeekOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  int Position() const { return Count(); }

  int mDescriptor = -1;
  int mOffset = 0;
  host::SeekOrigin mOrigin{};
};

/// The descriptor is set only when the file opened.
struct OpenWriteOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  int Descriptor() const { return mDescriptor; }

  ZuStr mName;
  int mDescriptor = -1;
};

/// The descriptor is the result, whatever its sign.
struct OpenReadOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  int Descriptor() const { return mDescriptor; }

  ZuStr mName;
  int mDescriptor = -1;
};

struct CloseOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  int mDescriptor = -1;
};

struct DeleteFileOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  ZuStr mName;
};

struct RenameFileOp final : MemcardOp {
  bool Start() override;
  void Finish() override;

  ZuStr mOldName;
  ZuStr mNewName;
};
