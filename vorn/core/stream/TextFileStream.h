#pragma once

#include <ostream>
#include <streambuf>

#include "vorn/core/stream/FileStream.h"

/// An unbuffered text stream into a new file. It is in the failed state when the file could not be opened.
class TextFileStream : private std::streambuf, public std::ostream {
 public:
  explicit TextFileStream(const ZuStr& name) : std::ostream(this), mFile(name) {
    if (mFile.Fail()) setstate(failbit);
  }

 private:
  using Traits = std::char_traits<char>;

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return mFile.Write(text, static_cast<int>(count)).Fail() ? 0 : count;
  }

  Traits::int_type overflow(Traits::int_type value) override {
    if (value != Traits::eof()) mFile << Traits::to_char_type(value);
    return mFile.Fail() ? Traits::eof() : Traits::not_eof(value);
  }

  OBFileStream mFile;
};
