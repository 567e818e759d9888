#include "vorn/music/synth/BankLoader.h"

#include <algorithm>

#include "host/base/ByteReader.h"
#include "host/base/Crc32.h"
#include "vorn/core/Console.h"

namespace {

ZuStr WithoutDevice(const ZuStr& path) { return {path, path.RFind(':') + 1}; }

/// 0, after a message, when the file is missing or empty.
int SizeOfBankFile(const ZuStr& name) {
  AsyncWaitForDrive();
  const int size = SysFileSize(name.c_str());
  if (size <= 0) ConsolePrintf("file open failed. %s \n", name.c_str());
  return std::max(size, 0);
}

/// A file that was read whole and is not what it should be would play as noise, or leave the bank silent.
[[noreturn]] void StopDamaged(const ZuStr& name) {
  Fatal("Couldn't load the sound bank file %s: it is damaged or cut short\n", name.c_str());
}

}  // namespace

BankLoader::BankLoader(SoundRpc& service) : mService(service) {
  for (host::IopBuffer& buffer : mPieceBuffers) buffer = host::IopBuffer(kPieceBytes);
  for (host::IopBuffer& slot : mHeaderSlots) slot = host::IopBuffer(sreq::kMaxHeaderBytes);
}

/// A buffer that the I/O processor had no room for is reported at each load that would use it, and that load gives
/// up the file, which would otherwise land at the start of the processor's memory.
bool BankLoader::HasRoom(host::IopAddress buffer) {
  if (!buffer) ConsolePrintf("\nCan't alloc heap \n");
  return static_cast<bool>(buffer);
}

bool BankLoader::HasPieceBuffers() const {
  return std::ranges::all_of(mPieceBuffers, [](const host::IopBuffer& buffer) { return HasRoom(buffer.Start()); });
}

void BankLoader::Load(const ZuStr& bodyPath, const ZuStr& headerPath, int port, BankKind kind) {
  mPort = port;
  if (bodyPath == mBodyPath && headerPath == mHeaderPath) return;
  CancelLoad();
  mArrivedHeader.reset();
  mBodyPath = bodyPath;
  mHeaderPath = headerPath;

  Bank bank{port, kResidentAddress};
  if (kind == BankKind::Level) bank.soundAddress = kSwapAddresses[0];
  if (kind == BankKind::SwappedLevel) bank.soundAddress = kSwapAddresses[mSwapArea];
  ReleaseBankAt(bank.soundAddress);
  mPathsAddress = bank.soundAddress;

  mHeaderFailed = !StartHeader(headerPath, kind);
  if (!StartBody(bodyPath, bank) || mHeaderFailed) ForgetPaths();
  Record(bank);
  if (kind == BankKind::SwappedLevel) FlipSwapArea();
}

bool BankLoader::StartHeader(const ZuStr& path, BankKind kind) {
  const ZuStr name = WithoutDevice(path);
  const uint32_t size = SizeOfBankFile(name);
  if (size > sreq::kMaxHeaderBytes) ConsolePrintf("bank header too large. %s \n", name.c_str());
  if (size == 0 || size > sreq::kMaxHeaderBytes) return false;
  mHeaderName = name;

  mHeaderSlot = kind == BankKind::Menu || kind == BankKind::Effects ? mHeaderSlots[0].Start() : NextSwappableSlot();
  if (!HasRoom(mHeaderSlot)) return false;
  mHeader.resize(size);
  mHeaderRead = AsyncRead(name.c_str(), mHeader.data(), size, &mHeaderXfer);
  return true;
}

bool BankLoader::StartBody(const ZuStr& path, const Bank& bank) {
  const ZuStr name = WithoutDevice(path);
  sreq::BankBlock open{.headerAddress = mHeaderSlot.value, .soundAddress = bank.soundAddress, .port = bank.port};
  if (path.View().size() >= open.name.size()) {
    ConsolePrintf("bank path too long. %s \n", path.c_str());
    return false;
  }
  std::ranges::copy(path, open.name.begin());
  open.size = SizeOfBankFile(name);
  if (open.size == 0 || !HasPieceBuffers()) return false;

  mBody.emplace(*this, name.c_str());
  mBody->name = name;
  mBody->open = open;
  ReadPiece();
  return true;
}

void BankLoader::ReadPiece() {
  mBody->piece.resize(std::min<uint32_t>(mBody->open.size - mBody->sent, kPieceBytes));
  mBody->read = AsyncReadCallback(mBody->file.Descriptor(), mBody->piece.data(), mBody->piece.size(), false, &*mBody);
}

void BankLoader::OnHeaderRead(AsyncStatus status) {
  mHeaderRead = 0;
  mHeaderFailed = status != AsyncStatus::Ok;
  if (mHeaderFailed) {
    ConsolePrintf("HD bank loading returned async error %d\n", static_cast<int>(status));
    ForgetPaths();
  } else {
    mArrivedHeader = host::SoundBank::Read(mHeader);
    if (!mArrivedHeader || mArrivedHeader->Size() != mHeader.size()) StopDamaged(mHeaderName);
    SoundRpc::DmaToIop(mHeaderSlot, mHeader);
  }
  // A piece that came first has waited for its header.
  if (mBody && mBody->read == 0) ForwardPiece();
}

void BankLoader::OnPieceRead(AsyncStatus status) {
  if (status != AsyncStatus::Ok) {
    ConsolePrintf("BD bank loading returned async error %d\n", static_cast<int>(status));
    mBody->unreadable = true;
    ForgetPaths();
  }
  mBody->read = 0;
  // No piece is sent before its header.
  if (mHeaderRead == 0) ForwardPiece();
}

void BankLoader::ForwardPiece() {
  if (mBody->sent == 0) CheckBody();
  SendPiece(mBody->piece, mBody->open.soundAddress + mBody->sent);
  mBody->checksum = host::Crc32(mBody->piece, mBody->checksum);
  mBody->sent += mBody->piece.size();
  // The hook runs while no read of ours is pending, and may itself start or end a load.
  const unsigned loads = mLoads;
  CallHook();
  if (loads != mLoads || !mBody) return;
  if (mBody->sent < mBody->open.size) return ReadPiece();

  CheckBody();
  // What an earlier bank left in the header's slot would play this body as noise.
  if (!mHeaderFailed) mService.Call(sreq::SREQ_BANK_OPEN, mBody->open);
  mBody.reset();
  CallHook();
}

/// Before the first piece, the body's length; once all are sent, their checksum too. A body without a header that
/// arrived, or one that the disc could not read, has already been reported, and is not opened or played as it is.
void BankLoader::CheckBody() const {
  if (!mArrivedHeader || mBody->unreadable) return;
  const bool whole = mBody->sent < mBody->open.size || mBody->checksum == mArrivedHeader->bodyChecksum;
  if (mBody->open.size != mArrivedHeader->bodyBytes || !whole) StopDamaged(mBody->name);
}

/// A read left running would land in a slot or a piece buffer that the next bank may already use.
void BankLoader::CancelLoad() {
  ++mLoads;
  if (mHeaderRead != 0) AsyncCancel(std::exchange(mHeaderRead, 0));
  if (mBody && mBody->read != 0) AsyncCancel(mBody->read);
  mBody.reset();
}

/// A bank that did not arrive whole, or whose sound memory a streamed bank has taken, is loaded again when it is next
/// asked for, rather than taken as loaded.
void BankLoader::ForgetPaths() {
  mBodyPath.Clear();
  mHeaderPath.Clear();
}

void BankLoader::UnloadAll() {
  mService.Call(sreq::SREQ_STOP);
  for (const Bank& bank : mBanks)
    if (!bank.IsFree()) mService.Call(sreq::SREQ_RELEASE_BANK, bank.port);
  mBanks.clear();
  CancelLoad();
  ForgetPaths();
}

void BankLoader::OnMovieChunk(const MovieChunkHeader& header, host::ByteView payload) {
  constexpr size_t kDataOffset = 16;
  const ZuStr tag(host::AsText(SoundRpc::BytesOf(header.tag)));
  // The bank of the remembered paths is no longer there once the movie's banks go into its sound memory.
  if (header.tag == MovieTag::SoundPage) {
    FlipSwapArea();
    if (mStreamAddress == mPathsAddress) ForgetPaths();
    return;
  }
  if (header.tag != MovieTag::SoundHeader && header.tag != MovieTag::SoundBody) {
    return ConsolePrintf("BAD CHUNK HANDED OFF TO SNDBANK MOVIE HANDLER: %s\n", tag.c_str());
  }

  host::ByteReader in(payload);
  const bool isHeader = header.tag == MovieTag::SoundHeader;
  const uint32_t first = in.U32();
  const uint32_t second = in.U32();
  const host::ByteView data = in.Seek(kDataOffset).Take(isHeader ? first : second);
  if (!in.Ok() || data.size() > (isHeader ? sreq::kMaxHeaderBytes : kPieceBytes)) {
    return ConsolePrintf("sndbank movie chunk too large. %s \n", tag.c_str());
  }
  if (mStreamAddress == mPathsAddress) ForgetPaths();
  if (!isHeader) return HasPieceBuffers() ? SendPiece(data, mStreamAddress + first) : void();
  // The service would leave the section's channels silent.
  if (const auto bank = host::SoundBank::Read(data); !bank || bank->Size() != data.size()) {
    Fatal("Couldn't load a sound bank of the movie %s: it is damaged\n", mMovieName.c_str());
  }

  mPort = static_cast<int>(second);
  ReleaseBankAt(mStreamAddress);
  Record({mPort, mStreamAddress});
  const host::IopAddress slot = NextSwappableSlot();
  if (!HasRoom(slot)) return;
  SoundRpc::DmaToIop(slot, data);
  mService.Call(sreq::SREQ_BANK_OPEN,
                sreq::BankBlock{.headerAddress = slot.value, .soundAddress = mStreamAddress, .port = mPort});
}

host::IopAddress BankLoader::NextSwappableSlot() {
  return mHeaderSlots[std::exchange(mSwappableSlot, mSwappableSlot == 1 ? 2 : 1)].Start();
}

void BankLoader::FlipSwapArea() {
  mSwapArea ^= 1;
  mStreamAddress = kSwapAddresses[mSwapArea];
}

void BankLoader::SendPiece(host::ByteView piece, uint32_t soundAddress) {
  const host::IopAddress buffer = mPieceBuffers[std::exchange(mPieceBuffer, mPieceBuffer ^ 1)].Start();
  SoundRpc::DmaToIop(buffer, piece);
  mService.Call(sreq::SREQ_BANK_CHUNK, sreq::BankBlock{.pieceAddress = buffer.value,
                                                       .size = static_cast<uint32_t>(piece.size()),
                                                       .soundAddress = soundAddress,
                                                       .port = mPort});
}

void BankLoader::ReleaseBankAt(uint32_t soundAddress) {
  const auto bank = std::ranges::find(mBanks, soundAddress, &Bank::soundAddress);
  if (bank == mBanks.end() || bank->IsFree()) return;
  mService.Call(sreq::SREQ_RELEASE_BANK, bank->port);
  bank->port = Bank::kFree;
}

void BankLoader::Record(const Bank& bank) {
  ReleaseBankAt(bank.soundAddress);
  for (Bank& other : mBanks)
    if (other.port == bank.port && other.soundAddress != bank.soundAddress) other.port = Bank::kFree;
  const auto place = std::ranges::find(mBanks, bank.soundAddress, &Bank::soundAddress);
  if (place == mBanks.end()) {
    mBanks.push_back(bank);
  } else {
    *place = bank;
  }
}

void BankLoader::CallHook() const {
  if (mHook) mHook();
}
