// The unit-hydrograph chooser: a list of the ".puh" files by name, with the chosen file's comment
// and its K and peak factor shown as soon as it loads (or its load error in red), and a button
// that opens the unit-hydrograph viewer on it. The owner reads the choice; the frame never writes
// to the project.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QPushButton;
class TInput2Frame;
class TProject;
class TUnitHydro;

class TUHPickFrame : public QWidget {
  Q_OBJECT

public:
  explicit TUHPickFrame(QWidget* parent);
  ~TUHPickFrame() override;

  // Lists the ".puh" files of the unit-hydrograph folder and then of the project's folder, adds
  // the name (so that one whose file is missing still shows), selects and loads it. Raises
  // "Internal error: MyProject not defined" outside a dialog with a project.
  void Fill(const std::string& name);
  std::string GetUHName() const;
  // The loaded unit hydrograph; none when the last load failed or nothing was loaded.
  const TUnitHydro* UnitHydro() const { return FUH.get(); }
  void FreeUH();

  TInput2Frame* UHframe;
  QLabel* UHComment;
  QLabel* PFComment1;
  QLabel* PFcomment2;
  QPushButton* ViewUH;

public slots:
  void UHFieldChange();
  void ViewUHClick();

private:
  void EnsureProject();
  void Load();

  TProject* FProject = nullptr;
  std::unique_ptr<TUnitHydro> FUH;
};
