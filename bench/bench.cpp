// wpinfo against the tools people use instead, in one run: start-up time, bytes
// sent to the terminal, key latency, the music's CPU time and memory, the
// largest spur of a pure tone through each device emulation, the music through
// a real sound server on a machine busy on every core (its dropouts, the delay
// from the sound dialog's Enter to the sound and from F3 to silence), the window's
// and the terminal's processor time at a venue's pace and at rest, and the
// instruction count of the scripted headless run. `--short` runs each part a
// few times only, to keep the harness working; no figure here passes or fails.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/sheet.h"
#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"
#include "sound_server.h"
#include "support/child_process.h"
#include "support/device_signal.h"
#include "support/process_stats.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"
#include "support/shown_text.h"
#include "support/x_display.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The number of lines in the built-in sheet, read once when the program starts; the end positions
// of both viewers are worked out from it.
const int kTextLines = static_cast<int>(data::BuiltInSheet()->LineCount());
// Lines count from 0 and the view is 17 rows high, so at this top line its last row shows line
// kLastTopLine + 16, which is kTextLines - 1, the last of the text.
const int kLastTopLine = kTextLines - 17;
constexpr char kStatusText[] = "F1 - informacja";
// less puts the file's name in its prompt, so this name on row 24 is also the sign that less has
// drawn its first screen.
constexpr char kExportName[] = "W-PARTY.txt";

// main fills this by position, once for the short run and once for the full one, so the order of
// the fields matters.
struct Settings {
  int startup_runs;
  int latency_presses;
  double music_seconds;
  double playback_seconds;
  int music_rounds;     // of the music through the server, wpinfo's and xmp's in turn
  int restarts;         // more sessions of a second each, for the start and stop delays
  double pace_seconds;  // each run at a venue pace, and at rest
};

// Set by the build; the module as built and the scripted run for callgrind are looked up below it.
const fs::path kBuild = WPINFO_BUILD_DIR;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// Order statistics of a sample; the fraction 0.5 is the median.
double Quantile(std::vector<double> values, double fraction) {
  // A missing peer leaves an empty sample; its 0 makes Ratio print "-" instead of dividing by it.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The nearest rank, with no interpolation: 21 values at 0.5 give 0.5 * 20 + 0.5 = 10.5, so index
  // 10, the middle one; 200 values at 0.99 give 197.51, so index 197, the third largest. Fractions
  // 0 and 1 give the minimum and the maximum.
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// Looks in three fixed directories, not in PATH, and the first executable found wins. Without one,
// the reports print a note in place of the peer's figures.
std::optional<fs::path> FindProgram(const char* name) {
  for (const char* directory : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const fs::path path = fs::path(directory) / name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// The base for the runs in the terminal: the dummy audio driver needs no sound device, and less
// keeps no history file.
PtyOptions Options(const fs::path& directory) {
  PtyOptions options;
  options.directory = directory;
  options.environment = {"SDL_AUDIODRIVER=dummy", "LESSHISTFILE=-", "LESS="};
  return options;
}

// The music through the benchmark's own sound server, as a listener hears it.
PtyOptions ServerOptions(const fs::path& directory, const bench::SoundServer& server) {
  PtyOptions options = Options(directory);
  // This replaces the whole list from Options, so the dummy driver does not stay in it beside the
  // PulseAudio one.
  options.environment = {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + server.address(),
                         "LESSHISTFILE=-"};
  return options;
}

// The module with a device stored in its last byte, or none at all.
void PlaceModule(const fs::path& directory, std::optional<char> device) {
  // An old copy goes first in either case, so passing no device leaves the directory without a
  // module; removing a file that is not there is no error.
  fs::remove(directory / "WP_INFO.MOD");
  if (!device) return;
  std::ifstream in(kBuild / "WP_INFO.MOD", std::ios::binary);
  std::string module{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Overwrites a byte and adds none, so the module keeps its length.
  module.back() = *device;
  std::ofstream(directory / "WP_INFO.MOD", std::ios::binary) << module;
}

bool RowHolds(const PtyTerminal& terminal, int row, const std::string& text) {
  return terminal.screen().RowText(row).find(text) != std::string::npos;
}

// Rows count from 0, so the text window is rows 7 to 23. Checking its first and last row together
// tells a finished update from one where the text has scrolled but the new line at the bottom is
// still to come.
bool ViewShows(const PtyTerminal& terminal, int top_line) {
  return terminal.screen().RowText(7) == testing_support::ShownTextLine(top_line) &&
         terminal.screen().RowText(23) == testing_support::ShownTextLine(top_line + 16);
}

// Searches all 17 rows of the text window, so the check does not depend on the row in which the
// dialog puts this text.
bool DialogShown(const PtyTerminal& terminal) {
  for (int row = 7; row < 24; ++row) {
    if (RowHolds(terminal, row, "Autorzy:")) return true;
  }
  return false;
}

// ---- The peer's input: the F2 export in UTF-8 --------------------------------

void Die(const std::string& why) {
  // For failures after which the figures would mean nothing. A peer that is not installed does not
  // end the run this way; its place in the table gets a note.
  std::fprintf(stderr, "bench: %s\n", why.c_str());
  std::exit(1);
}

// The export that F2 writes, its Mazovia bytes turned into UTF-8 and CR LF into LF.
fs::path MakeExportInUtf8(const fs::path& directory) {
  PtyTerminal terminal(testing_support::WpinfoBinary(), Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  terminal.Press(Key::kF2);
  terminal.WaitForQuiet(300ms);
  terminal.Press(Key::kEsc);
  // The file is read after the viewer has ended, so the export is complete by then.
  terminal.WaitForExit();
  std::ifstream in(directory / "W-PARTY.NFO", std::ios::binary);
  const std::vector<std::uint8_t> mazovia{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
  std::string utf8;
  for (const std::uint8_t code : mazovia) {
    if (code == '\r') continue;
    // Each byte goes through ShownCodes alone, but the line feed is kept as it is, or the text
    // would lose its line ends. LessBytes later compares less's rows with ShownTextLine, so both
    // must spell a character alike.
    utf8 += code == '\n' ? std::string("\n") : testing_support::ShownCodes({&code, 1});
  }
  const fs::path path = directory / kExportName;
  std::ofstream(path, std::ios::binary) << utf8;
  return path;
}

// ---- Start-up ----------------------------------------------------------------

struct Peer {
  std::string name;
  fs::path binary;
  std::vector<std::string> arguments;
  std::function<bool(const PtyTerminal&)> ready;  // the first complete screen
};

// Starts a fresh process for each run and times it from before its launch until `ready` holds for
// the screen, so creating the terminal and the process are part of the figure.
std::vector<double> StartupTimes(const Peer& peer, const PtyOptions& base, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    PtyOptions options = base;
    options.arguments = peer.arguments;
    const auto start = Clock::now();
    PtyTerminal terminal(peer.binary, options);
    if (!terminal.WaitUntil([&] { return peer.ready(terminal); }))
      Die(peer.name + " did not start");
    times.push_back(Milliseconds(Clock::now() - start));
    // Both keys go to whichever program is running: q ends less and Esc ends wpinfo. The time has
    // been taken by then, so the ending does not count.
    terminal.Send("q");  // less
    terminal.Press(Key::kEsc);
    terminal.WaitForExit(1s);
  }
  return times;
}

// ---- Bytes to the terminal ---------------------------------------------------

// Bytes written for one key (or keys) until the screen holds `done` and is quiet.
using Input = std::function<void(PtyTerminal&)>;
Input Pressing(Key key) {
  // The key is captured by value, because the returned function is called after Pressing has
  // returned.
  return [key](PtyTerminal& terminal) { terminal.Press(key); };
}
Input Typing(std::string keys) {
  return [keys](PtyTerminal& terminal) { terminal.Send(keys); };
}

// Counts what one input costs on the wire. It first lets earlier output run dry, so that late
// bytes of the step before are not charged to this one, then marks the end of the output, sends
// the input and counts from the mark.
std::size_t BytesFor(PtyTerminal& terminal, const Input& input, const std::function<bool()>& done) {
  terminal.WaitForQuiet(150ms);
  const std::size_t mark = terminal.output().size();
  input(terminal);
  if (!terminal.WaitUntil(done)) Die("the screen did not change as expected");
  // The screen can look right before the last bytes, such as a cursor move, have arrived; this
  // short wait takes them into the count.
  terminal.WaitForQuiet(100ms);
  return terminal.BytesSince(mark);
}

// `count` presses of a key, each shown (`shows(step)` holds) before the next, as a user reads.
Input Stepping(int count, const std::function<void(PtyTerminal&)>& press,
               const std::function<std::function<bool()>(int)>& shows) {
  // Copies the count and both functions, since the result outlives this call. Without the wait
  // after each press, several keys could be answered by one redraw and the bytes per step would
  // come out too low.
  return [=](PtyTerminal& terminal) {
    // Steps count from 1, so shows(step) is asked for the screen as it must be after that many
    // presses.
    for (int step = 1; step <= count; ++step) {
      press(terminal);
      if (!terminal.WaitUntil(shows(step))) Die("the screen did not change as expected");
    }
  };
}

// Bytes, not cells: a letter outside ASCII takes more than one byte in UTF-8, so a line of 80
// cells can be longer than 80 bytes.
std::size_t LineBytes(int line) { return testing_support::ShownTextLine(line).size(); }

// A scroll and one line: set the scroll region (ESC[8;24r), scroll it (ESC[S), move
// to its last row (ESC[24H) and write the new line's 80 cells; colours taken as set.
std::size_t ScrollAndOneLine(int new_line) {
  // The three sequences are 7, 3 and 5 bytes long, so a line of 80 ASCII characters makes 95 bytes
  // in all.
  return std::strlen("\x1b[8;24r") + std::strlen("\x1b[S") + std::strlen("\x1b[24H") +
         LineBytes(new_line);
}

// `count` of those, from a new line `first_line` on.
std::size_t ScrollsAndLines(int first_line, int count) {
  std::size_t bytes = 0;
  for (int line = first_line; line < first_line + count; ++line) bytes += ScrollAndOneLine(line);
  return bytes;
}

// One move to row 8 (ESC[8H), then 17 rows of 80 cells that wrap on by themselves.
std::size_t SeventeenLines(int top_line) {
  // 4 bytes for the move, so 17 lines of plain ASCII come to 4 + 17 * 80 = 1364 bytes.
  std::size_t bytes = std::strlen("\x1b[8H");
  for (int line = top_line; line < top_line + 17; ++line) bytes += LineBytes(line);
  return bytes;
}

// ---- Key latency -------------------------------------------------------------

struct Latency {
  double p50_ms, p99_ms;
};

// One viewer serves all presses. `top` follows the line that the viewer should have at its top,
// and each press is timed until the view shows it, so no key is sent while an earlier one is still
// being drawn.
Latency MeasureLatency(const fs::path& directory, Key key, int presses) {
  PtyTerminal terminal(testing_support::WpinfoBinary(), Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  // Any key but Down is taken to move by a whole page of 17 lines.
  const int step = key == Key::kDown ? 1 : 17;
  int top = 0;
  std::vector<double> times;
  for (int press = 0; press < presses; ++press) {
    // At the end of the text another press would change nothing, and ViewShows would hold at once
    // and give a false time near zero. So the viewer goes back to the top first, outside the timed
    // part.
    if (top == kLastTopLine) {
      terminal.Press(Key::kHome);
      terminal.WaitUntil([&] { return ViewShows(terminal, 0); });
      top = 0;
    }
    // The last page can be shorter than a step: the view stops at kLastTopLine, and the expected
    // top line has to stop there too.
    top = std::min(top + step, kLastTopLine);
    const auto start = Clock::now();
    terminal.Press(key);
    if (!terminal.WaitUntil([&] { return ViewShows(terminal, top); })) Die("no update after a key");
    times.push_back(Milliseconds(Clock::now() - start));
  }
  terminal.Press(Key::kEsc);
  terminal.WaitForExit();
  return {Quantile(times, 0.5), Quantile(times, 0.99)};
}

// ---- Music -------------------------------------------------------------------

struct MusicCost {
  // WpinfoMusic and XmpMusic fill these by position, so a new field has to go into both of their
  // lists at the same place, and into Mean.
  double cpu_per_music_second = 0;
  long peak_kib = 0;
  double audio_thread_cpu_per_second = 0;  // SDL's audio thread: its backend and our device
  double server_cpu_per_second = 0;        // the sound server's work for the player
  double wakeups_per_second = 0;           // the player's threads' context switches
  double server_wakeups_per_second = 0;    // the sound server's, for the player
};

// CPU seconds of the sound server so far, or 0 without one.
double ServerCpuSeconds(const bench::SoundServer* server) {
  // Callers subtract two of these readings, so without a server the difference is 0 and the code
  // around it needs no special case.
  return server ? testing_support::CpuSeconds(server->pid()).value_or(0) : 0;
}

long ServerSwitches(const bench::SoundServer* server) {
  return server ? testing_support::ContextSwitches(server->pid()) : 0;
}

// The Sound Blaster stored: no dialog, the music starts at once.
MusicCost WpinfoMusic(const PtyOptions& options, double seconds,
                      const bench::SoundServer* server = nullptr) {
  const fs::path& directory = options.directory;
  // The viewer must find the module when it starts, so it is placed before the terminal is opened.
  PlaceModule(directory, '\x07');
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  // Lets the first drawing settle, so that its work stays out of the differences taken below.
  terminal.WaitForQuiet(300ms);
  // These counters run from the start of each process; a reading before and one after the wait
  // leave the cost of the playing alone.
  const double cpu_before = testing_support::CpuSeconds(terminal.pid()).value_or(0);
  const double audio_before = testing_support::ThreadsCpuSeconds(terminal.pid(), "SDLAudio");
  const double server_before = ServerCpuSeconds(server);
  const long switches_before = testing_support::ContextSwitches(terminal.pid());
  const long server_switches_before = ServerSwitches(server);
  const auto start = Clock::now();
  // The condition never holds, so this waits out the whole time limit, 10.0 s as 10000 ms, while
  // the terminal goes on taking in the viewer's output.
  terminal.WaitUntil([] { return false; },
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  // The second readings come before Esc, so closing the sound and ending the program are not
  // charged to the music.
  const double cpu_after = testing_support::CpuSeconds(terminal.pid()).value_or(0);
  const double audio_after = testing_support::ThreadsCpuSeconds(terminal.pid(), "SDLAudio");
  const double server_after = ServerCpuSeconds(server);
  const long switches_after = testing_support::ContextSwitches(terminal.pid());
  const long server_switches_after = ServerSwitches(server);
  // The time that really passed, which can be longer than `seconds`; the rates below are divided
  // by it.
  const double played = Milliseconds(Clock::now() - start) / 1000;
  // Read while the process still exists. Unlike the rates, the peak covers its whole life, the
  // start-up included.
  const long peak = testing_support::PeakResidentKib(terminal.pid()).value_or(0);
  terminal.Press(Key::kEsc);
  terminal.WaitForExit();
  // Other measurements share this directory and expect a viewer without music, so the module must
  // not stay behind.
  fs::remove(directory / "WP_INFO.MOD");
  return {(cpu_after - cpu_before) / played,
          peak,
          (audio_after - audio_before) / played,
          (server_after - server_before) / played,
          static_cast<double>(switches_after - switches_before) / played,
          static_cast<double>(server_switches_after - server_switches_before) / played};
}

// xmp mixes the same file at the rate of our output, 48 kHz, in its own 16-bit
// stereo (the same bytes a second as our float mono): into /dev/null as fast as
// it can, or, given a server, to it at real time.
std::optional<MusicCost> XmpMusic(const fs::path& xmp, double seconds,
                                  const bench::SoundServer* server = nullptr) {
  const std::string module = (kBuild / "WP_INFO.MOD").string();
  // The time limit is passed in whole seconds and the costs are divided by the same number: 10.0
  // gives 10, and 0.5 gives 1 and not 0.
  const int whole_seconds = std::max(1, static_cast<int>(seconds));
  const std::string time = std::to_string(whole_seconds);
  // The list ends with -d, whose value is the output driver; each branch below must therefore
  // begin with the driver's name.
  std::vector<std::string> arguments = {"--norc", "--nocmd", "-q", "-d"};
  if (server) {
    arguments.insert(arguments.end(), {"pulseaudio"});
  } else {
    arguments.insert(arguments.end(), {"file", "-o", "/dev/null"});
  }
  // With -l the module starts again at its end, so a short one still fills the time set by -t.
  arguments.insert(arguments.end(),
                   {"-f", std::to_string(bench::kServerRateHz), "-l", "-t", time, module});
  testing_support::Launch launch(xmp, arguments);
  if (server) {
    launch.environment = testing_support::ChangedEnvironment({"PULSE_SERVER=" + server->address()});
  }
  // Output and errors are both thrown away; success is judged by the exit status.
  launch.streams[1] = launch.streams[2] = testing_support::Stream::Null();
  const double server_before = ServerCpuSeconds(server);
  const long server_switches_before = ServerSwitches(server);
  const pid_t child = testing_support::Spawn(launch);
  int status = 0;
  rusage usage = {};
  // wait4 reaps this one child and gives its own usage, not a sum over all children. It covers the
  // child's whole life, so xmp's start and the loading of the module are in its figures.
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  // User and system time together, with the microseconds turned into seconds: 0 s and 250000 us
  // make 0.25 s.
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Read after xmp has ended, so the server's work for opening and closing the stream is in it as
  // well.
  const double server_cpu = ServerCpuSeconds(server) - server_before;
  const double server_switches =
      static_cast<double>(ServerSwitches(server) - server_switches_before);
  // ru_maxrss is in KiB on Linux, as peak_kib wants it. The time of an audio thread is not
  // measured for xmp and stays 0. Voluntary and involuntary switches are added up as wake-ups.
  return MusicCost{cpu / whole_seconds,
                   usage.ru_maxrss,
                   0,
                   server_cpu / whole_seconds,
                   static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw) / whole_seconds,
                   server_switches / whole_seconds};
}

// The mean of several runs' costs.
MusicCost Mean(const std::vector<MusicCost>& costs) {
  // An empty list gives all zeros, which Ratio shows as "-".
  MusicCost mean;
  const auto count = static_cast<double>(std::max<std::size_t>(1, costs.size()));
  for (const MusicCost& cost : costs) {
    mean.cpu_per_music_second += cost.cpu_per_music_second / count;
    // The peak is the one field that is not averaged: of runs with 9000 and 9200 KiB, 9200 is
    // kept.
    mean.peak_kib = std::max(mean.peak_kib, cost.peak_kib);
    mean.audio_thread_cpu_per_second += cost.audio_thread_cpu_per_second / count;
    mean.server_cpu_per_second += cost.server_cpu_per_second / count;
    mean.wakeups_per_second += cost.wakeups_per_second / count;
    mean.server_wakeups_per_second += cost.server_wakeups_per_second / count;
  }
  return mean;
}

// ---- Instruction count ---------------------------------------------------------

std::optional<long long> CallgrindInstructions(const fs::path& valgrind) {
  // The shell runs this line. Valgrind reports on its error stream, which 2>&1 brings into the
  // pipe, and the profile itself goes to /dev/null, because the total in the report is enough.
  const std::string command = valgrind.string() +
                              " --tool=callgrind --callgrind-out-file=/dev/null " +
                              (kBuild / "bench" / "wpinfo_scripted_run").string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  // Everything is read up to the end of the output before the pipe is closed, so the program can
  // finish and print its total.
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  constexpr std::string_view kCount = "Collected : ";
  const std::size_t at = output.find(kCount);
  // The line is missing when valgrind or the scripted run could not do its work; the report then
  // says so in place of a number.
  if (at == std::string::npos) return std::nullopt;
  // stoll stops at the first character that is not a digit, so the rest of the report after the
  // number does no harm.
  return std::stoll(output.substr(at + kCount.size()));
}

// ---- The table -----------------------------------------------------------------

void Row(const char* what, const std::string& ours, const std::string& theirs,
         const std::string& ratio) {
  // The widths are minimums: a longer text is not cut but pushes the columns after it to the
  // right.
  std::printf("%-34s %-24s %-24s %s\n", what, ours.c_str(), theirs.c_str(), ratio.c_str());
}

// The format must take exactly one double; a result longer than 63 characters is cut.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The median with the minimum and maximum in brackets, for example "12.3 ms [11.0-15.2]".
std::string Spread(const std::vector<double>& ms) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f ms [%.1f-%.1f]", Quantile(ms, 0.5), Quantile(ms, 0),
                Quantile(ms, 1));
  return text;
}

// A peer that was not measured has the value 0 and gets "-"; 30 against 20 gives "1.50x", and
// below 1 wpinfo is the cheaper one.
std::string Ratio(double ours, double theirs) {
  return theirs > 0 ? Format("%.2fx", ours / theirs) : "-";
}

// The lookups run when the object is made, once in main; an empty member means that the program
// was not found.
struct Peers {
  std::optional<fs::path> less = FindProgram("less");
  std::optional<fs::path> xmp = FindProgram("xmp");
  std::optional<fs::path> valgrind = FindProgram("valgrind");
  std::optional<fs::path> pulseaudio = FindProgram("pulseaudio");
  std::optional<fs::path> parec = FindProgram("parec");
};

// Without a module, and with the Sound Blaster stored, whose music starts at once
// through the sound server.
void ReportStartup(const Settings& settings, const Peers& peers, const fs::path& directory,
                   const fs::path& export_file, const bench::SoundServer* server) {
  const Peer wpinfo{"wpinfo", testing_support::WpinfoBinary(), {}, [](const PtyTerminal& t) {
                      return RowHolds(t, 24, kStatusText);
                    }};
  // The directory holds no module at this point, so this is the start-up without music.
  const std::vector<double> ours = StartupTimes(wpinfo, Options(directory), settings.startup_runs);
  std::vector<double> theirs;
  if (peers.less) {
    const Peer less{"less", *peers.less, {export_file.string()}, [](const PtyTerminal& t) {
                      return RowHolds(t, 24, kExportName);
                    }};
    theirs = StartupTimes(less, Options(directory), settings.startup_runs);
  }
  const std::string what = "start-up, median [min-max], n=" + std::to_string(settings.startup_runs);
  const std::string peer = peers.less ? "less " + Spread(theirs) : "less missing";
  Row(what.c_str(), Spread(ours), peer, Ratio(Quantile(ours, 0.5), Quantile(theirs, 0.5)));
  // Row returns nothing, so it may stand in the return statement of a void function; the other
  // reports leave early in the same way.
  if (!server) return Row("start-up, music stored", "no sound server", "", "");
  PlaceModule(directory, '\x07');
  const std::vector<double> music =
      StartupTimes(wpinfo, ServerOptions(directory, *server), settings.startup_runs);
  // The measurements that follow start the viewer in the same directory and need it without music.
  PlaceModule(directory, std::nullopt);
  Row("start-up, music stored", Spread(music), peer,
      Ratio(Quantile(music, 0.5), Quantile(theirs, 0.5)));
}

// Both viewers bring in the same lines: less shows 24 rows of the text, wpinfo 17,
// so wpinfo starts that many lines further down.
constexpr int kWindowRows = 17;
constexpr int kLessRows = 24;
constexpr int kOurFirstTop = kLessRows - kWindowRows;
constexpr int kLineSteps = 20;

struct ViewBytes {
  // The zeros stand for what was not measured: everything when less is missing, and the dialog for
  // less in any case.
  std::size_t line = 0, lines = 0, page = 0, end = 0, dialog = 0;
};

// One line and then the rest of the steps, each scroll shown before the next key;
// `top_is(n)`: the viewer's top line is n lines below where it started.
using TopIs = std::function<std::function<bool()>(int)>;
void MeasureLines(PtyTerminal& terminal, const Input& one_line, const TopIs& top_is,
                  ViewBytes& bytes) {
  bytes.line = BytesFor(terminal, one_line, top_is(1));
  // Stepping counts its own presses from 1, but one line has already been scrolled, so its step 1
  // has to show the viewer 2 lines below the start.
  const auto after_first = [&](int step) { return top_is(1 + step); };
  // The first line's bytes are part of the total, so 19 more presses make up the 20 steps.
  bytes.lines = bytes.line + BytesFor(terminal, Stepping(kLineSteps - 1, one_line, after_first),
                                      top_is(kLineSteps));
}

ViewBytes WpinfoBytes(const fs::path& directory) {
  PtyTerminal terminal(testing_support::WpinfoBinary(), Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  // Makes a condition for one top line. The number is copied into it, while the terminal is held
  // by reference and must outlive the condition.
  const auto shows = [&](int top) { return [&terminal, top] { return ViewShows(terminal, top); }; };
  // Stepping only builds the input; the second pair of brackets carries it out. These 7 presses
  // bring the viewer to the shared starting point and are not counted.
  Stepping(kOurFirstTop, Pressing(Key::kDown), shows)(terminal);
  ViewBytes bytes;
  MeasureLines(
      terminal, Pressing(Key::kDown), [&](int lines) { return shows(kOurFirstTop + lines); },
      bytes);
  bytes.page =
      BytesFor(terminal, Pressing(Key::kPageDown), shows(kOurFirstTop + kLineSteps + kWindowRows));
  bytes.end = BytesFor(terminal, Pressing(Key::kEnd), shows(kLastTopLine));
  // The dialog's cost is its opening and its closing together. This Esc closes the dialog; the
  // next one, below, ends the viewer.
  bytes.dialog = BytesFor(terminal, Pressing(Key::kF1), [&] { return DialogShown(terminal); }) +
                 BytesFor(terminal, Pressing(Key::kEsc), shows(kLastTopLine));
  terminal.Press(Key::kEsc);
  terminal.WaitForExit();
  return bytes;
}

// less pages by its 24 rows; its first row shows the export's line.
ViewBytes LessBytes(const fs::path& less, const fs::path& directory, const fs::path& export_file) {
  PtyOptions options = Options(directory);
  options.arguments = {export_file.string()};
  PtyTerminal terminal(less, options);
  if (!terminal.WaitForText(24, kExportName)) Die("less shows no prompt");
  const auto top_is = [&](int line) {
    return [&terminal, line] {
      std::string wanted = testing_support::ShownTextLine(line);
      // ShownTextLine can end in spaces, and the comparison must not hang on them. For a line of
      // spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0, so erase empties the
      // string instead of failing.
      wanted.erase(wanted.find_last_not_of(' ') + 1);
      // Searching backwards from position 0 can match at the start of the row and nowhere else, so
      // this asks whether the row begins with the wanted text.
      return terminal.screen().RowText(0).rfind(wanted, 0) == 0;
    };
  };
  ViewBytes bytes;
  MeasureLines(terminal, Typing("j"), top_is, bytes);
  bytes.page = BytesFor(terminal, Typing(" "), top_is(kLineSteps + kLessRows));
  // At the end less fills its 24 rows with the last lines, so its top line lies 7 above the one
  // where wpinfo stops.
  bytes.end = BytesFor(terminal, Typing("G"), top_is(kTextLines - 24));
  terminal.Send("q");
  terminal.WaitForExit();
  return bytes;
}

void ReportBytes(const Peers& peers, const fs::path& directory, const fs::path& export_file) {
  const ViewBytes ours = WpinfoBytes(directory);
  // Without less all its counts are 0 and the ratios become "-".
  const ViewBytes theirs =
      peers.less ? LessBytes(*peers.less, directory, export_file) : ViewBytes{};
  const auto bytes = [](std::size_t count) { return std::to_string(count) + " B"; };
  const auto against = [&](std::size_t our, std::size_t their, std::size_t full) {
    // Beside the ratio stands the computed cost of sending the new lines in full, a yardstick that
    // does not depend on less being installed.
    return Ratio(static_cast<double>(our), static_cast<double>(their)) + "  full " + bytes(full);
  };
  std::printf(
      "\nbytes to the terminal, the same lines coming in; full: a scroll and one 80-cell line,\n"
      "or 17 lines of 80 cells\n");
  // The first line to come in is number 24, kLessRows, in both viewers, so the computed cost takes
  // that line.
  Row("one line: Down / less j", bytes(ours.line), bytes(theirs.line),
      against(ours.line, theirs.line, ScrollAndOneLine(kLessRows)));
  const std::string lines = std::to_string(kLineSteps) + " lines: Downs / less j's";
  Row(lines.c_str(), bytes(ours.lines), bytes(theirs.lines),
      against(ours.lines, theirs.lines, ScrollsAndLines(kLessRows, kLineSteps)));
  Row("one page: PgDn / less space", bytes(ours.page), bytes(theirs.page),
      against(ours.page, theirs.page, SeventeenLines(kLessRows + kLineSteps)));
  Row("the end: End / less G", bytes(ours.end), bytes(theirs.end),
      against(ours.end, theirs.end, SeventeenLines(kLastTopLine)));
  Row("F1 opened and closed", bytes(ours.dialog), "-", "-");
}

void ReportLatency(const Settings& settings, const fs::path& directory) {
  std::printf("\nkey latency, key written to screen updated, n=%d\n", settings.latency_presses);
  for (const auto& [name, key] :
       {std::pair{"Down", Key::kDown}, std::pair{"PgDn", Key::kPageDown}}) {
    // Each key gets a viewer of its own, so both start from the top of the text.
    const Latency latency = MeasureLatency(directory, key, settings.latency_presses);
    Row(name, Format("p50 %.2f ms", latency.p50_ms), Format("p99 %.2f ms", latency.p99_ms), "");
  }
}

// What rendering the music through the Sound Blaster costs the viewer's own code.
double OwnRenderCpuPerSecond(double seconds);

void ReportMusic(const Settings& settings, const Peers& peers, const fs::path& directory,
                 const bench::SoundServer* server) {
  const MusicCost ours = WpinfoMusic(Options(directory), settings.music_seconds);
  const std::optional<MusicCost> xmp =
      peers.xmp ? XmpMusic(*peers.xmp, settings.music_seconds) : std::nullopt;
  // Zeros in place of a missing or failed xmp; the rows below test `xmp` itself before they print
  // a figure.
  const MusicCost theirs = xmp.value_or(MusicCost{});
  std::printf(
      "\nmusic, default module, 48 kHz, %.0f s (wpinfo: SDL dummy output, float mono; xmp: "
      "16-bit stereo to a file)\n",
      settings.music_seconds);
  Row("CPU s per s of music", Format("%.4f", ours.cpu_per_music_second),
      xmp ? "xmp " + Format("%.4f", theirs.cpu_per_music_second) : "xmp missing",
      Ratio(ours.cpu_per_music_second, theirs.cpu_per_music_second));
  const auto kib = [](long value) { return Format("%.0f KiB", static_cast<double>(value)); };
  Row("peak resident memory", kib(ours.peak_kib), xmp ? "xmp " + kib(theirs.peak_kib) : "-",
      Ratio(static_cast<double>(ours.peak_kib), static_cast<double>(theirs.peak_kib)));
  if (!server) return Row("CPU through a sound server", "no sound server", "", "");
  // In turn, so that what else the machine does weighs on both alike.
  std::vector<MusicCost> heard_runs, xmp_runs;
  for (int round = 0; round < settings.music_rounds; ++round) {
    // Each wpinfo run places the module and removes it again, so the rounds do not affect each
    // other through the directory.
    heard_runs.push_back(
        WpinfoMusic(ServerOptions(directory, *server), settings.music_seconds, server));
    if (peers.xmp) {
      // A failed run of xmp is left out of the mean and does not end the benchmark.
      if (const auto cost = XmpMusic(*peers.xmp, settings.music_seconds, server)) {
        xmp_runs.push_back(*cost);
      }
    }
  }
  const MusicCost heard = Mean(heard_runs);
  // False both when xmp is not installed and when each of its runs failed.
  const bool xmp_heard = !xmp_runs.empty();
  const MusicCost xmp_cost = Mean(xmp_runs);
  std::printf(
      "the same through the sound server (PulseAudio, 48 kHz float mono null sink; wpinfo "
      "float mono, xmp 16-bit stereo), mean of %d runs each, in turn\n",
      settings.music_rounds);
  Row("CPU s per s of music", Format("%.4f", heard.cpu_per_music_second),
      xmp_heard ? "xmp " + Format("%.4f", xmp_cost.cpu_per_music_second) : "xmp missing",
      Ratio(heard.cpu_per_music_second, xmp_cost.cpu_per_music_second));
  // This row and the next split up the first one: the audio thread is part of the player's time.
  // The mixer and device are measured apart, by rendering the same length of music with no sound
  // output at all.
  Row("  of it SDL's audio thread", Format("%.4f", heard.audio_thread_cpu_per_second), "", "");
  Row("  of that the mixer and device",
      Format("%.4f", OwnRenderCpuPerSecond(settings.music_seconds)), "(offline render)", "");
  Row("the server's CPU s for it", Format("%.4f", heard.server_cpu_per_second),
      xmp_heard ? "xmp " + Format("%.4f", xmp_cost.server_cpu_per_second) : "-",
      Ratio(heard.server_cpu_per_second, xmp_cost.server_cpu_per_second));
  // The sum is the fairer comparison, since work such as converting the samples can be done by
  // either the player or the server.
  Row("CPU s, player and server",
      Format("%.4f", heard.cpu_per_music_second + heard.server_cpu_per_second),
      xmp_heard
          ? "xmp " + Format("%.4f", xmp_cost.cpu_per_music_second + xmp_cost.server_cpu_per_second)
          : "-",
      Ratio(heard.cpu_per_music_second + heard.server_cpu_per_second,
            xmp_cost.cpu_per_music_second + xmp_cost.server_cpu_per_second));
  Row("wake-ups a second, the player", Format("%.0f", heard.wakeups_per_second),
      xmp_heard ? "xmp " + Format("%.0f", xmp_cost.wakeups_per_second) : "-",
      Ratio(heard.wakeups_per_second, xmp_cost.wakeups_per_second));
  Row("  the server's for it", Format("%.0f", heard.server_wakeups_per_second),
      xmp_heard ? "xmp " + Format("%.0f", xmp_cost.server_wakeups_per_second) : "-",
      Ratio(heard.server_wakeups_per_second, xmp_cost.server_wakeups_per_second));
  // Added up for the same reason as the processor time: fewer wake-ups in the player can be paid
  // for in the server.
  const double ours_total = heard.wakeups_per_second + heard.server_wakeups_per_second;
  const double theirs_total = xmp_cost.wakeups_per_second + xmp_cost.server_wakeups_per_second;
  Row("  both together", Format("%.0f", ours_total),
      xmp_heard ? "xmp " + Format("%.0f", theirs_total) : "-", Ratio(ours_total, theirs_total));
}

void ReportInstructions(const Peers& peers) {
  const std::optional<long long> instructions =
      peers.valgrind ? CallgrindInstructions(*peers.valgrind) : std::nullopt;
  std::printf("\n");
  Row("scripted headless run, callgrind Ir",
      instructions ? std::to_string(*instructions) : "valgrind missing or failed", "", "");
}

// The devices' spurs.
void ReportSpurs() {
  using platform::music::Device;
  std::printf("\ndevices at 48 kHz: the largest spur from 20 Hz to 20 kHz that no hardware made\n");
  const std::pair<Device, const char*> devices[] = {{Device::kPcSpeaker, "PC speaker"},
                                                    {Device::kCovox, "D/A converter"},
                                                    {Device::kSoundBlaster, "Sound Blaster"}};
  for (const auto& [device, name] : devices) {
    std::string figures;
    for (int cycles : {1, 3}) {
      const testing_support::ToneAndSpur heard = testing_support::PureToneThrough(device, cycles);
      // A tone of `cycles` periods in 16 samples: at a mix rate of 16000 Hz, 1 cycle would be 1000
      // Hz and 3 cycles 3000 Hz.
      const double tone_hz = testing_support::MixRateOf(device) * cycles / 16.0;
      char text[80];
      std::snprintf(text, sizeof text, "%.0f Hz: %.1f dBc   ", tone_hz, heard.SpurDbc());
      figures += text;
    }
    Row(name, figures, "", "");
  }
}

// ---- Playback through a sound server ------------------------------------------

constexpr char kDialogTitle[] = "Konfiguracja";

struct DialogKeys {
  // One entry per run in each list. Both Esc times start from the same key press, so the time to
  // the program's end includes the time to the screen's return.
  std::vector<double> f3_ms, esc_screen_ms, esc_end_ms;
};

// Whether the process has ended (a zombie not reaped yet, or gone).
bool HasEnded(pid_t pid) {
  // Reads the state without reaping the process, so its exit status is still there for WaitForExit
  // afterwards.
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat{std::istreambuf_iterator<char>(stat_file), std::istreambuf_iterator<char>()};
  // The program's name stands in brackets before the state and may itself hold spaces or brackets,
  // so the last closing one is searched for. In "123 (wpinfo) Z 1" the state is two characters
  // after it. When the file is gone the string is empty, nothing is found, and the process counts
  // as ended.
  const std::size_t state = stat.rfind(')');
  return state == std::string::npos || stat.substr(state + 2, 1) == "Z";
}

// The terminal's screen is given back when ncurses leaves the alternate screen.
constexpr std::string_view kScreenGivenBack = "\x1b[?1049l";

// F3 to the sound dialog drawn, then (the Sound Blaster chosen again, or nothing
// where no music was) Esc to the viewer's end: the terminal given back.
DialogKeys MeasureDialogKeys(const PtyOptions& options, bool music, int runs) {
  DialogKeys times;
  for (int run = 0; run < runs; ++run) {
    // Each run gets a fresh copy or none, whatever the run before did with the file.
    PlaceModule(options.directory, music ? std::optional<char>('\x07') : std::nullopt);
    PtyTerminal terminal(testing_support::WpinfoBinary(), options);
    if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
    terminal.WaitForQuiet(300ms);
    auto start = Clock::now();
    terminal.Press(Key::kF3);
    if (!terminal.WaitForText(8, kDialogTitle)) Die("F3 shows no sound dialog");
    times.f3_ms.push_back(Milliseconds(Clock::now() - start));
    // With music, End and Enter choose the device again, so that Esc is later measured with music
    // to stop; without it, Esc just closes the dialog.
    terminal.Press(music ? Key::kEnd : Key::kEsc);
    if (music) terminal.Press(Key::kEnter);
    // The dialog must be gone before the next Esc, which would otherwise close the dialog and not
    // the viewer.
    terminal.WaitUntil([&] { return !RowHolds(terminal, 8, kDialogTitle); });
    terminal.WaitForQuiet(300ms);
    // The search starts from this mark, so the sequence counts only when it is written after Esc.
    const std::size_t mark = terminal.output().size();
    start = Clock::now();
    terminal.Press(Key::kEsc);
    if (!terminal.WaitUntil(
            [&] { return terminal.output().find(kScreenGivenBack, mark) != std::string::npos; }))
      Die("Esc does not give the screen back");
    times.esc_screen_ms.push_back(Milliseconds(Clock::now() - start));
    // Polls every 100 us, which limits how late the end is noticed, and gives up 10 s after the
    // key.
    while (!HasEnded(terminal.pid()) && Clock::now() - start < 10s) {
      std::this_thread::sleep_for(100us);
    }
    times.esc_end_ms.push_back(Milliseconds(Clock::now() - start));
    if (!terminal.WaitForExit()) Die("Esc does not end wpinfo");
  }
  PlaceModule(options.directory, std::nullopt);
  return times;
}

void ReportDialogKeys(const Settings& settings, const fs::path& directory,
                      const bench::SoundServer* server) {
  std::printf("\nkeys that stop the music, with it through the sound server and without, n=%d\n",
              settings.startup_runs);
  if (!server) return Row("F3, Esc", "no sound server", "", "");
  // The baseline takes the same steps with no module in the directory, so the difference between
  // the two is the price of stopping the music.
  const DialogKeys quiet = MeasureDialogKeys(Options(directory), false, settings.startup_runs);
  const DialogKeys music =
      MeasureDialogKeys(ServerOptions(directory, *server), true, settings.startup_runs);
  const auto against = [](const std::vector<double>& ours, const std::vector<double>& theirs) {
    // The difference of the medians, with its sign: 12.0 against 10.5 gives "+1.5 ms".
    return Format("%+.1f ms", Quantile(ours, 0.5) - Quantile(theirs, 0.5));
  };
  Row("F3 to the dialog drawn", Spread(music.f3_ms), "no music " + Spread(quiet.f3_ms),
      against(music.f3_ms, quiet.f3_ms));
  Row("Esc to the screen given back", Spread(music.esc_screen_ms),
      "no music " + Spread(quiet.esc_screen_ms), against(music.esc_screen_ms, quiet.esc_screen_ms));
  Row("Esc to the program's end", Spread(music.esc_end_ms), "no music " + Spread(quiet.esc_end_ms),
      against(music.esc_end_ms, quiet.esc_end_ms));
}

// The module through the device, offline, from the song's start.
class OfflinePlayer {
 public:
  OfflinePlayer(const fs::path& module, std::uint8_t device_number)
      : device_(platform::music::DeviceForNumber(device_number)),
        mixing_rate_hz_(platform::music::DeviceMixingRateHz(device_, platform::pc::kMixingRateHz)),
        loaded_(platform::music::LoadModuleFile(
            module.string(),
            {.mixing_rate_hz = mixing_rate_hz_, .volumes = {255, 255, 255, 255}})) {
    if (!loaded_.engine) Die("the music file cannot be played offline");
    // The emulation asks for signed 8-bit samples through this function whenever it needs them,
    // and the engine renders them. The function holds `this`, so the player must stay where it was
    // made.
    emulation_.emplace(device_, mixing_rate_hz_, bench::kServerRateHz,
                       [this](std::span<std::int8_t> samples) { loaded_.engine->Render(samples); });
  }
  std::vector<float> Render(double seconds) {
    // One channel at the server's rate: 10 s at 48 kHz are 480000 samples.
    std::vector<float> render(static_cast<std::size_t>(seconds * bench::kServerRateHz));
    emulation_->Render(render);
    return render;
  }

 private:
  // Members are initialised in the order of declaration: the rate needs the device, and the module
  // needs the rate, so these three must keep this order.
  platform::music::Device device_;
  int mixing_rate_hz_;
  platform::music::LoadedModule loaded_;
  // Optional because it is made in the constructor's body, once the engine is known to exist.
  std::optional<platform::music::DeviceEmulation> emulation_;
};

// What the player should have sent.
std::vector<float> OfflineRender(const fs::path& module, std::uint8_t device_number,
                                 double seconds) {
  return OfflinePlayer(module, device_number).Render(seconds);
}

// The module loaded and the device made first, as the player does before it plays.
double OwnRenderCpuPerSecond(double seconds) {
  OfflinePlayer player(kBuild / "WP_INFO.MOD", platform::pc::kSoundBlaster);
  timespec before{}, after{};
  // This clock counts the processor time of the calling thread alone, so neither other threads nor
  // waiting for a processor add to it.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
  player.Render(seconds);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
  // The nanoseconds may go down between the readings, and the sum still holds: from 1.9 s to 2.1 s
  // is 1 + (0.1 - 0.9) = 0.2 s.
  return (static_cast<double>(after.tv_sec - before.tv_sec) +
          static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e9) /
         seconds;
}

struct PlaybackRun {
  // When the two keys were sent, on the steady clock; ReportPlayback turns these times into
  // positions in the recording and back.
  Clock::time_point enter, f3;
};

// The sound dialog at the start, the Sound Blaster chosen, the music for `seconds`, then F3.
PlaybackRun PlayThroughServer(const fs::path& directory, const bench::SoundServer& server,
                              double seconds) {
  PtyOptions options = Options(directory);
  options.environment = {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + server.address(),
                         "LESSHISTFILE=-"};
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  if (!terminal.WaitForText(8, kDialogTitle)) Die("wpinfo shows no sound dialog");
  for (int down = 0; down < 3; ++down) terminal.Press(Key::kDown);  // 3. SoundBlaster
  // The key presses before are drawn by now, so the time from Enter holds none of their work.
  terminal.WaitForQuiet(300ms);
  PlaybackRun run;
  // The clock is read before the key is sent, here and for F3, so the delay includes the key's way
  // through the terminal.
  run.enter = Clock::now();
  terminal.Press(Key::kEnter);
  terminal.WaitUntil([] { return false; },
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  run.f3 = Clock::now();
  terminal.Press(Key::kF3);
  if (!terminal.WaitForText(8, kDialogTitle)) Die("F3 shows no sound dialog");
  terminal.Press(Key::kEsc);
  // The second Esc ends the viewer, and it must not be sent while the dialog is still open.
  terminal.WaitUntil([&] { return !RowHolds(terminal, 8, kDialogTitle); });
  terminal.Press(Key::kEsc);
  terminal.WaitForExit();
  return run;
}

std::string DelaySpread(std::vector<double> ms) {
  char text[96];
  std::snprintf(text, sizeof text, "median %.1f ms, max %.1f ms, n=%zu", Quantile(ms, 0.5),
                Quantile(ms, 1), ms.size());
  return text;
}

void ReportPlayback(const Settings& settings, const Peers& peers, const fs::path& directory,
                    const bench::SoundServer* shared_server) {
  std::printf(
      "\nplayback through PulseAudio (null sink, its monitor recorded), %.0f s, "
      "one busy process per core\n",
      settings.playback_seconds);
  if (!shared_server || !peers.parec) {
    Row("dropouts", "no sound server, or parec missing", "", "");
    return;
  }
  const bench::SoundServer& server = *shared_server;
  // The module as built, not one from PlaceModule: the run needs the sound dialog to appear at the
  // start.
  fs::copy_file(kBuild / "WP_INFO.MOD", directory / "WP_INFO.MOD",
                fs::copy_options::overwrite_existing);
  bench::MonitorRecording recording(*peers.parec, server);
  // Recording has to be under way before the first note, or the start of the music would be
  // missing from it.
  if (!recording.WaitUntilRecorded(Clock::now(), 10s)) {
    Row("dropouts", "the monitor cannot be recorded", "", "");
    return;
  }
  std::vector<PlaybackRun> runs;
  // Kept outside the block, because the object that knows the number is gone when the table is
  // printed.
  int busy_processes = 0;
  {
    // The load lasts as long as this object, so the block ends it before the rendering and the
    // analysis begin.
    const bench::BusyMachine busy;
    busy_processes = busy.processes();
    // The first run is the long one, and dropouts are looked for in it alone; the short ones after
    // it add more start and stop delays, 11 of each in the full run.
    runs.push_back(PlayThroughServer(directory, server, settings.playback_seconds));
    for (int restart = 0; restart < settings.restarts; ++restart) {
      runs.push_back(PlayThroughServer(directory, server, 1.0));
    }
  }
  // Waits until the recording reaches 300 ms past the last run, so the end of its sound is in it.
  recording.WaitUntilRecorded(Clock::now() + 300ms, 10s);
  recording.Stop();
  // 5 s longer than the playing time, so that the render does not run out before the recorded
  // music does. It reads the copied module, which is why the file is removed after this.
  const std::vector<float> render = OfflineRender(
      directory / "WP_INFO.MOD", platform::pc::kSoundBlaster, settings.playback_seconds + 5);
  fs::remove(directory / "WP_INFO.MOD");
  // A view into the recording's own samples, not a copy, so the recording must outlive it.
  const std::span<const float> heard(recording.samples());
  const auto end_of = [&](std::size_t run) {
    // A run's part of the recording ends where Enter of the next run was pressed, and the last one
    // ends with the recording. The limit keeps the index within the samples.
    return run + 1 < runs.size() ? std::min(recording.IndexOf(runs[run + 1].enter), heard.size())
                                 : heard.size();
  };
  const bench::Gaps gaps = bench::FindGaps(heard.first(end_of(0)), render);
  // Without a match there is no render_start either, and the start delays below depend on it, so
  // they are not reported.
  if (!gaps.aligned) {
    Row("dropouts", "the recording does not match the render", "", "");
    return;
  }
  Row("dropouts", Format("%.0f", gaps.count), Format("longest %.1f ms", gaps.longest_ms),
      Format("%.1f s heard", gaps.heard_seconds) + ", " + std::to_string(busy_processes) + " busy");
  // The render's first sound comes this long after the song's start.
  const auto lead_in = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(gaps.render_start) / bench::kServerRateHz));
  std::vector<double> starts, stops;
  for (std::size_t run = 0; run < runs.size(); ++run) {
    const std::size_t first = bench::FirstSoundFrom(heard, recording.IndexOf(runs[run].enter));
    const std::size_t last = bench::LastSoundBefore(heard, end_of(run));
    // The song's own silence at its beginning is not a delay and is taken off: first sound 250 ms
    // after Enter with a render_start of 9600 samples, 200 ms at 48 kHz, leaves 50 ms.
    starts.push_back(Milliseconds(recording.TimeOf(first) - lead_in - runs[run].enter));
    // The last sound before the next run's Enter, measured from F3, shows how long the music went
    // on after the key.
    stops.push_back(Milliseconds(recording.TimeOf(last) - runs[run].f3));
  }
  Row("dialog Enter to sound", DelaySpread(starts), "", "");
  Row("F3 to silence", DelaySpread(stops), "", "");
}

// ---- The venue's pace: the window's processor time against the terminal's ----------

// Over `seconds` from now, while `pass_time` keeps the program's output flowing.
double CpuPerSecond(pid_t pid, double seconds,
                    const std::function<void(Clock::time_point)>& pass_time) {
  // Shared by the terminal and the window, which differ in how they pass the time: one has output
  // that must be read, the other can simply be waited for.
  const auto start = Clock::now();
  const double before = testing_support::CpuSeconds(pid).value_or(0);
  pass_time(start +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  // If the process has gone by now, the first reading is used again and the result is 0, not a
  // negative number.
  const double after = testing_support::CpuSeconds(pid).value_or(before);
  return (after - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<double> TerminalCpu(const fs::path& directory,
                                  const std::vector<std::string>& arguments, double seconds) {
  PtyOptions options = Options(directory);
  options.arguments = arguments;
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  if (!terminal.WaitForText(24, kStatusText)) return std::nullopt;
  return CpuPerSecond(terminal.pid(), seconds, [&](Clock::time_point end) {
    // The condition is what ends the wait; the limit lies 5 s beyond it so that it does not cut
    // the measurement short.
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()) + 5s;
    terminal.WaitUntil([&] { return Clock::now() >= end; }, limit);
  });
}

// From its window's first showing on: the start-up is not the pace's.
std::optional<double> WindowCpu(testing_support::XDisplay& display, const fs::path& directory,
                                const std::vector<std::string>& arguments, double seconds) {
  testing_support::ChildProcess program(
      WPINFO_WINDOW_PROGRAM, directory,
      {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, arguments);
  // Without a window within 20 s the table shows "-" and the benchmark goes on.
  if (!display.WaitForWindow(program.pid(), "wpinfo", 20s)) return std::nullopt;
  std::this_thread::sleep_for(500ms);
  const double cpu = CpuPerSecond(
      program.pid(), seconds, [](Clock::time_point end) { std::this_thread::sleep_until(end); });
  // The window is sent no keys here, so a signal ends it; waiting for the exit keeps it from
  // running on into the next measurement.
  kill(program.pid(), SIGTERM);
  program.WaitForExit(10s);
  return cpu;
}

void ReportPace(const Settings& settings, const fs::path& directory) {
  // One display serves all the paces. Without one the terminal's figures are still taken.
  testing_support::XDisplay display;
  const auto cpu = [](std::optional<double> seconds) {
    return seconds ? Format("%.4f", *seconds) : std::string("-");
  };
  struct Pace {
    const char* what;
    std::vector<std::string> arguments;
  };
  // The last entry passes no arguments, so its figure is what the viewer costs when nothing moves.
  for (const Pace& pace :
       {Pace{"CPU s per s, venue pace 1 ms", {"--venue=0.001"}},
        Pace{"CPU s per s, venue pace 2 s", {"--venue=2"}}, Pace{"CPU s per s, at rest", {}}}) {
    const std::string window =
        display.ok()
            ? "window " + cpu(WindowCpu(display, directory, pace.arguments, settings.pace_seconds))
            : "no Xvfb";
    Row(pace.what, window,
        "terminal " + cpu(TerminalCpu(directory, pace.arguments, settings.pace_seconds)), "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool short_mode = argc > 1 && std::string(argv[1]) == "--short";
  // In the order of the fields: starts, key presses, seconds of music, seconds of playback,
  // rounds, restarts, seconds per pace.
  const Settings settings = short_mode ? Settings{3, 10, 1.0, 2.0, 1, 1, 1.0}
                                       : Settings{21, 200, 10.0, 120.0, 3, 10, 10.0};
  // Made before the server and therefore destroyed after it: the server's own directory lies
  // inside this one.
  const testing_support::ScratchDirectory scratch("bench");
  const Peers peers;
  // Made first, because both the start-up and the byte counts of less open this file.
  const fs::path export_file = MakeExportInUtf8(scratch.path());
  std::printf("wpinfo against its peers%s, 80x25 pty, xterm-256color\n\n",
              short_mode ? " (short run: the figures mean nothing)" : "");
  std::unique_ptr<bench::SoundServer> server;
  if (peers.pulseaudio) {
    server = std::make_unique<bench::SoundServer>(*peers.pulseaudio, scratch.path() / "pulse");
    // A server that did not come up is dropped, so the reports have one case to test, a null
    // pointer.
    if (!server->running()) server.reset();
  }
  Row("", "wpinfo", "peer", "wpinfo/peer");
  ReportStartup(settings, peers, scratch.path(), export_file, server.get());
  ReportBytes(peers, scratch.path(), export_file);
  ReportLatency(settings, scratch.path());
  ReportDialogKeys(settings, scratch.path(), server.get());
  ReportMusic(settings, peers, scratch.path(), server.get());
  ReportSpurs();
  ReportPlayback(settings, peers, scratch.path(), server.get());
  ReportPace(settings, scratch.path());
  ReportInstructions(peers);
  // Reached whatever the figures are; a failure that stops the measuring leaves through Die with
  // 1.
  return 0;
}
