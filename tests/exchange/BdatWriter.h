// Writes record files as the earlier program did: a little-endian header, then records of a
// fixed length holding big-endian values, so tests can build earlier projects on disk.
#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

class TBdatWriter {
public:
  explicit TBdatWriter(uint16_t recordLength = 128) : FRecordLength(recordLength) {
    FBytes.assign(256, '\0');
    Little16(0, 0x8487);
    Little16(2, recordLength);
    Little16(6, 1);
  }
  // Writing goes on at the start of record n (from 1); the records before must end there.
  TBdatWriter& Record(int n) {
    const std::size_t start = 256 + static_cast<std::size_t>(FRecordLength) * static_cast<std::size_t>(n - 1);
    if (FBytes.size() > start) throw std::logic_error("record " + std::to_string(n) + " overlaps the one before");
    FBytes.resize(start, '\0');
    return *this;
  }
  TBdatWriter& Int16(int value) { return Big(static_cast<uint16_t>(value), 2); }
  TBdatWriter& Int32(int64_t value) { return Big(static_cast<uint32_t>(value), 4); }
  TBdatWriter& Real(double value) { return Big(std::bit_cast<uint64_t>(value), 8); }
  TBdatWriter& Str(const std::string& text) {
    Int32(static_cast<int64_t>(text.size()));
    FBytes += text;
    if (text.size() % 2 == 1) FBytes += '\0';
    return *this;
  }
  // Sets a header word (little-endian), as a damaged file would have it.
  TBdatWriter& Little16(std::size_t at, uint16_t value) {
    FBytes[at] = static_cast<char>(value & 0xFF);
    FBytes[at + 1] = static_cast<char>(value >> 8);
    return *this;
  }
  const std::string& Bytes() const { return FBytes; }

private:
  TBdatWriter& Big(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) FBytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }

  uint16_t FRecordLength;
  std::string FBytes;
};

// The diagram record file of a small earlier project: one storm, the time step and methods of the
// earlier program's defaults, no nodes.
inline std::string SmallEarlierDiagram() {
  TBdatWriter diagram(256);
  diagram.Record(1).Int16(5);
  for (int i = 0; i < 9; ++i) diagram.Real(i == 6 ? 0.5 : 0);
  diagram.Int16(0).Real(5).Str("TYPE II 24-HR").Str("SCS TR-20").Str("Stor-Ind+Trans").Str("Stor-Ind");
  diagram.Int16(0).Int16(36).Int16(2).Real(0).Int16(0).Str("SCS").Real(0.1).Int16(0);
  return diagram.Bytes();
}


// Record 1 of a node file: type, node version 0, name in record 2, data in record 3.
inline TBdatWriter NodeFile(int type, const std::string& name, int nameRecord = 2) {
  TBdatWriter w;
  w.Record(1).Int16(type).Int16(0).Int16(nameRecord).Int16(0).Int16(3);
  for (int i = 0; i < 8; ++i) w.Int16(0);
  w.Record(2).Str(name);
  w.Record(3);
  return w;
}

// A subcatchment of the acres under one curve number (Tc 15 min), as data version 4 holds it.
inline TBdatWriter Subcatchment(int cn = 75, const std::string& name = "Lot", double acres = 10) {
  TBdatWriter w = NodeFile(1, name);
  w.Int16(4).Real(acres).Real(0).Real(0).Real(15).Int16(1);
  for (int i = 0; i < 8; ++i) w.Real(i == 0 ? acres : 0);
  for (int i = 0; i < 8; ++i) w.Int16(i == 0 ? cn : 0);
  for (int i = 0; i < 8; ++i) w.Str("");
  w.Real(0).Real(1).Real(0);
  return w;
}
