// Small pieces the rainfall dialogs share: a numeric field shown in a project unit, a dialog
// control as the model's focus target, the standard way a dialog shows an error, the IDF file
// picker, and the hook that opens the IDF curve viewer.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"

class QComboBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QToolButton;
class TIDFdata;
class TProject;
class TUnit;

// A dialog control behind the model's focus interface, so an input error can name it.
class TWidgetFocus : public TFocusTarget {
public:
  explicit TWidgetFocus(QWidget* widget = nullptr) : Widget(widget) {}
  bool CanFocus() const override;
  void SetFocus() override;

  QWidget* Widget;
};

// A number typed and shown in one of the project's units: an edit box, the unit's label and
// up/down buttons that step by the unit's resolution (or by Step when set).
class TUnitField : public QWidget {
  Q_OBJECT

public:
  // unitName: "*Name" for the report set, else the input set (TProject::GetIOUnit).
  TUnitField(const QString& caption, TProject* project, const std::string& unitName,
             QWidget* parent = nullptr);

  // The value in calculation units. Bad text raises EInputError: the caption without its "&"
  // and ":", a blank, and the reason; it names this field.
  double GetValue() const;
  void SetValue(double value);
  void StepBy(int steps);  // ignored while the text cannot be read
  const TUnit& Unit() const;
  TFocusTarget* FocusTarget() const { return &Focus; }

  QLabel* Caption;
  QLineEdit* Edit;
  QLabel* UnitLabel;
  QToolButton* btnUp;
  QToolButton* btnDown;
  double Step = 0;  // internal units a click adds; 0: the unit's resolution

signals:
  void Changed();

private:
  TProject* Project;
  std::string UnitName;
  mutable TWidgetFocus Focus;  // the edit box, named by input errors
};

// Shows an error as the dialogs do: an input error first focuses its field; the message dialog
// shows it with its help context.
void ShowDialogError(const Exception& error);
// Runs an action, showing any Exception it raises; false when one was raised.
bool RunShowingErrors(const std::function<void()>& action);

// Fills a combo with the names (FileNameToQt) of the IDF files of the library and of the
// project, then the current name (when given, each name once), and selects the current name;
// none selected for an empty one.
void FillIdfPicker(QComboBox* picker, const TProject& project, const std::string& current);
// The same for the rainfall files (storm types), which the rainfall tab then groups in a tree.
void SetupRainfallFilePicker(QComboBox* picker, const TProject& project, const std::string& current);
// The picker's file name as the file system has it (FileNameFromQt); typed text trimmed.
std::string PickerText(const QComboBox* picker);
// Shows a text on a label in the normal colour, or an error in red. IsErrorShown tells which.
void ShowLabelText(QLabel* label, const std::string& text, bool isError);
bool IsErrorShown(const QLabel* label);

// The IDF selection the rainfall dialogs share: reads the named file (selected in the picker), or
// the picker's file without a name, and lists its events ticked with its comment and the extra
// text on the label; a file that cannot be read shows its reason in red. None when not read.
std::unique_ptr<TIDFdata> SelectIdfInto(QComboBox* picker, QListWidget* events, QLabel* comment,
                                        const TProject& project, const std::string& name,
                                        const std::function<std::string(const TIDFdata&)>& extra);
// The texts of the ticked items, in list order.
TStringList CheckedItems(const QListWidget* list);

// Opens the IDF curve viewer for a file, modally; the report windows install it. None installed:
// nothing happens.
using TIdfViewer = std::function<void(TProject* project, const std::string& idfFile)>;
void SetIdfViewer(TIdfViewer viewer);
void ViewIdfFile(TProject* project, const std::string& idfFile);
