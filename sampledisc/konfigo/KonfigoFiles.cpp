#include "sampledisc/konfigo/KonfigoFiles.h"

#include <string>
#include <vector>

#include "sampledisc/Sources.h"

namespace sampledisc {
namespace {

constexpr std::string_view kModules[] = {"717ERR", "SIO2MAN", "LIBSD",    "717SND",   "USBD",    "USBKB",
                                         "PADMAN", "MCMAN",   "MCSERV",   "INET",     "NETCNF",  "INETCTL",
                                         "PPP",    "PPPOE",   "USBMLOAD", "IFNETCNF", "MSIFRPC", "LIBNET",
                                         "DEV9",   "SMAP",    "SPDUART",  "POWEROFF"};

/// The registration save's icon: a small model of our own, copied to the card as it stands.
Bytes IconModel() {
  Bytes icon(1536);
  const std::string_view head = "QIV icon model: a cube\n";
  for (size_t i = 0; i < icon.size(); ++i) icon[i] = i < head.size() ? static_cast<uint8_t>(head[i]) : (i * 37) & 0xFF;
  return icon;
}

/// The ISPs' access numbers: one list of numbers an ISP, and the numbers near exchange 123 and 124 of the made-up
/// area code 555, local ones first. Every number is a 555 number that reaches nobody.
void AddPops(BigWriter& archive) {
  struct Pop {
    const char* number;
    const char* city;
  };
  constexpr Pop kPops[] = {{"5550100100", "Springfield"},
                           {"5550100200", "Shelbyville"},
                           {"5550100300", "Ogdenville"},
                           {"5550100400", "North Haverbrook"}};
  struct Near {
    int16_t exchange;
    std::vector<std::pair<int16_t, uint8_t>> pops;  ///< list index, 0 local or 1 toll
  };
  const Near kNear[] = {{123, {{2, 1}, {0, 0}, {1, 0}}}, {124, {{3, 0}, {0, 1}}}};
  for (const char* isp : {"ATT", "EART", "PROD", "SYMP"}) {
    Bytes list;
    for (const Pop& pop : kPops) {
      for (const std::string_view text : {std::string_view(pop.number), std::string_view(pop.city),
                                          std::string_view("ZZ"), std::string_view("V.90")}) {
        list.insert(list.end(), text.begin(), text.end());
        list.push_back(0);
      }
    }
    Bytes area;
    const auto put16 = [&area](int16_t value) {
      area.push_back(static_cast<uint8_t>(value & 0xFF));
      area.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    };
    for (const Near& near : kNear) {
      put16(near.exchange);
      put16(static_cast<int16_t>(near.pops.size()));
      for (const auto& [index, kind] : near.pops) {
        put16(index);
        area.push_back(kind);
      }
    }
    archive.Add("pops/" + std::string(isp) + "list.bin", list);
    archive.Add("pops/" + std::string(isp) + "555.bin", area);
  }
}

/// The module loader goes by a file's name and never runs its contents.
void AddModules(DiscBuilder& disc) {
  constexpr std::string_view kContents = "This file stands for a module that is built into the console.\n";
  for (const std::string_view module : kModules) disc.Add("konfigo/irx/" + std::string(module) + ".irx", kContents);
  disc.Add("konfigo/irx/ioprp242.img", kContents);
}

}  // namespace

void AddKonfigo(DiscBuilder& disc) {
  AddModules(disc);
  BigWriter archive;
  AddArt(archive);
  AddPops(archive);
  archive.Add("xml/RpForm.xml", ToBytes(ReadSource("konfigo/forms/RpForm.xml")));
  disc.Add("konfigo/dat.big", archive.Write());
  disc.Add("konfigo/conf/setup.cnf", ReadSource("konfigo/conf/setup.cnf"));
  disc.Add("konfigo/conf/qiv.ico", IconModel());
  disc.Add("konfigo/font/dorwint.fnt", DrawFontPicture());
  disc.Add("konfigo/osk/qwerty.txt", WriteQwertyLayout());
  disc.Add("konfigo/osk/numpad.txt", WriteNumpadLayout());
  disc.Add("konfigo/snd/network.bnk", WriteMenuSounds());
  disc.Add("konfigo/na.vpk", WriteMenuMusic());
}

}  // namespace sampledisc
