/*
 * Edits source paths in place into the names of generated files, and tests whether a generated
 * bitmap is there.
 */
#include "vorn/core/GenFile.h"

#include <algorithm>

#include "vorn/core/BootConfig.h"

void GenFilePath(ZuStr& path, const char* extension) {
  const ZuStr folder = "gen/";
  path.Insert(path.RFindAny("/\\") + 1, folder);
  if (const int dot = path.RFind('.'); dot != ZuStr::kNotFound) {
    path.Replace(dot, 1, '_');
    // Generated files keep the case of an extension's first three letters.
    const int tail = std::min(dot + folder.Length(), path.Length());
    // The folder's length of 4 also spans the underscore and three letters: "a/Wall.JPEG" has its
    // dot at 10 after the insertion, so lowering starts at 14 and gives "a/gen/Wall_JPEg". The
    // minimum covers shorter extensions.
    path.Replace(tail, path.Length(), ZuStr(path, tail).Lower());
  }
  path += extension;
}

void InsertBeforeExtension(ZuStr& path, const char* text) {
  const int dot = path.RFind('.');
  path.Insert(dot == ZuStr::kNotFound ? path.Length() : dot, text);
}

bool MipFileExists(const ZuStr& name) {
  ZuStr path = name;
  GenFilePath(path, ".abm");
  return FileExists(path + ".gz");
}
