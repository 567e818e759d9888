#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <memory>

class IBStream;
class OBStream;

/// The base of every message and packet. Messages are plain values with public fields; derive from `MessageOf`.
class Message {
 public:
  virtual ~Message() = default;

  virtual std::unique_ptr<Message> Clone() const = 0;
  virtual int TypeId() const = 0;
  virtual const char* Name() const = 0;
  /// The fields alone.
  virtual void Print(std::ostream&) const {}
  /// The body, which most classes lack. Its length is not stored: Load must read exactly what Save wrote.
  virtual void Save(OBStream&) const {}
  virtual void Load(IBStream&) {}

  template <class T>
  bool Is() const {
    return TypeId() == T::kTypeId;
  }
  /// Null when the message is of another class.
  template <class T>
  T* As() {
    return Is<T>() ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* As() const {
    return Is<T>() ? static_cast<const T*>(this) : nullptr;
  }
};

/// The name and the fields, in braces.
std::ostream& operator<<(std::ostream& out, const Message& message);

/// A literal as a template argument.
template <size_t Size>
struct MessageName {
  constexpr MessageName(const char (&name)[Size]) { std::copy_n(name, Size, text); }
  char text[Size];
};

/// Gives a message class its type id, its name and its clone:
///
///     struct GameOverMsg : MessageOf<GameOverMsg, 422, "GameOverMsg"> {};
template <class Self, int Id, MessageName ClassName, class Base = Message>
class MessageOf : public Base {
 public:
  static constexpr int kTypeId = Id;

  using Base::Base;

  std::unique_ptr<Message> Clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
  int TypeId() const override { return Id; }
  const char* Name() const override { return ClassName.text; }

 protected:
  /// What a derived constructor calls its base.
  using Super = MessageOf;
};
