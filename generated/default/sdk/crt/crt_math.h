#pragma once
// The title's C run-time math: double precision in and out, as in C; callers
// round to single precision where they work in it. Sqrtf is the
// single-precision square root.

namespace title::crt {

double Floor(double x);
double Sin(double x);
double Cos(double x);
double Acos(double x);
double Atan(double x);
double Atan2(double y, double x);
// The remainder of x / y with the sign of x, as C's fmod.
double Fmod(double x, double y);
float Sqrtf(float x);

}  // namespace title::crt
