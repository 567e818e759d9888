#pragma once

// Writes konfigo's data archive: members on sector boundaries, the directory sorted by the hash of the member names,
// and a trailer sector. Two names with one hash cannot share an archive, so they are refused.

#include <map>
#include <string>

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

class BigWriter {
 public:
  /// Throws when the name's hash is taken.
  void Add(std::string_view name, Bytes contents);
  Bytes Write() const;
  size_t Count() const { return mMembers.size(); }

 private:
  struct Member {
    std::string name;
    Bytes contents;
  };
  std::map<uint32_t, Member> mMembers;
};

}  // namespace sampledisc
