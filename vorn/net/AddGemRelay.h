#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "vorn/core/msg/Gem.h"

struct AddGemPacket;
class MsgSink;
class MsgSource;

/// Gathers the gems that this console places during one update into one packet for the other consoles, numbering
/// them, and sends each gem a second time about a second later, so that one lost packet loses no gem.
class AddGemRelay {
 public:
  /// How many flushes later a gem goes out again.
  static constexpr int kResendAfter = 61;

  explicit AddGemRelay(MsgSink* sink);
  AddGemRelay(const AddGemRelay&) = delete;
  AddGemRelay& operator=(const AddGemRelay&) = delete;
  ~AddGemRelay();

  /// The relay of the running network game, or null.
  static AddGemRelay* Get();

  void Add(const Gem& gem);
  /// Once per game update.
  void Flush();

 private:
  struct Pending {
    Gem gem;
    int flush = 0;
  };

  std::deque<Pending> mPending;  ///< newest first
  uint16_t mNextId = 1;
  int mFlush = 0;
  MsgSink* mSink = nullptr;
};

/// Hands each gem of the other consoles' packets to the game once, as an `AddGemMsg`, however often it arrives.
class AddGemDedup {
 public:
  static constexpr int kSenders = 32;
  static constexpr int kSlots = 256;

  explicit AddGemDedup(MsgSource* source) : mSource(source) {}

  /// A packet whose sender is no client index is dropped.
  void Forward(const AddGemPacket& packet);

 private:
  std::array<std::unique_ptr<std::array<uint16_t, kSlots>>, kSenders> mSeen;
  MsgSource* mSource = nullptr;
};
