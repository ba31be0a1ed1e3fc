// TObserverData: defaults, setters and their change events, Assign, the local
// mean time shift, the record of the older document formats, and the refusal
// of out-of-range values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/ValueStream.hpp"
#include "engine/Observer.hpp"

namespace mv {
namespace {

// Angles are stored in radians, so tests multiply degrees by Deg.
constexpr Extended Deg = kPi / 180.0L;
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

// Every field, for comparing whole objects.
struct TSnapshot {
    // The defaulted operator== compares each field in turn; a NaN field would make two snapshots
    // unequal.
    Extended Pressure, Temperature, Lon, Lat, Elev;
    std::string Place;
    std::int32_t Zone;
    std::string DST;
    bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snap(const TObserverData& o)
{
    return {o.Pressure(),     o.Temperature(), o.GeoLongitude(), o.GeoLatitude(),
            o.GeoElevation(), o.Place(),       o.StdTimeZone(),  o.DSTRules()};
}

// An observer counting its change events.
struct TCounted {
    TObserverData Obs;
    int Changes = 0;
    TCounted()
    {
        Obs.OnChange = [this](TObserverData&) { ++Changes; };
    }
};

// Longitudes east are negative here: the default -13.511 degrees is 13.511 east.
TEST(ObserverTest, Defaults)
{
    TObserverData o;
    EXPECT_EQ(o.Pressure(), 1010);
    EXPECT_EQ(o.Temperature(), 20);
    EXPECT_NEAR(o.GeoLongitude() / Deg, -13.511L, 1e-15L);
    EXPECT_NEAR(o.GeoLatitude() / Deg, 52.5L, 1e-15L);
    EXPECT_EQ(o.GeoElevation(), 50);
    EXPECT_EQ(o.Place(), "Berlin (Germany)");
    EXPECT_EQ(o.StdTimeZone(), 3600);
    EXPECT_EQ(o.DSTRules(), "202-003###203-010###199600000600");
    EXPECT_FALSE(o.OnChange);
    // 13.511 degrees east: local mean time is 3242.64 s ahead of UT.
    EXPECT_EQ(o.LocalMeanTimeShift(), 3243);
}

// Each setter stores and fires OnChange once; setting the stored value again
// does nothing.
TEST(ObserverTest, SettersFireOnChangeOnce)
{
    struct Case {
        const char* Name;
        std::function<void(TObserverData&)> Set;
        std::function<bool(const TObserverData&)> Stored;
    };
    // Each value differs from the default, including the empty DST rules and a UTF-8 place name,
    // so the first call must change the object.
    const std::vector<Case> cases = {
        {"Place", [](TObserverData& o) { o.SetPlace("Sydney (Australia) \xc3\xa9"); },
         [](const TObserverData& o) { return o.Place() == "Sydney (Australia) \xc3\xa9"; }},
        {"GeoLatitude", [](TObserverData& o) { o.SetGeoLatitude(-33.8688L * Deg); },
         [](const TObserverData& o) { return o.GeoLatitude() == -33.8688L * Deg; }},
        {"GeoLongitude", [](TObserverData& o) { o.SetGeoLongitude(-151.2093L * Deg); },
         [](const TObserverData& o) { return o.GeoLongitude() == -151.2093L * Deg; }},
        {"GeoElevation", [](TObserverData& o) { o.SetGeoElevation(-430); },
         [](const TObserverData& o) { return o.GeoElevation() == -430; }},
        {"Pressure", [](TObserverData& o) { o.SetPressure(850.5L); },
         [](const TObserverData& o) { return o.Pressure() == 850.5L; }},
        {"Temperature", [](TObserverData& o) { o.SetTemperature(-12.25L); },
         [](const TObserverData& o) { return o.Temperature() == -12.25L; }},
        {"StdTimeZone", [](TObserverData& o) { o.SetStdTimeZone(36000); },
         [](const TObserverData& o) { return o.StdTimeZone() == 36000; }},
        {"DSTRules", [](TObserverData& o) { o.SetDSTRules(""); },
         [](const TObserverData& o) { return o.DSTRules().empty(); }},
    };
    // A fresh observer per case keeps the event count at zero before each setter; the second
    // identical call must leave it at 1.
    for (const Case& c : cases) {
        TCounted t;
        const TSnapshot before = Snap(t.Obs);
        c.Set(t.Obs);
        EXPECT_TRUE(c.Stored(t.Obs)) << c.Name;
        EXPECT_EQ(t.Changes, 1) << c.Name;
        EXPECT_FALSE(Snap(t.Obs) == before) << c.Name;
        c.Set(t.Obs);
        EXPECT_EQ(t.Changes, 1) << c.Name << " (same value again)";
    }
}

TEST(ObserverTest, AssignCopiesEverythingAndFiresOnce)
{
    TObserverData src;
    int srcEvents = 0;
    src.SetPlace("Quito (Ecuador)");
    src.SetGeoLatitude(-0.1807L * Deg);
    src.SetGeoLongitude(78.4678L * Deg);
    src.SetGeoElevation(2850);
    src.SetPressure(730);
    src.SetTemperature(14);
    src.SetStdTimeZone(-18000);
    src.SetDSTRules("");
    // The handler is attached only after the setters, so srcEvents counts from Assign onwards.
    src.OnChange = [&srcEvents](TObserverData&) { ++srcEvents; };

    TCounted dst;
    // Assign copies OnChange before firing, so the one event goes to src's handler and dst's own
    // counter stays 0.
    dst.Obs.Assign(src);
    EXPECT_TRUE(Snap(dst.Obs) == Snap(src));
    // The event is copied too, so the copy now reports to src's handler.
    EXPECT_EQ(dst.Changes, 0);
    EXPECT_EQ(srcEvents, 1);
    dst.Obs.SetPressure(731);
    EXPECT_EQ(srcEvents, 2);

    // Assigning an object to itself keeps it and still fires.
    dst.Obs.Assign(dst.Obs);
    EXPECT_EQ(srcEvents, 3);
    EXPECT_EQ(dst.Obs.Pressure(), 731);
}

TEST(ObserverTest, LocalMeanTimeShift)
{
    struct Case {
        Extended LonDeg;
        std::int32_t Shift;
    };
    // The shift is -longitude times 240 s, rounded to the nearest second: 77.0655556 deg gives
    // -18495.73, so -18496; -151.2093 gives 36290.23, so 36290; ±180 deg gives ∓43200 s, twelve
    // hours.
    for (const Case& c :
         {Case{-13.511L, 3243}, Case{0, 0}, Case{13.511L, -3243}, Case{-180, 43200}, Case{180, -43200},
          Case{77.0655556L, -18496}, Case{-151.2093L, 36290},
          // 0.499 s and 0.501 s of time either way
          Case{0.499L / 240, 0}, Case{-0.499L / 240, 0}, Case{0.501L / 240, -1}, Case{-0.501L / 240, 1}}) {
        TObserverData o;
        o.SetGeoLongitude(c.LonDeg * Deg);
        EXPECT_EQ(o.LocalMeanTimeShift(), c.Shift) << c.LonDeg;
    }
}

// Out-of-range, NaN and infinite values are refused with the setter's message;
// the object keeps its values and fires nothing. Range ends are accepted.
TEST(ObserverTest, BadValuesLeaveTheObjectUnchanged)
{
    using Setter = void (TObserverData::*)(Extended);
    struct Case {
        Setter Set;
        Extended Value;
        const char* Message;
    };
    // Messages give the value in degrees, m, mbar or Celsius with up to 15 significant digits: 4
    // rad prints as 229.183118052329, NaN as NAN, infinity as INF, 1e300 as 1E+300.
    const std::vector<Case> bad = {
        {&TObserverData::SetGeoLatitude, 90.0001L * Deg, "Geographic latitude out of range (90.0001 degrees)."},
        {&TObserverData::SetGeoLatitude, -90.0001L * Deg, "Geographic latitude out of range (-90.0001 degrees)."},
        {&TObserverData::SetGeoLatitude, 4.0L, "Geographic latitude out of range (229.183118052329 degrees)."},
        {&TObserverData::SetGeoLatitude, NaN, "Geographic latitude out of range (NAN degrees)."},
        {&TObserverData::SetGeoLongitude, 180.0001L * Deg, "Geographic longitude out of range (180.0001 degrees)."},
        {&TObserverData::SetGeoLongitude, -2 * kPi, "Geographic longitude out of range (-360 degrees)."},
        {&TObserverData::SetGeoLongitude, Inf, "Geographic longitude out of range (INF degrees)."},
        {&TObserverData::SetGeoElevation, -1000.5L, "Elevation out of range (-1000.5 m)."},
        {&TObserverData::SetGeoElevation, 100001, "Elevation out of range (100001 m)."},
        {&TObserverData::SetGeoElevation, NaN, "Elevation out of range (NAN m)."},
        {&TObserverData::SetPressure, -0.1L, "Air pressure out of range (-0.1 mbar)."},
        {&TObserverData::SetPressure, 2000.5L, "Air pressure out of range (2000.5 mbar)."},
        {&TObserverData::SetPressure, 1e300L, "Air pressure out of range (1E+300 mbar)."},
        {&TObserverData::SetTemperature, -273, "Air temperature out of range (-273 degrees Celsius)."},
        {&TObserverData::SetTemperature, 100.5L, "Air temperature out of range (100.5 degrees Celsius)."},
        {&TObserverData::SetTemperature, -Inf, "Air temperature out of range (-INF degrees Celsius)."},
    };
    // Every rejected value must leave all fields as they were and fire no event.
    for (const Case& c : bad) {
        TCounted t;
        const TSnapshot before = Snap(t.Obs);
        try {
            (t.Obs.*c.Set)(c.Value);
            ADD_FAILURE() << "accepted " << static_cast<double>(c.Value) << ", expected " << c.Message;
        } catch (const EMiravelError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_TRUE(Snap(t.Obs) == before) << c.Message;
        EXPECT_EQ(t.Changes, 0) << c.Message;
    }

    // Both range ends are accepted: latitude ±90°, longitude ±180°, elevation -1000 .. 100000 m,
    // pressure 0 .. 2000 mbar, temperature -100 .. 100 °C.
    const std::vector<std::pair<Setter, Extended>> good = {
        {&TObserverData::SetGeoLatitude, 90 * Deg},
        {&TObserverData::SetGeoLatitude, -kPi / 2},
        {&TObserverData::SetGeoLongitude, 180 * Deg},
        {&TObserverData::SetGeoLongitude, -kPi},
        {&TObserverData::SetGeoElevation, -1000},
        {&TObserverData::SetGeoElevation, 100000},
        {&TObserverData::SetGeoElevation, 9999},  // the location database's "no elevation"
        {&TObserverData::SetPressure, 0},
        {&TObserverData::SetPressure, 2000},
        {&TObserverData::SetTemperature, -100},
        {&TObserverData::SetTemperature, 100},
    };
    for (const auto& [set, value] : good) {
        TObserverData o;
        EXPECT_NO_THROW((o.*set)(value)) << static_cast<double>(value);
    }
}

// Field order of the older format: place, latitude, longitude, elevation, temperature, pressure,
// then time zone and DST rules; full = false stops after pressure for a truncated record.
std::vector<std::uint8_t> LegacyRecord(Extended lat, Extended lon = -151.2093L * Deg, bool full = true)
{
    TValueWriter w;
    w.WriteString("Sydney (Australia) \xe2\x80\x93 Observatory Hill");
    // Latitude reads back exactly equal below, so WriteFloat keeps the full Extended value.
    w.WriteFloat(lat);
    // The reader then holds the longitude rounded to double, which is what the check below
    // expects.
    w.WriteDouble(static_cast<double>(lon));  // doubles are read as well
    w.WriteFloat(40);
    w.WriteFloat(22.5L);
    w.WriteInteger(1013);  // an integer where a float is expected
    if (!full) return w.Data();
    w.WriteInteger(36000);
    w.WriteString("310-010###101-004###199600000600");
    return w.Data();
}

TEST(ObserverTest, ReadLegacy)
{
    TCounted t;
    TValueReader r(LegacyRecord(-33.8688L * Deg));
    t.Obs.ReadLegacy(r);
    EXPECT_TRUE(r.AtEnd());
    // A whole record fires OnChange once, not once per field.
    EXPECT_EQ(t.Changes, 1);
    EXPECT_EQ(t.Obs.Place(), "Sydney (Australia) \xe2\x80\x93 Observatory Hill");
    EXPECT_EQ(t.Obs.GeoLatitude(), -33.8688L * Deg);
    EXPECT_EQ(t.Obs.GeoLongitude(), static_cast<Extended>(static_cast<double>(-151.2093L * Deg)));
    EXPECT_EQ(t.Obs.GeoElevation(), 40);
    EXPECT_EQ(t.Obs.Temperature(), 22.5L);
    EXPECT_EQ(t.Obs.Pressure(), 1013);
    EXPECT_EQ(t.Obs.StdTimeZone(), 36000);
    EXPECT_EQ(t.Obs.DSTRules(), "310-010###101-004###199600000600");
}

// A truncated record, a value of the wrong kind or an out-of-range value:
// the error of the stream or of the setter, nothing stored, no event.
TEST(ObserverTest, ReadLegacyBadRecords)
{
    // A string where the latitude's float belongs is refused by the stream as an invalid property
    // value.
    TValueWriter wrongKind;
    wrongKind.WriteString("X");
    wrongKind.WriteString("not a number");
    struct Case {
        std::vector<std::uint8_t> Data;
        const char* Message;
    };
    // 7 rad is 401.07 degrees, past the longitude limit; the truncated record fails after a valid
    // latitude has been read.
    const std::vector<Case> cases = {
        {{}, "Stream read error"},
        {LegacyRecord(0.5L, 0.1L, false), "Stream read error"},
        {wrongKind.Data(), "Invalid property value"},
        {LegacyRecord(NaN), "Geographic latitude out of range (NAN degrees)."},
        {LegacyRecord(0.5L, 7.0L), "Geographic longitude out of range (401.070456591576 degrees)."},
    };
    for (const Case& c : cases) {
        TCounted t;
        const TSnapshot before = Snap(t.Obs);
        TValueReader r(c.Data);
        try {
            t.Obs.ReadLegacy(r);
            ADD_FAILURE() << "accepted, expected " << c.Message;
        } catch (const EMiravelError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // Even when early fields were valid, nothing is stored, so the record is read fully before
        // any value is set.
        EXPECT_TRUE(Snap(t.Obs) == before) << c.Message;
        EXPECT_EQ(t.Changes, 0) << c.Message;
    }
}

}  // namespace
}  // namespace mv
