// TObserverData: the place of observation (geographic coordinates and
// elevation), the weather used for refraction, the place's name, its standard
// time zone and its daylight-saving rule text.
//
// Units: angles in radians, longitude positive WEST; elevation in metres;
// temperature in degrees Celsius; pressure in millibar (hPa); time zone in
// seconds east of UT.
//
// Every setter compares with the stored value and, on a change, stores it and
// fires OnChange. The numeric setters refuse values outside the ranges below
// (NaN and infinities included) with an EMiravelError and leave the object
// unchanged:
//   latitude  -90 .. +90 degrees    "Geographic latitude out of range (%g degrees)."
//   longitude -180 .. +180 degrees  "Geographic longitude out of range (%g degrees)."
//   elevation -1000 .. 100000 m     "Elevation out of range (%g m)."
//             (9999 is the location database's "no elevation" and is kept)
//   pressure  0 .. 2000 mbar        "Air pressure out of range (%g mbar)."
//   temperature -100 .. +100 C      "Air temperature out of range (%g degrees Celsius)."
// The angle limits allow for the rounding of a degree value converted to
// radians (1e-12 rad).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/Extended.hpp"

namespace mv {

class TValueReader;

class TObserverData {
public:
    TObserverData();

    // Copies every field, the OnChange event included, then fires OnChange.
    void Assign(const TObserverData& other);

    void SetPlace(const std::string& place);
    void SetGeoLatitude(Extended latitude);
    void SetGeoLongitude(Extended longitude);
    void SetGeoElevation(Extended elevation);
    void SetPressure(Extended pressure);
    void SetTemperature(Extended temperature);
    void SetStdTimeZone(std::int32_t seconds);
    void SetDSTRules(const std::string& rules);

    Extended Pressure() const { return pressure_; }
    Extended Temperature() const { return temperature_; }
    Extended GeoLongitude() const { return geoLongitude_; }
    Extended GeoLatitude() const { return geoLatitude_; }
    Extended GeoElevation() const { return geoElevation_; }
    const std::string& Place() const { return place_; }
    std::int32_t StdTimeZone() const { return stdTimeZone_; }
    const std::string& DSTRules() const { return dstRules_; }

    // Offset of local mean time from UT, seconds:
    // -round(GeoLongitude * 43200 / pi), halves to even. +3243 for 13.511 E.
    std::int32_t LocalMeanTimeShift() const;

    // Reads the observer record of the older document formats from the
    // tagged value stream: Place (string), GeoLatitude, GeoLongitude,
    // GeoElevation, Temperature, Pressure (floats), StdTimeZone (integer),
    // DSTRules (string). All values are read and checked before any is
    // stored; a stream error or an out-of-range value raises its error and
    // leaves the object unchanged. On success OnChange fires once.
    void ReadLegacy(TValueReader& stream);

    std::function<void(TObserverData&)> OnChange;

    // The defaults.
    static constexpr Extended DefaultPressure = 1010.0L;          // mbar
    static constexpr Extended DefaultTemperature = 20.0L;         // degrees Celsius
    static constexpr Extended DefaultGeoLongitudeDeg = -13.511L;  // 13.511 E
    static constexpr Extended DefaultGeoLatitudeDeg = 52.5L;
    static constexpr Extended DefaultGeoElevation = 50.0L;  // metres
    static constexpr const char* DefaultPlace = "Berlin (Germany)";
    static constexpr std::int32_t DefaultStdTimeZone = 3600;
    static constexpr const char* DefaultDSTRules = "202-003###203-010###199600000600";

private:
    void Changed();

    Extended pressure_;
    Extended temperature_;
    Extended geoLongitude_;
    Extended geoLatitude_;
    Extended geoElevation_;
    std::string place_;
    std::int32_t stdTimeZone_;
    std::string dstRules_;
};

// The range checks of the setters, usable before a value is stored; each
// raises the setter's EMiravelError.
void CheckGeoLatitude(Extended latitude);
void CheckGeoLongitude(Extended longitude);
void CheckGeoElevation(Extended elevation);
void CheckPressure(Extended pressure);
void CheckTemperature(Extended temperature);

}  // namespace mv
