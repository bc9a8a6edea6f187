// The rules of the pond editor's two element tables that need no widget: which outer volumes and
// routings a row may choose, the letter of a new chamber-field group, how embeddings and device
// routings follow their rows when rows move, and the checks Apply makes on the storage rows.
// A table is a vector with one entry per data row; a row without an element holds null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/TextLines.h"
#include "routing/Chambers.h"
#include "routing/Devices.h"

class TFocusTarget;

// Bit (1 << mode) for each exfiltration mode present among the devices (0 constant flow,
// 1 velocity, 2 conductivity).
unsigned ExfiltrationModes(const std::vector<const TDevice*>& rows);
// Exfiltration by velocity or by conductivity: it works through the storage's areas.
bool HasAreaExfiltration(unsigned modes);

// The "Embed Inside" choices of the element edited for row (0-based): "Nothing", then, unless
// some row's element is embedded in this row (an element that holds another cannot itself be
// embedded), "Volume k" for each other row holding an element that is not embedded itself. Each
// choice's flag: false without exfiltration, true with constant-flow exfiltration only,
// otherwise whether the choice's element (for "Nothing" the edited one) is not impervious.
TEmbedChoices EmbedChoices(const std::vector<const TChamber*>& rows, int row,
                           const TChamber& edited, unsigned modes);

// The routing choices of the device in row (0-based): the four outflows, then "Device b" for
// each device whose routing chain reaches an outflow within as many steps as there are rows,
// without passing this row or a row without a device. So a device is never offered to itself,
// to a device that drains through it, or to one whose chain is broken or circular.
TStringList RoutingChoices(const std::vector<const TDevice*>& rows, int row);

// The group letter of a new chamber field: the character after the first character of the
// greatest group among the rows; "A" when no row is grouped.
std::string NextWizardGroup(const std::vector<const TChamber*>& rows);

// ---- Rows moved, inserted or deleted ----
// shownNumbers[r]: the number row r shows in its "#" cell, which travels with its row and still
// holds the number from before the change; 0 for a row showing none (a new row).
// The row now showing the number, or -1 when none does (its row was deleted).
int RowShowing(const std::vector<int>& shownNumbers, int64_t number);
// Every embedded element follows its outer volume to its new row; not embedded when that row
// is gone.
void FollowEmbeddings(const std::vector<TChamber*>& rows, const std::vector<int>& shownNumbers);
// Every device routed into another follows it to its new row; Primary when that row is gone.
void FollowDeviceRoutings(const std::vector<TDevice*>& rows, const std::vector<int>& shownNumbers);

// ---- Apply ----
// Validates every element (its own messages, as plain errors) and refuses, as an input error on
// the grid at the row it names: an embedding the choices never offer, and an embedded volume
// with stage voids, inside an outer volume with stage voids, starting below its outer volume or
// ending more than 1e-6 above it.
void CheckStorageRows(const std::vector<TChamber*>& rows, TFocusTarget* grid);
