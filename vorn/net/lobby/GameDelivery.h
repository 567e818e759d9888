#pragma once

/// How the transport carries game data between the consoles of a game: kept in order, resent when lost, neither, or
/// both. Each packet class chooses one; the choice itself is not sent.
enum class GameDelivery : int { Ordered = 0, Reliable = 1, Unreliable = 2, ReliableOrdered = 3 };
