// fuzz-seeds FOLDER: writes a starting corpus for every fuzz target into FOLDER/NAME/, made from the sample disc's
// files as the generator makes them and from the programs' own writers, so that a run starts from input that each
// reader takes whole. A target that chooses among readers by its first byte gets that byte in front of each seed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/disc/FileService.h"
#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/modules/synth/SoundBank.h"
#include "host/movie/ProgramStream.h"
#include "host/movie/Splitter.h"
#include "host/net/ConfigDatabase.h"
#include "iop/717snd/banks/Bank.h"
#include "iop/717snd/disc/StreamPart.h"
#include "kioska/app/FfArchive.h"
#include "kioska/res/ResMan.h"
#include "kioska/res/Resource.h"
#include "konfigo/setup/netcnf/NetIf.h"
#include "konfigo/shell/data/BigArchive.h"
#include "sampledisc/DiscBuilder.h"
#include "sampledisc/SampleDisc.h"
#include "sampledisc/Sources.h"
#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/konfigo/BigWriter.h"
#include "sampledisc/konfigo/ImageFiles.h"
#include "sampledisc/konfigo/KonfigoFiles.h"
#include "sampledisc/vorn/Vorn.h"
#include "sampledisc/vorn/VornFiles.h"
#include "tests/fuzz/support/Scripts.h"
#include "tests/servers/AccessNumberServer.h"
#include "tests/support/TestMovie.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/TimedCommand.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/JukeboxPlayList.h"
#include "vorn/game/WorldCommands.h"
#include "vorn/game/stats/GameRecorder.h"
#include "vorn/online/RtComm.h"
#include "vorn/online/RtFrame.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/transport/RtNet.h"
#include "vorn/online/transport/RtNetInternal.h"
#include "vorn/platform/file/ArkFormat.h"
#include "vorn/platform/file/Gzip.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/remix/RemixInfo.h"

namespace {

using host::Bytes;
using host::ByteView;

/// Longer seeds only slow the fuzzer down: what lies beyond this is cut.
constexpr size_t kLongestSeed = 64 * 1024;
/// Movies and streams need a few of their packets and chunks to get going, and resource sets a few of their pictures.
constexpr size_t kLongestStream = 160 * 1024;
/// The whole movie player reads only this much of a file.
constexpr size_t kLongestPlayed = 16 * 1024;
constexpr size_t kSector = 2048;
/// The image's volume descriptors and directories, as the disc target takes them.
constexpr uint32_t kFirstSector = 16, kLastSector = 39;
constexpr int kMessageIds = 256;

class Corpus {
 public:
  explicit Corpus(std::filesystem::path folder) : mFolder(std::move(folder)) {}

  /// One seed of a target; `choice` is the reader that the first byte picks, or none.
  void Put(const std::string& target, ByteView bytes, int choice = -1, size_t longest = kLongestSeed) {
    Bytes seed;
    if (choice >= 0) seed.push_back(static_cast<uint8_t>(choice));
    seed.insert(seed.end(), bytes.begin(),
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), longest)));
    const std::filesystem::path folder = mFolder / target;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / ("seed-" + std::to_string(mCounts[target]++)), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    if (!file) throw std::runtime_error("cannot write a seed of " + target);
  }
  void Put(const std::string& target, std::string_view text, int choice = -1) {
    Put(target, host::AsBytes(text), choice);
  }

  const std::map<std::string, int>& Counts() const { return mCounts; }

 private:
  std::filesystem::path mFolder;
  std::map<std::string, int> mCounts;
};

Bytes Of(const IOBMemStream& stream) {
  const ByteView bytes = stream.View();
  return Bytes(bytes.begin(), bytes.end());
}

std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

/// `picture`, widened on the right with black to a width that konfigo's BMP writer takes: rows of whole 32-bit words.
sampledisc::Canvas WholeWords(const sampledisc::Canvas& picture) {
  constexpr int kPixelsPerWord = 4;
  sampledisc::Canvas wider(host::RoundUp(picture.Width(), kPixelsPerWord), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) wider.Blend(x, y, picture.At(x, y), 1.0f);
  }
  return wider;
}

// ---- Files of the disc and of vorn's archives

/// Files that a reader recognises by their contents: sound banks of both kinds and stream headers.
void PutSoundFiles(Corpus& corpus, const std::string& path, ByteView bytes) {
  if (host::SoundBank::Read(bytes)) {
    corpus.Put("bank", bytes, 0);
    corpus.Put("wave", bytes, 1);
  }
  // A sound module bank file: the body follows its header, where the header's third and fourth words say.
  host::ByteReader header(bytes);
  header.Skip(8);
  const uint32_t bodyStart = header.U32(), bodySize = header.U32();
  if (header.Ok() && bodyStart <= bytes.size() && bodySize <= bytes.size() - bodyStart) {
    const ByteView body = bytes.subspan(bodyStart, bodySize);
    if (snd717::Bank::Parse(body)) corpus.Put("bank", body, 1);
  }
  if (Extension(path) == "vpk" || snd717::StreamHeader::Parse(bytes.first(std::min(bytes.size(), kSector)))) {
    corpus.Put("bank", bytes.first(std::min(bytes.size(), kSector)), 3);
  }
}

/// A movie whole, and its video and sound streams as the splitter hands them on.
void PutMovie(Corpus& corpus, ByteView file) {
  corpus.Put("movie", file, -1, kLongestStream);
  corpus.Put("player", file, 2, kLongestPlayed);
  Bytes video, sound;
  host::movie::Splitter splitter;
  const auto append = [](Bytes& to, size_t skip) {
    return [&to, skip](const host::movie::StreamPacket& packet) {
      for (size_t i = skip; i < packet.data.Size() && to.size() < kLongestStream; ++i) to.push_back(packet.data[i]);
      return true;
    };
  };
  splitter.AddStream(host::movie::StreamType::Video, 0, append(video, 0));
  splitter.AddStream(host::movie::StreamType::Pcm, 0, append(sound, host::movie::kPcmPrefixBytes));
  splitter.Split({file});
  corpus.Put("player", video, 0, kLongestStream);
  corpus.Put("player", sound, 1, kLongestStream);
}

/// Besides the disc's movies, a small one: its pictures are quick to show, so that the whole player gets through many
/// more inputs a second from it.
void PutSmallMovie(Corpus& corpus) {
  constexpr int kPictures = 3;
  PutMovie(corpus, test::TestMovie(kPictures));
}

void PutDiscFile(Corpus& corpus, const std::string& path, ByteView bytes) {
  const std::string extension = Extension(path);
  static const std::map<std::string, int> kImages = {{"bmp", 0}, {"rle", 1}, {"tga", 2}, {"gif", 3}};
  if (extension == "mid") {
    corpus.Put("midi", bytes, 0);
    corpus.Put("midi", bytes, 1);
  } else if (const auto image = kImages.find(extension); image != kImages.end()) {
    corpus.Put("image", bytes, image->second);
  } else if (extension == "pss") {
    PutMovie(corpus, bytes);
  } else if (extension == "wav") {
    corpus.Put("wave", bytes, 0);
  } else if (extension == "ark") {
    corpus.Put("archive", bytes.first(std::min<size_t>(bytes.size(), kArkBlockSize)), 0);
  } else if (extension == "vpk") {
    corpus.Put("stream", bytes, -1, kLongestStream);
  } else if (extension == "gz") {
    corpus.Put("archive", bytes, 1);
    // Render files and texture levels are stored packed, and read unpacked.
    if (bytes.size() < 4) return;
    Bytes plain(host::LoadScalar<uint32_t>(bytes.data() + bytes.size() - 4));
    if (GzipUnpackMemory(bytes.data(), static_cast<int>(bytes.size()), plain.data(), static_cast<int>(plain.size())) <=
        0) {
      throw std::runtime_error(path + " does not unpack");
    }
    const std::string inner = Extension(path.substr(0, path.size() - 3));
    if (inner == "rnd") corpus.Put("render", plain, 0);
    if (inner == "abm") corpus.Put("render", plain, 1);
  } else if (path.find("remixes/") != std::string::npos) {
    corpus.Put(path.ends_with("index") ? "card" : "remix", bytes, path.ends_with("index") ? 3 : -1);
  }
  PutSoundFiles(corpus, path, bytes);
}

/// The models and fonts of a resource set, whose table gives each record's type and size, the data lying back to back.
void PutResources(Corpus& corpus, ByteView table, ByteView data) {
  size_t offset = 0;
  for (size_t at = 0; at + kioska::ResTag::kSize <= table.size(); at += kioska::ResTag::kSize) {
    const kioska::ResTag tag = kioska::ResTag::Read(table.subspan(at));
    if (tag.type == kioska::ResType::End || tag.size > data.size() - offset) return;
    const ByteView record = data.subspan(offset, tag.size);
    if (tag.type == kioska::ResType::Model) corpus.Put("kioska", record, 1, kLongestStream);
    if (tag.type == kioska::ResType::Font) corpus.Put("kioska", record, 2, kLongestStream);
    offset += tag.size;
  }
}

/// The menu archive's members, taken out by the menu's own reader: resource sets for the resource manager, and a small
/// archive of a few of them.
void PutMenuArchive(Corpus& corpus, ByteView archive) {
  if (host::file::Save("host0:menu.ff", archive) < 0 || !kioska::FfMount("host0:menu.ff")) {
    throw std::runtime_error("the menu archive does not mount");
  }
  std::vector<std::pair<std::string, Bytes>> members;
  for (const std::string set : {"load_res", "menu_res"}) {
    const auto table = kioska::FfLoad(set + ".tbl");
    const auto data = kioska::FfLoad(set + ".dat");
    if (!table || !data) throw std::runtime_error("the menu archive lacks " + set);
    Bytes seed{static_cast<uint8_t>(table->size() & 0xFF), static_cast<uint8_t>(table->size() >> 8)};
    seed.insert(seed.end(), table->begin(), table->end());
    seed.insert(seed.end(), data->begin(), data->end());
    corpus.Put("kioska", seed, 0, kLongestStream);
    PutResources(corpus, *table, *data);
    if (set == "load_res") {
      members.emplace_back("menu.tbl", *table);
      members.emplace_back(set + ".dat", *data);
    }
  }
  if (const auto apps = kioska::FfLoad("AppInfo")) members.emplace_back("AppInfo", *apps);
  kioska::FfUnmount();
  corpus.Put("kioska", kioska::FfWrite(members), 3, kLongestStream);
}

void PutKonfigoFiles(Corpus& corpus) {
  corpus.Put("konfigo", sampledisc::ReadSource("konfigo/forms/RpForm.xml"), 1);
  corpus.Put("konfigo", sampledisc::ReadSource("konfigo/conf/setup.cnf"), 3);
  corpus.Put("konfigo", sampledisc::WriteQwertyLayout(), 4);
  corpus.Put("konfigo", sampledisc::WriteNumpadLayout(), 4);
  const Bytes banner = sampledisc::WriteGif(sampledisc::Banner("Network", {80, 200, 255}));
  corpus.Put("konfigo", banner, 5);
  // vorn's pictures, which come as texture levels on the sample disc, in the formats that its image reader knows.
  const sampledisc::Canvas picture = sampledisc::Banner("Vorn", {255, 120, 40});
  corpus.Put("image", sampledisc::WriteBmp(WholeWords(picture)), 0);
  corpus.Put("image", sampledisc::RgbaCanvas(24, 16, {255, 0, 128, 255}).Tga(false), 2);
  corpus.Put("image", banner, 3);
  Bytes record(konfigo::NetCnfData::kSize);
  konfigo::NetCnfData{}.Encode(record);
  corpus.Put("konfigo", record, 2);

  // A small archive of the members that the big target asks for.
  sampledisc::BigWriter archive;
  archive.Add("xml/RpForm.xml", sampledisc::ToBytes(sampledisc::ReadSource("konfigo/forms/RpForm.xml")));
  archive.Add("pops/ATTlist.bin", sampledisc::ToBytes(std::string_view("5550100100\0Springfield\0ZZ\0V.90\0", 32)));
  archive.Add("pops/ATT555.bin", Bytes{123, 0, 1, 0, 0, 0, 0});
  archive.Add("art/banner.gif", banner);
  corpus.Put("big", archive.Write());
  corpus.Put("texts", std::string_view("127.0.0.1:2000"), 1);
}

// ---- What the programs write: card records, recordings, messages and frames

void PutCardRecords(Corpus& corpus) {
  IOBMemStream profiles;
  profiles << int32_t{2};
  MetPersonaData first, second;
  first.SetUsername("vorn player 1");
  second.SetUsername("Second");
  first.Save(profiles);
  second.Save(profiles);
  corpus.Put("card", Of(profiles), 0);
  IOBMemStream settings;
  GlobalSettings().Save(settings);
  corpus.Put("card", Of(settings), 1);
  IOBMemStream playList;
  JukeboxPlayList().Save(playList);
  corpus.Put("card", Of(playList), 2);
  IOBMemStream remix;
  RemixInfo{.levelName = "neon", .remixName = "Night Shift", .fileName = "1", .date = "11/02/02  21:40"}.Save(remix);
  corpus.Put("card", Of(remix), 4);
}

/// A recording as the recorder writes it for a local game: its texts, the game manager's header and a few presses up
/// to the end mark.
void PutRecording(Corpus& corpus) {
  GameParams params;
  params.level = "neon";
  params.kind = static_cast<int>(GameKind::Game);
  params.difficulty = 1;
  IOBMemStream out;
  out << ZuStr("DZ2 application...  Unknown size and modification time\n Details below: ")
      << RecordingSummary(params, static_cast<int>(PlayMode::Solo)) << ZuStr("no autoexec");
  out << int32_t{0} << int32_t{0} << static_cast<int32_t>(PlayMode::Solo);
  params.Save(out);
  out << int32_t{0};
  for (int press = 0; press < 4; ++press) {
    Sch::TimedCommand entry;
    entry.command = MakeRef<ControllerCmd>(
        ControllerEvent{.device = InputDevice::Joy, .port = 1, .button = press, .value = press % 2 ? 0.0f : 1.0f});
    entry.due = entry.local = Sch::Time{press + 1} * Sch::kSecond;
    entry.order = static_cast<uint32_t>(press);
    entry.id.value = press + 1;
    entry.Save(out);
  }
  Sch::TimedCommand end;
  end.command = MakeRef<EndRecordingCmd>();
  end.due = end.local = 5 * Sch::kSecond;
  end.Save(out);
  corpus.Put("recording", Of(out));
}

/// Every message that the registry knows, in the network framing.
std::vector<Bytes> NetMessages() {
  std::vector<Bytes> messages;
  for (int id = 0; id < kMessageIds; ++id) {
    const std::unique_ptr<Message> message = MessageRegistry::Create(id);
    if (!message) continue;
    IOBMemStream out;
    MessageRegistry::WriteNet(out, *message);
    messages.push_back(Of(out));
  }
  return messages;
}

/// Frames of each kind around a message, unsealed, as a console without keys reads them.
Bytes Frames(const std::vector<Bytes>& payloads) {
  constexpr int32_t kSlot = 1;
  static uint8_t scratch[8192];
  RtByteRing ring;
  if (RtByteRingCreate(&ring, sizeof scratch, scratch) != 0) throw std::runtime_error("no frame ring");
  RtKeyContextCreate(kSlot, 4, nullptr);
  for (size_t i = 0; i < payloads.size(); ++i) {
    const auto kind = static_cast<RtFrameKind>(i % 21);
    RtFrameWrite(&ring, kSlot, kind, static_cast<uint16_t>(i), payloads[i].data(),
                 static_cast<uint32_t>(payloads[i].size()));
  }
  RtKeyContextDestroyAll(0);
  uint32_t used = 0;
  RtByteRingUsed(&ring, &used);
  Bytes bytes(used);
  RtByteRingPeek(&ring, bytes.data(), used);
  RtByteRingFree(&ring);
  return bytes;
}

/// Datagrams of the datagram layer: plain and reliable data around messages, and a poll and an acknowledgement, each
/// behind its length in two bytes, low byte first.
Bytes Datagrams(const std::vector<Bytes>& messages) {
  Bytes run;
  uint16_t number = 0;
  const auto datagram = [&run](const Bytes& bytes) {
    run.push_back(static_cast<uint8_t>(bytes.size() & 0xFF));
    run.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    run.insert(run.end(), bytes.begin(), bytes.end());
  };
  for (size_t i = 0; i < messages.size() && i < 8; ++i) {
    const bool reliable = i % 2;
    host::ByteWriter packet;
    packet.U8(static_cast<uint8_t>(reliable ? rtnet::PacketKind::Data : rtnet::PacketKind::Plain))
        .U8(reliable ? kRtNetReliable : 0)
        .U16(reliable ? ++number : 0)
        .U32(static_cast<uint32_t>(messages[i].size()))
        .Append(messages[i]);
    datagram(Bytes(packet.View().begin(), packet.View().end()));
  }
  for (const auto kind : {rtnet::PacketKind::Poll, rtnet::PacketKind::Ack}) {
    host::ByteWriter packet;
    packet.U8(static_cast<uint8_t>(kind)).U8(0).U16(1).U16(1);
    datagram(Bytes(packet.View().begin(), packet.View().end()));
  }
  return run;
}

void PutMessages(Corpus& corpus) {
  const std::vector<Bytes> messages = NetMessages();
  for (const Bytes& message : messages) corpus.Put("packet", message, 0);
  const std::vector<Bytes> few(messages.begin(), messages.begin() + std::min<size_t>(messages.size(), 24));
  const Bytes frames = Frames(few);
  corpus.Put("packet", frames, 1);
  corpus.Put("lobby", frames, 0);
  corpus.Put("datagram", Datagrams(messages));
}

// ---- Answers of the outside servers, and the network database of a card

void PutAnswers(Corpus& corpus) {
  const test::AccessNumberServer server;
  const std::string document = server.Document("US", "555");
  corpus.Put("konfigo", document, 0);
  corpus.Put("answers",
             "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(document.size()) +
                 "\r\n\r\n" + document,
             0);
  corpus.Put("answers", std::string_view("\x10HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n"), 1);
  const std::string body = "<html>hello</html>";
  const std::string answers[] = {
      "HTTP/1.1 200 OK\r\nDate: Tue, 29 Dec 2026 10:00:00 GMT\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\n\r\n" + body,
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
      "HTTP/1.0 404 Not Found\r\nConnection: close\r\n\r\n",
  };
  for (int mode = 0; mode < 4; ++mode) {
    for (const std::string& answer : answers) corpus.Put("http", answer, mode);
  }
}

void PutNetworkDatabase(Corpus& corpus) {
  namespace net = host::net;
  constexpr std::string_view kPath = "host0:NET/NETCNF";
  host::file::MakeDirectory("host0:NET");
  net::ConfigDatabase database{std::string(kPath)};
  net::ConfigEntry device{.type = net::EntryType::Device,
                          .userName = "Sample/USB Ethernet",
                          .fields = {{"type", "1"}, {"vendor", "Sample"}, {"product", "USB Ethernet"}}};
  net::ConfigEntry interface {
    .type = net::EntryType::Interface, .userName = "Home", .fields = {
      {"type", "1"},
      {"dhcp", "0"},
      {"address", "127.0.0.4"}
    }
  };
  database.Add(device);
  database.Add(interface);
  net::ConfigEntry combination{.type = net::EntryType::Combination,
                               .userName = "Combination1",
                               .fields = {{"attach_ifc", interface.systemName}, {"attach_dev", device.systemName}}};
  database.Add(combination);
  if (database.Save() != 0) throw std::runtime_error("the network database cannot be saved");
  // The index, and then each file that its lines name, in their order, apart by zero bytes.
  const auto index = host::file::Load(kPath);
  if (!index) throw std::runtime_error("the network database has no index");
  Bytes seed = *index;
  for (const std::string& name : {device.systemName, interface.systemName, combination.systemName}) {
    const auto entry = host::file::Load(std::string(kPath) + name);
    if (!entry) throw std::runtime_error("the network database lacks " + name);
    seed.push_back(0);
    seed.insert(seed.end(), entry->begin(), entry->end());
  }
  corpus.Put("netcnf", seed);
}

// ---- The disc

/// Writes the disc's image, which the readers of the programs' records need for vorn's scripts, and gives its path.
std::filesystem::path PutDisc(Corpus& corpus, const std::filesystem::path& work) {
  sampledisc::DiscBuilder disc;
  sampledisc::VornFiles vorn;
  sampledisc::AddSampleDisc(disc, vorn);

  for (const auto& [path, bytes] : disc.Files()) {
    PutDiscFile(corpus, path, bytes);
    if (path == "KIOSKA/DATA/MENU.FF") PutMenuArchive(corpus, bytes);
    if (path == "VORN/SERVER.TXT") corpus.Put("texts", bytes, 0);
  }
  for (const sampledisc::ArkWriter* archive : vorn.Archives()) {
    for (const auto& [path, bytes] : archive->Files()) PutDiscFile(corpus, path, bytes);
  }

  const std::filesystem::path image = work / "disc.iso";
  disc.WriteImage(image);
  std::ifstream in(image, std::ios::binary);
  Bytes sectors((kLastSector + 1 - kFirstSector) * kSector);
  in.seekg(static_cast<std::streamoff>(kFirstSector * kSector));
  in.read(reinterpret_cast<char*>(sectors.data()), static_cast<std::streamsize>(sectors.size()));
  if (!in) throw std::runtime_error("the disc image is too short");
  corpus.Put("iso", sectors);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz-seeds FOLDER\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path work = folder / "work";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(work);
    host::ResetConsole();
    host::GetSettings() = {.dataDirectory = work};
    host::RedirectText([](std::string_view) {});

    Corpus corpus(folder);
    fuzz::StartVornScripts(PutDisc(corpus, work));
    PutSmallMovie(corpus);
    PutKonfigoFiles(corpus);
    PutCardRecords(corpus);
    PutRecording(corpus);
    PutMessages(corpus);
    PutAnswers(corpus);
    PutNetworkDatabase(corpus);
    std::filesystem::remove_all(work);
    for (const auto& [target, count] : corpus.Counts()) std::cout << target << ' ' << count << '\n';
  } catch (const std::exception& error) {
    std::cerr << "fuzz-seeds: " << error.what() << '\n';
    return 1;
  } catch (const host::Stop& stop) {
    std::cerr << "fuzz-seeds: the console stopped: " << stop.text << '\n';
    return 1;
  }
}
