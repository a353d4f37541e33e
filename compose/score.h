#pragma once
// Reads the composer's score into a module, with its instruments synthesised. The format is
// described at the top of data/music/score.txt.

#include <stdexcept>
#include <string>
#include <string_view>

#include "compose/module_writer.h"

namespace compose {

// What is wrong and on which line of the score (counted from 1).
class ScoreError : public std::runtime_error {
 public:
  ScoreError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

Module ComposeModule(std::string_view score);

}  // namespace compose
