#pragma once

#include "vorn/core/msg/MsgQueue.h"

/// The base of the game's and the menus' renderers. A message may arrive at any moment, even in the middle of drawing,
/// so it is queued and reaches `OnMsg` only in `FlushMessages`.
///
/// Each frame the game manager calls FlushMessages and Update on every active renderer, and then Draw.
class RendererBase : public MsgSink {
 public:
  RendererBase() { mQueue.AddSink(&mRouter); }
  RendererBase(const RendererBase&) = delete;
  RendererBase& operator=(const RendererBase&) = delete;

  using MsgSink::Receive;
  void Receive(Message& message) override { mQueue.OnMsg(message); }

  /// The menus become active, or give way to a game or a replay.
  virtual void StartMenus() {}
  virtual void SuspendMenus() {}

  /// An override calls this one.
  virtual void FlushMessages() { mQueue.Flush(); }
  virtual void Update() = 0;
  virtual void Draw() = 0;

  /// Stand in for Update and Draw while a long load blocks the frame loop.
  virtual void BusyUpdate() {}
  virtual void BusyDraw() {}

 private:
  /// Leads the queue's messages past `Receive` to the handler.
  class Router : public MsgSink {
   public:
    explicit Router(RendererBase& owner) : mOwner(owner) {}
    void OnMsg(Message& message) override { mOwner.OnMsg(message); }

   private:
    RendererBase& mOwner;
  };

  Router mRouter{*this};
  MsgQueue mQueue;
};
