// The base of the outlet device dialogs: the fields every device has (description, routing,
// invert, discharge multiplier, and for some types the rise) and the protocol of the family: the
// dialog writes straight into the copy of the device it was given and closes only when every
// field was written. Each device type adds its own fields in a descendant.
#pragma once

#include <QVBoxLayout>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "project/TextLines.h"
#include "routing/Devices.h"
#include "forms/Dialog1.h"

class QCheckBox;
class TInput1Frame;
class TInput2Frame;
class TInput6Frame;

// The information message that explains a routing choice to the user, with the bit that lets
// the user suppress it; routing as a device's Routing (-n: into device n).
struct TRoutingExplanation {
  std::string Text;
  int SuppressBit = 0;
};
TRoutingExplanation ExplainRouting(const std::string& deviceLongName, int routing);

class TDevEditForm : public TDialog1Form {
  Q_OBJECT

public:
  // routingChoices: the outflows and the devices this one may feed, as the pond editor built
  // them. The device (a copy the caller keeps only on OK) and its pond outlive the dialog.
  TDevEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput1Frame* Desc;
  TInput2Frame* Routing;
  TInput6Frame* Invert;
  TInput6Frame* DischMult;
  TInput6Frame* Rise;
  TInput2Frame* Equation;
  // Descendants add their own fields here, below the base fields.
  QVBoxLayout* FieldsLayout;

  TDevice* MyDevice;
  TPond* MyPond;

  static constexpr int RoutingHelpContext = 8475;

public slots:
  // Writes every field (WriteFields) in one protected block and closes with OK when all were
  // written; otherwise shows the first error on its field and stays open.
  void btnOKClick() override;
  // The user picked a routing: explains it unless the user suppressed that explanation.
  void RoutingFieldChange();

protected:
  // Fills every field with the change handlers quiet (ShowFields), then lets them run.
  void FormShow() final;
  // Caption, then the base fields from the device. Descendants call it first.
  virtual void ShowFields();
  // Reads, checks and writes the base fields; descendants call it first, then write their own.
  virtual void WriteFields();
  // Whether the fields are being filled rather than changed by the user.
  bool Loading() const { return FLoading; }

  // Own fields, added below the base fields in the order made.
  TInput6Frame* AddSpin(const char* caption, const std::string& unitKey, const char* hint);
  TInput1Frame* AddInput(const char* caption, const std::string& unitKey, const char* hint);
  QCheckBox* AddCheck(const char* caption, const char* hint);
  // A note in the dialog's own words.
  void AddNote(const char* text);
  // Runs the handler on every change of the field's text once the dialog has loaded.
  void OnTextChange(TInput1Frame* field, std::function<void()> handler);
  // A warning with OK and the dialog's help, for a setting the dialog accepts anyway.
  void Warn(const std::string& text, int suppressBit = 0, int helpContext = 0);

private:
  bool FLoading = true;  // fields are being filled, not picked by the user
};

// Makes the dialog of one device type (a descendant of TDevEditForm).
using TDevEditFactory =
    std::function<std::unique_ptr<TDevEditForm>(TProject*, const TStringList&, TDevice*)>;

// The device dialogs of the program, by device type: the editor hook the devices call. A type
// without a dialog of its own opens the base dialog.
class TQtDeviceEditors : public TDeviceEditorHook {
public:
  void RegisterDeviceEditor(TDeviceType type, TDevEditFactory factory);
  // The dialog of the device's class: the registered one, else the base.
  std::unique_ptr<TDevEditForm> Create(TProject* project, const TStringList& routingChoices,
                                       TDevice& device) const;
  // Shows it modally; true when it closed with OK.
  bool EditDevice(TDevice& device, const TStringList& routingChoices) override;

private:
  std::map<TDeviceType, TDevEditFactory> FFactories;
};
