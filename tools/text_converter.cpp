// Build step: converts an editable UTF-8 data file into a header holding its
// block of Mazovia codes, or stops the build naming the line and column at fault.
//   text_converter text|banner <input> <shown name> <output header> <array name>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/text_convert.h"

namespace {

std::string HeaderText(const std::vector<std::uint8_t>& codes, const tools::BlockFormat& format,
                       std::string_view shown_name, std::string_view array_name) {
  std::ostringstream out;
  out << "// Generated from " << shown_name << " by tools/text_converter; do not edit.\n"
      << "#pragma once\n#include <array>\n#include <cstdint>\n\nnamespace data::generated {\n\n"
      << "inline constexpr std::array<std::uint8_t, " << codes.size() << "> " << array_name
      << " = {\n";
  for (std::size_t line = 0; line < codes.size() / format.columns; ++line) {
    out << "   ";
    for (std::size_t column = 0; column < format.columns; ++column) {
      out << ' ' << unsigned{codes[line * format.columns + column]} << ',';
    }
    out << "  // " << line + 1 << '\n';
  }
  out << "};\n\n}  // namespace data::generated\n";
  return out.str();
}

bool ReadFile(const char* path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || (std::string_view(argv[1]) != "text" && std::string_view(argv[1]) != "banner")) {
    std::cerr << "usage: text_converter text|banner <input> <shown name> <output> <array>\n";
    return 2;
  }
  const std::string_view kind = argv[1];
  const char* input = argv[2];
  const std::string_view shown_name = argv[3];
  const tools::BlockFormat& format =
      kind == "banner" ? tools::kBannerFormat : tools::kInfoTextFormat;
  std::string contents;
  if (!ReadFile(input, contents)) {
    std::cerr << shown_name << ": cannot be read\n";
    return 1;
  }
  const tools::Conversion conversion = tools::ConvertText(contents, format);
  if (conversion.error) {
    std::cerr << tools::DescribeError(shown_name, *conversion.error) << '\n';
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
  out << HeaderText(conversion.codes, format, shown_name, argv[5]);
  out.close();
  if (!out) {
    std::cerr << argv[4] << ": cannot be written\n";
    std::remove(argv[4]);
    return 1;
  }
  return 0;
}
