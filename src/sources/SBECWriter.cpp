// Writer of small-body data files.
#include "sources/SBECWriter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/Errors.hpp"

namespace mv {

namespace {

// Inverse of LoadLE: the lowest byte goes first, and n bytes are written.
void StoreLE(std::uint8_t* p, std::uint64_t v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

void StoreDouble(std::uint8_t* p, double v)
{
    StoreLE(p, std::bit_cast<std::uint64_t>(v), 8);
}

void StoreInt32(std::uint8_t* p, std::int32_t v)
{
    // The cast keeps the two's-complement bit pattern: -1 is written as FF FF FF FF.
    StoreLE(p, static_cast<std::uint32_t>(v), 4);
}

void StoreShortString(std::uint8_t* p, const std::string& s, std::size_t maxChars)
{
    // A longer string is cut silently to maxChars, which never exceeds 255, so the count fits the
    // length byte.
    const std::size_t n = std::min(s.size(), maxChars);
    p[0] = static_cast<std::uint8_t>(n);
    std::memcpy(p + 1, s.data(), n);
}

void StoreZString(std::uint8_t* p, const std::string& s, std::size_t size)
{
    // size - 1 leaves room for the terminating zero; size must be at least 1.
    const std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(p, s.data(), n);
    p[n] = 0;
}

}  // namespace

std::vector<std::uint8_t> EncodeSBECHeader(const TSBECHeader& h)
{
    using O = TSBECHeaderOffsets;
    // Zero-filled so that padding and unused bytes are written as zeros.
    std::vector<std::uint8_t> b(kSBECHeaderSize, 0);
    std::uint8_t* p = b.data();
    // The magic is always written from the constant; h.Magic is ignored.
    StoreShortString(p + O::Magic, kSBECMagic, 8);
    StoreDouble(p + O::JDStart, h.JDStart);
    StoreDouble(p + O::JDEnd, h.JDEnd);
    StoreDouble(p + O::PositionScale, h.PositionScale);
    StoreDouble(p + O::VelocityScale, h.VelocityScale);
    StoreInt32(p + O::RecordCount, h.RecordCount);
    StoreDouble(p + O::CreationDate, h.CreationDate);
    StoreShortString(p + O::ObjectName, h.ObjectName, O::ShortStringSize - 1);
    StoreZString(p + O::NameDescription, h.NameDescription, O::TextSize);
    StoreZString(p + O::Remarks, h.Remarks, O::TextSize);
    StoreInt32(p + O::ObjectType, h.ObjectType);
    StoreInt32(p + O::ObjectID, h.ObjectID);
    StoreShortString(p + O::ObjectIDText, h.ObjectIDText, O::ObjectIDTextMax);
    p[O::Origin] = h.Origin;
    for (int i = 0; i < kSBECDataLines; ++i)
        StoreShortString(p + O::DataLines + i * O::ShortStringSize, h.DataLines[i], O::ShortStringSize - 1);
    // All 512 rows are written; BuildSBECFile clears the table first, so its unused rows are zero.
    for (int k = 0; k < kSBECMaxRecords; ++k) {
        StoreDouble(p + O::RecordTable + 16 * k, h.RecordRange[k][0]);
        StoreDouble(p + O::RecordTable + 16 * k + 8, h.RecordRange[k][1]);
    }
    StoreShortString(p + O::Source, h.Source, O::ShortStringSize - 1);
    StoreShortString(p + O::Rights, h.Rights, O::ShortStringSize - 1);
    return b;
}

std::vector<std::uint8_t> EncodeSBECRecord(double jd0, std::int32_t stepSeconds, std::int32_t nodeCount,
                                           const std::vector<TSBECNode>& nodes)
{
    std::vector<std::uint8_t> b(kSBECRecordSize, 0);
    std::uint8_t* p = b.data();
    StoreDouble(p + TSBECRecordOffsets::JD0, jd0);
    StoreInt32(p + TSBECRecordOffsets::Step, stepSeconds);
    StoreInt32(p + TSBECRecordOffsets::NodeCount, nodeCount);
    // Nodes beyond 1024 are dropped, while nodeCount is stored as given, independent of
    // nodes.size().
    const std::size_t n = std::min<std::size_t>(nodes.size(), kSBECMaxNodes);
    for (std::size_t k = 0; k < n; ++k)
        for (int c = 0; c < 6; ++c) StoreInt32(p + kSBECNodeOffset + kSBECNodeSize * k + 4 * c, nodes[k][c]);
    return b;
}

TSBECNode EncodeSBECNode(const TVector& pos, const TVector& vel, double positionScale, double velocityScale)
{
    TSBECNode node{};
    for (int c = 0; c < 6; ++c) {
        // With a position scale of 1e9 units per AU, 1.5 AU gives 1.5e9 units, which fits; 3 AU
        // gives 3e9 units, which exceeds the int32 range and throws.
        const Extended v = c < 3 ? pos[c] * positionScale : vel[c - 3] * velocityScale;
        const Extended r = std::round(v);
        // The negated comparison also throws for NaN.
        if (!(std::fabs(r) <= 2147483647.0L)) throw EMiravelError("Value does not fit the data file scale.");
        node[c] = static_cast<std::int32_t>(r);
    }
    return node;
}

std::vector<std::uint8_t> BuildSBECFile(const TSBECWriterOptions& options, const TSBECStateFunction& state)
{
    const std::int32_t n = options.NodesPerRecord;
    const std::int32_t records = options.RecordCount;
    // n, records and the step must fit the layout that the reader checks.
    if (n < 3 || n > kSBECMaxNodes || records < 1 || records > kSBECMaxRecords || options.StepSeconds <= 0)
        throw EMiravelError("Invalid data file layout.");
    const double step = options.StepSeconds / 86400.0;

    TSBECHeader h = options.Header;
    h.RecordCount = records;
    // The range table is rebuilt from scratch and takes nothing from options.Header.
    h.RecordRange = {};
    std::vector<std::uint8_t> file;
    file.reserve(kSBECRecordSize * static_cast<std::size_t>(records + 1));
    std::vector<std::vector<std::uint8_t>> body;
    for (std::int32_t k = 0; k < records; ++k) {
        // Neighbouring records share their boundary node: with n = 5, record 0 covers nodes 0 .. 4
        // and record 1 covers nodes 4 .. 8.
        const std::int64_t first = static_cast<std::int64_t>(k) * (n - 1);
        const double jd0 = options.FirstJD + static_cast<double>(first) * step;
        std::vector<TSBECNode> nodes(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            TVector pos{}, vel{};
            // state is called once per stored node, so each shared boundary node is evaluated
            // twice.
            state(options.FirstJD + static_cast<double>(first + i) * step, pos, vel);
            nodes[static_cast<std::size_t>(i)] = EncodeSBECNode(pos, vel, h.PositionScale, h.VelocityScale);
        }
        h.RecordRange[k] = {jd0, options.FirstJD + static_cast<double>(first + n - 1) * step};
        body.push_back(EncodeSBECRecord(jd0, options.StepSeconds, n, nodes));
    }
    // The overall span runs from the first record's start to the last record's end.
    h.JDStart = h.RecordRange[0][0];
    h.JDEnd = h.RecordRange[records - 1][1];

    file = EncodeSBECHeader(h);
    // The 19304-byte header is padded to 24600 bytes, so data record k starts at byte 24600 k,
    // where ReadRecord looks for it.
    file.resize(kSBECRecordSize, 0);  // record 0 occupies one data record length
    for (const auto& r : body) file.insert(file.end(), r.begin(), r.end());
    return file;
}

void WriteSBECFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty vector skips fwrite but still creates or truncates the file.
    bool ok = f != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    // The result of fclose counts, because buffered data may fail to reach the disk only when the
    // file is closed.
    if (f != nullptr) ok = (std::fclose(f) == 0) && ok;
    if (!ok) throw EMiravelError("Error writing data file:\r\n" + path);
}

}  // namespace mv
