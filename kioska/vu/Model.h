#pragma once

// A model: a file of the tools with a header, a name hash and a word per piece, one animation track per piece, and a
// ready-made VIF1 DMA chain of the VU command language that unpacks commands and calls the textures' uploads. Loading
// binds every texture call to the texture resource that its hash names (a missing one becomes a plain cnt tag, so the
// chain still draws), converts commands of the older vertex form and counts the commands.
//
// The data lives in the main processor's memory, as the chain is sent from there. Walks stay inside it: a tag or a
// command that runs past the data ends the walk with a message.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/base/Bytes.h"
#include "host/gfx/Quadword.h"
#include "host/memory/Memory.h"
#include "kioska/res/Resource.h"
#include "kioska/vu/Track.h"

namespace kioska {

class Model : public Resource {
 public:
  static constexpr uint32_t kVersion = 0x01030100;
  static constexpr size_t kHeaderBytes = 16;

  /// A member of the menu archive.
  explicit Model(std::string_view member);
  /// A copy of `data`.
  explicit Model(host::ByteView data);
  /// Copies the other's data, calls as they are bound there, without analysing it again.
  Model(const Model& other);
  Model& operator=(const Model&) = delete;

  ResType Type() const override { return ResType::Model; }

  /// False when the file was refused; such a model has no pieces and no chain.
  bool Ok() const { return mChain.has_value(); }
  /// The first tag of the chain.
  host::EeAddress Chain() const { return mData.Start() + static_cast<uint32_t>(mChain.value_or(0)); }
  host::ByteView Data() const { return mData.Span().first(mSize); }

  int NumFrames() const { return mFrames; }
  int NumPieces() const { return static_cast<int>(mHashes.size()); }
  uint32_t GetHash(int piece) const { return mHashes.at(piece); }
  /// The first piece with that hash, or -1 with a message.
  int GetPiece(uint32_t hash) const;
  const Track& PieceTrack(int piece) const { return mTracks.at(piece); }

  /// Walks the chain from its start (or from the tag at an offset into the data); binds texture calls when asked.
  void WalkChain(int verbosity, bool bind, std::optional<size_t> firstTag = std::nullopt);
  void AnalyzeChain(int verbosity, std::optional<size_t> firstTag = std::nullopt) {
    WalkChain(verbosity, false, firstTag);
  }

  /// Points every call of the old texture's upload at the new one's; returns how many.
  int ReplaceMap(const MapRes& oldMap, const MapRes& newMap);
  /// The offset of the first call tag of that texture.
  std::optional<size_t> FindMapCall(const MapRes& map);
  /// From that call tag on, the calls with its address get the new texture's.
  int ReplaceMapFrom(size_t callTag, const MapRes& newMap);
  /// Adds `delta` to the PRIM field of up to `limit` batches from where the last call stopped; -1 at the chain's end.
  int AdjustBatchPrim(int delta, int limit);

  /// Commands counted by the last walk, by opcode; texture calls apart.
  const std::array<int, 21>& Counts() const { return mCounts; }
  int TextureLoads() const { return mTextureLoads; }
  /// Offsets of the five quadwords that end right before each ref tag.
  const std::vector<size_t>& RefBlocks() const { return mRefBlocks; }

 private:
  void Load(bool analyse);
  bool ReadTracks(host::ByteView data, size_t& position);
  void WalkBlocks(size_t tag, int quadwords, int verbosity);
  /// False when the block's decoding stopped early.
  bool DecodeBlock(size_t first, int quadwords, int verbosity);
  host::gfx::Quadword* At(size_t offset);
  /// The tags of the chain, in order, as the texture tools walk them.
  template <class Visit>
  void ForEachTag(Visit visit);
  enum class BatchWalkEnd { ChainEnd, BadOp, OtherTag };
  struct Batches {
    std::vector<size_t> commands;  ///< the BeginDraw commands, in order
    BatchWalkEnd end = BatchWalkEnd::OtherTag;
    uint32_t badWord = 0;  ///< the first word of the unknown command that ended the walk
  };
  /// The BeginDraw commands of the chain up to where the walk ends: its end tag, an unknown command, or another tag.
  Batches BatchCommands();

  host::EeBuffer mData;
  size_t mSize = 0;
  std::optional<size_t> mChain;
  uint32_t mHeaderWord = 0;
  int mFrames = 0;
  std::vector<uint32_t> mHashes;
  std::vector<uint32_t> mPieceWords;
  std::vector<Track> mTracks;
  std::vector<size_t> mRefBlocks;
  std::array<int, 21> mCounts{};
  int mTextureLoads = 0;
  size_t mResumeBatch = 0;
};

/// Lets the resource manager build models.
void RegisterModels();

}  // namespace kioska
