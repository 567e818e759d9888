#pragma once

#include "vorn/core/ZuStr.h"
#include "vorn/core/time/Tick.h"

/// The breaches of the level format that one conversion finds, a line each.
class LevelReport {
 public:
  void SetTrack(int number, const ZuStr& name) {
    mTrackNumber = number;
    mTrackName = name;
  }
  /// A new track keeps the name of the one before until it names itself.
  void SetTrackNumber(int number) { mTrackNumber = number; }
  void Error(Sch::Tick tick, const char* message);
  /// Adds the verdict on a file.
  void Summarise(const ZuStr& fileName);
  /// Writes "NAME.err" on the host, if the boot configuration asks for level reports.
  void Save(const ZuStr& fileName) const;

  const ZuStr& Text() const { return mText; }

 private:
  int mTrackNumber = 0;
  ZuStr mTrackName;
  ZuStr mText;
};
