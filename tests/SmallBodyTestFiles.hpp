// The header of a small-body data file made for a test: names, type, ids,
// creation date, the physical data lines, source and rights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sources/SBECWriter.hpp"

namespace mv::test {

// Creation date in days since 1899-12-30; scales 1e8 (positions) and 1e10
// (velocities); the nodes (first JD, step, records) are the caller's.
inline TSBECWriterOptions SmallBodyFileOptions(const std::string& name, std::int32_t type, std::int32_t id,
                                               double created, const std::vector<std::string>& lines,
                                               const std::string& source)
{
    TSBECWriterOptions o;
    o.Header.ObjectName = name;
    o.Header.ObjectType = type;
    o.Header.ObjectID = id;
    o.Header.ObjectIDText = std::to_string(id);
    o.Header.CreationDate = created;
    o.Header.PositionScale = 1.0e8;
    o.Header.VelocityScale = 1.0e10;
    o.Header.NameDescription = "Named after " + name;
    o.Header.Source = source;
    o.Header.Rights = "public domain";
    for (std::size_t i = 0; i < lines.size() && i < o.Header.DataLines.size(); ++i) o.Header.DataLines[i] = lines[i];
    return o;
}

}  // namespace mv::test
