/*
 * Keeps one observer's place, weather, name, time zone and daylight-saving text, and checks every
 * numeric value against a fixed range before storing it. The free Check functions raise the
 * errors, and the setters and ReadLegacy share them. Each setter runs its check first, then
 * compares with the stored value, then stores it and calls Changed. OnChange is therefore fired
 * only on a real change, and never after a rejected value. Angles are held in radians, and the
 * degrees appear only in error messages and in the defaults.
 */
#include "engine/Observer.hpp"

#include <cmath>
#include <utility>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"

namespace mv {

namespace {

// Allowance for a degree value converted to radians.
constexpr Extended AngleSlack = 1e-12L;

// True for lo <= x <= hi; false for NaN.
bool Within(Extended x, Extended lo, Extended hi)
{
    // NaN fails both comparisons and infinities fall outside any finite bounds, so every Check
    // built on this rejects them.
    return x >= lo && x <= hi;
}

}  // namespace

void CheckGeoLatitude(Extended latitude)
{
    // The limits are in radians with a slack of 1e-12, so ±90 degrees converted through pi/180
    // still passes despite rounding; the message converts back to degrees.
    if (!Within(latitude, -kPi / 2 - AngleSlack, kPi / 2 + AngleSlack))
        throw EMiravelError(FormatMsg("Geographic latitude out of range (%g degrees).", {latitude * kRadToDeg}));
}

void CheckGeoLongitude(Extended longitude)
{
    if (!Within(longitude, -kPi - AngleSlack, kPi + AngleSlack))
        throw EMiravelError(FormatMsg("Geographic longitude out of range (%g degrees).", {longitude * kRadToDeg}));
}

void CheckGeoElevation(Extended elevation)
{
    // Metres, with no slack, because elevation is never converted.
    if (!Within(elevation, -1000.0L, 100000.0L))
        throw EMiravelError(FormatMsg("Elevation out of range (%g m).", {elevation}));
}

void CheckPressure(Extended pressure)
{
    if (!Within(pressure, 0.0L, 2000.0L))
        throw EMiravelError(FormatMsg("Air pressure out of range (%g mbar).", {pressure}));
}

void CheckTemperature(Extended temperature)
{
    if (!Within(temperature, -100.0L, 100.0L))
        throw EMiravelError(FormatMsg("Air temperature out of range (%g degrees Celsius).", {temperature}));
}

// Longitude and latitude defaults are kept in degrees and converted here once; the constructor
// does not call Changed.
TObserverData::TObserverData()
    : pressure_(DefaultPressure),
      temperature_(DefaultTemperature),
      geoLongitude_(DefaultGeoLongitudeDeg * kPi / 180.0L),
      geoLatitude_(DefaultGeoLatitudeDeg * kPi / 180.0L),
      geoElevation_(DefaultGeoElevation),
      place_(DefaultPlace),
      stdTimeZone_(DefaultStdTimeZone),
      dstRules_(DefaultDSTRules)
{}

// An empty std::function tests false, so without a handler a change is stored silently.
void TObserverData::Changed()
{
    if (OnChange) OnChange(*this);
}

void TObserverData::Assign(const TObserverData& other)
{
    // The guard only skips the copy; Assign(*this) still fires OnChange.
    if (this != &other) {
        pressure_ = other.pressure_;
        temperature_ = other.temperature_;
        geoLongitude_ = other.geoLongitude_;
        geoLatitude_ = other.geoLatitude_;
        geoElevation_ = other.geoElevation_;
        place_ = other.place_;
        stdTimeZone_ = other.stdTimeZone_;
        dstRules_ = other.dstRules_;
        // The handler is copied before Changed runs, so the notification goes to other's handler,
        // not the one this object had.
        OnChange = other.OnChange;
    }
    Changed();
}

void TObserverData::SetPlace(const std::string& place)
{
    // Equal text means no notification.
    if (place == place_) return;
    place_ = place;
    Changed();
}

void TObserverData::SetGeoLatitude(Extended latitude)
{
    // The check comes first, so a bad value throws before anything is compared or stored.
    CheckGeoLatitude(latitude);
    // The comparison is exact: any bit difference counts as a change and notifies.
    if (latitude == geoLatitude_) return;
    geoLatitude_ = latitude;
    Changed();
}

void TObserverData::SetGeoLongitude(Extended longitude)
{
    CheckGeoLongitude(longitude);
    if (longitude == geoLongitude_) return;
    geoLongitude_ = longitude;
    Changed();
}

void TObserverData::SetGeoElevation(Extended elevation)
{
    CheckGeoElevation(elevation);
    if (elevation == geoElevation_) return;
    geoElevation_ = elevation;
    Changed();
}

void TObserverData::SetPressure(Extended pressure)
{
    CheckPressure(pressure);
    if (pressure == pressure_) return;
    pressure_ = pressure;
    Changed();
}

void TObserverData::SetTemperature(Extended temperature)
{
    CheckTemperature(temperature);
    if (temperature == temperature_) return;
    temperature_ = temperature;
    Changed();
}

// No range check exists for the zone; any int32 is stored.
void TObserverData::SetStdTimeZone(std::int32_t seconds)
{
    if (seconds == stdTimeZone_) return;
    stdTimeZone_ = seconds;
    Changed();
}

void TObserverData::SetDSTRules(const std::string& rules)
{
    if (rules == dstRules_) return;
    dstRules_ = rules;
    Changed();
}

// pi radians is 12 h = 43200 s. For the default -13.511 degrees = -0.23581 rad, this gives
// -3242.64, which rounds to -3243 and is negated to +3243.
std::int32_t TObserverData::LocalMeanTimeShift() const
{
    // |longitude| <= pi, so the result lies within -43200 .. 43200.
    return static_cast<std::int32_t>(-std::nearbyint(geoLongitude_ * 43200.0L / kPi));
}

void TObserverData::ReadLegacy(TValueReader& stream)
{
    // The values are read in stream order, with latitude before longitude, which is not the member
    // order.
    std::string place = stream.ReadString();
    const Extended latitude = stream.ReadFloat();
    const Extended longitude = stream.ReadFloat();
    const Extended elevation = stream.ReadFloat();
    const Extended temperature = stream.ReadFloat();
    const Extended pressure = stream.ReadFloat();
    const std::int32_t zone = stream.ReadInteger();
    std::string rules = stream.ReadString();
    // All five checks run after every read and before any store, so a failing read or check leaves
    // the object as it was.
    CheckGeoLatitude(latitude);
    CheckGeoLongitude(longitude);
    CheckGeoElevation(elevation);
    CheckTemperature(temperature);
    CheckPressure(pressure);
    place_ = std::move(place);
    geoLatitude_ = latitude;
    geoLongitude_ = longitude;
    geoElevation_ = elevation;
    temperature_ = temperature;
    pressure_ = pressure;
    // The zone, place and rules text are stored unchecked.
    stdTimeZone_ = zone;
    dstRules_ = std::move(rules);
    // Unlike the setters, there is no equality test: OnChange fires even when the record matches
    // the current values.
    Changed();
}

}  // namespace mv
