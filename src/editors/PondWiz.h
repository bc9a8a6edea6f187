// The base of the storage wizards: a dialog that designs a group of a pond's storage elements
// from a few inputs and shows, while the user types, a text report and a sketch of the system;
// the report printed through the page engine, copied or exported as text.
#pragma once

#include <string>

#include "platform/Canvas.h"
#include "project/TextLines.h"
#include "forms/Dialog1.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TPond;

class TPondWizForm : public TDialog1Form {
  Q_OBJECT

public:
  TPondWizForm(TPond* pond, const std::string& placementName);
  ~TPondWizForm() override;

  // ---- What a wizard supplies ----
  virtual bool Calculate() { return false; }  // true when there is a result to show
  virtual void RefreshReport();
  virtual void GetTitle(std::string& title) { title.clear(); }
  virtual void GetReportLines(TStringList& /*lines*/, bool /*forPrint*/) {}
  virtual void DrawSketch(TCanvas& /*canvas*/, const TRect& /*rect*/) {}

  // "Waiting for data..." in the report and the sketch; OK, Print and Export disabled.
  void ShowWaiting();

  // Prints the wizard's caption, report and sketch on a new page; standalone starts and ends a
  // job of its own (whose pages carry no number), else it prints into the running job.
  static void PrintReport(TPondWizForm& wizard, bool standalone);
  static void CopyReport(TPondWizForm& wizard);   // the printed lines, as text
  static void ExportReport(TPondWizForm& wizard);  // the printed lines, as a text file

  QGroupBox* SketchPanel;
  QWidget* pbSketch = nullptr;  // the dialog's event filter sees events before it is made
  QPlainTextEdit* Report;
  QPushButton* btnPrint;
  QPushButton* btnExport;
  TPond* MyPond;

public slots:
  void btnPrintClick();
  void btnExportClick();

protected:
  void FormShow() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Where the descendant puts its inputs (left of the report).
  QWidget* InputArea;
  bool FReady = false;          // input handlers may act
  bool FLayoutUpdates = false;  // layout updates allowed

private:
  void PaintSketch();
  std::string FPlacementName;
};

// Lets the pond report show the wizards' reports; installed with the program's editors.
void InstallWizardReports();
