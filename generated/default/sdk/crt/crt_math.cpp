/*
 * Forwards the title's math calls to the host's standard library and registers four of them at
 * guest image addresses. The Entry wrappers only add a leading Guest parameter, which the
 * calculations ignore.
 */
#include "generated/default/sdk/crt/crt_math.h"

#include <cmath>

#include "generated/default/title_function.h"

namespace title::crt {

// Rounds toward negative infinity, so -1.5 gives -2.
double Floor(double x) { return std::floor(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Fmod(double x, double y) { return std::fmod(x, y); }
// The float argument selects the single-precision overload of std::sqrt.
float Sqrtf(float x) { return std::sqrt(x); }

namespace {
// Entries at the image addresses of the functions whose addresses are known.
double SinEntry(Guest&, double x) { return Sin(x); }
double CosEntry(Guest&, double x) { return Cos(x); }
double AcosEntry(Guest&, double x) { return Acos(x); }
double Atan2Entry(Guest&, double y, double x) { return Atan2(y, x); }
TITLE_FUNCTION(0x8220ff10, SinEntry);
TITLE_FUNCTION(0x8220fff0, CosEntry);
TITLE_FUNCTION(0x82211148, AcosEntry);
TITLE_FUNCTION(0x8220f618, Atan2Entry);
}  // namespace

}  // namespace title::crt
