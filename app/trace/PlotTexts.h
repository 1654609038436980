#pragma once

// Texts of the signal plot that the user sees: the Signal Plot window and
// the button that opens it from a record's signals.
namespace kivplus::plottext {

inline constexpr const char* kWindowTitle = "Signal Plot";
inline constexpr const char* kPlotSignalButton = "Plot Signal...";
inline constexpr const char* kSearch = "Search";
inline constexpr const char* kMessageColumn = "Message";
inline constexpr const char* kSignalColumn = "Signal";
inline constexpr const char* kUnitColumn = "Unit";
inline constexpr const char* kChannelColumn = "Ch";
inline constexpr const char* kRecordsOf = "Records of:";
inline constexpr const char* kLanes = "Lanes";
inline constexpr const char* kOverlaid = "Overlaid";
inline constexpr const char* kFitAll = "Fit All";
inline constexpr const char* kExportPng = "Export PNG...";
inline constexpr const char* kExportCsv = "Export CSV...";
inline constexpr const char* kExportPngTitle = "Export PNG";
inline constexpr const char* kExportCsvTitle = "Export CSV";
inline constexpr const char* kPngFilter = "PNG image (*.png)";
inline constexpr const char* kCsvFilter = "CSV file (*.csv)";
// A file that could not be written whole; the path follows.
inline constexpr const char* kCannotWrite = "Cannot write ";

} // namespace kivplus::plottext
