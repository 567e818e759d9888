#include "vorn/core/stream/ZuStream.h"

#include "vorn/core/Console.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/VarLen.h"

ZuStream& ZuStream::ReadValue(void* buffer, int count) {
  if (!mSwap) return Read(buffer, count);
  while (count > 0) Read(static_cast<uint8_t*>(buffer) + --count, 1);
  return *this;
}

ZuStream& ZuStream::WriteValue(const void* buffer, int count) {
  if (!mSwap) return Write(buffer, count);
  while (count > 0) Write(static_cast<const uint8_t*>(buffer) + --count, 1);
  return *this;
}

uint32_t ZuStream::ReadVarLen() {
  return ::ReadVarLen([this]() -> std::optional<uint8_t> {
    const int position = Tell();
    uint8_t byte = 0;
    Read(&byte, 1);
    return Tell() == position ? std::nullopt : std::optional(byte);
  });
}

ZuStream& ZuStream::WriteVarLen(uint32_t value) {
  ::WriteVarLen(value, [this](uint8_t byte) { Write(&byte, 1); });
  return *this;
}

ZuStream& ZuStream::ReadString(ZuStr& text) {
  const uint32_t length = ReadVarLen();
  std::string characters(std::min<uint32_t>(length, Remaining()), '\0');
  Read(characters.data(), static_cast<int>(characters.size()));
  if (characters.size() < length && mState == State::Good) mState = State::End;
  text = characters.c_str();
  return *this;
}

ZuStream& ZuStream::ReadString(char* buffer, int capacity) {
  ZuStr text;
  ReadString(text);
  if (capacity > 0) buffer[text.View().copy(buffer, capacity - 1)] = '\0';
  return *this;
}

void ZuMemStream::Seek(int offset, SeekFrom whence) {
  const int64_t target = SeekTarget(offset, whence, mPosition, Size());
  mPosition = static_cast<int>(std::clamp<int64_t>(target, 0, Size()));
  mState = target > Size() ? State::End : State::Good;
}

ZuStream& ZuMemStream::Write(const void*, int) {
  Fatal("ZuMemStream: does not support write operations at this time.\n");
}

ZuStream& ZuMemStream::Read(void* buffer, int count) {
  count = std::clamp(count, 0, Remaining());
  std::copy_n(mBytes.begin() + mPosition, count, static_cast<uint8_t*>(buffer));
  mPosition += count;
  if (mPosition == Size()) {
    mState = State::End;
    if (mStopAtEnd) Fatal("End Of buffset %s reached", mName.c_str());
  }
  return *this;
}
