/*
 * Picks the wording of the interface texts and of the page's words, and reports what does not fit.
 * Both converters choose in one order: what pack.ini gives, else Polish for a Polish pack, else
 * English. Interface texts go through the pack's code page, while page words stay UTF-8 and, when
 * given, pass CheckHostText. Faults do not stop either loop, so an array comes back whole even
 * when entries were refused.
 */
#include "kit/texts.h"

#include <vector>

#include "data/blocks.h"
#include "data/pack_rules.h"

namespace kit {
namespace {

// The information dialog skips an empty line; every other text has a place that needs one.
bool MayBeEmpty(data::TextId id) {
  return id == data::TextId::kExportKey || id == data::TextId::kSoundKey ||
         id == data::TextId::kEscKey || id == data::TextId::kAuthors;
}

}  // namespace

std::array<Line, data::kTextCount> ConvertTexts(const Settings& settings, Faults& faults) {
  std::array<Line, data::kTextCount> texts;
  const bool polish = IsPolish(settings);
  for (std::size_t id = 0; id < data::kTextCount; ++id) {
    const data::TextSlot& slot = data::kTextSlots[id];
    const auto& given = settings.texts[id];
    const std::u8string_view utf8 = given    ? std::u8string_view(given->text)
                                    : polish ? data::kDefaultTexts[id]
                                             : kEnglishTexts[id];
    const std::string_view bytes(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    // The Polish wording is checked too: the font's code page may lack its letters, and
    // the language that chose it answers for it.
    Faults found;
    const std::vector<Line> lines =
        ConvertLines(bytes, kSettingsFile, *settings.table, slot.columns, found);
    // Faults point at what chose the wording: the text itself, the language for a Polish default,
    // or 1:1 for an English one. The dereference needs IsPolish to hold only when a language is
    // set.
    const Settings::Value* setter = given ? &*given : polish ? &*settings.language : nullptr;
    const std::size_t line = setter ? setter->line : 1;
    const std::size_t column = setter ? setter->column : 1;
    for (const Fault& fault : found.list()) {
      // This matches the start of the converter's own message, so the two must change together.
      const std::string what =
          fault.what.starts_with("line longer")
              ? "the text \"" + std::string(slot.key) + "\" is longer than the " +
                    std::to_string(slot.columns) + " columns it has"
              : (given ? ""
                       : "the Polish \"" + std::string(slot.key) + "\" that the language chose: ") +
                    fault.what;
      // Fault columns count from 1 within the text: column 3 of a text that stands at 9 is
      // reported at 9 + 3 - 1 = 11.
      faults.Add(kSettingsFile, line, given ? column + fault.column - 1 : column, what);
    }
    // Only the first line is kept; with none, the entry stays empty for the next check.
    if (!lines.empty()) texts[id] = lines.front();
    if (texts[id].empty() && !MayBeEmpty(static_cast<data::TextId>(id))) {
      faults.Add(kSettingsFile, line, column,
                 "the text \"" + std::string(slot.key) + "\" is empty; its place needs one");
    }
  }
  return texts;
}

// `at` moves by bytes and `column` by decoded letters, so a two-byte letter takes one column.
// Malformed UTF-8 must end the walk, as a length of 0 would never move it on. With `most` at 3, a
// fourth letter meets column == 3 and is refused.
void CheckHostText(const Settings::Value& given, std::string_view key, Faults& faults,
                   std::size_t most) {
  const std::span<const char8_t> text(given.text.data(), given.text.size());
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size(); ++column) {
    const data::DecodedChar decoded = data::DecodeUtf8(text, at);
    const std::size_t shown = given.column + column;
    if (decoded.length == 0) {
      faults.Add(kSettingsFile, given.line, shown, "malformed UTF-8");
      return;
    }
    at += decoded.length;
    if (data::IsControl(decoded.letter)) {
      faults.Add(kSettingsFile, given.line, shown, Unshown(decoded.letter));
    } else if (column == most) {
      faults.Add(kSettingsFile, given.line, shown,
                 "the text \"" + std::string(key) + "\" is longer than the " +
                     std::to_string(most) + " columns it has");
      return;
    }
  }
}

std::array<std::string, data::kPageWordCount> ConvertPageWords(const Settings& settings,
                                                               Faults& faults) {
  std::array<std::string, data::kPageWordCount> words;
  const bool polish = IsPolish(settings);
  for (std::size_t id = 0; id < data::kPageWordCount; ++id) {
    const std::string_view key = data::kPageWordSlots[id].key;
    const auto& given = settings.page_words[id];
    const std::u8string_view utf8 = given    ? std::u8string_view(given->text)
                                    : polish ? data::kPageWordSlots[id].polish
                                             : kEnglishPageWords[id];
    words[id].assign(utf8.begin(), utf8.end());
    // Built-in words are taken as they are; only a given one has a place to report.
    if (!given) continue;
    CheckHostText(*given, key, faults, data::kMostPageWordLetters);
    if (words[id].find_first_not_of(" \t") == std::string::npos) {
      faults.Add(kSettingsFile, given->line, given->column,
                 "the text \"" + std::string(key) + "\" is empty; the page needs a word there");
    }
  }
  return words;
}

}  // namespace kit
