#include "tests/support/Damage.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/TestConsole.h"

namespace test {
namespace {

constexpr uint32_t kSeed = 717;
/// Counts and offsets tend to stand at the front, so every other flip is aimed there.
constexpr size_t kHeaderSize = 128;
constexpr int kMaxFlips = 3;

}  // namespace

void FeedDamagedCopies(host::ByteView good, const std::function<void(host::ByteView)>& read, int copies) {
  ASSERT_FALSE(good.empty());
  // Each copy is an allocation of exactly its size, so that the address sanitizer sees a read past its end.
  const auto feed = [&](const host::Bytes& copy) { EXPECT_NO_THROW(CatchStop([&] { read(copy); })); };

  const size_t cuts = std::min<size_t>(copies, good.size());
  for (size_t cut = 0; cut < cuts; ++cut) {
    const size_t size = cut * good.size() / cuts;
    SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
    feed({good.begin(), good.begin() + size});
  }

  std::mt19937 random(kSeed);
  for (int copy = 0; copy < copies; ++copy) {
    host::Bytes damaged(good.begin(), good.end());
    const size_t range = copy % 2 == 0 ? std::min(good.size(), kHeaderSize) : good.size();
    std::string flipped = "flipped bits";
    for (int flip = 0; flip <= copy % kMaxFlips; ++flip) {
      const size_t bit = random() % (range * 8);
      damaged[bit / 8] ^= 1 << bit % 8;
      flipped += " " + std::to_string(bit);
    }
    SCOPED_TRACE(flipped);
    feed(damaged);
  }
}

}  // namespace test
