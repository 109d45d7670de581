// Byte texts in the system's ANSI code page, and the code-page rules the program needs.
// An empty Text stands for an absent one: the program treats the two alike everywhere.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvel {

using Text = std::string;

// Tells whether a byte starts a double-byte character of the ANSI code page.
using LeadByteTest = bool (*)(unsigned char byte);

// The lead-byte rule of code page 936 (GBK), the target's code page.
bool IsLeadByte936(unsigned char byte);

// UTF-8, Linux's encoding, has no such bytes: no byte of a multi-byte character has the
// value of an ASCII character.
bool IsNeverLeadByte(unsigned char byte);

// Joins the pieces in order into one new Text; empty pieces contribute nothing.
Text Concatenate(std::initializer_list<std::string_view> pieces);

}  // namespace quorvel
