#pragma once

#include <filesystem>
#include <string>

namespace test {

/// Puts a jam's block into the game's shared stream as the game leaves it: its length, a mark, the level, an empty
/// name, a mark, and one track's phrase database, whose sections' effects are the bytes of `phrases`, so that
/// different texts make different blocks.
void PutJam(const std::string& level, const std::string& phrases = "phrases");
/// The bytes now in the shared stream.
std::string SharedStreamBytes();
/// Remix folder 1 to 99 of the card in slot 1.
std::filesystem::path RemixFolder(int number);

}  // namespace test
