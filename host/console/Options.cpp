/*
 * Fills an `Options` from the user's arguments and turns it back into arguments for the next
 * program. `Parse` sets the defaults first, because `Describe` quotes some of them in the help and
 * binds the options to their fields. `ToCommandLine` must give a line that `Parse` reads back to
 * the same settings, so an option added to one belongs in the other too.
 */
#include "host/console/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "host/base/Format.h"
#include "host/console/Executables.h"
#include "host/console/InputScript.h"

namespace host {
namespace {

// As nanoseconds this is 1e18, which a signed 64-bit count still holds; its end is near 9.2e18.
constexpr double kMaxSeconds = 1e9;
// CLI11 leaves options whose group has an empty name out of the help.
constexpr const char* kHidden = "";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string DefaultDataDirectory() {
  if (const std::string data = Environment("XDG_DATA_HOME"); !data.empty()) return data + "/vorn";
  if (const std::string home = Environment("HOME"); !home.empty()) return home + "/.local/share/vorn";
  return "vorn-data";
}

CLI::Validator PortMapValidator() {
  return CLI::Validator(
      [](const std::string& text) {
        return Options::ParsePortMap(text) ? std::string() : "must be FROM=TO with two port numbers";
      },
      "FROM=TO");
}

void Describe(CLI::App& app, Options& options) {
  std::vector<std::string> programs;
  // The accepted names come from the table, but the choices shown in the help are written out by
  // hand below, so a new program must be added there too.
  for (const Executable& executable : kExecutables) programs.emplace_back(executable.name);

  app.add_option("--disc", options.disc, "The disc image (default: the sample disc)")->option_text("FILE.iso");
  app.add_option("--boot", options.boot, "The first program (default: " + options.boot + ")")
      ->check(CLI::IsMember(programs))
      ->option_text("kioska|vorn|konfigo");
  app.add_option("--data", options.data, "Memory cards and host0: (default: " + options.data + ")")->option_text("DIR");
  app.add_flag("--headless", options.headless, "No window or sound device; fast and reproducible");
  app.add_option("--input", options.input, "Play the events in this file (see below)")->option_text("FILE");
  app.add_flag("--follow-input", options.followInput, "Also play the lines added to the input file while it runs");
  app.add_option("--seconds", options.seconds, "Switch off after this much console time")->option_text("N");
  app.add_option("--wav", options.wav, "Record the sound")->option_text("FILE");
  app.add_option("--address", options.address, "The console's own address; it then runs at real time")
      ->check(CLI::ValidIPV4)
      ->option_text("IP");
  app.add_option("--map-port", options.portMaps, "Connect to port TO wherever port FROM is asked for")
      ->check(PortMapValidator())
      ->option_text("FROM=TO");
  app.add_option("--datagram-loss", options.datagramLoss, "Lose this percentage of the datagrams sent, for tests")
      ->check(CLI::Range(0, 100))
      ->option_text("PERCENT");
  app.add_option("--datagram-delay", options.datagramDelay, "Delay each datagram sent, for tests")
      ->check(CLI::Range(0, 60000))
      ->option_text("MS");
  app.add_flag("--every-picture", options.everyPicture, "Headless, draw every picture all the same");
  app.add_option(
         "--timing-log", options.timingLog,
         "Write when the window reads each key, when each press is first read and when the sound device runs dry, "
         "for measuring latency")
      ->option_text("FILE");
  // These three are written by `ToCommandLine` for the next program: the console time, the number
  // of input steps already played and the lock's descriptor.
  app.add_option("--resume-time", options.resumeNanoseconds)->group(kHidden);
  app.add_option("--resume-input", options.resumeInput)->group(kHidden);
  app.add_option("--data-lock", options.dataLock)->group(kHidden);
  app.footer("What follows -- goes to the program.\n\n" + InputScript::Help());
}

}  // namespace

std::optional<std::pair<uint16_t, uint16_t>> Options::ParsePortMap(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  uint16_t ports[2] = {};
  const std::string_view parts[2] = {text.substr(0, equals), text.substr(equals + 1)};
  for (int i = 0; i < 2; ++i) {
    const char* end = parts[i].data() + parts[i].size();
    const auto [stop, error] = std::from_chars(parts[i].data(), end, ports[i]);
    // Each part must be a number throughout, from 1 to 65535. `80=8080` gives {80, 8080}; `80=`,
    // `0=80`, `70000=80` and `1=2=3` are refused.
    if (parts[i].empty() || error != std::errc() || stop != end || ports[i] == 0) return std::nullopt;
  }
  return std::pair{ports[0], ports[1]};
}

std::optional<Options> Options::Parse(int argc, const char* const* argv, std::string defaultProgram) {
  Options options{.disc = (ExecutableDirectory().parent_path() / "sample-disc.iso").string(),
                  .boot = std::move(defaultProgram),
                  .data = DefaultDataDirectory()};
  const auto end = argv + argc;
  // The string_view makes this compare text rather than pointers. Only the first `--` divides, so
  // a later one reaches the program.
  const auto separator = std::find(argv, end, std::string_view("--"));
  if (separator != end) options.arguments.assign(separator + 1, end);

  CLI::App app("Boots a disc on the console.", "console");
  Describe(app, options);
  try {
    // CLI11 derives its help exception from ParseError, so the handler for help must stand first,
    // or --help would be reported as an error.
    app.parse(static_cast<int>(separator - argv), argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    throw std::runtime_error(std::string(error.what()) + " (see --help)");
  }
  // Negated so that NaN, which fails both comparisons, is refused as well.
  if (options.seconds && !(*options.seconds >= 0 && *options.seconds <= kMaxSeconds)) {
    throw std::runtime_error(Format("--seconds: must lie between 0 and %.0f", kMaxSeconds));
  }
  return options;
}

std::vector<std::string> Options::ToCommandLine() const {
  std::vector<std::string> line;
  const auto add = [&](const char* option, const std::string& value) {
    if (!value.empty()) line.insert(line.end(), {option, value});
  };
  add("--disc", disc);
  add("--boot", boot);
  add("--data", data);
  add("--input", input);
  // Nine decimals keep the limit to the nanosecond: 2.5 becomes 2.500000000.
  add("--seconds", seconds ? Format("%.9f", *seconds) : "");
  add("--wav", wav);
  add("--address", address);
  for (const std::string& map : portMaps) add("--map-port", map);
  if (datagramLoss) add("--datagram-loss", std::to_string(datagramLoss));
  if (datagramDelay) add("--datagram-delay", std::to_string(datagramDelay));
  add("--timing-log", timingLog);
  if (headless) line.emplace_back("--headless");
  if (everyPicture) line.emplace_back("--every-picture");
  if (followInput) line.emplace_back("--follow-input");
  if (Resumed()) {
    add("--resume-time", std::to_string(resumeNanoseconds));
    add("--resume-input", std::to_string(resumeInput));
  }
  // Zero is a valid descriptor, so a negative number stands for no lock.
  if (dataLock >= 0) add("--data-lock", std::to_string(dataLock));
  // Added even when there are no arguments. What follows may look like an option and still goes to
  // the program.
  line.emplace_back("--");
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

}  // namespace host
