#include "vorn/script/PyInterpreter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/script/Dz2Module.h"
#include "vorn/script/PyHeap.h"
#include "vorn/script/PyModulePath.h"
#include "vorn/script/ScriptObject.h"

namespace {

// This interpreter needs far more than 2 MB to start; so without zones the heap takes what the "python" zone has.
constexpr int kHeapSizeWithoutZones = 32 << 20;

PyHeap* TheHeap() {
  static PyHeap* const heap = [] {
    const ZoneScope zone("python");
    const int size = ZoneAvail(kHeapSizeWithoutZones);
    if (size == 0) Fatal("Python heap is out of memory!");
    return PyHeapInit(ZoneAlloc(size), size, PyHeap::kFirstFit | PyHeap::kStopWhenExhausted);
  }();
  return heap;
}

// The heap aligns payloads to 8 bytes and the interpreter expects 16. So its memory begins 8 or 16 bytes into a
// payload, and the byte before it says which.
constexpr size_t kAlignment = 16;

uint8_t PaddingOf(void* memory) { return memory ? static_cast<uint8_t*>(memory)[-1] : 0; }

void* PayloadOf(void* memory) { return static_cast<uint8_t*>(memory) - PaddingOf(memory); }

/// Places the interpreter's memory in a payload whose padding was `oldPadding`, moving `size` bytes if it must.
void* Aligned(uint8_t* payload, uint8_t oldPadding, size_t size) {
  const auto padding = static_cast<uint8_t>(kAlignment - reinterpret_cast<uintptr_t>(payload) % kAlignment);
  if (oldPadding != 0 && padding != oldPadding) std::memmove(payload + padding, payload + oldPadding, size);
  payload[padding - 1] = padding;
  return payload + padding;
}

void* Allocate(void*, size_t size) {
  return Aligned(static_cast<uint8_t*>(PyHeapAlloc(TheHeap(), size + kAlignment)), 0, size);
}

void* AllocateZeroed(void* context, size_t count, size_t size) {
  if (size != 0 && count > (SIZE_MAX - kAlignment) / size) Fatal("Python heap is out of memory!");
  return std::memset(Allocate(context, count * size), 0, count * size);
}

void* Reallocate(void* context, void* memory, size_t size) {
  if (!memory) return Allocate(context, size);
  const uint8_t oldPadding = PaddingOf(memory);
  return Aligned(static_cast<uint8_t*>(PyHeapRealloc(TheHeap(), PayloadOf(memory), size + kAlignment)), oldPadding,
                 size);
}

void UsePrivateHeap() {
  PyMemAllocatorEx allocator{.ctx = nullptr,
                             .malloc = Allocate,
                             .calloc = AllocateZeroed,
                             .realloc = Reallocate,
                             .free = [](void*, void* memory) { PyHeapFree(TheHeap(), PayloadOf(memory)); }};
  PyMem_SetAllocator(PYMEM_DOMAIN_MEM, &allocator);
  PyMem_SetAllocator(PYMEM_DOMAIN_OBJ, &allocator);
}

void Check(PyStatus status) {
  if (PyStatus_Exception(status)) Fatal("Python could not start: %s", status.err_msg ? status.err_msg : "");
}

void Initialise() {
  PyPreConfig preConfig;
  PyPreConfig_InitIsolatedConfig(&preConfig);
  preConfig.utf8_mode = 1;
  Check(Py_PreInitialize(&preConfig));
  UsePrivateHeap();

  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  config.site_import = 0;
  config.write_bytecode = 0;
  config.use_hash_seed = 1;  // Sets keep their order from run to run, as recordings need.
  config.module_search_paths_set = 1;
  // The standard library comes first, for this interpreter needs it to start; then the entries of the port's own
  // search path.
  for (const wchar_t* folder : {L"" PYTHON_LIBRARY_DIR, L"" PYTHON_LIBRARY_DIR "/lib-dynload"})
    Check(PyWideStringList_Append(&config.module_search_paths, folder));
  for (const std::string& entry : PySplitPath(PyModulePath(TheHeap()).modulePath)) {
    std::wstring wide;
    for (const unsigned char c : entry) wide += static_cast<wchar_t>(c);
    Check(PyWideStringList_Append(&config.module_search_paths, wide.c_str()));
  }
  Check(PyConfig_SetString(&config, &config.program_name, L"python"));
  Check(PyConfig_SetString(&config, &config.home, L"" PYTHON_LIBRARY_DIR));
  const PyStatus status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  Check(status);
}

}  // namespace

PyInterpreter::PyInterpreter() {
  Initialise();
  try {
    InstallDz2Module();
  } catch (const Py::BaseException&) {
    PyErr_Print();
    Fatal("Python could not start: no module dz2");
  }
}

PyInterpreter::~PyInterpreter() { Py_FinalizeEx(); }
