#pragma once

#include "vorn/platform/card/MemcardOp.h"

/// Hears of finished card operations. An operation is deleted as soon as its call returns, so copy what is needed.
/// A call may queue and cancel operations.
class MemcardCBHandler {
 public:
  virtual ~MemcardCBHandler() = default;

  virtual void OnCheckInfo(const CheckInfoOp&) {}
  virtual void OnEntSpace(const EntSpaceOp&) {}
  virtual void OnFormat(const FormatOp&) {}
  virtual void OnUnformat(const UnformatOp&) {}
  virtual void OnCreateDir(const CreateDirOp&) {}
  virtual void OnListDir(const ListDirOp&) {}
  virtual void OnRead(const ReadOp&) {}
  virtual void OnWrite(const WriteOp&) {}
  virtual void OnOpenWrite(const OpenWriteOp&) {}
  virtual void OnOpenRead(const OpenReadOp&) {}
  virtual void OnClose(const CloseOp&) {}
  virtual void OnSeek(const SeekOp&) {}
  virtual void OnDeleteFile(const DeleteFileOp&) {}
  virtual void OnRenameFile(const RenameFileOp&) {}
};
