// make-sample-disc IMAGE: generates every file of the sample disc and writes the image.

#include <exception>
#include <iostream>

#include "sampledisc/Brovik.h"
#include "sampledisc/DiscBuilder.h"
#include "sampledisc/kioska/Kioska.h"
#include "sampledisc/kioska/Movies.h"
#include "sampledisc/konfigo/KonfigoFiles.h"
#include "sampledisc/vorn/Vorn.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-disc IMAGE\n";
    return 2;
  }
  try {
    sampledisc::DiscBuilder disc;
    disc.Add("system.cnf", "BOOT2 = cdrom0:\\KIOSKA\\KIOSKA.ELF;1\n");
    sampledisc::AddKioska(disc);
    sampledisc::AddKioskaMovies(disc);
    sampledisc::AddVorn(disc);
    sampledisc::AddBrovik(disc);
    sampledisc::AddKonfigo(disc);
    disc.WriteImage(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "make-sample-disc: " << error.what() << '\n';
    return 1;
  }
}
