// The program's version, from the build (the project's version in CMakeLists.txt), and the one name
// every request it makes over HTTP goes out with.
#pragma once

inline constexpr const char* ProgramVersion = SOLLENTRA_VERSION;
inline constexpr const char* UserAgent = "Sollentra/" SOLLENTRA_VERSION " (domain name finder)";
