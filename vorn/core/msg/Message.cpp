/*
 * Prints a message as its name, a space and its fields in braces; one without fields gives
 * {GameBeginMsg }.
 */
#include "vorn/core/msg/Message.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const Message& message) {
  out << '{' << message.Name() << ' ';
  message.Print(out);
  return out << '}';
}
