#pragma once

#include <filesystem>

namespace kivplus {

class CKIVPlusApp;

// The examples shipped with the program: "examples" beside the executable
// in the build, share/kivplus/examples of the prefix once installed.
std::filesystem::path examplesFolder();

// `kivplus --demo`: Interface Mode, the demo database on CAN 1 and CAN 2, the
// demo key map open (its panel runs the ignition positions and the other
// demo keys) and its keys shown in the run manager, ready to start,
// connected to the "KIV-2xx Simulator", and "Trace - CAN All" showing the
// demo traffic of both channels. False when a step failed (its message was
// shown).
bool startDemo(CKIVPlusApp& app, const std::filesystem::path& examples);

} // namespace kivplus
