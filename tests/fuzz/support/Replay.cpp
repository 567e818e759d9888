// The ordinary driver of a fuzz target: fuzz_NAME [FILE|FOLDER...] runs each input of the target's seed corpus once,
// and then each file named, or each file in a folder named, through the same two entry points as the fuzzer's driver.
// A reader that crashes, halts where it should refuse, or trips a sanitizer on one of them ends the program there,
// after the input's name; a corpus that holds no seed is a failure too, since the seed maker wrote none.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

/// The files of `path`, in the order of their names, or `path` itself when it is a file.
std::vector<fs::path> InputsOf(const fs::path& path) {
  std::vector<fs::path> inputs;
  if (!fs::is_directory(path)) return {path};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool Replay(const fs::path& input) {
  std::fprintf(stderr, "%s\n", input.c_str());
  std::error_code error;
  const uintmax_t size = fs::file_size(input, error);
  std::vector<uint8_t> bytes(error ? 0 : size);
  std::ifstream file(input, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (error || !file) {
    std::fprintf(stderr, "cannot read %s\n", input.c_str());
    return false;
  }
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  const fs::path seeds = FUZZ_SEEDS;
  std::vector<fs::path> inputs;
  if (fs::is_directory(seeds)) inputs = InputsOf(seeds);
  if (inputs.empty()) {
    std::fprintf(stderr, "no seeds in %s: the build makes them (the fuzz_corpus target)\n", seeds.c_str());
    return 1;
  }
  const size_t seedCount = inputs.size();
  for (int i = 1; i < argc; ++i) {
    if (!fs::exists(argv[i])) {
      std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
      return 1;
    }
    const std::vector<fs::path> more = InputsOf(argv[i]);
    inputs.insert(inputs.end(), more.begin(), more.end());
  }
  for (const fs::path& input : inputs) {
    if (!Replay(input)) return 1;
  }
  std::fprintf(stderr, "replayed %zu seeds and %zu more inputs\n", seedCount, inputs.size() - seedCount);
  return 0;
}
