// Save dialogs answered from a queue (an empty queue or answer: cancelled), every request
// recorded, for the export tests.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "reports/ExportDialog.h"

class ScriptedSaveDialog : public TSaveDialogHook {
public:
  std::optional<TSaveDialogChoice> Ask(const TSaveDialogRequest& request) override {
    Requests.push_back(request);
    if (Answers.empty()) return {};
    const std::optional<TSaveDialogChoice> answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::vector<TSaveDialogRequest> Requests;
  std::deque<std::optional<TSaveDialogChoice>> Answers;
};
