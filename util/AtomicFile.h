#pragma once
#include <string>

// Writes the whole content to a temporary file beside the target and only then puts it in
// the target's place, so that a failure never leaves a half-written target. False when the
// target could not be replaced; the old target is then untouched.
bool WriteFileAtomically(const std::wstring& path, const std::string& content);
