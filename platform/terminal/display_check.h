#pragma once
// Whether standard output can stand for a colour VGA text screen, found out
// without taking the terminal (nothing is written to it).

#include <optional>
#include <string>

namespace platform::terminal {

// Why standard output cannot show the 80x25 colour screen; nullopt when it can:
// a terminal of at least 80x25 whose terminfo entry has 8 colours or more.
std::optional<std::string> WhyNoColourTerminal();

}  // namespace platform::terminal
