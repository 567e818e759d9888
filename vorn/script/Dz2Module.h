#pragma once

/// Creates "dz2", the file layer as a Python module, and routes imports and printed text through it.
/// Throws a `Py::BaseException` on failure.
void InstallDz2Module();
