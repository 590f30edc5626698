#include "cli/commands.h"

#include <algorithm>
#include <string_view>

namespace velmora::cli {

namespace {

constexpr Command kCommands[] = {
    {"catalog", kCatalogUsage, "draws the thumbnail catalog as BMP or JPEG by OUT's extension",
     &catalogCommand},
    {"copytree", "SRC DST", "copies the folder structure without its files", &copytreeCommand},
    {"crc16", "FILE", "prints the 16-bit CRC of a file (4 hex digits)", &crc16Command},
    {"crc32", "FILE...", "prints CRC-32, size and path of each file", &crc32Command},
    {"export-crc", "OUT [--for TEXT] FILE...",
     "writes a CRC list of the files (picture sizes through the component)", &exportCrcCommand},
    {"export-csv", "OUT FILE...", "writes a CSV list of the files", &exportCsvCommand},
    {"html", kHtmlUsage, "writes an image-list page", &htmlCommand},
    {"index", kIndexUsage, "writes the folder index page(s)", &indexCommand},
    {"join", "LOG [--from-dir] [--subject-names]",
     "joins the complete series of split parts listed in an extract log; prints the report",
     &joinCommand},
    {"names", kNamesUsage,
     "prints the new name of each file by the batch name rules (--apply renames)", &namesCommand},
    {"renumber", kRenumberUsage,
     "prints the new name of each file numbered in the order given (--apply renames)",
     &renumberCommand},
    {"series", kSeriesUsage, "prints the series of each base name", &seriesCommand},
    {"verify", "LIST", "verifies the files of a .csv or .crc list: status 0-3, TAB, name per row",
     &verifyCommand},
    {"version", "", "prints the program's version", &versionCommand},
};

// --help lists the table as it stands, so a command added out of order fails the build.
static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                             [](const Command &a, const Command &b) {
                                 return std::string_view(a.name) < std::string_view(b.name);
                             }));

} // namespace

std::span<const Command> commandTable() {
    return kCommands;
}

} // namespace velmora::cli
