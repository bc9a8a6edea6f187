// The base of every part of a pond, outlet device or storage element: owner, description,
// storage-group tags of the chamber-field wizard, invert, materials, and their common file keys.
#pragma once

#include <cstdint>
#include <string>

#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "routing/Materials.h"

class TPond;
class TProject;

class TPondElement {
public:
  // The pond owns the element; the project is taken from it. Both must outlive the element.
  explicit TPondElement(TPond* pond);
  virtual ~TPondElement() = default;
  TPondElement(const TPondElement&) = delete;
  TPondElement& operator=(const TPondElement&) = delete;

  // ---- Virtual operations ----
  // Lowest elevation of the element, calculation length units. Descendants whose elevations
  // live elsewhere (a stage table) override both.
  virtual double Invert() const { return FInvert; }
  virtual void SetInvert(double value) { FInvert = value; }
  // The description shown when Desc is empty; the base has none.
  virtual std::string DefaultDescription() const { return {}; }
  // Reads the element's keys out of its section's lines (each taken out when read): Desc,
  // WizGroup, WizType, Invert (file length unit), then every MatItem line. Clears Validated.
  // An unknown WizType raises "Unknown pond wizard type: " + the text.
  virtual void ReadFromList(TStringList& lines);
  // Appends the keys that differ from their defaults, in the order they are read.
  virtual void WriteToList(TStringList& lines) const;
  // Copies the common part of another element through the pond's change-aware setters, which
  // signal a change of the pond only when a value differs and notify is set; a changed material
  // list marks the pond modified without recalculation. ListIndex is copied as it is.
  virtual void AssignCommon(const TPondElement& source, bool notify);
  // Checks the element's data and raises Exception with a user-facing message on a fault;
  // the base only sets Validated.
  virtual void Validate();

  // ---- Description ----
  // Desc when non-empty, else DefaultDescription.
  std::string GetDescription() const;
  // Stores the text only when it differs from what GetDescription returns, so that the default
  // description typed back leaves Desc empty. No change is signalled.
  void SetDescription(const std::string& text);

  // ---- Fields ----
  TProject* Project;  // the owning pond's project; not owned
  TPond* Pond;        // the owner; every change notification goes through it
  TMatList MaterialList;
  bool Validated = false;  // Validate has passed since the last change
  std::string Desc;        // the user's description; empty shows the default
  TWizardType WizType = TWizardType::None;  // the wizard that created the element
  std::string WizGroup;    // storage group (one capital letter as the wizard assigns it)
  int32_t ListIndex = -1;  // row in the pond editor's table while it runs; never in files

protected:
  double FInvert = 0;  // calculation length units
};

// The storage group of an appended element moved past the groups already present (base, the
// greatest of them): code(group[0]) + code(base[0]) - 64, so base "A" moves "A" to "B". An empty
// group or base leaves the group unchanged.
std::string ShiftWizardGroup(const std::string& group, const std::string& base);
