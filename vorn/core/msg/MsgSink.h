#pragma once

#include <functional>
#include <type_traits>

#include "vorn/core/msg/Message.h"

/// A receiver of messages. The sender keeps its message: clone one to keep it, or write a field of it to answer.
/// A sink must leave every source that lists it before it is destroyed.
class MsgSink {
 public:
  virtual ~MsgSink() = default;

  /// What senders call. Override it only to put something between delivery and handling.
  virtual void Receive(Message& message) { OnMsg(message); }
  void Receive(Message&& message) { Receive(message); }

  virtual void OnMsg(Message& message) = 0;
};

namespace detail {

template <class Result, class Class, class Parameter>
std::remove_cvref_t<Parameter> HandledBy(Result (Class::*)(Parameter));
template <class Result, class Class, class Parameter>
std::remove_cvref_t<Parameter> HandledBy(Result (Class::*)(Parameter) const);
template <class Lambda>
auto HandledBy(const Lambda&) -> decltype(HandledBy(&Lambda::operator()));

template <class Handler, class... Object>
bool TryHandler(Message& message, Handler& handler, Object*... object) {
  auto* typed = message.As<decltype(HandledBy(handler))>();
  if (typed) std::invoke(handler, object..., *typed);
  return typed != nullptr;
}

}  // namespace detail

/// Calls the first of the lambdas whose parameter has the message's class. False when none has.
///
///     Dispatch(message, [&](const GemMsg& gem) { ... }, [&](BumpMsg& bump) { bump.handled = true; });
template <class... Lambdas>
bool Dispatch(Message& message, Lambdas... handlers) {
  return (detail::TryHandler(message, handlers) || ...);
}

/// The same with member functions of `object`.
///
///     void Catcher::OnMsg(Message& message) { Dispatch(this, message, &Catcher::OnPitch, &Catcher::OnErase); }
template <class Object, class... Members>
bool Dispatch(Object* object, Message& message, Members... handlers) {
  return (detail::TryHandler(message, handlers, object) || ...);
}
