// make-sample-disc IMAGE [EXPANSION]: generates every file of the sample disc and writes the image, and with a second
// name also the image of an expansion disc, which another album's script makes of the same files.

#include <exception>
#include <iostream>

#include "sampledisc/SampleDisc.h"
#include "sampledisc/vorn/Vorn.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: make-sample-disc IMAGE [EXPANSION]\n";
    return 2;
  }
  try {
    sampledisc::DiscBuilder disc;
    sampledisc::VornFiles vorn;
    sampledisc::AddSampleDisc(disc, vorn);
    disc.WriteImage(argv[1]);
    if (argc == 3) {
      sampledisc::MakeExpansion(disc, vorn);
      disc.WriteImage(argv[2]);
    }
  } catch (const std::exception& error) {
    std::cerr << "make-sample-disc: " << error.what() << '\n';
    return 1;
  }
}
