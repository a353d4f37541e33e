// wpinfo against the tools people use instead, in one run: start-up time, bytes
// sent to the terminal, key latency, the music's CPU time and memory, the
// largest spur of a pure tone through each device emulation, the music through
// a real sound server on a machine busy on every core (its dropouts, the delay
// from the sound dialog's Enter to the sound and from F3 to silence), and the
// instruction count of the scripted headless run. `--short` runs each part a
// few times only, to keep the harness working; no figure here passes or fails.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/blocks.h"
#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"
#include "sound_server.h"
#include "support/device_signal.h"
#include "support/process_stats.h"
#include "support/pty_terminal.h"
#include "support/shown_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const int kTextLines = static_cast<int>(data::InfoText().size() / data::kTextColumns);
const int kLastTopLine = kTextLines - 17;
constexpr char kStatusText[] = "F1 - informacja";
constexpr char kExportName[] = "W-PARTY.txt";

struct Settings {
  int startup_runs;
  int latency_presses;
  double music_seconds;
  double playback_seconds;
  int restarts;  // more sessions of a second each, for the start and stop delays
};

const fs::path kBuild = WPINFO_BUILD_DIR;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// Order statistics of a sample; the fraction 0.5 is the median.
double Quantile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

std::optional<fs::path> FindProgram(const char* name) {
  for (const char* directory : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const fs::path path = fs::path(directory) / name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

class Scratch {
 public:
  Scratch() {
    path_ = fs::temp_directory_path() / ("wpinfo-bench-" + std::to_string(getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

PtyOptions Options(const fs::path& directory) {
  PtyOptions options;
  options.directory = directory;
  options.environment = {"SDL_AUDIODRIVER=dummy", "LESSHISTFILE=-", "LESS="};
  return options;
}

bool RowHolds(const PtyTerminal& terminal, int row, const std::string& text) {
  return terminal.screen().RowText(row).find(text) != std::string::npos;
}

bool ViewShows(const PtyTerminal& terminal, int top_line) {
  return terminal.screen().RowText(7) == testing_support::ShownTextLine(top_line) &&
         terminal.screen().RowText(23) == testing_support::ShownTextLine(top_line + 16);
}

bool DialogShown(const PtyTerminal& terminal) {
  for (int row = 7; row < 24; ++row) {
    if (RowHolds(terminal, row, "Autorzy:")) return true;
  }
  return false;
}

// ---- The peer's input: the F2 export in UTF-8 --------------------------------

void Die(const std::string& why) {
  std::fprintf(stderr, "bench: %s\n", why.c_str());
  std::exit(1);
}

// The export that F2 writes, its Mazovia bytes turned into UTF-8 and CR LF into LF.
fs::path MakeExportInUtf8(const fs::path& directory) {
  PtyTerminal terminal(kBuild / "wpinfo", Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  terminal.Press(Key::kF2);
  terminal.WaitForQuiet(300ms);
  terminal.Press(Key::kEsc);
  terminal.WaitForExit();
  std::ifstream in(directory / "W-PARTY.NFO", std::ios::binary);
  const std::vector<std::uint8_t> mazovia{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
  std::string utf8;
  for (const std::uint8_t code : mazovia) {
    if (code == '\r') continue;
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

std::vector<double> StartupTimes(const Peer& peer, const fs::path& directory, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    PtyOptions options = Options(directory);
    options.arguments = peer.arguments;
    const auto start = Clock::now();
    PtyTerminal terminal(peer.binary, options);
    if (!terminal.WaitUntil([&] { return peer.ready(terminal); }))
      Die(peer.name + " did not start");
    times.push_back(Milliseconds(Clock::now() - start));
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
  return [key](PtyTerminal& terminal) { terminal.Press(key); };
}
Input Typing(std::string keys) {
  return [keys](PtyTerminal& terminal) { terminal.Send(keys); };
}

std::size_t BytesFor(PtyTerminal& terminal, const Input& input, const std::function<bool()>& done) {
  terminal.WaitForQuiet(150ms);
  const std::size_t mark = terminal.output().size();
  input(terminal);
  if (!terminal.WaitUntil(done)) Die("the screen did not change as expected");
  terminal.WaitForQuiet(100ms);
  return terminal.BytesSince(mark);
}

std::size_t LineBytes(int line) { return testing_support::ShownTextLine(line).size(); }

// A scroll and one line: set the scroll region (ESC[8;24r), scroll it (ESC[S), move
// to its last row (ESC[24H) and write the new line's 80 cells; colours taken as set.
std::size_t ScrollAndOneLine(int new_line) {
  return std::strlen("\x1b[8;24r") + std::strlen("\x1b[S") + std::strlen("\x1b[24H") +
         LineBytes(new_line);
}

// One move to row 8 (ESC[8H), then 17 rows of 80 cells that wrap on by themselves.
std::size_t SeventeenLines(int top_line) {
  std::size_t bytes = std::strlen("\x1b[8H");
  for (int line = top_line; line < top_line + 17; ++line) bytes += LineBytes(line);
  return bytes;
}

// ---- Key latency -------------------------------------------------------------

struct Latency {
  double p50_ms, p99_ms;
};

Latency MeasureLatency(const fs::path& directory, Key key, int presses) {
  PtyTerminal terminal(kBuild / "wpinfo", Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  const int step = key == Key::kDown ? 1 : 17;
  int top = 0;
  std::vector<double> times;
  for (int press = 0; press < presses; ++press) {
    if (top == kLastTopLine) {
      terminal.Press(Key::kHome);
      terminal.WaitUntil([&] { return ViewShows(terminal, 0); });
      top = 0;
    }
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
  double cpu_per_music_second = 0;
  long peak_kib = 0;
};

MusicCost WpinfoMusic(const fs::path& directory, double seconds) {
  std::ifstream in(kBuild / "WP_INFO.MOD", std::ios::binary);
  std::string module{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  module.back() = '\x07';  // Sound Blaster stored: no dialog, the music starts at once
  std::ofstream(directory / "WP_INFO.MOD", std::ios::binary) << module;
  PtyTerminal terminal(kBuild / "wpinfo", Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  terminal.WaitForQuiet(300ms);
  const double cpu_before = testing_support::CpuSeconds(terminal.pid()).value_or(0);
  const auto start = Clock::now();
  terminal.WaitUntil([] { return false; },
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  const double cpu_after = testing_support::CpuSeconds(terminal.pid()).value_or(0);
  const double played = Milliseconds(Clock::now() - start) / 1000;
  const long peak = testing_support::PeakResidentKib(terminal.pid()).value_or(0);
  terminal.Press(Key::kEsc);
  terminal.WaitForExit();
  fs::remove(directory / "WP_INFO.MOD");
  return {(cpu_after - cpu_before) / played, peak};
}

// xmp mixes the same file at the same rate and width into /dev/null, as fast as it can.
std::optional<MusicCost> XmpMusic(const fs::path& xmp, double seconds) {
  const std::string module = (kBuild / "WP_INFO.MOD").string();
  const int whole_seconds = std::max(1, static_cast<int>(seconds));
  const std::string time = std::to_string(whole_seconds);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(xmp.c_str(), "xmp", "--norc", "--nocmd", "-q", "-d", "file", "-o", "/dev/null", "-f",
          "16384", "-b", "8", "-m", "-l", "-t", time.c_str(), module.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return MusicCost{cpu / whole_seconds, usage.ru_maxrss};
}

// ---- Instruction count ---------------------------------------------------------

std::optional<long long> CallgrindInstructions(const fs::path& valgrind) {
  const std::string command = valgrind.string() +
                              " --tool=callgrind --callgrind-out-file=/dev/null " +
                              (kBuild / "bench" / "wpinfo_scripted_run").string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  constexpr std::string_view kCount = "Collected : ";
  const std::size_t at = output.find(kCount);
  if (at == std::string::npos) return std::nullopt;
  return std::stoll(output.substr(at + kCount.size()));
}

// ---- The table -----------------------------------------------------------------

void Row(const char* what, const std::string& ours, const std::string& theirs,
         const std::string& ratio) {
  std::printf("%-34s %-24s %-24s %s\n", what, ours.c_str(), theirs.c_str(), ratio.c_str());
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Spread(const std::vector<double>& ms) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f ms [%.1f-%.1f]", Quantile(ms, 0.5), Quantile(ms, 0),
                Quantile(ms, 1));
  return text;
}

std::string Ratio(double ours, double theirs) {
  return theirs > 0 ? Format("%.2fx", ours / theirs) : "-";
}

struct Peers {
  std::optional<fs::path> less = FindProgram("less");
  std::optional<fs::path> xmp = FindProgram("xmp");
  std::optional<fs::path> valgrind = FindProgram("valgrind");
  std::optional<fs::path> pulseaudio = FindProgram("pulseaudio");
  std::optional<fs::path> parec = FindProgram("parec");
};

void ReportStartup(const Settings& settings, const Peers& peers, const fs::path& directory,
                   const fs::path& export_file) {
  const Peer wpinfo{"wpinfo", kBuild / "wpinfo", {}, [](const PtyTerminal& t) {
                      return RowHolds(t, 24, kStatusText);
                    }};
  const std::vector<double> ours = StartupTimes(wpinfo, directory, settings.startup_runs);
  std::vector<double> theirs;
  if (peers.less) {
    const Peer less{"less", *peers.less, {export_file.string()}, [](const PtyTerminal& t) {
                      return RowHolds(t, 24, kExportName);
                    }};
    theirs = StartupTimes(less, directory, settings.startup_runs);
  }
  const std::string what = "start-up, median [min-max], n=" + std::to_string(settings.startup_runs);
  Row(what.c_str(), Spread(ours), peers.less ? "less " + Spread(theirs) : "less missing",
      Ratio(Quantile(ours, 0.5), Quantile(theirs, 0.5)));
}

struct ViewBytes {
  std::size_t line = 0, page = 0, end = 0, dialog = 0;
};

ViewBytes WpinfoBytes(const fs::path& directory) {
  PtyTerminal terminal(kBuild / "wpinfo", Options(directory));
  if (!terminal.WaitForText(24, kStatusText)) Die("wpinfo shows no status row");
  const auto shows = [&](int top) { return [&terminal, top] { return ViewShows(terminal, top); }; };
  ViewBytes bytes;
  bytes.line = BytesFor(terminal, Pressing(Key::kDown), shows(1));
  bytes.page = BytesFor(terminal, Pressing(Key::kPageDown), shows(18));
  bytes.end = BytesFor(terminal, Pressing(Key::kEnd), shows(kLastTopLine));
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
      wanted.erase(wanted.find_last_not_of(' ') + 1);
      return terminal.screen().RowText(0).rfind(wanted, 0) == 0;
    };
  };
  ViewBytes bytes;
  bytes.line = BytesFor(terminal, Typing("j"), top_is(1));
  bytes.page = BytesFor(terminal, Typing(" "), top_is(25));
  bytes.end = BytesFor(terminal, Typing("G"), top_is(kTextLines - 24));
  terminal.Send("q");
  terminal.WaitForExit();
  return bytes;
}

void ReportBytes(const Peers& peers, const fs::path& directory, const fs::path& export_file) {
  const ViewBytes ours = WpinfoBytes(directory);
  const ViewBytes theirs =
      peers.less ? LessBytes(*peers.less, directory, export_file) : ViewBytes{};
  const auto bytes = [](std::size_t count) { return std::to_string(count) + " B"; };
  const auto against = [&](std::size_t our, std::size_t their, std::size_t full) {
    return Ratio(static_cast<double>(our), static_cast<double>(their)) + "  full " + bytes(full);
  };
  std::printf(
      "\nbytes to the terminal; full: a scroll and one 80-cell line, or 17 lines of 80 cells\n");
  Row("one line: Down / less j", bytes(ours.line), bytes(theirs.line),
      against(ours.line, theirs.line, ScrollAndOneLine(17)));
  Row("one page: PgDn / less space", bytes(ours.page), bytes(theirs.page),
      against(ours.page, theirs.page, SeventeenLines(18)));
  Row("the end: End / less G", bytes(ours.end), bytes(theirs.end),
      against(ours.end, theirs.end, SeventeenLines(kLastTopLine)));
  Row("F1 opened and closed", bytes(ours.dialog), "-", "-");
}

void ReportLatency(const Settings& settings, const fs::path& directory) {
  std::printf("\nkey latency, key written to screen updated, n=%d\n", settings.latency_presses);
  for (const auto& [name, key] :
       {std::pair{"Down", Key::kDown}, std::pair{"PgDn", Key::kPageDown}}) {
    const Latency latency = MeasureLatency(directory, key, settings.latency_presses);
    Row(name, Format("p50 %.2f ms", latency.p50_ms), Format("p99 %.2f ms", latency.p99_ms), "");
  }
}

void ReportMusic(const Settings& settings, const Peers& peers, const fs::path& directory) {
  const MusicCost ours = WpinfoMusic(directory, settings.music_seconds);
  const std::optional<MusicCost> xmp =
      peers.xmp ? XmpMusic(*peers.xmp, settings.music_seconds) : std::nullopt;
  const MusicCost theirs = xmp.value_or(MusicCost{});
  std::printf(
      "\nmusic, default module, 16384 Hz 8-bit, %.0f s (wpinfo: SDL dummy output; xmp: to a "
      "file)\n",
      settings.music_seconds);
  Row("CPU s per s of music", Format("%.4f", ours.cpu_per_music_second),
      xmp ? "xmp " + Format("%.4f", theirs.cpu_per_music_second) : "xmp missing",
      Ratio(ours.cpu_per_music_second, theirs.cpu_per_music_second));
  const auto kib = [](long value) { return Format("%.0f KiB", static_cast<double>(value)); };
  Row("peak resident memory", kib(ours.peak_kib), xmp ? "xmp " + kib(theirs.peak_kib) : "-",
      Ratio(static_cast<double>(ours.peak_kib), static_cast<double>(theirs.peak_kib)));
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
  std::printf("\ndevices at 48 kHz: the largest spur from 20 Hz to 7 kHz that no hardware made\n");
  const std::pair<Device, const char*> devices[] = {{Device::kPcSpeaker, "PC speaker"},
                                                    {Device::kCovox, "D/A converter"},
                                                    {Device::kSoundBlaster, "Sound Blaster"}};
  for (const auto& [device, name] : devices) {
    std::string figures;
    for (int cycles : {1, 3}) {
      const testing_support::ToneAndSpur heard = testing_support::PureToneThrough(device, cycles);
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

// What the player should have sent: the module through the device, offline,
// from the song's start.
std::vector<float> OfflineRender(const fs::path& module, std::uint8_t device_number,
                                 double seconds) {
  const platform::music::Device device = platform::music::DeviceForNumber(device_number);
  const int mixing_rate_hz =
      platform::music::DeviceMixingRateHz(device, platform::pc::kMixingRateHz);
  auto loaded = platform::music::LoadModuleFile(
      module.string(), {.mixing_rate_hz = mixing_rate_hz, .volumes = {255, 255, 255, 255}});
  if (!loaded.engine) Die("the music file cannot be played offline");
  platform::music::DeviceEmulation emulation(
      device, mixing_rate_hz, bench::kServerRateHz,
      [&](std::span<std::int8_t> samples) { loaded.engine->Render(samples); });
  std::vector<float> render(static_cast<std::size_t>(seconds * bench::kServerRateHz));
  emulation.Render(render);
  return render;
}

struct PlaybackRun {
  Clock::time_point enter, f3;
};

// The sound dialog at the start, the Sound Blaster chosen, the music for `seconds`, then F3.
PlaybackRun PlayThroughServer(const fs::path& directory, const bench::SoundServer& server,
                              double seconds) {
  PtyOptions options = Options(directory);
  options.environment = {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + server.address(),
                         "LESSHISTFILE=-"};
  PtyTerminal terminal(kBuild / "wpinfo", options);
  if (!terminal.WaitForText(8, kDialogTitle)) Die("wpinfo shows no sound dialog");
  for (int down = 0; down < 3; ++down) terminal.Press(Key::kDown);  // 3. SoundBlaster
  terminal.WaitForQuiet(300ms);
  PlaybackRun run;
  run.enter = Clock::now();
  terminal.Press(Key::kEnter);
  terminal.WaitUntil([] { return false; },
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  run.f3 = Clock::now();
  terminal.Press(Key::kF3);
  if (!terminal.WaitForText(8, kDialogTitle)) Die("F3 shows no sound dialog");
  terminal.Press(Key::kEsc);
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

void ReportPlayback(const Settings& settings, const Peers& peers, const fs::path& directory) {
  std::printf(
      "\nplayback through PulseAudio (null sink, its monitor recorded), %.0f s, "
      "one busy process per core\n",
      settings.playback_seconds);
  if (!peers.pulseaudio || !peers.parec) {
    Row("dropouts", "pulseaudio or parec missing", "", "");
    return;
  }
  const bench::SoundServer server(*peers.pulseaudio, directory / "pulse");
  if (!server.running()) {
    Row("dropouts", "the sound server did not start", "", "");
    return;
  }
  fs::copy_file(kBuild / "WP_INFO.MOD", directory / "WP_INFO.MOD",
                fs::copy_options::overwrite_existing);
  bench::MonitorRecording recording(*peers.parec, server);
  if (!recording.WaitUntilRecorded(Clock::now(), 10s)) {
    Row("dropouts", "the monitor cannot be recorded", "", "");
    return;
  }
  std::vector<PlaybackRun> runs;
  int busy_processes = 0;
  {
    const bench::BusyMachine busy;
    busy_processes = busy.processes();
    runs.push_back(PlayThroughServer(directory, server, settings.playback_seconds));
    for (int restart = 0; restart < settings.restarts; ++restart) {
      runs.push_back(PlayThroughServer(directory, server, 1.0));
    }
  }
  recording.WaitUntilRecorded(Clock::now() + 300ms, 10s);
  recording.Stop();
  const std::vector<float> render = OfflineRender(
      directory / "WP_INFO.MOD", platform::pc::kSoundBlaster, settings.playback_seconds + 5);
  fs::remove(directory / "WP_INFO.MOD");
  const std::span<const float> heard(recording.samples());
  const auto end_of = [&](std::size_t run) {
    return run + 1 < runs.size() ? std::min(recording.IndexOf(runs[run + 1].enter), heard.size())
                                 : heard.size();
  };
  const bench::Gaps gaps = bench::FindGaps(heard.first(end_of(0)), render);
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
    starts.push_back(Milliseconds(recording.TimeOf(first) - lead_in - runs[run].enter));
    stops.push_back(Milliseconds(recording.TimeOf(last) - runs[run].f3));
  }
  Row("dialog Enter to sound", DelaySpread(starts), "", "");
  Row("F3 to silence", DelaySpread(stops), "", "");
}

}  // namespace

int main(int argc, char** argv) {
  const bool short_mode = argc > 1 && std::string(argv[1]) == "--short";
  const Settings settings =
      short_mode ? Settings{3, 10, 1.0, 2.0, 1} : Settings{21, 200, 10.0, 120.0, 10};
  const Scratch scratch;
  const Peers peers;
  const fs::path export_file = MakeExportInUtf8(scratch.path());
  std::printf("wpinfo against its peers%s, 80x25 pty, xterm-256color\n\n",
              short_mode ? " (short run: the figures mean nothing)" : "");
  Row("", "wpinfo", "peer", "wpinfo/peer");
  ReportStartup(settings, peers, scratch.path(), export_file);
  ReportBytes(peers, scratch.path(), export_file);
  ReportLatency(settings, scratch.path());
  ReportMusic(settings, peers, scratch.path());
  ReportSpurs();
  ReportPlayback(settings, peers, scratch.path());
  ReportInstructions(peers);
  return 0;
}
