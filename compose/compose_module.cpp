// Composes the viewer's music file from the score:
//   compose_module [--if-missing] SCORE OUTPUT
// The module is followed by the settings trailer of a fresh file: 606 lines, no device chosen.
// With --if-missing an existing OUTPUT is left as it is, so the device that a user chose, kept
// in its last byte, survives a rebuild.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compose/module_writer.h"
#include "compose/score.h"

namespace {

struct Arguments {
  bool if_missing = false;
  std::filesystem::path score;
  std::filesystem::path output;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
  std::vector<std::string_view> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--if-missing") {
      arguments.if_missing = true;
    } else {
      paths.push_back(argument);
    }
  }
  if (paths.size() != 2) return false;
  arguments.score = paths[0];
  arguments.output = paths[1];
  return true;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written beside the output and renamed over it, so that no half-written module is ever left.
void WriteWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial.string());
  }
  std::filesystem::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!ParseArguments(argc, argv, arguments)) {
    std::cerr << "usage: compose_module [--if-missing] SCORE OUTPUT\n";
    return 2;
  }
  if (arguments.if_missing && std::filesystem::exists(arguments.output)) return 0;
  try {
    const compose::Module module = compose::ComposeModule(ReadWhole(arguments.score));
    WriteWhole(arguments.output, compose::Serialise(module, compose::Trailer{}));
  } catch (const std::exception& error) {
    std::cerr << arguments.score.string() << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
