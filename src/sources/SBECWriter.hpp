// Writer of small-body data files ("*.mvd", layout in SBECS.hpp): encodes the
// header and the data records and samples a state function at the nodes.
// Used by the tests and the small-body file generator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "sources/SBECS.hpp"

namespace mv {

// The header in its kSBECHeaderSize-byte layout. Texts are written as they
// are (8-bit bytes) and cut at their field's size (a zero-terminated text
// keeps room for its terminator); unused bytes are 0. The magic is always
// "MVD00001", whatever h.Magic holds.
std::vector<std::uint8_t> EncodeSBECHeader(const TSBECHeader& h);

// One node: x, y, z in position units, vx, vy, vz in velocity units.
using TSBECNode = std::array<std::int32_t, 6>;

// One data record in its kSBECRecordSize-byte layout: JD of node 0, node step
// (seconds), node count as given (nodeCount may differ from nodes.size(), so
// that malformed records can be written), then at most kSBECMaxNodes nodes.
std::vector<std::uint8_t> EncodeSBECRecord(double jd0, std::int32_t stepSeconds, std::int32_t nodeCount,
                                           const std::vector<TSBECNode>& nodes);

// The integer units of a state (AU, AU/day) with the given scales, rounded to
// the nearest unit. Raises EMiravelError("Value does not fit the data file
// scale.") when a component is not finite or exceeds the 32-bit range.
TSBECNode EncodeSBECNode(const TVector& pos, const TVector& vel, double positionScale, double velocityScale);

// Heliocentric ecliptic J2000 state (AU, AU/day) of the object at JD (TT).
using TSBECStateFunction = std::function<void(double jd, TVector& pos, TVector& vel)>;

struct TSBECWriterOptions {
    // Texts, type, ids, origin, data lines, source, rights, scales and
    // creation date; JDStart, JDEnd, RecordCount and RecordRange are filled
    // in by BuildSBECFile.
    TSBECHeader Header;
    double FirstJD = kJD2000Jan1;      // JD of the first node
    std::int32_t StepSeconds = 86400;  // node step
    std::int32_t NodesPerRecord = kSBECMaxNodes;
    std::int32_t RecordCount = 1;  // 1 .. kSBECMaxRecords
};

// Samples state at the nodes and returns the whole file. Record k (from 1)
// starts at node (k - 1) (NodesPerRecord - 1), so consecutive records share
// their boundary node and their spans [JD0, JD0 + (n - 1) step] join without
// a gap; JDStart is the first node, JDEnd the last. Raises EMiravelError for
// options outside 3 .. kSBECMaxNodes nodes, 1 .. kSBECMaxRecords records or a
// step that is not positive, and the error of EncodeSBECNode.
std::vector<std::uint8_t> BuildSBECFile(const TSBECWriterOptions& options, const TSBECStateFunction& state);

// Writes bytes to path (replacing the file). Raises
// EMiravelError("Error writing data file:\r\n" + path) on failure.
void WriteSBECFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mv
