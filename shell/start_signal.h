// The name rules of the start signal: which executable names send it, and the name of
// the shared-memory section it goes to.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/text.h"

namespace quorvel {

inline constexpr std::string_view kStartSignalSuffix = ".tmp";
inline constexpr std::string_view kStartSignalSectionBaseName = "Ziriz-AD";

// The last four bytes of the name (the whole name when shorter), A to Z made small byte by
// byte; a byte with its top bit set starts a double-byte character, whose second byte
// stays as it is.
Text NameSuffix(std::string_view executable_name);

bool SendsStartSignal(std::string_view executable_name);

// Each ASCII character as its full-width form in code page 936: A3, then its code plus 128.
Text FullWidth(std::string_view ascii);

// The names the signal is sent to, tried in order: the full-width "Ziriz-AD", then the
// byte sequence A3 D3 A3 F5 A3 F0 A3 E5 A3 F2 A3 AD A3 C5 A3 C3 that peers built against
// the older form of the name create.
std::array<Text, 2> StartSignalSectionNames();

// Each ASCII character as its full-width form (U+FF01 to U+FF5E), in UTF-8.
Text FullWidthUtf8(std::string_view ascii);

// The POSIX shared-memory object the signal goes to on Linux: "/" and the full-width
// "Ziriz-AD" in UTF-8.
Text PosixStartSignalObjectName();

// What the signal writes at the start of the section.
inline constexpr std::array<std::uint8_t, 3> kStartSignalBytes = {0, 0, 0};

}  // namespace quorvel
