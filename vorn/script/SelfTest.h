#pragma once

// The program's self-tests, which the script command "test" runs by name.

/// For static initialisers. A test answers whether it passed.
void RegisterTest(const char* name, bool (*test)());
