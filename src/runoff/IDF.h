// Intensity-duration-frequency data (.pxi and published precipitation-frequency tables): named
// events giving the rainfall intensity for any storm duration, from points or from equations.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;
class TIDFdata;

// Reads "<name>.pxi" from the project's folder, else from the IDF folder; path receives the name
// tried last. An empty name raises "IDF file not specified - Enter intensity directly" (help
// 9595); when neither file can be read, "Unable to open IDF file: " + name + "\r" + the failure
// (9600). A UTF-8 byte-order mark is dropped.
void LoadIDFFile(const std::string& name, const TProject& project, TStringList& lines,
                 std::string& path);

// The most durations, and the most intensity values of all events together, one file may hold;
// published tables have a few dozen of each.
constexpr std::size_t MaxIdfDurations = 1'000;
constexpr std::size_t MaxIdfValues = 100'000;

// One named event (a recurrence interval such as "10-yr").
class TIDFevent {
public:
  TIDFevent(const TIDFdata& owner, std::string name, double frequencyFactor)
      : Name(std::move(name)), FrequencyFactor(frequencyFactor), Owner(&owner) {}
  virtual ~TIDFevent() = default;
  TIDFevent(const TIDFevent&) = delete;
  TIDFevent& operator=(const TIDFevent&) = delete;

  // Intensity (internal length per second) for a storm of that many seconds.
  virtual double Intensity(double duration) const = 0;
  // Whether the event holds one value per duration (equations always do).
  virtual bool HasAllPoints(std::size_t /*count*/) const { return true; }
  // "10 Intensity Points", "Type 1 Coefficients" ...
  virtual std::string KindText() const = 0;

  std::string Name;
  double FrequencyFactor = 1;  // the Rational method's Cf for this event

protected:
  const TIDFdata* Owner;
};

// Values at the file's durations, interpolated in log-log coordinates and held constant outside.
class TIDFinten : public TIDFevent {
public:
  // factor above 0: values are intensities in file units, multiplied by factor; factor 0:
  // values are depths in file units over each duration. A value not above 0 raises "Intensity
  // must be greater than zero" or "Depth must be greater than zero". Values beyond the number
  // of durations are ignored.
  TIDFinten(const TIDFdata& owner, std::string name, const TDynamicRealArray& values, double factor,
            double frequencyFactor);

  double Intensity(double duration) const override;
  bool HasAllPoints(std::size_t count) const override { return LogValues.size() == count; }
  std::string KindText() const override;

  TDynamicRealArray LogValues;  // ln of the internal intensity at each duration
};

// An intensity equation in file units of the duration u; durations are held to the file's range.
class TIDFcoef : public TIDFevent {
public:
  TIDFcoef(const TIDFdata& owner, std::string name, double frequencyFactor, int type, double a,
           double b, double c, double d = 0)
      : TIDFevent(owner, std::move(name), frequencyFactor), A(a), B(b), C(c), D(d), Type(type) {}

  double Intensity(double duration) const override;
  std::string KindText() const override;
  // Raises "Intensity of <name> must be a number above zero at duration <u>" when the equation
  // gives 0, less or no number anywhere in the file's range of durations (file units).
  void CheckIntensities() const;

  double A, B, C, D;

protected:
  // Intensity in file units at u duration units.
  virtual double Equation(double u) const = 0;
  // The durations strictly between lo and hi where the equation can be least or undefined;
  // elsewhere it is monotonic, so its two ends tell the rest.
  virtual std::vector<double> TurningDurations(double lo, double hi) const = 0;

private:
  int Type;
};

// i = a / (u + b)^c
class TIDFcoef1 : public TIDFcoef {
public:
  TIDFcoef1(const TIDFdata& owner, std::string name, double frequencyFactor, double a, double b,
            double c)
      : TIDFcoef(owner, std::move(name), frequencyFactor, 1, a, b, c) {}

protected:
  double Equation(double u) const override;
  std::vector<double> TurningDurations(double lo, double hi) const override;
};

// i = a / (u^c + b)
class TIDFcoef2 : public TIDFcoef {
public:
  TIDFcoef2(const TIDFdata& owner, std::string name, double frequencyFactor, double a, double b,
            double c)
      : TIDFcoef(owner, std::move(name), frequencyFactor, 2, a, b, c) {}

protected:
  double Equation(double u) const override;
  std::vector<double> TurningDurations(double lo, double hi) const override;
};

// i = a + b ln u + c (ln u)^2 + d (ln u)^3, the polynomial itself being the intensity.
class TIDFcoef3 : public TIDFcoef {
public:
  TIDFcoef3(const TIDFdata& owner, std::string name, double frequencyFactor, double a, double b,
            double c, double d)
      : TIDFcoef(owner, std::move(name), frequencyFactor, 3, a, b, c, d) {}

protected:
  double Equation(double u) const override;
  std::vector<double> TurningDurations(double lo, double hi) const override;
};

class TIDFdata {
public:
  // Reads the named file (LoadIDFFile; its errors pass unchanged). A fault in the file raises
  // "Invalid IDF file: " + name + "\r" + the reason, with the line where one line is at fault
  // (help 9585).
  TIDFdata(const std::string& name, const TProject& project);
  // The same from lines already read.
  TIDFdata(const std::string& name, TStringList lines, const TProject& project);
  TIDFdata(const TIDFdata&) = delete;
  TIDFdata& operator=(const TIDFdata&) = delete;

  int EventCount() const { return static_cast<int>(Events.size()); }
  std::string EventName(int index) const;  // empty outside 0..EventCount-1
  // The first event of that name in any case, or none; the last one found is tried first.
  const TIDFevent* FindEvent(const std::string& name) const;
  // Internal intensity of the event for a storm of that many seconds. An unknown event raises
  // "Invalid IDF file: " + file + "\r" + "Undefined event: " + name (help 9585).
  double Intensity(const std::string& name, double duration) const;
  // smoothing 0: Intensity. Smoothing 1 ("S1  (3-point)"): straight lines in log-log
  // coordinates through the event's intensities at 5 minutes, 1 hour and 24 hours, the storm
  // duration taking the place of the first anchor at or above it (or joining beyond 24 hours).
  // Another smoothing raises an internal error.
  double SmoothedIntensity(const std::string& name, int smoothing, double duration,
                           double stormDuration) const;
  double EventFactor(const std::string& name) const;  // 1 for an unknown event
  double MaxDuration() const;                         // s
  double MinDuration() const;                         // s
  // "No Events", or "4 Events Defined using 10 Intensity Points" and the like.
  std::string Description() const;

  std::string FileName;  // the name it was opened with
  std::string Comment;
  bool Smoothed = false;                 // the published table was smoothed already
  double DepthFactor = 12;               // file depth units per internal length unit
  double TimeFactor = 1.0 / 3600;        // file time units (of intensities) per second
  double DurationFactor = 1.0 / 60;      // file duration units per second
  double IntensityFactor = 12.0 * 3600;  // file intensity units per internal intensity
  std::string DepthUnitName = "inches";  // the depth unit's label as read
  TDynamicRealArray Durations;           // ln of each duration in seconds, increasing
  std::vector<std::unique_ptr<TIDFevent>> Events;

private:
  void ReadLines(TStringList lines, const TProject& project);
  void ReadKeyed(const TStringList& lines, const TProject& project);
  void ReadPointEstimates(const TStringList& lines, const TProject& project);
  void ReadNoaaTable(const TStringList& lines, const TProject& project);
  // The lines of a published table without their enclosing quotes; sets the depth unit from the
  // first line and the intensity's time unit to hours.
  TStringList BeginTable(const TStringList& lines, TUnitsSystem system);
  void CheckDurations() const;
  // Appends an intensity or depth event, counting its values against the file's budget.
  TIDFinten& AddPointEvent(const std::string& name, const TDynamicRealArray& values, double factor,
                           double frequencyFactor);
  const TIDFevent& EventOrRaise(const std::string& name) const;

  std::size_t ValueBudget = MaxIdfValues;
  mutable const TIDFevent* LastFound = nullptr;
};
