// How nodes and the calculation driver reach the message window and its progress bar. Until the
// message window module exists these do nothing; they then forward to it.
#pragma once

#include <string>

class TProject;
class TNode;

namespace NodeMesg {

// Posts a line to the message window under a category ("Current", "All"); unique drops a line
// already shown. An empty text empties the window.
inline void Post(const std::string& /*text*/, TProject* /*project*/, TNode* /*node*/,
                 const std::string& /*category*/, bool /*unique*/) {}

// Moves the calculation progress bar to a fraction 0..1.
inline void SetProgress(double /*fraction*/) {}

}  // namespace NodeMesg
