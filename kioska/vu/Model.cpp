/*
 * Keeps a model as one block of memory, with tables of pieces and tracks in front and a DMA chain
 * behind, and edits the chain where it lies. Load reads the tables, finds the chain and, for fresh
 * data, walks it: WalkChain binds texture calls, WalkBlocks splits a tag's data into unpack
 * blocks, and DecodeBlock counts and converts the commands in them. After that the map functions
 * and AdjustBatchPrim patch single words through At, which checks offsets against the data. An
 * empty mChain marks a model that failed to load and leaves the walks nothing to do.
 */
#include "kioska/vu/Model.h"

#include <bit>
#include <cstring>

#include "host/base/ByteReader.h"
#include "host/gfx/Quadword.h"
#include "host/kernel/System.h"
#include "kioska/app/FfArchive.h"
#include "kioska/res/ResMan.h"
#include "kioska/vu/Commands.h"

namespace kioska {

using host::gfx::Quadword;

namespace {

constexpr size_t kQuadword = host::gfx::kQuadwordSize;
// The fixed share of a piece in the tables: its hash, its word and Track::kSize bytes.
constexpr size_t kPieceBytes = 4 + 4 + Track::kSize;
constexpr size_t kRefBlockQuadwords = 5;
constexpr uint32_t kTagIdMask = 0x70000000;

enum class TagKind : uint32_t { Cnt = 1, Ref = 3, Call = 5, End = 7 };

// The kind is in bits 28 to 30 and the count in the low 16 bits: 0x50000010 is a Call with 16
// quadwords.
TagKind KindOf(const Quadword& tag) { return static_cast<TagKind>(tag.word[0] >> 28 & 7); }
int QuadwordCount(const Quadword& tag) { return static_cast<int>(tag.word[0] & 0xFFFF); }
int Low(const Quadword& q, int field) { return static_cast<int>(q.word[field] & 0xFFFF); }

/// Quadwords of a command as the chain walks step over it. A matrix setup is stepped over whole, as the interpreter
/// reads it: a shorter step would take matrix rows for commands and rewrite them. The second SetNorm code is not
/// known to the walks.
std::optional<int> WalkCommandSize(int op) {
  if (op == static_cast<int>(VuOp::SetNormAlt)) return std::nullopt;
  return VuCommandSize(op);
}

// Sizes up to 1 pass before the cast, which would turn a negative one into a large number.
bool PowerOfTwo(int n) { return n <= 1 || std::has_single_bit(static_cast<unsigned>(n)); }

/// The order in which a walk reports its counts, with the names it gives them.
constexpr std::pair<VuOp, const char*> kCountLines[] = {
    {VuOp::SetupMatrix, "SetupMatrix"},
    {VuOp::TexVert, "TexVert"},
    {VuOp::OldTexVert, "OldTexVert"},
    {VuOp::SpecTexVert, "SpecTexVert"},
    {VuOp::LitTexVert, "LitTexVert"},
    {VuOp::TexTri, "TexTri"},
    {VuOp::BeginDraw, "BeginDraw"},
    {VuOp::FinishDraw, "FinishDraw"},
    {VuOp::RolloverDraw, "RolloverDraw"},
    {VuOp::End, "End"},
    {VuOp::SetSt, "SetST"},
    {VuOp::SetNorm, "SetNorm"},
    {VuOp::SpecTri, "SpecTri"},
    {VuOp::BvInit, "BVInit"},
    {VuOp::BvFinish, "BVFinish"},
    {VuOp::TexBoneVertAdd, "TexBVAdd"},
    {VuOp::LitTexBoneVertAdd, "LitTexBVAdd"},
};

void PrintQuadword(uint32_t address, const char* label, const Quadword& q) {
  host::Printf("%08x      (%s) %f, %f, %f, %f\n", address, label, q.Float(0), q.Float(1), q.Float(2), q.Float(3));
}

/// The command's line of a verbose walk.
void PrintCommand(uint32_t address, VuOp op, const Quadword* q) {
  const Quadword& h = q[0];
  switch (op) {
    case VuOp::SetupMatrix:
      host::Printf("%08x    SetupMatrix\n", address);
      break;
    case VuOp::OldTexVert:
    case VuOp::TexVert:
      host::Printf("%08x    TexVert: addr=%03x\n", address, Low(h, 1));
      break;
    case VuOp::TexTri:
    case VuOp::SpecTri:
      host::Printf("%08x    %s: verts=%03x, %03x, %03x\n", address, op == VuOp::TexTri ? "TexTri" : "SpecTri",
                   Low(h, 1), Low(h, 2), Low(h, 3));
      break;
    case VuOp::BeginDraw:
      host::Printf("%08x    BeginDraw: addr=%03x\n", address, Low(h, 1));
      break;
    case VuOp::FinishDraw:
      host::Printf("%08x    FinishDraw: addr=%03x\n", address, Low(h, 1));
      break;
    case VuOp::End:
      host::Printf("%08x    End: newip=%03x, suspend=%d\n", address, Low(h, 1), Low(h, 2));
      break;
    case VuOp::SetSt:
      host::Printf("%08x    SetST: vert=%03x, new st = (%f, %f)\n", address, Low(h, 1), h.Float(2), h.Float(3));
      break;
    case VuOp::SetNorm:
    case VuOp::SetNormAlt:
      host::Printf("%08x    SetNorm: vert=%03x\n", address, Low(h, 1));
      break;
    case VuOp::LitTexVert:
      host::Printf("%08x    LitTexVert: addr=%03x\n", address, Low(h, 1));
      break;
    case VuOp::SpecTexVert:
      host::Printf("%08x    SpecTexVert: addr=%03x\n", address, Low(h, 1));
      break;
    case VuOp::BvInit:
      host::Printf("%08x    BVInit: vert=%03x\n", address, Low(h, 1));
      break;
    case VuOp::BvFinish:
      host::Printf("%08x    BVFinish: vert=%03x\n", address, Low(h, 1));
      break;
    case VuOp::TexBoneVertAdd:
      host::Printf("%08x    TexBoneVertAdd: addr=%03x weight=%f\n", address, Low(h, 1), h.Float(2));
      break;
    case VuOp::LitTexBoneVertAdd:
      host::Printf("%08x    LitTexBoneVertAdd: addr=%03x weight=%f\n", address, Low(h, 1), h.Float(2));
      break;
    case VuOp::RolloverDraw:
      host::Printf("%08x    RolloverDraw: addr=%03x\n", address, Low(h, 1));
      break;
  }
  // Both commands are four quadwords long, and DecodeBlock has made sure that the data reaches
  // that far.
  if (op == VuOp::OldTexVert || op == VuOp::SpecTexVert) {
    PrintQuadword(address + 16, "pos", q[1]);
    PrintQuadword(address + 32, "nrm", q[2]);
    PrintQuadword(address + 48, "stq", q[3]);
  }
}

}  // namespace

Model::Model(std::string_view member) {
  const std::optional<host::Bytes> data = FfLoad(member);
  if (!data) {
    host::Printf("Error: model %.*s is not in the archive\n", static_cast<int>(member.size()), member.data());
    return;
  }
  // At least one byte is asked for, so an empty member reaches Load with a buffer and is reported
  // as too short.
  mData = host::EeBuffer(std::max<size_t>(data->size(), 1));
  mSize = data->size();
  std::ranges::copy(*data, mData.Span().begin());
  Load(true);
}

Model::Model(host::ByteView data) : mData(std::max<size_t>(data.size(), 1)), mSize(data.size()) {
  std::ranges::copy(data, mData.Span().begin());
  Load(true);
}

Model::Model(const Model& other) : Resource(), mData(std::max<size_t>(other.mSize, 1)), mSize(other.mSize) {
  std::ranges::copy(other.Data(), mData.Span().begin());
  // The copied bytes already hold bound textures and converted vertices. Analysing them again
  // would look up call addresses as hashes and take the emptied position quadwords for real
  // positions.
  Load(false);
}

Quadword* Model::At(size_t offset) {
  // Null means that the quadword does not fit in the data. Just one is checked, so a caller that
  // reads on from it needs its own range check.
  if (offset + kQuadword > mSize) return nullptr;
  return &host::gfx::QuadwordsAt(mData.Start() + static_cast<uint32_t>(offset), 1)[0];
}

void Model::Load(bool analyse) {
  // Cleared first, so the early returns below leave a model without a chain.
  mChain.reset();
  if (!mData) {
    host::Print("Error: no memory for a model\n");
    return;
  }
  const host::ByteView data = Data();
  host::ByteReader reader(data);
  const uint32_t version = reader.U32();
  mHeaderWord = reader.U32();
  const uint32_t pieces = reader.U32();
  mFrames = static_cast<int>(reader.U32());
  // The piece count is checked by division, so a huge one cannot overflow the product, and before
  // the tables are sized by it.
  if (!reader.Ok() || pieces > (data.size() - kHeaderBytes) / kPieceBytes) {
    host::Printf("Error: model data of %zu bytes is too short for its pieces\n", data.size());
    return;
  }
  // A different version is reported, and loading goes on.
  if (version != kVersion) host::Printf("Incorrect version number detected %x (expected 0x01030100)\n", version);
  mHashes.resize(pieces);
  mPieceWords.resize(pieces);
  for (uint32_t& hash : mHashes) hash = reader.U32();
  for (uint32_t& word : mPieceWords) word = reader.U32();

  // The hashes and words have been read; the Track::kSize bytes for each piece are skipped, and
  // the track records follow. ReadTracks leaves position behind the last of them.
  size_t position = kHeaderBytes + pieces * kPieceBytes;
  if (!ReadTracks(data, position)) {
    // Without these tables GetPiece finds nothing, and mChain is still empty, so the model counts
    // as not loaded.
    mHashes.clear();
    mTracks.clear();
    return;
  }
  // The chain starts at the next multiple of 16: tracks that end at byte 100 put it at 112.
  const size_t chain = host::RoundUp(position, kQuadword);
  if (chain + kQuadword > data.size()) {
    host::Print("Error: model has no DMA chain\n");
    return;
  }
  // Set before the walk, because WalkChain returns early without it.
  mChain = chain;
  mResumeBatch = 0;
  // Verbosity 1 is the least at which WalkChain decodes commands, so the conversion of old
  // vertices depends on it.
  if (analyse) WalkChain(1, true, chain);
}

bool Model::ReadTracks(host::ByteView data, size_t& position) {
  mTracks.assign(mHashes.size(), Track{});
  for (size_t piece = 0; piece < mTracks.size(); ++piece) {
    host::ByteReader reader(data);
    const uint32_t word = reader.Seek(position).U32();
    if (!reader.Ok()) {
      host::Printf("Error: model track %zu runs past its data\n", piece);
      return false;
    }
    switch (word & 0xFF) {
      case 1:
        if (mTracks[piece].Load(data, position)) continue;
        host::Printf("Error: model track %zu runs past its data\n", piece);
        return false;
      case 2:
        // The program ends here; it stops as a failure, not as a clean exit.
        host::Print("Lookat tracks not supported\n");
        host::Halt("A model holds a look-at track, which the menu cannot load.");
      default:
        // The record is not read, so every later piece meets the same word. Its length is unknown, so the chain
        // cannot be found either: walking one from the wrong place would bind and convert words that are not
        // commands, so the model is refused.
        for (size_t later = piece; later < mTracks.size(); ++later) {
          host::Printf("Invalid track type in AniModel load 0x%08x\n", word);
        }
        return false;
    }
  }
  return true;
}

void Model::WalkChain(int verbosity, bool bind, std::optional<size_t> firstTag) {
  mRefBlocks.clear();
  mCounts.fill(0);
  mTextureLoads = 0;
  if (!mChain) return;
  size_t at = firstTag.value_or(*mChain);
  const auto address = [&](size_t offset) { return (mData.Start() + static_cast<uint32_t>(offset)).value; };
  if (verbosity != 0) host::Printf("BeginChain [%08x]\n", address(at));

  // Each turn that goes on moves at least one quadword forward, so the walk ends at an End tag, an
  // unhandled kind or the end of the data.
  for (bool going = true; going;) {
    Quadword* tag = At(at);
    if (!tag) {
      host::Print("Error: the model's chain runs past its data\n");
      break;
    }
    const int count = QuadwordCount(*tag);
    // The place of the next tag when data follows the tag, as with Cnt and Call: a count of 4 puts
    // it 80 bytes on.
    const size_t next = at + kQuadword * (1 + count);
    switch (KindOf(*tag)) {
      case TagKind::Ref:
        if (verbosity >= 2) host::Printf("%08x dmaREF: qwc=%d, addr=%x\n", address(at), count, tag->word[1]);
        // A Ref's data lies elsewhere, so the next tag follows at once. The offset five quadwords
        // in front of the tag is noted, unless that would fall before the start of the data.
        if (at >= kRefBlockQuadwords * kQuadword) mRefBlocks.push_back(at - kRefBlockQuadwords * kQuadword);
        at += kQuadword;
        continue;
      case TagKind::Call: {
        ++mTextureLoads;
        if (verbosity >= 2) host::Printf("%08x dmaCALL: qwc=%d, addr=%x\n", address(at), count, tag->word[1]);
        if (!bind) break;
        // An unbound Call carries a texture's hash where its address belongs, and binding replaces
        // it below. Binding is therefore for fresh data: a bound Call no longer holds a hash to
        // look up.
        const uint32_t hash = tag->word[1];
        MapRes* map = TheResMan() ? TheResMan()->GetMap(hash) : nullptr;
        if (!map) {
          host::Printf("%08x   ERROR: map not found. (%x)\n", address(at), hash);
          // Without its map the Call becomes a Cnt of the same count, 0x50000000 turning into
          // 0x10000000, so the DMA runs on to the next tag instead of jumping to a hash.
          tag->word[0] = (tag->word[0] & ~kTagIdMask) | static_cast<uint32_t>(TagKind::Cnt) << 28;
          break;
        }
        if (verbosity >= 1 && !PowerOfTwo(map->Width())) {
          host::Printf("Warning: Binding texture %p with width %d\n", static_cast<void*>(map), map->Width());
        }
        if (verbosity >= 1 && !PowerOfTwo(map->Height())) {
          host::Printf("Warning: Binding texture %p with height %d\n", static_cast<void*>(map), map->Height());
        }
        if (verbosity >= 2) host::Printf("%08x   map found (%08x)   (%08x)\n", address(at), hash, map->CallAddr());
        tag->word[1] = map->CallAddr();
        break;
      }
      case TagKind::End:
        if (verbosity >= 2) host::Printf("%08x dmaEND: qwc=%d\n", address(at), count);
        going = false;
        continue;
      case TagKind::Cnt:
        if (verbosity >= 2) host::Printf("%08x dmaCNT: qwc=%d\n", address(at), count);
        // WalkBlocks takes its end from the tag's count, so all of that range has to lie in the
        // data.
        if (next > mSize) {
          host::Print("Error: the model's chain runs past its data\n");
          going = false;
          continue;
        }
        if (verbosity >= 1) WalkBlocks(at, count, verbosity);
        break;
      default:
        host::Printf("%08x Unhandled dma tag type: %02x\n", address(at), tag->word[0] >> 24 & 0xFF);
        going = false;
        continue;
    }
    at = next;
  }

  if (verbosity == 0) return;
  if (mTextureLoads) host::Printf("  Texture Load: %d\n", mTextureLoads);
  for (const auto& [op, name] : kCountLines) {
    int count = mCounts[static_cast<int>(op)];
    if (op == VuOp::SetNorm) count += mCounts[static_cast<int>(VuOp::SetNormAlt)];
    if (count) host::Printf("  %s: %d\n", name, count);
  }
  host::Print("EndOfChain\n");
}

void Model::WalkBlocks(size_t tag, int quadwords, int verbosity) {
  const size_t end = tag + kQuadword * (1 + quadwords);
  // The first block's unpack code sits in the fourth word of the DMA tag itself; later codes have
  // a quadword of their own.
  size_t code = tag;
  for (int remaining = quadwords; remaining > 0;) {
    const Quadword* codes = At(code);
    if (!codes) return;
    const uint32_t unpack = codes->word[3];
    const int count = static_cast<int>(unpack >> 16 & 0xFF);
    if (verbosity >= 3) {
      host::Printf("%08x.w  unpack: addr=0x%03x, qwc = %d\n", (mData.Start() + static_cast<uint32_t>(code)).value,
                   unpack & 0x1FF, count);
    }
    if (code + kQuadword * (1 + count) > end) {
      host::Print("malformed bytecode\n");
      return;
    }
    // The result is not needed: the next block is found from this one's count, not from where
    // decoding stopped.
    DecodeBlock(code + kQuadword, count, verbosity);
    code += kQuadword * (count + 1);
    // A block uses up its quadwords and one for a code. Ten quadwords with blocks of 5 and 4 leave
    // 10, 4, then -1: the first code lies in the tag, outside the count, so the sum may end one
    // below zero.
    remaining -= count + 1;
  }
}

bool Model::DecodeBlock(size_t first, int quadwords, int verbosity) {
  size_t at = first;
  for (int left = quadwords; left > 0;) {
    // Not null here, since WalkBlocks has checked that the block lies within the data.
    Quadword* q = At(at);
    const int op = Low(*q, 0);
    const std::optional<int> size = WalkCommandSize(op);
    const auto address = (mData.Start() + static_cast<uint32_t>(at)).value;
    // An unknown command has no known length, so the rest of the block cannot be read.
    if (!size) {
      if (verbosity >= 3) host::Printf("%08x    bytecode: unknown op %x\n", address, op);
      return false;
    }
    // A command that runs past its block is still counted, as far as the data reaches; only then is the block
    // found malformed. Such a vertex is not converted: its quadwords beyond the block belong to what follows.
    if (at + kQuadword * *size > mSize) {
      host::Print("malformed bytecode\n");
      return false;
    }
    if (op == static_cast<int>(VuOp::OldTexVert) && *size <= left) {
      // The position moves into the header's upper halves, beside the opcode and the vertex.
      Quadword& position = q[1];
      // The upper half of a float keeps its sign, its exponent and seven bits of fraction. An x of
      // 1.0 beside opcode 1 becomes 0x3F800001, and the interpreter then reads the position from
      // the header.
      q->word[0] = (position.word[0] & 0xFFFF0000u) | (q->word[0] & 0xFFFF);
      q->word[1] = (position.word[1] & 0xFFFF0000u) | (q->word[1] & 0xFFFF);
      q->word[2] = position.word[2] & 0xFFFF0000u;
      q->word[3] = position.word[3] & 0xFFFF0000u;
      position = Quadword{};
    }
    if (verbosity >= 3) PrintCommand(address, static_cast<VuOp>(op), q);
    // WalkCommandSize has refused opcodes out of range, so op is a valid index.
    ++mCounts[op];
    left -= *size;
    at += kQuadword * *size;
    if (left < 0) {
      host::Print("malformed bytecode\n");
      return false;
    }
  }
  return true;
}

// Calls visit for the Call tags in chain order until it returns false. The steps are those of
// WalkChain, but the walk ends without a message at an End tag, another kind or the end of the
// data.
template <class Visit>
void Model::ForEachTag(Visit visit) {
  if (!mChain) return;
  for (size_t at = *mChain;;) {
    Quadword* tag = At(at);
    if (!tag) return;
    const TagKind kind = KindOf(*tag);
    if (kind == TagKind::Ref) {
      at += kQuadword;
    } else if (kind == TagKind::Cnt || kind == TagKind::Call) {
      if (kind == TagKind::Call && !visit(at, *tag)) return;
      at += kQuadword * (1 + QuadwordCount(*tag));
    } else {
      return;
    }
  }
}

int Model::ReplaceMap(const MapRes& oldMap, const MapRes& newMap) {
  int replaced = 0;
  ForEachTag([&](size_t, Quadword& tag) {
    // Compares call addresses, so the chain must be bound. Calls whose map was missing have become
    // Cnt tags and are not visited.
    if (tag.word[1] == oldMap.CallAddr()) {
      tag.word[1] = newMap.CallAddr();
      ++replaced;
    }
    return true;
  });
  return replaced;
}

std::optional<size_t> Model::FindMapCall(const MapRes& map) {
  std::optional<size_t> found;
  ForEachTag([&](size_t at, Quadword& tag) {
    if (tag.word[1] == map.CallAddr()) found = at;
    // Stops at the first match, whose offset can be handed to ReplaceMapFrom.
    return !found;
  });
  return found;
}

int Model::ReplaceMapFrom(size_t callTag, const MapRes& newMap) {
  const Quadword* given = At(callTag);
  if (!given || KindOf(*given) != TagKind::Call) return 0;
  // Copied before the walk, which overwrites this very tag and still has to compare later ones
  // with the old address.
  const uint32_t old = given->word[1];
  int replaced = 0;
  ForEachTag([&](size_t at, Quadword& tag) {
    // Calls of the same map in front of callTag keep it, unlike in ReplaceMap.
    if (at >= callTag && tag.word[1] == old) {
      tag.word[1] = newMap.CallAddr();
      ++replaced;
    }
    return true;
  });
  return replaced;
}

// Gathers the offset of each BeginDraw, reading the chain anew at every call. The end field tells
// how the walk stopped: at the End tag, at an unknown command or, with its initial value, for
// another reason.
Model::Batches Model::BatchCommands() {
  Batches found;
  if (!mChain) return found;
  for (size_t at = *mChain;;) {
    const Quadword* tag = At(at);
    if (!tag) return found;
    const TagKind kind = KindOf(*tag);
    const int count = QuadwordCount(*tag);
    if (kind == TagKind::End) {
      found.end = BatchWalkEnd::ChainEnd;
      return found;
    }
    if (kind == TagKind::Ref) {
      at += kQuadword;
      continue;
    }
    if (kind != TagKind::Cnt && kind != TagKind::Call) return found;
    const size_t end = at + kQuadword * (1 + count);
    if (kind == TagKind::Cnt && count > 0 && end <= mSize) {
      for (size_t code = at; code + kQuadword < end;) {
        const int blockCount = static_cast<int>(At(code)->word[3] >> 16 & 0xFF);
        size_t command = code + kQuadword;
        // A block count that reaches past the tag's data is cut off there, so every command read
        // below lies within the data.
        const size_t blockEnd = std::min(end, command + kQuadword * blockCount);
        while (command < blockEnd) {
          const Quadword& q = *At(command);
          const std::optional<int> size = WalkCommandSize(Low(q, 0));
          if (!size) {
            found.end = BatchWalkEnd::BadOp;
            found.badWord = q.word[0];
            return found;
          }
          if (Low(q, 0) == static_cast<int>(VuOp::BeginDraw)) found.commands.push_back(command);
          command += kQuadword * *size;
        }
        // The next block is placed by the count, even where the last command reached beyond it.
        code = blockEnd;
      }
    }
    at = end;
  }
}

// Adds delta to the primitive field in the GIF tags of at most `limit` batches a call, and
// mResumeBatch remembers where to go on. With 5 batches and a limit of 2, the calls return 2, then
// 2, then -1 once the last batch is changed.
int Model::AdjustBatchPrim(int delta, int limit) {
  const Batches batches = BatchCommands();
  int changed = 0;
  for (size_t k = mResumeBatch; k < batches.commands.size(); ++k) {
    if (changed >= limit) {
      mResumeBatch = k;
      return changed;
    }
    // The GIF tag is the quadword after the BeginDraw header.
    Quadword* tag = At(batches.commands[k] + kQuadword);
    if (!tag) break;
    // The 11-bit field starts at bit 47 of the tag, which is bit 15 of its second word.
    constexpr int kPrimShift = 47 - 32;
    const uint32_t prim = (tag->word[1] >> kPrimShift & 0x7FF) + static_cast<uint32_t>(delta);
    // The sum is cut to 11 bits and wraps within the field: 0x7FF plus 1 gives 0, and the
    // neighbouring bits stay as they were.
    tag->word[1] = (tag->word[1] & ~(0x7FFu << kPrimShift)) | (prim & 0x7FF) << kPrimShift;
    ++changed;
  }
  // The batches before a command that the walk does not know are changed; the walk stops there.
  if (batches.end == BatchWalkEnd::BadOp) {
    host::Printf("bad op (%08x)\n", batches.badWord);
    return -1;
  }
  // The whole chain is done, so the next call starts over with the first batch.
  if (batches.end == BatchWalkEnd::ChainEnd) mResumeBatch = 0;
  return -1;
}

int Model::GetPiece(uint32_t hash) const {
  // The first match wins if a hash occurs twice. Without a match the result is -1, which a caller
  // must test for before using it as an index.
  for (size_t piece = 0; piece < mHashes.size(); ++piece) {
    if (mHashes[piece] == hash) return static_cast<int>(piece);
  }
  host::Printf("Did not find hash %08x in model %p\n", hash, static_cast<const void*>(this));
  return -1;
}

void RegisterModels() {
  SetModelFactory([](host::ByteView data, bool) -> std::unique_ptr<Resource> {
    auto model = std::make_unique<Model>(data);
    // A model that did not load is dropped here and reported as null.
    if (!model->Ok()) return nullptr;
    return model;
  });
}

}  // namespace kioska
