// Reference values for the Moon's physical ephemeris test (LunarElementsTest.cpp), computed with
// the MIT-licensed npm package astronomia 4.3.0 (Sonia Keys, commenthol): Meeus, Astronomical
// Algorithms, ch. 53 (optical and physical librations, position angle of the axis, selenographic
// Sun) on Meeus's ch. 47 Moon and the VSOP87 Earth, and ch. 48 (position angle of the bright limb).
// Run: npm install astronomia@4.3.0 && node lunar_physical_reference.cjs
// Columns: JDE, l, b, P (-180..180), l0, b0, chi, all degrees.
'use strict';
const { moon, moonposition, nutation, coord, solar, base, planetposition } = require('astronomia');
const data = require('astronomia/data').default;
const earth = new planetposition.Planet(data.earth);
const D = 180 / Math.PI;
const jdes = [2415020.5, 2422000.5, 2433282.5, 2440587.5, 2444239.5, 2448724.5, 2451545.0,
              2453000.5, 2455555.5, 2458000.5, 2460310.5, 2466000.5, 2473000.5, 2488069.5];
for (const jde of jdes) {
  const [cMoon, P, cSun] = moon.physical(jde, earth);
  const pos = moonposition.position(jde);
  const [dpsi, deps] = nutation.nutation(jde);
  const eps = nutation.meanObliquity(jde) + deps;
  const equ = new coord.Ecliptic(pos.lon + dpsi, pos.lat).toEquatorial(eps);
  const sun = solar.apparentEquatorialVSOP87(earth, jde);
  const chi = base.limb(equ, sun);
  let p = P * D;
  if (p > 180) p -= 360;
  console.log([jde.toFixed(1), (cMoon.lon * D).toFixed(6), (cMoon.lat * D).toFixed(6), p.toFixed(6),
               (cSun.lon * D).toFixed(6), (cSun.lat * D).toFixed(6), (chi * D).toFixed(6)].join(' '));
}
