#pragma once

// The names of files that the content tools derive from a source file.

#include "vorn/core/ZuStr.h"

/// "textures/Wall.BMP" with ".abm" becomes "textures/gen/Wall_BMP.abm".
void GenFilePath(ZuStr& path, const char* extension);

/// "wall.tga" with "_m2" becomes "wall_m2.tga". Without an extension the text is appended.
void InsertBeforeExtension(ZuStr& path, const char* text);

/// Whether the packed bitmap that is generated from `name` can be opened.
bool MipFileExists(const ZuStr& name);
