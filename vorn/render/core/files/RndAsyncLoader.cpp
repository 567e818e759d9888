/*
 * Loads render files step by step from repeated calls of Poll. Queue puts a loader on a shared
 * list, and Poll starts the reads that fit into the zone and parses a finished one. Adopt then
 * gives the loader its objects, and GetProgress polls their textures until the state is Complete.
 * The shared lists hold plain pointers, so a loader must be withdrawn before it goes away, which
 * its destructor does through Clear.
 */
#include "vorn/render/core/files/RndAsyncLoader.h"

#include <algorithm>
#include <deque>
#include <list>
#include <memory>

#include "host/kernel/Device.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"
#include "vorn/platform/file/Async.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Reentry.h"
#include "vorn/render/core/files/Streams.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/text/Text.h"

/// What all loaders share. File buffers come from one zone, which is reset whenever no read is under way.
struct RndAsyncLoader::Service {
  struct Read {
    RndAsyncLoader* loader;
    int id;
    void* buffer;
  };

  static Service& Get() { return host::Device<Service>(); }

  void StartReads() {
    // Reads under way still write into buffers of this zone, so it may be reset only while there
    // are none.
    if (!pending.empty() && reading.empty()) ZoneResetCurrent();
    while (!pending.empty()) {
      const ZuStr path = pending.front()->Path();
      const int size = SysFileSize(path.c_str());
      if (size <= 0) Fatal("RndAsyncLoader::Poll(): couldn't find: %s\n", path.c_str());
      // Files start strictly in the order of the queue. If 100 bytes are free and files of 60, 50
      // and 10 wait, the first starts, and the last waits behind the second although it would fit.
      // With no read under way the zone has just been reset, so waiting would gain nothing.
      if (ZoneAvail(size) < size) {
        if (reading.empty()) Fatal("RndAsyncLoader::Poll(): too large or damaged: %s\n", path.c_str());
        return;
      }
      void* buffer = ZoneAlloc(size);
      reading.push_back({pending.front(), AsyncRead(path.c_str(), buffer, size), buffer});
      pending.pop_front();
    }
  }

  void FinishOneRead() {
    // Failed reads don't use up the one parse of this call: the loop goes on to the next read. It
    // looks at the front only, so a pending read holds back those behind it.
    for (bool parsed = false; !parsed && !reading.empty();) {
      const Read read = reading.front();
      void* data = nullptr;
      int size = 0;
      const AsyncStatus status = AsyncGetResult(read.id, &data, &size);
      if (status == AsyncStatus::Pending) return;
      // Off the list before the parse: if the callback cancels this loader, Withdraw finds no read
      // and leaves the buffer alone, which the parse is still using.
      reading.pop_front();
      // Freed also when a damaged file stops the engine inside the parse.
      const std::unique_ptr<void, ZoneDeleter> buffer(read.buffer);
      parsed = status == AsyncStatus::Ok;
      if (parsed) {
        Parse(*read.loader, data, size);
      } else {
        ConsolePrintf("ERROR reading RND file async: %s:%s!!\n", read.loader->mFolder.c_str(),
                      read.loader->mFile.c_str());
        read.loader->Fail(read.loader->Path());
      }
    }
  }

  void Parse(RndAsyncLoader& loader, void* data, int size) {
    const ZoneScope zone(loader.mZone);
    Rnd::Tex::SetMipPath(MakeDataPath(loader.mFolder));
    Rnd::BufStream stream(data, size);
    // Lets Withdraw reach a parse that is already running. It clears this pointer, and the objects
    // then go to a temporary loader, whose destructor deletes them.
    parsing = &loader;
    {
      const DebugFileBeingRead reading(TheDebug, loader.Path());
      Rnd::Manager::Load(stream);
    }
    // The load callback may have withdrawn the loader meanwhile, and then nobody wants the objects.
    RndAsyncLoader nobody;
    (parsing ? *std::exchange(parsing, nullptr) : nobody).Adopt(stream.Fail());
  }

  void Withdraw(RndAsyncLoader* loader) {
    // A loader that is Loading is in one of three places: being parsed, waiting, or being read.
    // Each is undone here.
    if (parsing == loader) parsing = nullptr;
    std::erase(pending, loader);
    const auto read = std::ranges::find(reading, loader, &Read::loader);
    if (read == reading.end()) return;
    // The read is cancelled before its buffer is freed, as it would otherwise go on writing there.
    AsyncCancel(read->id);
    ZoneFreeAllocated(read->buffer);
    reading.erase(read);
  }

  std::deque<RndAsyncLoader*> pending;
  std::list<Read> reading;
  RndAsyncLoader* parsing = nullptr;
  bool polling = false;
};

void RndAsyncLoader::Poll() {
  Service& service = Service::Get();
  // A parse can lead back here through the load callback. The nested call does nothing, since a
  // second parse would overwrite `parsing`.
  const Rnd::Reentry reentry(service.polling);
  if (reentry.Nested()) return;
  // StartReads resets and allocates from the current zone, so this one must be current first.
  const ZoneScope zone("rndfile");
  service.StartReads();
  AsyncService();
  service.FinishOneRead();
}

ZuStr RndAsyncLoader::Path() const { return MakeDataPath(mFolder) + "gen/" + mFile + ".gz"; }

void RndAsyncLoader::SetFile(ZuStr folder, ZuStr file) {
  Clear();
  mFolder = std::move(folder);
  mFile = std::move(file);
}

void RndAsyncLoader::Queue() {
  // A loader may be listed once only, because Withdraw takes out a single read.
  if (mState == State::Loading) {
    ConsolePrintf("INTERNAL ERROR: RNDASYNCLOAD SAME FILE TWICE (%s:%s)\n", mFolder.c_str(), mFile.c_str());
    return;
  }
  mState = State::Loading;
  Service::Get().pending.push_back(this);
}

// The manager's lists describe the latest load, so this must run before another file is loaded.
// Objects made before the damage are adopted as well, so that Clear can delete them.
void RndAsyncLoader::Adopt(bool damaged) {
  const Rnd::Manager::ObjectList& created = Rnd::Manager::NewObjects();
  mLoadedObjects.insert(mLoadedObjects.end(), created.begin(), created.end());
  for (const auto* objects : {&created, &Rnd::Manager::MergedObjects()}) {
    for (Rnd::Object* object : *objects) {
      if (auto* texture = dynamic_cast<Rnd::Tex*>(object)) mTextures.emplace_back(texture);
      if (auto* text = dynamic_cast<Rnd::Text*>(object)) mTexts.emplace_back(text);
    }
  }
  for (Rnd::Object* object : created) {
    if (auto* drawable = dynamic_cast<Rnd::Drawable*>(object)) mDrawables.emplace_back(drawable);
  }
  if (damaged) {
    Fail(Path());
  } else {
    mState = State::Parsed;
  }
}

void RndAsyncLoader::Fail(ZuStr damaged) {
  mState = State::Failed;
  mDamaged = std::move(damaged);
}

bool RndAsyncLoader::GetProgress(float& progress) {
  progress = 0;
  if (mState == State::Parsed) {
    // Counts instead of stopping at the first unfinished texture, so that each call polls all of
    // them. A deleted texture counts as done.
    const auto done = std::ranges::count_if(mTextures, [](Rnd::Tex* tex) { return !tex || tex->PollMipReads(); });
    // A texture whose images could not be read counts as done, but its file's load has failed.
    const auto damaged =
        std::ranges::find_if(mTextures, [](Rnd::Tex* tex) { return tex && !tex->FailedLevelPath().Empty(); });
    if (damaged != mTextures.end()) {
      Fail(static_cast<Rnd::Tex*>(*damaged)->FailedLevelPath());
    } else if (done < std::ssize(mTextures)) {
      // With 6 of 8 textures done this gives 0.75. It stays below 1, and the size can't be zero
      // here: a file without textures goes straight to Complete.
      progress = static_cast<float>(done) / static_cast<float>(mTextures.size());
    } else {
      mState = State::Complete;
    }
  }
  if (mState == State::Complete) progress = 1;
  return mState == State::Complete;
}

void RndAsyncLoader::StopIfFailed() const {
  if (!Failed()) return;
  // Fail stores either the loader's own path or that of a texture's level file, and the comparison
  // tells which.
  if (mDamaged == Path()) Fatal("RndAsyncLoader: couldn't load %s: the file is damaged or cut short\n", Path().c_str());
  Fatal("RndAsyncLoader: couldn't load %s: its picture %s is damaged or cut short\n", Path().c_str(), mDamaged.c_str());
}

void RndAsyncLoader::Wait() {
  for (float progress = 0; !GetProgress(progress); Poll()) {
    StopIfFailed();
    // An idle loader has nothing to wait for. Inside a Poll, the nested Poll would return at once
    // and this loop would never end.
    const bool stuck = mState == State::Idle || Service::Get().polling;
    if (stuck) Fatal("RndAsyncLoader::Wait(): couldn't load: %s\n", Path().c_str());
  }
}

void RndAsyncLoader::Cancel() {
  // A loader whose file is being parsed is still Loading, so the callback can cancel it too.
  if (mState != State::Loading) return;
  Service::Get().Withdraw(this);
  mState = State::Idle;
}

bool RndAsyncLoader::Clear() {
  Cancel();
  // Each weak reference becomes a pointer only when its turn comes, so an object that went with an
  // earlier one is null by then, and deleting null does nothing.
  for (Rnd::Object* object : std::exchange(mLoadedObjects, {})) delete object;
  mDamaged.Clear();
  mTextures.clear();
  mTexts.clear();
  mDrawables.clear();
  mState = State::Idle;
  return true;
}

// References to deleted objects turn into null pointers in the copy and are dropped from it.
std::vector<Rnd::Text*> RndAsyncLoader::Texts() const {
  std::vector<Rnd::Text*> texts(mTexts.begin(), mTexts.end());
  std::erase(texts, nullptr);
  return texts;
}

std::vector<Rnd::Drawable*> RndAsyncLoader::Drawables() const {
  std::vector<Rnd::Drawable*> drawables(mDrawables.begin(), mDrawables.end());
  std::erase(drawables, nullptr);
  return drawables;
}

std::vector<Rnd::Tex*> RndAsyncLoader::Textures() const {
  std::vector<Rnd::Tex*> textures(mTextures.begin(), mTextures.end());
  std::erase(textures, nullptr);
  return textures;
}
