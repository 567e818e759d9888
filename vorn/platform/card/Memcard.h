#pragma once

#include <list>
#include <memory>

#include "vorn/platform/card/MemcardCBHandler.h"

/// The queue of card operations, which run one at a time, in order. Each call only queues one; its handler hears of
/// it in a later `Poll`. A card's address is its port times 256, plus its slot.
class Memcard {
 public:
  /// The operations still queued are given up: none runs, and none is destroyed.
  virtual ~Memcard();

  /// Once a frame. It never waits for the card.
  virtual void Poll() {}

  void CheckInfo(MemcardCBHandler* handler, int cardAddr, int ownerId);
  void EntSpace(MemcardCBHandler* handler, int cardAddr, const ZuStr& path, int ownerId);
  void Format(MemcardCBHandler* handler, int cardAddr, int ownerId);
  void Unformat(MemcardCBHandler* handler, int cardAddr, int ownerId);
  void CreateDir(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId);
  void ListDir(MemcardCBHandler* handler, int cardAddr, const ZuStr& pattern, int ownerId, bool resume);
  /// The buffer must last until the read is finished or cancelled.
  void Read(MemcardCBHandler* handler, int cardAddr, int descriptor, void* buffer, int size, int ownerId);
  /// The bytes are copied at once.
  void Write(MemcardCBHandler* handler, int cardAddr, int descriptor, const void* buffer, int size, int ownerId);
  void Seek(MemcardCBHandler* handler, int descriptor, int offset, host::SeekOrigin origin, int ownerId);
  void OpenWrite(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId);
  void OpenRead(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId);
  void Close(MemcardCBHandler* handler, int descriptor, int ownerId);
  void DeleteFile(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId);
  void RenameFile(MemcardCBHandler* handler, int cardAddr, const ZuStr& oldName, const ZuStr& newName, int ownerId);

  /// No handler hears of the owner's operations any more. One that the card has begun still runs to its end.
  void CancelOps(int ownerId);

  bool IsIdle() const { return mOps.empty(); }
  /// The queue must not be idle.
  MemcardOp::State FrontState() const { return mOps.front()->mState; }

 protected:
  std::list<std::unique_ptr<MemcardOp>> mOps;

 private:
  template <typename Op>
  Op& Queue(MemcardCBHandler* handler, int cardAddr, int ownerId);
};

/// The queue, run on the console's cards.
class MemcardDZ2 final : public Memcard {
 public:
  /// Waits for an operation that the card has begun, since the card still uses its memory.
  ~MemcardDZ2() override;

  void Poll() override;

 private:
  void FinishFront(int result);
};
