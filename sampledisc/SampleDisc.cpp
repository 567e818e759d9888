/*
 * Fills the builder with the boot record and then each program's files; a path that two of them
 * add makes the builder throw.
 */
#include "sampledisc/SampleDisc.h"

#include "sampledisc/Brovik.h"
#include "sampledisc/kioska/Kioska.h"
#include "sampledisc/kioska/Movies.h"
#include "sampledisc/konfigo/KonfigoFiles.h"
#include "sampledisc/vorn/Vorn.h"

namespace sampledisc {

void AddSampleDisc(DiscBuilder& disc, VornFiles& vorn) {
  disc.Add("system.cnf", "BOOT2 = cdrom0:\\KIOSKA\\KIOSKA.ELF;1\n");
  AddKioska(disc);
  AddKioskaMovies(disc);
  AddVorn(disc, vorn);
  AddBrovik(disc);
  AddKonfigo(disc);
}

}  // namespace sampledisc
