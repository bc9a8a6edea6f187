// What the print-report job asks of the project overview report's window: its listings printed
// as chapters of the running job. The window the report-window factory makes for a project
// (no node) offers it.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "project/TextLines.h"

// What the listings cover and which of them print.
struct TProjectListingRequest {
  TStringList Events;  // the chosen events; empty: the current event only
  bool AllNodes = true;  // else only the selected nodes
  bool NodeTotals = true;
  TNodeType TypeFilter = ntAny;  // the node listing's node type; ntAny: every type
  bool EventList = false;  // the rainfall events table
  bool Areas = false;
  bool Soils = false;
  bool GroundCovers = false;
  bool LandUses = false;  // the land-use, pollutant and loading tables (those that apply)
  bool Pipes = false;
  bool Notes = false;
};

class TProjectReportPrinting {
public:
  virtual ~TProjectReportPrinting() = default;
  // Takes the request's scope, updates the window, then prints each chosen table as a chapter of
  // the running job with its contents entry, in the order of the request's fields.
  virtual void PrintListings(const TProjectListingRequest& request) = 0;
  // Takes the request's scope, updates the window, then prints its summary page (the node
  // listing) inside the running job.
  virtual void PrintNodeListing(const TProjectListingRequest& request) = 0;
};
