/*
 * Holds the fixed table of named time zones with their offsets from UT, returned as a span over
 * one static array.
 */
#include "time/TimeZones.hpp"

namespace mv {

std::span<const TTimeZoneConstant> TimeZoneConstants()
{
    // Offsets are minutes of local time minus UT, e.g. CET 60; static storage keeps the span valid
    // for the program's whole run.
    static constexpr TTimeZoneConstant zones[] = {
        {"ACDT", 630}, {"ACST", 570},  {"ADT", -180},  {"AEDT", 660}, {"AEST", 600}, {"AKDT", -480}, {"AKST", -540},
        {"AST", -240}, {"AWDT", 540},  {"AWST", 480},  {"BST", 60},   {"CDT", -300}, {"CEST", 120},  {"CET", 60},
        {"CST", -360}, {"CSTA", 570},  {"CXT", 420},   {"EDT", -240}, {"EEDT", 180}, {"ESTA", 600},  {"EST", -300},
        {"GMT", 0},    {"HADT", -540}, {"HAST", -600}, {"IST", 60},   {"MDT", -360}, {"MST", -420},  {"MESZ", 120},
        {"MEZ", 60},   {"NDT", -150},  {"NST", -210},  {"NFT", 690},  {"PDT", -420}, {"PST", -480},  {"WEDT", 60},
        {"WEST", 60},  {"WET", 0},     {"WST", 480},   {"UTC", 0}};
    return zones;
}

}  // namespace mv
