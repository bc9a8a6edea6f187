// Reading IDF data in its three layouts: the program's keyed .pxi lines, and the two
// comma-separated layouts of published precipitation-frequency tables ("POINT ESTIMATES" rows of
// events, and the "NOAA" table of durations by recurrence interval).
#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "runoff/CurveText.h"
#include "runoff/IDF.h"

namespace {

// Data units per internal unit of a label, which must be of the expected kind.
double UnitFactor(const std::string& label, TUnitType type, TUnitsSystem calcSystem) {
  const TDataUnits units = ParseDataUnits(calcSystem, label);
  if (units.UnitType != type || !(units.Multiplier > 0)) throw Exception("Invalid units: " + label);
  return units.Multiplier;
}

// The unit of a header key, or of the default label; label receives the text used.
double KeyedUnitFactor(const TKeyLines& lines, const std::string& key, const std::string& fallback,
                       TUnitType type, TUnitsSystem calcSystem, std::string* label = nullptr) {
  const TKeyLine* line = FirstKeyLine(lines, key);
  const std::string text = line ? line->Value : fallback;
  if (label) *label = text;
  if (!line) return UnitFactor(text, type, calcSystem);
  return ReadOnLine(*line, [&](const TKeyLine&) { return UnitFactor(text, type, calcSystem); });
}

// ln(seconds) of a duration in file units, refusing what has no logarithm.
double LogSeconds(double value, double factor, const std::string& text) {
  const double logSeconds = std::log(value / factor);
  if (!(value > 0) || !std::isfinite(logSeconds)) throw Exception("Invalid duration: " + text);
  return logSeconds;
}

void AppendDuration(TDynamicRealArray& durations, double logSeconds) {
  if (durations.size() >= MaxIdfDurations)
    throw Exception("Too many durations (more than " +
                    IntToStr(static_cast<int64_t>(MaxIdfDurations)) + ")");
  durations.push_back(logSeconds);
}

// The blank-separated words of a text, found in one pass (a table of durations may be long).
TDynamicStringArray Words(const std::string& text) {
  TDynamicStringArray words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ') ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

// Up to maxCount blank-separated numbers, quotients or products.
TDynamicRealArray TakeFractions(const std::string& text, std::size_t maxCount) {
  TDynamicRealArray values;
  for (const std::string& word : Words(text)) {
    if (values.size() >= maxCount) break;
    values.push_back(StrToFiniteFraction(word));
  }
  return values;
}

// A duration heading such as "5-min" or "24-hr:" in seconds (as its logarithm); factor receives
// its unit's factor.
double DurationField(const std::string& field, TUnitsSystem calcSystem, double& factor) {
  const std::size_t dash = field.find('-');
  if (dash == std::string::npos) throw Exception("Invalid duration: " + field);
  const double number = StrToFloatDef(Trim(field.substr(0, dash)), 0);
  if (number == 0) throw Exception("Invalid duration: " + field);
  std::string unit = field.substr(dash + 1);
  unit = Trim(unit.substr(0, unit.find(':')));
  if (unit.empty()) throw Exception("Missing duration units: " + field);
  factor = UnitFactor(unit, TUnitType::Time, calcSystem);
  return LogSeconds(number, factor, field);
}

// Runs read for the table line at index (0-based); its errors name the line.
template <class Read>
void OnTableLine(std::size_t index, Read read) {
  try {
    read();
  } catch (Exception& error) {
    error.Message += LineSuffix(static_cast<int>(index) + 1);
    throw;
  }
}

}  // namespace

// ---- Keyed layout ----

void TIDFdata::ReadKeyed(const TStringList& lines, const TProject& project) {
  const TKeyLines keyLines = SplitKeyLines(lines);
  const TUnitsSystem system = project.CalcSystem;
  if (const TKeyLine* line = FirstKeyLine(keyLines, "comment")) Comment = line->Value;
  DepthFactor =
      KeyedUnitFactor(keyLines, "depthunits", "inches", TUnitType::Length, system, &DepthUnitName);
  TimeFactor = KeyedUnitFactor(keyLines, "timeunits", "hours", TUnitType::Time, system);
  IntensityFactor = DepthFactor / TimeFactor;
  DurationFactor = KeyedUnitFactor(keyLines, "duratunits", "minutes", TUnitType::Time, system);
  ForEachKeyLine(keyLines, "duration", [this](const TKeyLine& line) {
    for (const std::string& word : Words(line.Value))
      AppendDuration(Durations, LogSeconds(StrToFiniteFraction(word), DurationFactor, word));
  });
  CheckDurations();

  std::string eventName;  // events before any "event" line have none
  double frequencyFactor = 1;
  const TKeyLine* firstIntensities = nullptr;
  const std::size_t count = Durations.size();
  const auto mustMatch = [&](const TIDFevent& event, const char* kind) {
    if (!event.HasAllPoints(count))
      throw Exception("Number of " + eventName + " " + kind +
                      " values\rmust match number of duration values");
  };
  for (const TKeyLine& line : keyLines) {
    ReadOnLine(line, [&](const TKeyLine& l) {
      if (l.Key == "event") {
        eventName = l.Value;
        frequencyFactor = 1;
      } else if (l.Key == "cf") {
        std::string text = l.Value;
        frequencyFactor = TakeNumber(text);
      } else if (l.Key == "inten") {
        // "1.5X": the first intensity line's values times 1.5.
        const std::string word = UpperCase(FirstWord(l.Value));
        double factor = 1;
        std::string values = l.Value;
        if (!word.empty() && word.find('X') == word.size() - 1) {
          if (!firstIntensities) throw Exception("No intensity values to multiply");
          factor = StrToFiniteFraction(word.substr(0, word.size() - 1));
          if (!(factor > 0)) throw Exception("Intensity must be greater than zero");
          values = firstIntensities->Value;
        }
        if (!firstIntensities) firstIntensities = &l;
        mustMatch(AddPointEvent(eventName, TakeFractions(values, count), factor, frequencyFactor),
                  "intensity");
      } else if (l.Key == "depth") {
        mustMatch(AddPointEvent(eventName, TakeFractions(l.Value, count), 0, frequencyFactor),
                  "depth");
      } else if (l.Key == "coef1" || l.Key == "coef2" || l.Key == "coef3") {
        std::string text = l.Value;
        const auto next = [&text] { return StrToFiniteFraction(TakeWord(text)); };
        const double a = next(), b = next(), c = next();
        std::unique_ptr<TIDFcoef> event;
        if (l.Key == "coef1")
          event = std::make_unique<TIDFcoef1>(*this, eventName, frequencyFactor, a, b, c);
        else if (l.Key == "coef2")
          event = std::make_unique<TIDFcoef2>(*this, eventName, frequencyFactor, a, b, c);
        else
          event = std::make_unique<TIDFcoef3>(*this, eventName, frequencyFactor, a, b, c, next());
        event->CheckIntensities();
        Events.push_back(std::move(event));
      }
    });
  }
}

// ---- Published tables ----

TStringList TIDFdata::BeginTable(const TStringList& rawLines, TUnitsSystem system) {
  TStringList lines = rawLines;
  UnquoteLines(lines);
  // The first line names the depth unit in parentheses; intensities are per hour.
  const std::string unit = ExtractParens(lines[0]);
  if (!unit.empty()) DepthUnitName = unit;
  DepthFactor = UnitFactor(DepthUnitName, TUnitType::Length, system);
  TimeFactor = UnitFactor("hours", TUnitType::Time, system);
  IntensityFactor = DepthFactor / TimeFactor;
  return lines;
}

// ---- "POINT ESTIMATES" layout: one event a row, one duration a column ----

void TIDFdata::ReadPointEstimates(const TStringList& rawLines, const TProject& project) {
  const TUnitsSystem system = project.CalcSystem;
  const TStringList lines = BeginTable(rawLines, system);
  Smoothed = lines[1].find("Smoothed") != std::string::npos;

  Comment = FirstWord(lines[0]);
  for (std::size_t i = 3; i < 8 && i < lines.size(); ++i) {
    std::string text = lines[i];
    TakeCsvField(text);
    Comment += " " + TakeCsvField(text);
  }
  Comment = TrimRight(Comment);

  std::size_t heading = 9;
  while (heading < lines.size()) {
    std::string text = lines[heading];
    if (SameText(FirstWord(TakeCsvField(text)), "Freq")) break;
    ++heading;
  }
  if (heading >= lines.size()) throw Exception("Freq heading not found");
  std::string frequencyUnit;
  OnTableLine(heading, [&] {
    const TDynamicStringArray fields = SplitCsvFields(lines[heading]);
    frequencyUnit = Trim(ExtractParens(fields.empty() ? std::string() : fields[0]));
    for (std::size_t f = 1; f < fields.size(); ++f)
      AppendDuration(Durations, DurationField(fields[f], system, DurationFactor));
  });

  const std::size_t count = Durations.size();
  for (std::size_t i = heading + 1; i < lines.size(); ++i) {
    const TDynamicStringArray fields = SplitCsvFields(lines[i]);
    if (fields.empty() || !(StrToFloatDef(fields[0], 0) > 0)) break;
    OnTableLine(i, [&] {
      const std::string name = fields[0] + "-" + frequencyUnit;
      if (fields.size() - 1 < count)
        throw Exception("Number of " + name +
                        " depth values cannot\rbe less than number of duration values");
      TDynamicRealArray depths;
      for (std::size_t f = 1; f <= count; ++f) depths.push_back(StrToFloatLoose(fields[f]));
      AddPointEvent(name, depths, 0, 1);
    });
  }
  CheckDurations();
}

// ---- "NOAA" layout: one duration a row, one recurrence interval a column ----

void TIDFdata::ReadNoaaTable(const TStringList& rawLines, const TProject& project) {
  const TUnitsSystem system = project.CalcSystem;
  const TStringList lines = BeginTable(rawLines, system);

  // The source, then the place: the texts after the first ":" of lines 6 to 9.
  Comment = FirstWord(lines[1]);
  for (std::size_t i = 5; i < 9 && i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos) break;
    for (const std::string& field : SplitCsvFields(lines[i].substr(colon + 1)))
      if (field.size() > 1) Comment += ", " + field;
  }

  std::size_t heading = 8;
  while (heading < lines.size()) {
    std::string text = lines[heading];
    if (TakeCsvField(text).find("ARI") != std::string::npos) break;
    ++heading;
  }
  if (heading >= lines.size()) throw Exception("ARI heading not found");
  TDynamicStringArray eventNames;
  OnTableLine(heading, [&] {
    std::string text = lines[heading];
    // "(years )": blanks inside the brackets would end the event names and be lost on saving.
    std::string frequencyUnit = Trim(ExtractParens(TakeCsvField(text)));
    // Without a unit in the first field, the heading's last word names it.
    if (frequencyUnit.empty()) frequencyUnit = TakeLastWord(text);
    if (SameText(frequencyUnit, "years")) frequencyUnit = "yr";
    for (const std::string& field : SplitCsvFields(text))
      eventNames.push_back(Trim(field) + "-" + frequencyUnit);
    if (eventNames.empty()) throw Exception("No events present");
  });

  std::vector<TDynamicRealArray> depths(eventNames.size());
  for (std::size_t i = heading + 1; i < lines.size(); ++i) {
    const TDynamicStringArray fields = SplitCsvFields(lines[i]);
    if (fields.empty() || fields[0].find('-') == std::string::npos) break;
    OnTableLine(i, [&] {
      AppendDuration(Durations, DurationField(fields[0], system, DurationFactor));
      if (fields.size() - 1 < eventNames.size()) throw Exception("Not enough depth values");
      for (std::size_t e = 0; e < eventNames.size(); ++e)
        depths[e].push_back(StrToFloatLoose(fields[e + 1]));
    });
  }
  CheckDurations();
  for (std::size_t e = 0; e < eventNames.size(); ++e) {
    const TIDFinten& event = AddPointEvent(eventNames[e], depths[e], 0, 1);
    if (!event.HasAllPoints(Durations.size()))
      throw Exception("Number of " + eventNames[e] +
                      " depth values\rmust match number of duration values");
  }
}
