// Parameters of the command line: file names, switches and the command text between copies.
#include "project/CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "project/Sutils.h"

namespace {

constexpr std::array<const char*, 13> KnownSwitches = {"/S",  "/A",  "/M",  "/XS", "/XA",
                                                       "/XF", "/IS", "/IA", "/IF", "/IW",
                                                       "/C",  "/E",  "/H"};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "/" followed by one or more letters and nothing else.
bool LooksLikeSwitch(const std::string& text) {
  return text.size() >= 2 && text[0] == '/' &&
         std::all_of(text.begin() + 1, text.end(), IsLetter);
}

// Blanks and control characters part parameters, quotes delimit them: a parameter holding any
// of them travels in quotes.
bool NeedsQuotes(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '"'; });
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

// Folders on this system are written with "/": a name that is a folder followed by letters
// names a file in it ("e" in the folder the program started in), not a folder and a switch.
bool IsFolder(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_directory(name, error);
}

}  // namespace

bool IsKnownSwitch(const std::string& upperSwitch) {
  return std::find(KnownSwitches.begin(), KnownSwitches.end(), upperSwitch) !=
         KnownSwitches.end();
}

TCommandParam SplitCommandParam(const std::string& parameter) {
  if (LooksLikeSwitch(parameter)) return {{}, UpperCase(parameter)};
  const std::size_t slash = parameter.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    const std::string suffix = UpperCase(parameter.substr(slash));
    const std::string name = parameter.substr(0, slash);
    if (LooksLikeSwitch(suffix) && IsKnownSwitch(suffix) && !IsFolder(name)) return {name, suffix};
  }
  return {parameter, {}};
}

std::vector<std::string> CommandParams(const std::string& command) {
  std::vector<std::string> params;
  std::string parameter;
  for (std::size_t pos = 0; pos < command.size();) {
    pos = ScanParam(command, pos, parameter);
    if (!parameter.empty()) params.push_back(parameter);
  }
  return params;
}

std::string JoinCommandParams(const std::vector<std::string>& params) {
  std::string command;
  for (const std::string& parameter : params) {
    if (!command.empty()) command += ' ';
    command += NeedsQuotes(parameter) ? Quoted(parameter) : parameter;
  }
  return command;
}

bool CommandHasSwitch(const std::string& command, const std::string& upperSwitch) {
  for (const std::string& parameter : CommandParams(command))
    if (SplitCommandParam(parameter).Switch == upperSwitch) return true;
  return false;
}

std::string RemoveFirstSwitch(const std::string& command, const std::string& upperSwitch) {
  std::vector<std::string> params = CommandParams(command);
  for (auto it = params.begin(); it != params.end(); ++it) {
    const TCommandParam split = SplitCommandParam(*it);
    if (split.Switch != upperSwitch) continue;
    if (split.Name.empty())
      params.erase(it);
    else
      *it = split.Name;
    return JoinCommandParams(params);
  }
  return command;
}

std::string CommandFromArguments(const std::vector<std::string>& arguments,
                                 const std::string& folder) {
  std::vector<std::string> params;
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    const TCommandParam split = SplitCommandParam(argument);
    if (split.Name.empty() || split.Name[0] == '/') {
      params.push_back(argument);
      continue;
    }
    // Keep the switch as it was typed: only the name gains the folder.
    params.push_back(folder + argument);
  }
  return JoinCommandParams(params);
}
