// The chooser of a prefab chamber model and size embedded in the chamber dialogs: the chosen
// definition loaded at once, its catalogue text and system size, or its fault in red; the chamber
// viewer and the model's web page.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QPushButton;
class TChamberPrefab;
class TInput2Frame;
class TPond;
class TProject;

class TChamberPrefabSelectFrame : public QWidget {
  Q_OBJECT

public:
  explicit TChamberPrefabSelectFrame(QWidget* parent);
  ~TChamberPrefabSelectFrame() override;

  // The pond the chamber belongs to, the model and size to show, and the DataFile* listing flags
  // (hidden models are skipped unless the AllChambers setting is on).
  void Init(TPond* node, const std::string& model, int flags, const std::string& size);
  void FillModels(const std::string& name);
  void LoadModel(const std::string& model, const std::string& size);
  void ShowDescription();
  void SelectSize(const std::string& size);
  std::string GetSize();  // blank while the size list is disabled

  // The loaded definition; none when nothing is chosen or the last load failed.
  TChamberPrefab* Definition() const { return FDefinition.get(); }
  const std::string& Url() const { return FUrl; }

  TInput2Frame* Model;
  TInput2Frame* MySize;
  QLabel* Comment;
  QPushButton* ViewChamber;
  QPushButton* WebHelp;

public slots:
  void ModelFieldChange();
  void SizeFieldChange();
  void ViewChamberClick();
  void WebHelpClick();

private:
  void ShowFault(const std::string& message);

  TPond* FNode = nullptr;
  TProject* FProject = nullptr;
  int FFlags = 0;
  std::unique_ptr<TChamberPrefab> FDefinition;
  std::string FSize;
  std::string FUrl;
};
