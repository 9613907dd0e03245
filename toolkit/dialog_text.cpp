/*
 * Turns the application's file type lines and start folder into the texts a Windows file dialog
 * works with, using plain string replacement.
 */
#include "toolkit/dialog_text.h"

#include "core/vector.h"

namespace vexa {

core::string fileDialogFilter(const char* filter) {
    core::string result;
    core::vector<core::string> lines, parts;
    core::split(lines, "\n", filter ? filter : "");
    for (uint32_t i = 0; i < lines.size(); i++) {
        core::split(parts, "\t", lines[i].data());
        if (parts.size() != 2) continue;
        // A copy, because the label still needs the commas: "Images", tab, "*.png,*.bmp" gives
        // "Images (*.png,*.bmp)", tab, "*.png;*.bmp", tab.
        core::string patterns(parts[1]);
        patterns.replace(",", ";");
        result.append(parts[0]).append(" (").append(parts[1]).append(")\t").append(patterns).append("\t");
    }
    return result;
}

core::string fileDialogFolder(const char* start) {
    core::string result(start ? start : "");
    result.replace("/", "\\");
    return result;
}

}  // namespace vexa
