#pragma once

// The online library's one generator, a Mersenne twister with the library's own seedings.

#include <cstdint>

void RtRandomSeed(uint32_t value);
/// Seeds from the clocks and the hardware timers, mixed with `value`.
void RtRandomSeedFromClock(uint32_t value);
/// Not the standard array seeding: each word is the last times 69069, mixed with the next array word while any remain.
void RtMtSeedArray(const uint32_t* words, uint32_t count);
void RtMtSeed(uint32_t value);
uint32_t RtMtNext();
/// `length` - 1 printable characters other than '%', and a terminating zero.
void RtMtRandomText(char* buffer, uint32_t length);
