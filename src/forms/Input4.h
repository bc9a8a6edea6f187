// A lookup input: a drop-down of descriptions read from a lookup file beside a numeric field.
// Picking a description fills in its number; typing a number clears the description.
#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "project/Lookup.h"

class TInput1Frame;
class TInput2Frame;

class TInput4Frame : public QWidget {
  Q_OBJECT

public:
  // lookupFile: the file's name in the program data folder ("Ke.txt"); unitKey as for the
  // numeric field.
  TInput4Frame(QWidget* parent, const std::string& lookupFile, const std::string& unitKey);

  // Reads the lookup file once. Raises "Internal error: MyProject not defined" without a
  // project around the frame, "Lookup file not specified" without a file name, and the reader's
  // failure with "\rwhile loading lookup file " and the name appended.
  void LoadLookup();
  std::string GetDescription();
  // The number to store: while the field still shows the number the frame put there (a picked
  // description's, or one SetValue gave), that number itself, not its rounding to the unit's
  // decimals; else the typed number (required).
  double GetValue();
  // Selects the description and shows its number.
  void SetDescription(const std::string& text);
  // Shows the number and keeps the description.
  void SetValue(double x);

  // A description picked in the list: its number shows (none for an empty one).
  void ListFieldChange();
  // The number changed other than by the frame itself: the description no longer applies.
  void EditFieldChange();

  TInput2Frame* List;
  TInput1Frame* Edit;
  TLookupRecords Records;

private:
  std::string FLookupFile;
  bool FLoaded = false;
  bool FWriting = false;  // the frame itself is writing the number
  std::optional<double> FFilled;  // the number the frame last put in the field, unrounded
};
