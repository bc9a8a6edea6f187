// What a dialog's Apply writes, kept as it stood before, so that Cancel can put it back after an
// Apply that was refused half way.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class TKeptValues {
public:
  // Keeps the value the field holds now; Restore writes it back.
  template <class T>
  TKeptValues& Keep(T& field) {
    FRestores.push_back([&field, kept = field] { field = kept; });
    return *this;
  }
  // For what cannot be copied plainly: the caller's own way back, holding what it kept.
  TKeptValues& Keep(std::function<void()> restore) {
    FRestores.push_back(std::move(restore));
    return *this;
  }
  // Writes every kept value back, in the order kept.
  void Restore() const {
    for (const std::function<void()>& restore : FRestores) restore();
  }
  void Clear() { FRestores.clear(); }

private:
  std::vector<std::function<void()>> FRestores;
};
