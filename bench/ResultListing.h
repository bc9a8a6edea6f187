// What a user can see of a calculated node, as text that changes when any of it moves by a bit:
// every series (time base, area, length and a digest of every ordinate's bits) and the node's
// messages. The result listings of the tests and the benchmarks' result digests are made of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "project/Hydro.h"
#include "project/Node.h"

namespace result_listing {

// FNV-1a over bytes: a listing names a long series or a saved file by a 64-bit digest.
inline uint64_t Digest(const void* data, std::size_t size,
                       uint64_t hash = 14695981039346656037ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

inline std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

inline std::string Exact(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Hex(bits);
}

// One series: its time base, area, length and every ordinate's bits.
inline std::string SeriesLine(const THydro& hydro) {
  const TDynamicRealArray values = hydro.Values();
  std::string line = "  " + hydro.Name + " n=" + std::to_string(hydro.Count()) + " t0=" +
                     Exact(hydro.T0()) + " dt=" + Exact(hydro.Dt()) + " area=" +
                     Exact(hydro.Area().Total) + "," + Exact(hydro.Area().Pervious) + "," +
                     Exact(hydro.Area().Impervious) + " event=" + hydro.EventName();
  if (!values.empty())
    line += " values=" + Hex(Digest(values.data(), values.size() * sizeof(double)));
  return line + "\n";
}

// The node's label, whether calculated, every series and every message as the user reads it.
inline std::string NodeListing(const TNode& node) {
  std::string text = node.GetLabel() + (node.Calculated ? " calculated\n" : "\n");
  for (const THydro* hydro : {node.Inflow.get(), node.OutflowTotal.get(), node.Volume.get(),
                              node.Overflow.get(), node.Elevation.get(), node.Storage.get()})
    text += SeriesLine(*hydro);
  for (const TOutflow& outflow : node.Outflows) text += SeriesLine(*outflow.Hydro);
  for (int i = 0; i < node.MessageCount(); ++i) text += "  message " + node.GetMessage(i) + "\n";
  return text;
}

}  // namespace result_listing
