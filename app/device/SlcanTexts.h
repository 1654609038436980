#pragma once

// The texts the user sees from the SLCAN lines.
namespace kivplus::slcantext {

inline constexpr const char* kNoPseudoTerminal = "cannot open a pseudo-terminal for a line";
inline constexpr const char* kNoThread = "cannot start the thread of a line";

} // namespace kivplus::slcantext
