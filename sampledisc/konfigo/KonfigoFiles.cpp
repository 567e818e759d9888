#include "sampledisc/konfigo/KonfigoFiles.h"

#include <string>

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
