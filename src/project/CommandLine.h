// The program's command line and the command text one copy of the program hands another: file
// names and switches ("/S", "Site.pxp/XA"), separated by blanks, quoted where they hold one.
#pragma once

#include <string>
#include <vector>

// One parameter of a command.
struct TCommandParam {
  std::string Name;    // a file name; empty for a switch on its own
  std::string Switch;  // "/" and letters, upper-cased; empty for a bare name
};

// The switches the program acts on: /S /A /M /XS /XA /XF /IS /IA /IF /IW /C /E /H (upper case).
bool IsKnownSwitch(const std::string& upperSwitch);

// Splits a parameter. Folders on this system are written with "/", so only a "/" followed by
// letters alone is taken for a switch: the whole parameter ("/s", and "/home" too: an unknown
// switch), or after the last "/" of a longer one when it is a known switch and the part before
// it is no folder, which then ends the name before it ("Site.pxp/XA"). Anything else is a file
// name ("/home/a.pxp", "/srv/a.pxp", "/home/me/e" where /home/me is a folder).
TCommandParam SplitCommandParam(const std::string& parameter);

// The parameters of a command, as ScanParam reads them (quotes removed); empty ones are skipped.
std::vector<std::string> CommandParams(const std::string& command);

// The parameters joined by blanks; one holding a blank, a control character or a quote goes in
// quotes, its quotes doubled, so that CommandParams gives it back whole.
std::string JoinCommandParams(const std::vector<std::string>& params);

// Whether any parameter of the command carries that switch (upper case, such as "/S").
bool CommandHasSwitch(const std::string& command, const std::string& upperSwitch);

// The command without the first parameter's switch of that kind: a parameter that is only the
// switch goes, a file name that carries it keeps its name.
std::string RemoveFirstSwitch(const std::string& command, const std::string& upperSwitch);

// The command text of the program's arguments: a file name without a folder, or with a relative
// one, is made absolute against folder (the folder the program was started in, with a trailing
// "/"), so the copy that receives it opens the same file; switches stay as they are.
std::string CommandFromArguments(const std::vector<std::string>& arguments,
                                 const std::string& folder);
