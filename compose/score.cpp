/*
 * Turns the text of a score into a `Module`, one line at a time. A keyword either sets something
 * at once or opens a track or pattern block, and lines without a keyword are then read as that
 * block's events or channels. Tracks are built first as loose runs of cells and copied into
 * patterns by name, so a sample must stand above the events that play it, and a track above the
 * patterns that use it. The order list may name patterns that come later, because it is checked
 * only after the last line. The first mistake ends the reading with a `ScoreError`.
 */
#include "compose/score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "compose/instruments.h"

namespace compose {
namespace {

// ProTracker uses this one effect for both settings: a parameter below 32 is the speed, 32 and
// above the tempo. That is why `ReadLine` accepts 1-31 for one and 32-255 for the other.
constexpr std::uint8_t kSpeedEffect = 0xF;

// A word that begins with '#' starts a comment; inside a word it is a sharp (G#3).
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::vector<std::string> WordsOf(std::string_view line) {
  std::istringstream stream{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The whole text must be the number: "12x", an empty text, a leading plus and a value too large
// for int all give nullopt. A minus is accepted, so callers check the range.
std::optional<int> NumberIn(std::string_view text, int base = 10) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `cells` and `used` both have `rows` entries. `used` marks the rows an event has filled, so that
// a second event on one is refused; unmarked rows stay empty cells.
struct Track {
  int rows = 0;
  std::vector<Note> cells;
  std::vector<bool> used;
};

// The rows an event covers, and whether the whole cell repeats on each or only the effect holds.
struct RowSpan {
  int first = 0;
  int last = 0;
  int step = 1;
  bool repeats = false;
};

class ScoreReader {
 public:
  Module Read(std::string_view score) {
    // A last line without a newline is still read. `line_` goes up before the line is read, so
    // errors name the right line; in `Finish` it still holds the number of the last one.
    for (std::size_t start = 0; start < score.size();) {
      std::size_t end = score.find('\n', start);
      if (end == std::string_view::npos) end = score.size();
      ++line_;
      ReadLine(score.substr(start, end - start));
      start = end + 1;
    }
    return Finish();
  }

 private:
  // Title, sample and order lines close the open block, while speed and tempo lines leave it open,
  // so they may stand among a track's events.
  enum class Block { kNone, kTrack, kPattern };

  [[noreturn]] void Fail(const std::string& what) const { throw ScoreError(line_, what); }

  int NumberFrom(std::string_view text, int lowest, int highest, const char* what) const {
    const std::optional<int> value = NumberIn(text);
    if (!value || *value < lowest || *value > highest) {
      Fail(std::string(what) + " must be " + std::to_string(lowest) + "-" +
           std::to_string(highest) + ": " + std::string(text));
    }
    return *value;
  }

  void Expect(const std::vector<std::string>& words, std::size_t lowest,
              std::size_t highest) const {
    if (words.size() < lowest || words.size() > highest) Fail("wrong number of words");
  }

  void ReadLine(std::string_view whole_line) {
    const std::string_view line = WithoutComment(whole_line);
    const std::vector<std::string> words = WordsOf(line);
    if (words.empty()) return;
    const std::string& keyword = words[0];
    if (keyword == "title") {
      ReadTitle(line);
    } else if (keyword == "speed") {
      Expect(words, 2, 2);
      speed_ = NumberFrom(words[1], 1, 31, "speed");
    } else if (keyword == "tempo") {
      Expect(words, 2, 2);
      tempo_ = NumberFrom(words[1], 32, 255, "tempo");
    } else if (keyword == "sample") {
      ReadSample(words);
    } else if (keyword == "track") {
      StartTrack(words);
    } else if (keyword == "pattern") {
      StartPattern(words);
    } else if (keyword == "order") {
      ReadOrder(words);
    } else if (block_ == Block::kTrack) {
      ReadEvent(words);
    } else if (block_ == Block::kPattern) {
      ReadChannel(words);
    } else {
      Fail("unknown keyword: " + keyword);
    }
  }

  void ReadTitle(std::string_view line) {
    block_ = Block::kNone;
    // Cut from the line and not from its words, to keep the spacing inside the title. The keyword
    // is the line's first word, so `find` hits it, and 5 is its length.
    const std::string_view text = line.substr(line.find("title") + 5);
    const std::size_t first = text.find_first_not_of(" \t");
    module_.title = first == std::string_view::npos ? "" : std::string(text.substr(first));
    while (!module_.title.empty() &&
           std::isspace(static_cast<unsigned char>(module_.title.back()))) {
      module_.title.pop_back();
    }
    if (module_.title.size() > 20) Fail("title longer than 20 characters");
  }

  void ReadSample(const std::vector<std::string>& words) {
    block_ = Block::kNone;
    Expect(words, 4, 5);
    const int number = NumberFrom(words[1], 1, kSamples, "sample number");
    const std::optional<InstrumentKind> kind = InstrumentKindNamed(words[2]);
    if (!kind) Fail("unknown instrument: " + words[2]);
    if (words[3].size() > 22) Fail("sample name longer than 22 characters");
    const int volume = words.size() == 5 ? NumberFrom(words[4], 0, 64, "volume") : 64;
    Sample& sample = module_.samples[static_cast<std::size_t>(number - 1)];
    if (!sample.data.empty()) Fail("sample " + words[1] + " given twice");
    sample = SynthesiseInstrument(*kind, words[3], static_cast<std::uint8_t>(volume));
  }

  void StartTrack(const std::vector<std::string>& words) {
    Expect(words, 3, 3);
    if (tracks_.contains(words[1])) Fail("track given twice: " + words[1]);
    Track& track = tracks_[words[1]];
    track.rows = NumberFrom(words[2], 1, kRows, "track rows");
    track.cells.resize(static_cast<std::size_t>(track.rows));
    track.used.resize(static_cast<std::size_t>(track.rows));
    // The pointer stays good while more tracks are added, since a std::map does not move its
    // elements.
    current_track_ = &track;
    block_ = Block::kTrack;
  }

  void StartPattern(const std::vector<std::string>& words) {
    Expect(words, 2, 2);
    const int number = NumberFrom(words[1], 0, 63, "pattern number");
    if (patterns_.contains(number)) Fail("pattern given twice: " + words[1]);
    current_pattern_ = &patterns_[number];
    // Each pattern starts with no channel given; channels it never names stay silent.
    channels_given_ = {};
    block_ = Block::kPattern;
  }

  void ReadOrder(const std::vector<std::string>& words) {
    block_ = Block::kNone;
    // Several order lines add up to one list. `order_lines_` grows in step with `order_`, so that
    // `Finish` can name the line of a bad entry.
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (order_.size() == kOrderEntries) Fail("more than 128 positions");
      order_.push_back(NumberFrom(words[i], 0, 63, "pattern number"));
      order_lines_.push_back(line_);
    }
  }

  // Three forms: "8" is one row, "0-15" a range whose effect holds, and "0-12/4" repeats the whole
  // cell on rows 0, 4, 8 and 12.
  RowSpan SpanFrom(std::string_view text, int rows) const {
    RowSpan span;
    const std::size_t dash = text.find('-');
    const std::size_t slash = text.find('/');
    if (dash == std::string_view::npos && slash == std::string_view::npos) {
      span.first = span.last = NumberFrom(text, 0, rows - 1, "row");
      return span;
    }
    if (dash == std::string_view::npos) Fail("a step needs a range: " + std::string(text));
    span.first = NumberFrom(text.substr(0, dash), 0, rows - 1, "row");
    // Without a slash the length wraps to a huge count, which `substr` cuts to the rest of the
    // text.
    span.last =
        NumberFrom(text.substr(dash + 1, slash - dash - 1), span.first, rows - 1, "last row");
    if (slash != std::string_view::npos) {
      span.step = NumberFrom(text.substr(slash + 1), 1, kRows, "step");
      span.repeats = true;
    }
    return span;
  }

  std::uint16_t PeriodFrom(std::string_view text) const {
    // A letter's index is its semitone above C, with the spaces standing for the sharps: G is at
    // 7, so G#3 gives 2 * 12 + 7 + 1 = 32.
    static constexpr std::string_view kLetters = "C D EF G A B";
    if (text == "---") return 0;
    const std::size_t letter = text.size() == 3 ? kLetters.find(text[0]) : std::string_view::npos;
    const bool sharp = text.size() == 3 && text[1] == '#';
    // A text that is not three characters long fails the first test, so the later ones never index
    // past its end. E and B have no sharp here.
    if (letter == std::string_view::npos || text[0] == ' ' || (text[1] != '-' && !sharp) ||
        text[2] < '1' || text[2] > '3' || (sharp && (text[0] == 'E' || text[0] == 'B'))) {
      Fail("not a note (C-1 to B-3, or ---): " + std::string(text));
    }
    return PeriodOf((text[2] - '1') * 12 + static_cast<int>(letter) + (sharp ? 1 : 0));
  }

  std::uint8_t SampleFrom(std::string_view text) const {
    if (text == "-") return 0;
    const int number = NumberFrom(text, 1, kSamples, "sample number");
    if (module_.samples[static_cast<std::size_t>(number - 1)].data.empty()) {
      Fail("sample " + std::string(text) + " is not given");
    }
    return static_cast<std::uint8_t>(number);
  }

  void PutEffect(std::string_view text, Note& note) const {
    if (text == "-") return;
    // "C40" becomes effect 12 with parameter 0x40. The sign check is needed because "-12" also has
    // three characters and parses as a number.
    const std::optional<int> value = text.size() == 3 ? NumberIn(text, 16) : std::nullopt;
    if (!value || *value < 0) Fail("not an effect (three hex digits, or -): " + std::string(text));
    note.effect = static_cast<std::uint8_t>(*value >> 8);
    note.parameter = static_cast<std::uint8_t>(*value & 0xFF);
  }

  void ReadEvent(const std::vector<std::string>& words) {
    Expect(words, 4, 4);
    Track& track = *current_track_;
    const RowSpan span = SpanFrom(words[0], track.rows);
    Note full{.period = PeriodFrom(words[1]), .sample = SampleFrom(words[2])};
    PutEffect(words[3], full);
    const Note effect_only{.effect = full.effect, .parameter = full.parameter};
    for (int row = span.first; row <= span.last; row += span.step) {
      const auto index = static_cast<std::size_t>(row);
      if (track.used[index]) Fail("row " + std::to_string(row) + " given twice");
      track.used[index] = true;
      // In a plain range only the first row gets the note; the others carry period 0 and sample 0,
      // so the note is not struck again while its effect goes on. Rows that a step skips stay free
      // for other events.
      track.cells[index] = span.repeats || row == span.first ? full : effect_only;
    }
  }

  void ReadChannel(const std::vector<std::string>& words) {
    if (words.size() < 2) Fail("a channel needs its tracks");
    const int channel = NumberFrom(words[0], 1, kChannels, "channel");
    if (channels_given_[static_cast<std::size_t>(channel - 1)]) Fail("channel given twice");
    channels_given_[static_cast<std::size_t>(channel - 1)] = true;
    int row = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const auto found = tracks_.find(words[i]);
      if (found == tracks_.end()) Fail("no such track: " + words[i]);
      const Track& track = found->second;
      // Checked before copying, so the row index below stays under 64. Tracks are laid end to end:
      // two of 16 rows fill rows 0-31 and leave the rest empty.
      if (row + track.rows > kRows) Fail("tracks longer than 64 rows");
      for (int r = 0; r < track.rows; ++r) {
        current_pattern_
            ->rows[static_cast<std::size_t>(row + r)][static_cast<std::size_t>(channel - 1)] =
            track.cells[static_cast<std::size_t>(r)];
      }
      row += track.rows;
    }
  }

  // Speed and tempo go on the first row of the first position, where a channel has no effect.
  void PutSpeed(Pattern& first, int value) const {
    for (Note& note : first.rows[0]) {
      // Effect 0 with parameter 0 is no effect, but with another parameter it is an arpeggio, so
      // both are tested. A speed put here first fills its cell, and the tempo then goes to a later
      // channel.
      if (note.effect == 0 && note.parameter == 0) {
        note.effect = kSpeedEffect;
        note.parameter = static_cast<std::uint8_t>(value);
        return;
      }
    }
    Fail("no free effect on the first row for speed and tempo");
  }

  Module Finish() {
    if (order_.empty()) Fail("no order list");
    for (std::size_t i = 0; i < order_.size(); ++i) {
      if (!patterns_.contains(order_[i])) {
        throw ScoreError(order_lines_[i], "pattern " + std::to_string(order_[i]) + " is not given");
      }
    }
    const int highest = *std::max_element(order_.begin(), order_.end());
    // `patterns_` cannot be empty here, since the loop above found a pattern for each position. A
    // pattern above the highest one played would fall outside those `Serialise` writes.
    if (patterns_.rbegin()->first > highest) Fail("pattern above those the order list plays");
    // Numbers skipped by the score become empty patterns: with only 0 and 2 given and played,
    // three are made and number 1 is blank.
    module_.patterns.resize(static_cast<std::size_t>(highest) + 1);
    for (auto& [number, pattern] : patterns_)
      module_.patterns[static_cast<std::size_t>(number)] = pattern;
    // Entries past the song's length keep their 0, so they do not raise the highest pattern
    // number.
    std::copy(order_.begin(), order_.end(), module_.order.begin());
    module_.song_length = static_cast<std::uint8_t>(order_.size());
    Pattern& first = module_.patterns[static_cast<std::size_t>(order_[0])];
    if (speed_) PutSpeed(first, *speed_);
    if (tempo_) PutSpeed(first, *tempo_);
    return module_;
  }

  Module module_;
  int line_ = 0;
  Block block_ = Block::kNone;
  std::map<std::string, Track> tracks_;
  std::map<int, Pattern> patterns_;
  // Both pointers lead into the maps above and are used only while `block_` names their kind of
  // block.
  Track* current_track_ = nullptr;
  Pattern* current_pattern_ = nullptr;
  std::array<bool, kChannels> channels_given_{};
  std::vector<int> order_;
  std::vector<int> order_lines_;
  // Empty if the score has no such line, and then no effect is written; a repeated line replaces
  // the earlier value.
  std::optional<int> speed_;
  std::optional<int> tempo_;
};

}  // namespace

Module ComposeModule(std::string_view score) { return ScoreReader().Read(score); }

}  // namespace compose
